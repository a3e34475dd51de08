#!/usr/bin/env bash
# The game's figures, measured from outside the program: builds the default preset's
# `tessaloon` and the screen watcher, starts the game under a virtual X server (1024 x 768),
# plays it with xdotool as a player would, and prints one table of start-up, cut, resume, CPU
# and memory figures with their goals. Times come from the X server's screen (the watcher reads
# it as it is drawn) and the moment xdotool is started; CPU time and resident memory from /proc.
#
#   scripts/measure.sh            # each timed figure the median of 3 runs
#   MEASURE_RUNS=5 scripts/measure.sh
#
# The options and saved puzzles of the runs live in a temporary folder that is removed after.
# Other work on the machine slows the figures down: measure on a quiet one.
set -euo pipefail
cd "$(dirname "$0")/.."

if [ "${1:-}" != "--under-x" ]; then
    cmake --preset default >/dev/null
    cmake --build --preset default --target tessaloon tess-screenwatch >/dev/null
    work=$(mktemp -d)
    trap 'rm -rf "$work"' EXIT
    status=0
    tests/support/with-xvfb.sh "$0" --under-x "$work" || status=$?
    exit $status
fi

work=$2
build=$PWD/build/default
program=$build/game/tessaloon
watcher=$build/bench/tess-screenwatch
screen=$TESS_SCREEN_DIR/Xvfb_screen0
runs=${MEASURE_RUNS:-3}
export XDG_CONFIG_HOME=$work/config
export TESSALOON_RESOURCES=$build/share/tessaloon
export SDL_VIDEODRIVER=x11
export SDL_AUDIODRIVER=dummy

# ---- the game's layout at 1024 x 768 (the shipped data file) ----
splash_s=2.0                 # how long the splash stays
park="1023 767"              # the pointer waits in the corner, outside every watched area
thumbnail="300 165"          # the first picture of the first category
slider_end="566 633"         # the start panel's slider at its right end: 26 x 35 = 910 pieces
start_button="740 725"
board_area="0 0 1024 728"    # the board above the clock, the pause button and the hints
resume_button="332 672"      # the restart panel's Continue button
pause_mark="978 742 12 12"   # inside the pause button: the board is up when it shows as after a cut
circle_centre="512 360"
circle_radius=150

now() { date +%s%N; }
ms() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.0f", (b - a) / 1e6 }'; }
pointer() { xdotool mousemove $1 $2; }
press() {
    xdotool mousedown 1
    xdotool mouseup 1
}

# watch <area> <seconds> <log>: the watcher in the background; its id in $watching.
watch() {
    "$watcher" "$screen" $1 "$2" >"$3" &
    watching=$!
}
# The time of the last change in a watch log, once the watcher has ended; empty when the area
# still changed in the last second of the watch (it never settled).
last_change() {
    local log=$1 end=$2
    [ -s "$log" ] || return 0
    local t
    t=$(tail -n 1 "$log" | cut -d' ' -f1)
    if [ $((end - t)) -ge 1000000000 ]; then echo "$t"; fi
}
cpu_ticks() { awk '{ print $14 + $15 }' "/proc/$1/stat"; }
rss_mb() { awk '/^VmRSS:/ { printf "%.0f", $2 / 1024 }' "/proc/$1/status"; }
# CPU of the process over the next <seconds>, in cores.
cpu_over() {
    local pid=$1 seconds=$2 t0 c0 t1 c1
    t0=$(now)
    c0=$(cpu_ticks "$pid")
    sleep "$seconds"
    c1=$(cpu_ticks "$pid")
    t1=$(now)
    awk -v c="$((c1 - c0))" -v hz="$(getconf CLK_TCK)" -v dt="$((t1 - t0))" \
        'BEGIN { printf "%.3f", c / hz / (dt / 1e9) }'
}

