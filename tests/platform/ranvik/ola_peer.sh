#!/usr/bin/env bash
# Real peer: OLA's daemon, on loopback only, receives the frames of one of
# our virtual Art-Net devices.
#   ola_peer.sh <sender program>
# The sender (the hardware output manager with one project universe) adds a
# virtual device for 127.0.0.1 with one port at Art-Net address 1, binds its
# socket to 127.0.0.2 (OLA drops packets from its own address) and sends a
# ramp through sendDmx; OLA's universe 1 must then hold 0, 1, ... 255, 0, 1,
# ... 255.
set -euo pipefail

sender="$1"
T="$(mktemp -d)"
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
# shellcheck source=../../ola_loopback.sh
source "$here/../../ola_loopback.sh"
trap 'stop_olad; rm -rf "$T"' EXIT

start_olad

expected_check='
import json, sys
dmx = json.loads(sys.stdin.read() or "{}").get("dmx", [])
sys.exit(0 if dmx == [i % 256 for i in range(512)] else 1)
'
for attempt in $(seq 1 50); do
    "$sender" 127.0.0.1 127.0.0.2 1 || fail "the sender failed"
    if curl -s --max-time 2 "http://127.0.0.1:9090/get_dmx?u=1" | python3 -c "$expected_check"; then
        echo "OLA's universe 1 holds the ramp (attempt $attempt)"
        exit 0
    fi
    sleep 0.1
done
echo "--- OLA's universe 1"
universe="$(curl -s --max-time 2 "http://127.0.0.1:9090/get_dmx?u=1" || true)"
echo "${universe:0:2000}"
fail "OLA's universe 1 never held the ramp"
