#!/usr/bin/env bash
# Checks scripts/setup-debian.sh against stand-ins for dpkg-query, apt-get, sudo and sleep: what
# counts as installed, the wait for a package manager's lock that another run holds, and the
# failures that are not worth waiting for.
#   setup-debian-test.sh <path of setup-debian.sh>
set -u
script=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0
fail() {
    echo "FAIL: $*"
    failures=$((failures + 1))
}

mkdir "$work/bin"
# dpkg-query -W -f='${Status}' <package>: the status that $work/status gives it, else installed.
cat >"$work/bin/dpkg-query" <<'FAKE'
#!/usr/bin/env bash
package=${!#}
status=$(awk -v p="$package" '$1 == p { $1 = ""; print substr($0, 2) }' "$TEST_WORK/status")
[ "$status" = "absent" ] && exit 1
printf '%s' "${status:-install ok installed}"
FAKE
# apt-get: notes its arguments; `update` is refused for a lock as many times as $work/locked says.
cat >"$work/bin/apt-get" <<'FAKE'
#!/usr/bin/env bash
echo "$*" >>"$TEST_WORK/apt.log"
if [[ " $* " == *" update "* ]]; then
    n=$(cat "$TEST_WORK/locked")
    if [ "$n" = "other" ]; then
        echo "E: The repository 'x' does not have a Release file." >&2
        exit 100
    fi
    if [ "$n" -gt 0 ]; then
        echo $((n - 1)) >"$TEST_WORK/locked"
        echo "E: Could not get lock /var/lib/apt/lists/lock. It is held by process 42 (apt-get)" >&2
        exit 100
    fi
fi
exit 0
FAKE
printf '#!/usr/bin/env bash\nexec "$@"\n' >"$work/bin/sudo"
printf '#!/usr/bin/env bash\necho "$1" >>"$TEST_WORK/sleep.log"\n' >"$work/bin/sleep"
chmod +x "$work/bin/"*

# run <status lines> <update refusals>: runs the script; its output is in $work/out.
run() {
    printf '%s\n' "$1" >"$work/status"
    echo "$2" >"$work/locked"
    rm -f "$work/apt.log" "$work/sleep.log"
    touch "$work/apt.log" "$work/sleep.log"
    TEST_WORK=$work PATH="$work/bin:$PATH" "$script" >"$work/out" 2>&1
}

# A package whose triggers are still to run is installed: nothing is asked of apt.
run "xvfb install ok triggers-pending
gdb install ok triggers-awaited" 0
status=$?
[ "$status" = 0 ] || fail "pending triggers: exit status $status"
[ ! -s "$work/apt.log" ] || fail "pending triggers: apt-get was run: $(cat "$work/apt.log")"

# A lock held for a while: the script says it waits, and installs once it is free.
run "xdotool deinstall ok config-files
sqlite3 absent" 2
status=$?
[ "$status" = 0 ] || fail "lock held twice: exit status $status; $(cat "$work/out")"
[ "$(grep -c 'Waiting for another package run' "$work/out")" = 2 ] ||
    fail "lock held twice: the waits were not told: $(cat "$work/out")"
[ "$(grep -c update "$work/apt.log")" = 3 ] || fail "lock held twice: $(cat "$work/apt.log")"
grep -q -E '^-o DPkg::Lock::Timeout=[0-9]+ install .* xdotool sqlite3$' "$work/apt.log" ||
    fail "lock held twice: no install with apt's lock wait: $(cat "$work/apt.log")"

# A lock never let go: the script gives up after its time with a reason, and installs nothing.
run "xdotool absent" 1000
status=$?
[ "$status" != 0 ] || fail "lock never let go: exit status 0"
grep -q "still holds the package manager's lock" "$work/out" ||
    fail "lock never let go: no reason given: $(cat "$work/out")"
[ "$(awk '{ s += $1 } END { print s }' "$work/sleep.log")" = 300 ] ||
    fail "lock never let go: waited $(awk '{ s += $1 } END { print s }' "$work/sleep.log") s, not 300"
! grep -q install "$work/apt.log" || fail "lock never let go: install was run"

# Any other failure ends the script at once.
run "xdotool absent" other
status=$?
[ "$status" != 0 ] || fail "broken source: exit status 0"
[ ! -s "$work/sleep.log" ] || fail "broken source: waited for a failure that is not a lock"

[ "$failures" = 0 ] && echo "all setup-debian checks passed"
exit $((failures > 0))
