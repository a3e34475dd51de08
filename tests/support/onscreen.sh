#!/bin/sh
# Runs a test program under a virtual X server whose screen the tests can read back:
#   onscreen.sh <folder for the screen file> <program> [arguments...]
set -eu
dir=$1
shift
# Each run's server keeps its screen file in a folder of its own: xvfb-run does not wait for
# the server of an earlier run to exit, and that server removes its screen file by name as it
# goes, which must not be this run's.
rm -rf "$dir"
mkdir -p "$dir"
screen=$(mktemp -d "$dir/server.XXXXXX")
export TESS_SCREEN_DIR="$screen"
export SDL_VIDEODRIVER=x11
exec xvfb-run -a -s "-screen 0 1024x768x24 -fbdir $screen -nolisten tcp" "$@"
