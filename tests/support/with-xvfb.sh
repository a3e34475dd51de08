#!/usr/bin/env bash
# Runs a command on a private virtual X server and stops the server before returning:
#   with-xvfb.sh <command> [arguments...]
# The command gets DISPLAY and XAUTHORITY for the server, and TESS_SCREEN_DIR: the folder where
# the server keeps its screen (1024 x 768, 24 bits) as the XWD file Xvfb_screen0.
#
# The server chooses its display itself (-displayfd): the first number whose socket it can take,
# so servers started side by side never share one and no number is guessed from files that an
# exiting server may still remove. It listens on no network port and lets in only clients with
# this run's cookie. A client has connected before the command starts; the server has exited,
# and its folder is gone, before this script returns the command's exit status (128 + the
# signal when the script itself was stopped by one; 70 when the server could not be had).
set -u

fail() {
    echo "with-xvfb: $*" >&2
    exit 70
}
[ $# -gt 0 ] || fail "usage: with-xvfb.sh <command> [arguments...]"
for tool in Xvfb xauth xdotool; do
    command -v "$tool" >/dev/null || fail "$tool is missing (scripts/setup-debian.sh installs it)"
done

work=$(mktemp -d "${TMPDIR:-/tmp}/tess-xvfb.XXXXXX") || fail "no temporary folder"
server=
command_pid=
status=70

stop_server() {
    [ -n "$server" ] || return 0
    kill -TERM "$server" 2>/dev/null
    # A server that does not end on its own within 10 s is killed; either way it is waited for.
    for _ in $(seq 100); do
        kill -0 "$server" 2>/dev/null || break
        sleep 0.1
    done
    kill -KILL "$server" 2>/dev/null
    wait "$server" 2>/dev/null
    server=
}

finish() {
    if [ -n "$command_pid" ]; then
        kill -TERM -- "-$command_pid" 2>/dev/null
        wait "$command_pid" 2>/dev/null
        command_pid=
    fi
    stop_server
    rm -rf "$work"
    exit "$status"
}
on_signal() {
    status=$((128 + $1))
    finish
}
trap 'on_signal 1' HUP
trap 'on_signal 2' INT
trap 'on_signal 15' TERM

mkdir "$work/screen"
: >"$work/server.auth"
: >"$work/client.auth"
cookie=$(od -An -N16 -tx1 /dev/urandom | tr -d ' \n')
# The server reads every cookie of its file whatever display the entry names; clients look for
# their display's entry, written once the number is known.
if ! xauth -q -f "$work/server.auth" add :0 . "$cookie"; then
    echo "with-xvfb: xauth cannot write a cookie" >&2
    finish
fi

# Starts the server and reads the display it chose into `display`; empty when it gave none.
start_server() {
    rm -f "$work/display"
    mkfifo "$work/display" || return
    exec {number_fd}<>"$work/display"
    Xvfb -displayfd "$number_fd" -auth "$work/server.auth" -nolisten tcp \
        -screen 0 1024x768x24 -fbdir "$work/screen" >"$work/server.log" 2>&1 &
    server=$!
    display=
    for _ in $(seq 30); do
        if read -r -t 1 -u "$number_fd" display; then break; fi
        kill -0 "$server" 2>/dev/null || break
    done
    exec {number_fd}<&-
}

start_server
# A server that gave no display and said nothing (seen once on a heavily loaded machine) is
# started once more; one that said why is not.
if [ -z "$display" ] && [ ! -s "$work/server.log" ]; then
    stop_server
    echo "with-xvfb: the virtual X server ended without a word; starting it again" >&2
    start_server
fi
if [ -z "$display" ]; then
    echo "with-xvfb: the virtual X server did not start; it wrote:" >&2
    cat "$work/server.log" >&2
    finish
fi

export DISPLAY=":$display"
export XAUTHORITY="$work/client.auth"
export TESS_SCREEN_DIR="$work/screen"
xauth -q -f "$XAUTHORITY" add "$DISPLAY" . "$cookie" || finish
ready=
for _ in $(seq 100); do
    if xdotool getdisplaygeometry >/dev/null 2>&1; then
        ready=yes
        break
    fi
    kill -0 "$server" 2>/dev/null || break
    sleep 0.1
done
if [ -z "$ready" ]; then
    echo "with-xvfb: no client could connect to the virtual X server $DISPLAY; it wrote:" >&2
    cat "$work/server.log" >&2
    finish
fi

# In the background and in a process group of its own, so that a signal to this script is
# handled while the command runs and ends the command with everything it started. Standard
# input stays closed to it, as to any background job.
set -m
"$@" </dev/null &
command_pid=$!
set +m
wait "$command_pid"
status=$?
command_pid=
finish
