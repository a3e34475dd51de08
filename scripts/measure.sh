#!/usr/bin/env bash
# The game's figures, measured from outside the program: builds the default preset's
# `tessaloon` and the screen watcher, starts the game under a virtual X server (1024 x 768),
# plays it with xdotool as a player would, and prints one table of start-up, cut, resume, CPU
# and memory figures with their goals. Times come from the X server's screen (the watcher reads
# it as it is drawn) and the moment xdotool is started; CPU time and resident memory from /proc.
#
#   scripts/measure.sh            # each timed figure the median of 3 runs
#   MEASURE_RUNS=5 scripts/measure.sh
#   scripts/measure.sh --idle     # only the idle readings, with each thread's share
#
# An idle reading is 30 s (MEASURE_IDLE_S) of the gallery, the 910-piece board in play and that
# board paused, with nothing pressed: the CPU time of every thread (the scheduler's nanoseconds
# in /proc/<pid>/task/*/schedstat) and how often it woke.
#
# The options and saved puzzles of the runs live in a temporary folder that is removed after.
# Other work on the machine slows the figures down: measure on a quiet one.
set -euo pipefail
cd "$(dirname "$0")/.."

if [ "${1:-}" != "--under-x" ]; then
    case ${1:-} in
    "" | --idle) ;;
    *)
        echo "usage: $0 [--idle]" >&2
        exit 2
        ;;
    esac
    cmake --preset default >/dev/null
    cmake --build --preset default --target tessaloon tess-screenwatch >/dev/null
    work=$(mktemp -d)
    trap 'rm -rf "$work"' EXIT
    status=0
    tests/support/with-xvfb.sh "$0" --under-x "$work" "${1:-}" || status=$?
    exit $status
fi

