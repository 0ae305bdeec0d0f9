#!/usr/bin/env bash
# The port guard at work: in the machine's own network namespace a bind to
# a default port of the programs, on the loopback or on every address, in
# either family and protocol, is refused and logged, and port 0 is not;
# under zen_netns the same binds succeed, on a loopback of the test's own.
#
# Usage: check_guard.sh <zen_netns> <libzen_portguard.so>
set -euo pipefail
launch="$(readlink -f "$1")"
guard="$(readlink -f "$2")"
log="$(mktemp)"
trap 'rm -f "$log"' EXIT
probe() {
    python3 - "$@" <<'PY'
import socket, sys
family = socket.AF_INET6 if ":" in sys.argv[2] else socket.AF_INET
kind = socket.SOCK_STREAM if sys.argv[1] == "tcp" else socket.SOCK_DGRAM
s = socket.socket(family, kind)
try:
    s.bind((sys.argv[2], int(sys.argv[3])))
    print("bound")
except OSError:
    print("refused")
PY
}
export -f probe
fail=0
expect() {
    local want="$1"; shift
    local got
    got="$(env -u ZEN_HOST_NETNS LD_PRELOAD="$guard" ZEN_PORT_GUARD_LOG="$log" "$@")"
    if [ "$got" != "$want" ]; then
        echo "FAIL: $* gave $got, expected $want"
        fail=1
    fi
}
for case in "udp 127.0.0.1 7000" "udp 0.0.0.0 7000" "udp :: 7000" "udp 127.0.0.3 6454" \
            "udp ::1 2430" "tcp 0.0.0.0 2431" "tcp ::ffff:127.0.0.1 2431" "udp 127.0.0.1 7001"; do
    # shellcheck disable=SC2086
    expect refused bash -c 'probe "$@"' probe $case
done
expect bound bash -c 'probe udp 127.0.0.1 0'
lines=$(wc -l <"$log")
if [ "$lines" -ne 8 ]; then
    echo "FAIL: the guard logged $lines refusals, expected 8:"
    cat "$log"
    fail=1
fi
: >"$log"
if "$launch" --need true; then
    for case in "udp 127.0.0.1 7000" "udp 0.0.0.0 6454" "tcp :: 2431"; do
        # shellcheck disable=SC2086
        expect bound "$launch" bash -c 'probe "$@"' probe $case
    done
    if [ -s "$log" ]; then
        echo "FAIL: the guard refused a bind inside a namespace of the test's own:"
        cat "$log"
        fail=1
    fi
else
    echo "no network namespace here: only the refusals checked"
fi
[ "$fail" -eq 0 ] && echo "port guard: all cases as expected"
exit "$fail"
