#!/usr/bin/env bash
# Regenerates the built-in track catalogues in data/Modules from the sectional
# track geometry tables, one catalogue per table: data/Modules/<table name>.arf.
#
# The tables are not part of the project: they sit outside it, by default in
# ../shared/data/track-geometry beside the project folder. Pass another folder
# as the first argument. Set PLANNER_CLI to use an already built planner-cli;
# otherwise the dev build is configured and planner-cli built.
set -euo pipefail
cd "$(dirname "$0")/.."

geometry="${1:-../shared/data/track-geometry}"
if [ ! -d "$geometry" ]; then
  echo "make-catalogues: no geometry folder $geometry (pass it as the first argument)" >&2
  exit 2
fi

cli="${PLANNER_CLI:-}"
if [ -z "$cli" ]; then
  cmake --preset dev >/dev/null
  cmake --build --preset dev --target planner-cli >/dev/null
  cli=build/dev/bin/planner-cli
fi

mkdir -p data/Modules
status=0
found=0
for table in "$geometry"/*.json; do
  [ -e "$table" ] || continue
  found=1
  out="data/Modules/$(basename "$table" .json).arf"
  "$cli" make-catalogue "$table" "$out" || status=1
  # The writer keeps the previous file as a backup; the project's history
  # already does that, and the installation must not ship it.
  rm -f "$out.bak"
done

if [ "$found" -eq 0 ]; then
  echo "make-catalogues: no *.json table in $geometry" >&2
  exit 2
fi
exit "$status"
