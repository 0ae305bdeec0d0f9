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
# Each argument "proto address port"; prints "bound" or "refused" per case.
probe='
import socket, sys
for case in sys.argv[1:]:
    kind, address, port = case.split()
    family = socket.AF_INET6 if ":" in address else socket.AF_INET
    s = socket.socket(family, socket.SOCK_STREAM if kind == "tcp" else socket.SOCK_DGRAM)
    try:
        s.bind((address, int(port)))
        print("bound")
    except OSError:
        print("refused")
    s.close()
'
guarded() { env -u ZEN_HOST_NETNS LD_PRELOAD="$guard" ZEN_PORT_GUARD_LOG="$log" "$@"; }
fail=0
host=("udp 127.0.0.1 7000" "udp 0.0.0.0 7000" "udp :: 7000" "udp 127.0.0.3 6454"
      "udp ::1 2430" "tcp 0.0.0.0 2431" "tcp ::ffff:127.0.0.1 2431" "udp 127.0.0.1 7001" "udp 127.0.0.1 0")
got="$(guarded python3 -c "$probe" "${host[@]}" | tr '\n' ' ')"
want="refused refused refused refused refused refused refused refused bound "
if [ "$got" != "$want" ]; then
    echo "FAIL: in the machine's namespace: $got, expected $want"
    fail=1
fi
lines=$(wc -l <"$log")
if [ "$lines" -ne 8 ]; then
    echo "FAIL: the guard logged $lines refusals, expected 8:"
    cat "$log"
    fail=1
fi
: >"$log"
if "$launch" --need true; then
    got="$(guarded "$launch" python3 -c "$probe" "udp 127.0.0.1 7000" "udp 0.0.0.0 6454" "tcp :: 2431" | tr '\n' ' ')"
    if [ "$got" != "bound bound bound " ] || [ -s "$log" ]; then
        echo "FAIL: inside a namespace of the test's own: $got"
        cat "$log"
        fail=1
    fi
else
    echo "no network namespace here: only the refusals checked"
fi
[ "$fail" -eq 0 ] && echo "port guard: all cases as expected"
exit "$fail"
