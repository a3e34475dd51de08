#!/usr/bin/env bash
# Installs what is missing, builds the default preset and starts the game from the build tree.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup-debian.sh
cmake --preset default >/dev/null
cmake --build --preset default --target tessaloon
exec build/default/game/tessaloon "$@"
