#!/usr/bin/env bash
# Installs what is missing, builds the planner and starts it. Until the planner
# window exists, this checks the bundled plans and catalogues with planner-cli
# and reports what it found.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/install-deps.sh
cmake --preset release >/dev/null
cmake --build --preset release

bin=build/release/bin
if [ -x "$bin/planner" ]; then
  exec "$bin/planner" "$@"
fi

echo "The planner window is not built yet; showing the bundled data with planner-cli instead."
status=0
echo
echo "Installed track catalogues:"
"$bin/planner-cli" catalogues || status=1
echo
echo "Bundled plans:"
while IFS= read -r -d '' file; do
  "$bin/planner-cli" check "$file" || status=1
done < <(find "$bin/Pläne" "$bin/Objects" -name '*.arf' -print0 2>/dev/null | sort -z)
echo
echo "Try: $bin/planner-cli --help"
exit $status
