#!/usr/bin/env bash
# Converts every track parameter library of an installed xtrkcad-common
# (Debian package) into catalogues in the user's module folder, where the
# planner finds them at its next start.
#   scripts/import-xtrkcad.sh [LIBRARY_FOLDER] [--out FOLDER]
set -euo pipefail

root="$(cd "$(dirname "$0")/.." && pwd)"
libraries="/usr/share/xtrkcad/params"
out=()
while [ $# -gt 0 ]; do
  case "$1" in
    --out) out=(--out "$2"); shift 2 ;;
    *) libraries="$1"; shift ;;
  esac
done

if [ ! -d "$libraries" ]; then
  echo "No track libraries in $libraries; install them with: sudo apt-get install xtrkcad-common" >&2
  exit 2
fi

cli=""
for candidate in "$root/build/release/bin/planner-cli" "$root/build/ci/bin/planner-cli" "$(command -v planner-cli || true)"; do
  if [ -n "$candidate" ] && [ -x "$candidate" ]; then cli="$candidate"; break; fi
done
if [ -z "$cli" ]; then
  echo "planner-cli not found; build it first (scripts/run.sh or scripts/test.sh)" >&2
  exit 2
fi

converted=0
failed=0
for file in "$libraries"/*.xtp; do
  if "$cli" import-xtp "$file" "${out[@]}"; then
    converted=$((converted + 1))
  else
    failed=$((failed + 1))
  fi
done
echo "$converted libraries converted, $failed failed"
[ "$failed" -eq 0 ]
