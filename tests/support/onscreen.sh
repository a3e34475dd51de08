#!/bin/sh
# Runs a test program on a private virtual X server whose screen the tests can read back
# (TESS_SCREEN_DIR), with SDL's real X11 video driver:
#   onscreen.sh <program> [arguments...]
set -eu
export SDL_VIDEODRIVER=x11
exec "$(dirname "$0")/with-xvfb.sh" "$@"
