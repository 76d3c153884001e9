#!/usr/bin/env bash
# Runs a command with the monotonic and boot clocks reading a few seconds, as on a machine that
# has just started (steady_clock and QElapsedTimer count from there): marks and time-outs must
# not assume those clocks are far from zero. The clocks run on from there as usual.
# Exits 77 (ctest's "skipped") where this system cannot make a time namespace.
set -u
up=$(cut -d. -f1 /proc/uptime)
offset=$(( up > 5 ? up - 5 : 0 ))
for user in "" "--user --map-root-user"; do
    # shellcheck disable=SC2086 # the options are words of their own
    if unshare $user --time --fork --monotonic=-"$offset" --boottime=-"$offset" true 2>/dev/null; then
        exec unshare $user --time --fork --monotonic=-"$offset" --boottime=-"$offset" "$@"
    fi
done
echo "no time namespace on this system: not run" >&2
exit 77