work=$2
only_idle=$([ "${3:-}" = --idle ] && echo 1 || echo 0)
idle_s=${MEASURE_IDLE_S:-30}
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
pause_button="984 748"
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
# threads_now <pid>: one line per thread: id, name, CPU nanoseconds, context switches.
threads_now() {
    local t ns rest
    for t in /proc/"$1"/task/*; do
        read -r ns rest <"$t/schedstat" 2>/dev/null || continue
        printf '%s %s %s %s\n' "${t##*/}" "$(tr ' ' _ <"$t/comm")" "$ns" \
            "$(awk '/ctxt_switches/ { n += $2 } END { print n }' "$t/status")"
    done
}
# idle_over <pid> <state>: the process left alone for $idle_s s, from 3 s after the last press
# (a sound keeps the audio device open for 2 s after it ends). Echoes its CPU in cores (every
# thread's scheduler time) and appends, per thread name, "<state> <name> <cores> <wakes/s>" to
# $work/threads.log, with a row "(process)": the whole process in clock ticks (10 ms steps),
# which also counts a thread that ended during the reading.
idle_over() {
    local pid=$1 label=$2 t0 t1 c0 c1 before after
    sleep 3
    before=$(threads_now "$pid")
    c0=$(cpu_ticks "$pid")
    t0=$(now)
    sleep "$idle_s"
    after=$(threads_now "$pid")
    c1=$(cpu_ticks "$pid")
    t1=$(now)
    awk -v dt="$((t1 - t0))" -v label="$label" -v out="$work/threads.log" \
        -v ticks="$((c1 - c0))" -v hz="$(getconf CLK_TCK)" '
        NR == FNR { ns[$1] = $3; sw[$1] = $4; next }
        {
            name[$2] = 1
            cpu[$2] += $3 - ($1 in ns ? ns[$1] : 0)
            wakes[$2] += $4 - ($1 in sw ? sw[$1] : 0)
            total += $3 - ($1 in ns ? ns[$1] : 0)
        }
        END {
            for (n in name)
                printf "%s %s %.6f %.1f\n", label, n, cpu[n] / dt, wakes[n] / (dt / 1e9) >>out
            printf "%s (process) %.6f -\n", label, ticks / hz / (dt / 1e9) >>out
            printf "%.5f", total / dt
        }' <(echo "$before") <(echo "$after")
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

# pause_board: presses the pause button and parks the pointer.
pause_board() {
    pointer $pause_button
    press
    pointer $park
    sleep 1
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

maps="" galleries="" firsts="" cuts="" resumes="" idle_gallery="" idle_board="" idle_paused=""
for run in $(seq "$runs"); do
    rm -rf "$XDG_CONFIG_HOME"
    launch
    maps+=" $map_ms"
    galleries+=" ${gallery_ms:-unsettled}"
    firsts+=" ${first_gallery_ms:-unsettled}"
    sleep 1
    if [ "$run" = 1 ]; then gallery_rss=$(rss_mb "$pid"); fi
    sleep 1
    idle_gallery+=" $(idle_over "$pid" gallery)"
    new_puzzle
    cuts+=" ${cut_ms:-unsettled}"
    echo "run $run: window ${map_ms} ms, gallery ${first_gallery_ms:-unsettled} ms (complete ${gallery_ms:-unsettled} ms), 910 pieces ${cut_ms:-unsettled} ms"
    if [ "$run" = 1 ]; then board_rss=$(rss_mb "$pid"); fi
    idle_board+=" $(idle_over "$pid" board)"
    if [ "$run" = 1 ] && [ "$only_idle" = 0 ]; then drag=$(drag_cpu); fi
    pause_board
    idle_paused+=" $(idle_over "$pid" paused)"
    echo "run $run: idle in the gallery, on the board, paused:$(echo "$idle_gallery" | awk '{ print " " $NF }')$(echo "$idle_board" | awk '{ print " " $NF }')$(echo "$idle_paused" | awk '{ print " " $NF }') cores"
    if [ "$only_idle" = 1 ]; then
        quit
        continue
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
gallery_idle=$(echo "$idle_gallery" | median)
board_idle=$(echo "$idle_board" | median)
paused_idle=$(echo "$idle_paused" | median)

# Each thread's CPU and wake-ups per second in each idle state: medians over the runs (a
# thread absent from a run counts 0 there).
thread_table() {
    echo
    echo "Idle, each thread: CPU in cores and wake-ups per second, medians of $runs runs of ${idle_s} s"
    printf '%-8s %-16s %10s %10s\n' state thread cores wakes/s
    sort "$work/threads.log" | awk -v runs="$runs" '
        function med(list,   a, n, i, j, t) {
            n = split(list, a, " ")
            for (i = n + 1; i <= runs; ++i) a[i] = 0
            n = runs
            for (i = 1; i <= n; ++i) for (j = i + 1; j <= n; ++j) if (a[j] < a[i]) { t = a[i]; a[i] = a[j]; a[j] = t }
            return a[int((n + 1) / 2)]
        }
        { key = $1 " " $2; c[key] = c[key] " " $3; w[key] = w[key] " " $4; if (!(key in seen)) { seen[key] = 1; order[++k] = key } }
        END { for (i = 1; i <= k; ++i) { split(order[i], p, " "); wk = p[2] == "(process)" ? "-" : sprintf("%.1f", med(w[order[i]])); printf "%-8s %-16s %10.6f %10s\n", p[1], p[2], med(c[order[i]]), wk } }'
}

unit() { case $1 in n/a | unsettled) echo "$1" ;; *) echo "$1 $2" ;; esac; }
row() { printf '%-56s %14s %12s  %s\n' "$1" "$2" "$3" "$4"; }
echo
echo "Tessaloon under Xvfb 1024x768, $(nproc) cores, load $(cut -d' ' -f1-3 /proc/loadavg); times: medians of $runs runs"
row "figure" "measured" "goal" "met"
idle_rows() {
    row "CPU idle on the 910-piece board, ${idle_s} s" "$(unit "$board_idle" cores)" "<= 0.001" "$(verdict "$board_idle" 0.001 "<=")"
    row "CPU idle with that board paused, ${idle_s} s" "$(unit "$paused_idle" cores)" "<= 0.0005" "$(verdict "$paused_idle" 0.0005 "<=")"
    row "CPU idle in the gallery, ${idle_s} s" "$(unit "$gallery_idle" cores)" "<= 0.0005" "$(verdict "$gallery_idle" 0.0005 "<=")"
}
if [ "$only_idle" = 1 ]; then
    idle_rows
    thread_table
    exit 0
fi
row "start to window mapped" "$(unit "$map" ms)" "-" "-"
row "start to gallery shown (first frame)" "$(unit "$first" ms)" "<= $gallery_goal ms" "$(verdict "$first" "$gallery_goal" "<=")"
row "  the gallery's six thumbnails all drawn" "$(unit "$gallery" ms)" "-" "-"
row "910 pieces: Start pressed to every piece on the board" "$(unit "$cut" ms)" "<= 250 ms" "$(verdict "$cut" 250 "<=")"
row "resume 910 pieces: press to the board's first frame" "$(unit "$resumed" ms)" "<= 150 ms" "$(verdict "$resumed" 150 "<=")"
row "CPU dragging a piece in circles over 910, 10 s" "$(unit "${drag:-n/a}" cores)" "<= 0.04" "$(verdict "${drag:-n/a}" 0.04 "<=")"
idle_rows
row "resident memory idle in the gallery" "$(unit "$gallery_rss" MB)" "<= 60 MB" "$(verdict "$gallery_rss" 60 "<=")"
row "resident memory with the 910-piece board" "$(unit "$board_rss" MB)" "<= 100 MB" "$(verdict "$board_rss" 100 "<=")"
thread_table