# launch: starts the game and waits for its gallery. Sets pid, map_ms, first_gallery_ms (the
# gallery's first frame) and gallery_ms (its last thumbnail drawn).
launch() {
    local t0 log=$work/launch.log probe=$work/probe.log end
    watch "0 0 1000 768" $((${splash_s%.*} + 5)) "$log"
    local whole=$watching
    # The gallery's Quit button: grey splash background until the gallery's first frame.
    watch "650 735 108 22" $((${splash_s%.*} + 5)) "$probe"
    local button=$watching
    t0=$(now)
    "$program" >>"$work/program.log" 2>&1 &
    pid=$!
    until xdotool search --onlyvisible --name '^Tessaloon$' >/dev/null 2>&1; do
        kill -0 "$pid" 2>/dev/null || { echo "measure: the game ended at start-up" >&2; exit 1; }
        if [ $(($(now) - t0)) -gt 10000000000 ]; then
            echo "measure: no window within 10 s; the game wrote:" >&2
            cat "$work/program.log" >&2
            kill "$pid"
            exit 1
        fi
    done
    map_ms=$(ms "$t0" "$(now)")
    pointer $park
    wait "$whole" "$button"
    end=$(now)
    local t
    t=$(last_change "$log" "$end")
    gallery_ms=${t:+$(ms "$t0" "$t")}
    t=$(last_change "$probe" "$end")
    first_gallery_ms=${t:+$(ms "$t0" "$t")}
}

# quit: Ctrl+Q, then the process's end (bounded).
quit() {
    xdotool key ctrl+q
    for _ in $(seq 100); do
        kill -0 "$pid" 2>/dev/null || break
        sleep 0.1
    done
    if kill -0 "$pid" 2>/dev/null; then
        echo "measure: the game did not quit; ending it" >&2
        cat "$work/program.log" >&2
        kill "$pid"
    fi
    wait "$pid" || true
}

# timed_press <x y> <log>: presses there, parks the pointer and answers the time from the
# press to the last change of the board area (empty when it never settled).
timed_press() {
    local at=$1 log=$2 t0 t end
    watch "$board_area" 5 "$log"
    pointer $at
    sleep 0.3 # the button's hover look, before the clock starts
    t0=$(now)
    xdotool mousedown 1
    xdotool mouseup 1 mousemove $park
    wait "$watching"
    end=$(now)
    t=$(last_change "$log" "$end")
    echo "${t:+$(ms "$t0" "$t")}"
}

# new_puzzle: from the gallery, the first picture with 910 pieces; sets cut_ms.
new_puzzle() {
    pointer $thumbnail
    press
    sleep 1.5
    pointer $slider_end
    press
    pointer $park
    sleep 1.5 # the 910-piece preview
    cut_ms=$(timed_press "$start_button" "$work/cut.log")
    sleep 2
    board_mark=$(area_hash "$pause_mark")
}

# area_hash <x y w h>: what the screen shows there now.
area_hash() { "$watcher" "$screen" $1 1 | head -n 1 | cut -d' ' -f2; }

# drag_cpu: presses on a piece and drags it in circles for 10 s; the CPU over that time, or
# n/a when the piece did not move (a game without dragging).
drag_cpu() {
    local spot cx cy moves x y around before after t0 c0 t1 c1
    spot=$("$watcher" --find-patch "$screen" 300 250 500 400) || { echo "n/a"; return; }
    read -r x y <<<"$spot"
    around="$((x - 12)) $((y - 12)) 25 25"
    before=$(area_hash "$around")
    read -r cx cy <<<"$circle_centre"
    # 1000 moves 10 ms apart, five turns of the circle.
    moves=$(awk -v cx="$cx" -v cy="$cy" -v r="$circle_radius" 'BEGIN {
        for (i = 0; i < 1000; ++i)
            printf " mousemove %d %d sleep 0.01", cx + r * cos(i * 0.0314159), cy + r * sin(i * 0.0314159) }')
    pointer $spot
    xdotool mousedown 1
    t0=$(now)
    c0=$(cpu_ticks "$pid")
    # shellcheck disable=SC2086
    xdotool $moves
    c1=$(cpu_ticks "$pid")
    t1=$(now)
    xdotool mouseup 1 mousemove $park
    sleep 0.5
    after=$(area_hash "$around")
    if [ "$before" = "$after" ]; then
        echo "n/a"
        return
    fi
    awk -v c="$((c1 - c0))" -v hz="$(getconf CLK_TCK)" -v dt="$((t1 - t0))" \
        'BEGIN { printf "%.3f", c / hz / (dt / 1e9) }'
}

