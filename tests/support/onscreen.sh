#!/bin/sh
# Runs a test program under a virtual X server whose screen the tests can read back:
#   onscreen.sh <folder for the screen file> <program> [arguments...]
set -eu
dir=$1
shift
rm -rf "$dir"
mkdir -p "$dir"
export TESS_SCREEN_DIR="$dir"
export SDL_VIDEODRIVER=x11
exec xvfb-run -a -s "-screen 0 1024x768x24 -fbdir $dir -nolisten tcp" "$@"
