#!/usr/bin/env bash
# Kills the game (SIGKILL) at random moments, N times (50 by default), under a virtual X server:
# while it loads, cuts or resumes a puzzle of the most pieces, is played, and saves on quitting.
# After each kill the options database must pass SQLite's integrity check and still hold all it
# held before, and the next start must resume the last completed save exactly.
#   scripts/kill-test.sh [N] [build folder, build/default by default]
# TESS_KILL_SEED chooses the moments (a random seed when unset; it is printed to repeat a run).
# The hang watchdog bounds each kill, not the run: a kill that takes longer than one test's bound
# (TESS_TEST_HANG_SECONDS, 240 s) ends the run with the stacks of the test and the game.
set -euo pipefail
cd "$(dirname "$0")/.."
kills=${1:-50}
build=${2:-build/default}
seed=${TESS_KILL_SEED:-$((RANDOM * 32768 + RANDOM))}
program=$build/tests/e2e/tess_e2e_tests
if [ ! -x "$program" ]; then
    echo "kill-test: $program is missing; build first (cmake --build --preset default)" >&2
    exit 2
fi
echo "kill-test: $kills kills, seed $seed"
TESS_KILLS=$kills TESS_KILL_SEED=$seed exec tests/support/onscreen.sh \
    "$program" --gtest_filter='GameKillOnScreen.*'