# resume: quits (saving), starts again, chooses the saved picture and presses Continue on the
# restart panel; sets resume_ms, n/a when that does not lead to the board.
resume() {
    resume_ms=n/a
    quit
    launch
    pointer $thumbnail
    press
    pointer $park
    sleep 1.5
    local t
    t=$(timed_press "$resume_button" "$work/resume.log")
    sleep 0.5
    if [ -n "$t" ] && [ "$(area_hash "$pause_mark")" = "$board_mark" ]; then resume_ms=$t; fi
}

median() { tr ' ' '\n' | { grep -E '^[0-9.]+$' || true; } | sort -n | awk '{ a[NR] = $1 } END { if (NR) print a[int((NR + 1) / 2)]; else print "n/a" }'; }

maps="" galleries="" firsts="" cuts="" resumes=""
for run in $(seq "$runs"); do
    rm -rf "$XDG_CONFIG_HOME"
    launch
    maps+=" $map_ms"
    galleries+=" ${gallery_ms:-unsettled}"
    firsts+=" ${first_gallery_ms:-unsettled}"
    sleep 1
    if [ "$run" = 1 ]; then gallery_rss=$(rss_mb "$pid"); fi
    new_puzzle
    cuts+=" ${cut_ms:-unsettled}"
    echo "run $run: window ${map_ms} ms, gallery ${first_gallery_ms:-unsettled} ms (complete ${gallery_ms:-unsettled} ms), 910 pieces ${cut_ms:-unsettled} ms"
    if [ "$run" = 1 ]; then
        board_rss=$(rss_mb "$pid")
        idle_cpu=$(cpu_over "$pid" 10)
        drag=$(drag_cpu)
    fi
    resume
    resumes+=" $resume_ms"
    kill -0 "$pid" 2>/dev/null && quit
    echo "run $run: resume ${resume_ms} ms"
done

verdict() { # value goal-comparison
    case $1 in
    n/a | unsettled | "") echo "-" ;;
    *) awk -v v="$1" -v g="$2" -v op="$3" 'BEGIN { ok = op == "<" ? v < g : v <= g; print ok ? "yes" : "NO" }' ;;
    esac
}
splash_ms=$(awk -v s="$splash_s" 'BEGIN { printf "%.0f", s * 1000 }')
gallery_goal=$((splash_ms + 300))
map=$(echo "$maps" | median)
gallery=$(echo "$galleries" | median)
first=$(echo "$firsts" | median)
cut=$(echo "$cuts" | median)
resumed=$(echo "$resumes" | median)

unit() { case $1 in n/a | unsettled) echo "$1" ;; *) echo "$1 $2" ;; esac; }
row() { printf '%-56s %14s %12s  %s\n' "$1" "$2" "$3" "$4"; }
echo
echo "Tessaloon under Xvfb 1024x768, $(nproc) cores, load $(cut -d' ' -f1-3 /proc/loadavg); times: medians of $runs runs"
row "figure" "measured" "goal" "met"
row "start to window mapped" "$(unit "$map" ms)" "-" "-"
row "start to gallery shown (first frame)" "$(unit "$first" ms)" "<= $gallery_goal ms" "$(verdict "$first" "$gallery_goal" "<=")"
row "  the gallery's six thumbnails all drawn" "$(unit "$gallery" ms)" "-" "-"
row "910 pieces: Start pressed to every piece on the board" "$(unit "$cut" ms)" "<= 250 ms" "$(verdict "$cut" 250 "<=")"
row "resume 910 pieces: press to the board's first frame" "$(unit "$resumed" ms)" "<= 150 ms" "$(verdict "$resumed" 150 "<=")"
row "CPU dragging a piece in circles over 910, 10 s" "$(unit "${drag:-n/a}" cores)" "<= 0.04" "$(verdict "${drag:-n/a}" 0.04 "<=")"
row "CPU idle on the 910-piece board, 10 s" "$(unit "$idle_cpu" cores)" "< 0.01" "$(verdict "$idle_cpu" 0.01 "<")"
row "resident memory idle in the gallery" "$(unit "$gallery_rss" MB)" "<= 60 MB" "$(verdict "$gallery_rss" 60 "<=")"
row "resident memory with the 910-piece board" "$(unit "$board_rss" MB)" "<= 100 MB" "$(verdict "$board_rss" 100 "<=")"
