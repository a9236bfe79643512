#!/usr/bin/env bash
# Lays the sample plans anew into data/Pläne with the Piko A catalogue of the
# dev build's installation folder. Set PLANNER_CLI to use an already built
# planner-cli; otherwise the dev build is configured and planner-cli built.
set -euo pipefail
cd "$(dirname "$0")/.."

cli="${PLANNER_CLI:-}"
if [ -z "$cli" ]; then
  cmake --preset dev >/dev/null
  # The catalogues reach the installation folder beside the executable
  # through the data copy.
  cmake --build --preset dev --target planner-cli loxel_data >/dev/null
  cli=build/dev/bin/planner-cli
fi

"$cli" make-samples "data/Pläne"
