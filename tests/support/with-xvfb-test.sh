#!/usr/bin/env bash
# Checks tests/support/with-xvfb.sh: runs side by side get displays of their own, the command's
# exit status comes back, and the server has exited when the script returns, after a normal end
# and after the script was stopped by a signal.
#   with-xvfb-test.sh <path of with-xvfb.sh>
set -u
script=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0
fail() {
    echo "FAIL: $*"
    failures=$((failures + 1))
}

# The command notes its display, the server's process (the oldest that names this run's screen
# folder: the server forks for its keyboard compiler) and that folder, checks that a client
# connects, and holds on a while so that the runs overlap.
probe='set -e; pid=$(pgrep -o -f -- "-fbdir $TESS_SCREEN_DIR( |\$)"); echo "$DISPLAY $pid $TESS_SCREEN_DIR" >"$1"
xdotool getdisplaygeometry >"$1.size"; sleep "$2"; exit "$3"'

# Whether the server of a note has gone: its process ended and its folder removed.
gone() {
    local display pid folder
    read -r display pid folder <"$1"
    [ -n "$pid" ] && [ -n "$folder" ] || return 1
    { [ ! -e "/proc/$pid" ] || ! grep -q -a -- "$folder" "/proc/$pid/cmdline"; } && [ ! -e "$folder" ]
}

runs=6
for i in $(seq "$runs"); do
    "$script" sh -c "$probe" probe "$work/run$i" 1 "$i" &
    pids[i]=$!
done
for i in $(seq "$runs"); do
    wait "${pids[i]}"
    status=$?
    [ "$status" = "$i" ] || fail "run $i answered $status, not the command's status $i"
    [ -s "$work/run$i" ] || { fail "run $i: the command did not run"; continue; }
    [ "$(cat "$work/run$i.size")" = "1024 768" ] || fail "run $i: the screen is not 1024 x 768"
    gone "$work/run$i" || fail "run $i: the server $(cat "$work/run$i") is still there"
done
displays=$(cut -d' ' -f1 "$work"/run? | sort -u | wc -l)
[ "$displays" = "$runs" ] || fail "$runs runs side by side shared displays: $(cat "$work"/run? | tr '\n' ' ')"

# Stopped while the command runs: the command is ended, the server too, before the script ends.
"$script" sh -c "$probe" probe "$work/stopped" 600 0 &
stopped=$!
for _ in $(seq 300); do
    [ -s "$work/stopped.size" ] && break
    sleep 0.1
done
kill -TERM "$stopped"
wait "$stopped"
status=$?
[ "$status" = 143 ] || fail "the script stopped by SIGTERM answered $status, not 143"
if [ -s "$work/stopped" ]; then
    gone "$work/stopped" || fail "after SIGTERM the server $(cat "$work/stopped") is still there"
else
    fail "the command of the stopped run did not start"
fi

"$script" true extra-argument-for-true
[ $? = 0 ] || fail "a command that succeeds does not answer 0"

# A server that ends without a word is started once more; one that says why is not. A stand-in
# Xvfb first on the PATH counts its starts, fails as told, and is the real server after that.
real_xvfb=$(command -v Xvfb)
mkdir "$work/bin"
cat >"$work/bin/Xvfb" <<STANDIN
#!/bin/sh
echo start >>"$work/starts"
if [ "\$(wc -l <"$work/starts")" -le "\$(cat "$work/failures")" ]; then
    [ -z "\$(cat "$work/says")" ] || echo "\$(cat "$work/says")" >&2
    exit 1
fi
exec "$real_xvfb" "\$@"
STANDIN
chmod +x "$work/bin/Xvfb"
standin() { # <failures before the real server> <what each failure says>
    : >"$work/starts"
    echo "$1" >"$work/failures"
    echo "$2" >"$work/says"
    PATH="$work/bin:$PATH" "$script" true 2>"$work/standin.err"
}
standin 1 ""
status=$?
[ "$status" = 0 ] || fail "a server that ended without a word was not started again (status $status): $(cat "$work/standin.err")"
standin 2 ""
status=$?
[ "$status" = 70 ] && [ "$(wc -l <"$work/starts")" = 2 ] ||
    fail "a server silent twice: status $status after $(wc -l <"$work/starts") starts, not 70 after 2"
standin 1 "cannot open the screen"
status=$?
[ "$status" = 70 ] && [ "$(wc -l <"$work/starts")" = 1 ] ||
    fail "a server that said why: status $status after $(wc -l <"$work/starts") starts, not 70 after 1"
grep -q "cannot open the screen" "$work/standin.err" || fail "the server's words are not passed on"

if [ "$failures" -gt 0 ]; then
    echo "with-xvfb: $failures failures"
    exit 1
fi
echo "with-xvfb: all checks passed"
