#!/usr/bin/env bash
# Installs what is missing, builds the planner and starts it. Without file
# arguments it opens the starter sample plan.
set -euo pipefail

# Plans named relative to the caller's folder must survive the change of folder.
args=()
for arg in "$@"; do
  case "$arg" in
    -* | /*) args+=("$arg") ;;
    *) args+=("$PWD/$arg") ;;
  esac
done
cd "$(dirname "$0")/.."

scripts/install-deps.sh
cmake --preset release >/dev/null
cmake --build --preset release

bin=build/release/bin
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ] && [ -z "${QT_QPA_PLATFORM:-}" ]; then
  echo "No display found (DISPLAY and WAYLAND_DISPLAY are empty), so the planner window cannot open."
  echo "Run it inside a virtual display instead:"
  echo
  echo "  xvfb-run -a scripts/run.sh"
  exit 1
fi

if [ "${#args[@]}" -eq 0 ]; then
  args=("$bin/Pläne/Einsteiger-Oval.arf")
fi
exec "$bin/planner" "${args[@]}"
