#!/usr/bin/env bash
# Remakes the README's screenshot: builds the game, starts it on a virtual X server with fresh
# options, opens a sample puzzle from the gallery, cuts it and saves the board as a PNG.
#   scripts/screenshot.sh [FILE.png]      (default: docs/screenshot.png)
set -euo pipefail
cd "$(dirname "$0")/.."
out=$(realpath -m "${1:-docs/screenshot.png}")

if [ "${2:-}" != "--under-x" ]; then
    scripts/setup-debian.sh
    cmake --preset default >/dev/null
    cmake --build --preset default --target tessaloon
    # This script runs again on a private virtual X server, which keeps its screen as a file.
    tests/support/with-xvfb.sh "$0" "$out" --under-x
    echo "Wrote $out"
    exit 0
fi

screen=$TESS_SCREEN_DIR
config=$(mktemp -d)
mkdir -p "$(dirname "$out")"
# Fresh options, so that the board shows its default colour, pattern and picture preview.
XDG_CONFIG_HOME=$config SDL_VIDEODRIVER=x11 SDL_AUDIODRIVER=dummy \
    build/default/game/tessaloon &
game=$!
trap 'kill "$game" 2>/dev/null || true; rm -rf "$config"' EXIT

window=$(xdotool search --sync --onlyvisible --name '^Tessaloon$' | head -n 1)
# Positions below are in the window, laid out for its 1020 x 764 size on this screen.
click() {
    xdotool mousemove --window "$window" "$1" "$2" click 1
    sleep "$3"
}
sleep 4                 # the splash, then the gallery
click 103 184 1         # the Landscapes tab
click 298 163 2         # its first picture: the start panel with the cut's preview
# Fewer pieces than the default, so that single pieces show at the screenshot's size.
xdotool mousemove --window "$window" 436 632 mousedown 1 \
    mousemove --window "$window" 410 632 sleep 0.2 \
    mousemove --window "$window" 378 632 sleep 0.2 mouseup 1
sleep 0.5
click 738 723 4         # Start: the cut, then the pieces scattered on the board
# The pointer goes to the screen's corner, outside the window, to stay out of the picture.
xdotool mousemove 1023 767
sleep 1

eval "$(xdotool getwindowgeometry --shell "$window")"
xwdtopnm "$screen/Xvfb_screen0" 2>/dev/null |
    pamcut -left "$X" -top "$Y" -width "$WIDTH" -height "$HEIGHT" |
    pnmtopng -compression 9 >"$out.part"
mv "$out.part" "$out"

xdotool key --window "$window" ctrl+q
wait "$game"
