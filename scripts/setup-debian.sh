#!/usr/bin/env bash
# Installs the Debian packages of scripts/debian-packages.txt that this machine lacks.
# Another package run (the automatic upgrades of a fresh desktop, say) may hold the package
# manager's locks: the script says so and waits for them, up to five minutes.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
lock_seconds=300
retry_seconds=5

mapfile -t wanted < <(grep -v -E '^\s*(#|$)' "$here/debian-packages.txt")

# A package counts as installed once unpacked and configured; triggers that another run has
# still to process leave it usable.
installed() {
    dpkg-query -W -f='${Status}' "$1" 2>/dev/null |
        grep -q -E '^install ok (installed|triggers-pending|triggers-awaited)$'
}

missing=()
for p in "${wanted[@]}"; do
    installed "$p" || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0
echo "Installing: ${missing[*]}"
as_root=()
if [ "$(id -u)" -ne 0 ]; then
    command -v sudo >/dev/null || { echo "Run as root, or install sudo: apt-get needs root" >&2; exit 1; }
    as_root=(sudo)
fi
export DEBIAN_FRONTEND=noninteractive

# apt-get with its own wait for dpkg's lock; the lists' lock of `apt-get update` has no such
# wait, so a run refused for a lock is tried again until the time is up.
apt_get() {
    local waited=0 log status
    log=$(mktemp)
    while :; do
        # Standard error goes to the terminal as it comes and to the log.
        if { "${as_root[@]}" apt-get -o "DPkg::Lock::Timeout=$lock_seconds" "$@" 2>&1 1>&3 |
            tee "$log" >&2; } 3>&1; then
            status=0
        else
            status=${PIPESTATUS[0]}
        fi
        if [ "$status" -eq 0 ] || ! grep -q 'Could not get lock' "$log"; then
            rm -f "$log"
            return "$status"
        fi
        if [ "$waited" -ge "$lock_seconds" ]; then
            echo "Another package run still holds the package manager's lock after ${lock_seconds} s;" \
                "try again once it has finished" >&2
            rm -f "$log"
            return "$status"
        fi
        echo "Waiting for another package run to finish (it holds the package manager's lock)..." >&2
        sleep "$retry_seconds"
        waited=$((waited + retry_seconds))
    done
}

apt_get update -q
apt_get install -y -q --no-install-recommends "${missing[@]}"
