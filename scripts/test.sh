#!/usr/bin/env bash
# Installs what is missing, then builds and runs the whole test suite: the lint checks,
# the default build, the ASan+UBSan build with the fuzz corpora, and the ThreadSanitizer build.
# Exits non-zero when anything fails.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup-debian.sh
scripts/lint.sh
presets=("${@:-default asan tsan}")
for preset in ${presets[*]}; do
    echo "=== preset $preset"
    cmake --preset "$preset" >/dev/null
    cmake --build --preset "$preset"
    ctest --preset "$preset"
done
echo "=== all tests passed"
