#!/usr/bin/env bash
# Real peer: the engine's scheduler and tick send a project's frames to OLA
# on loopback.
#   engine_ola_check.sh <engine_ola_runner> <profile>
# Frames reach OLA with lamp 1's 50 % dimmer as 127 or 128; after the
# program is stopped (kill -STOP) and continued (kill -CONT), frames flow
# again: lamp 2, switched every 200 ms, is seen both dark and full. Nothing
# here asserts timing: every wait is long and only bounds a failure.
set -euo pipefail

runner="$1"
profile="$2"
T="$(mktemp -d)"
runner_pid=""
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
# shellcheck source=../ola_loopback.sh
source "$here/../ola_loopback.sh"

stop_runner() {
    if [ -n "$runner_pid" ] && kill -0 "$runner_pid" 2>/dev/null; then
        kill -CONT "$runner_pid" 2>/dev/null || true
        kill "$runner_pid" 2>/dev/null || true
        wait "$runner_pid" 2>/dev/null || true
    fi
    runner_pid=""
}
trap 'stop_runner; stop_olad; rm -rf "$T"' EXIT

start_olad

# OLA drops packets from its own address: the engine sends from 127.0.0.2.
"$runner" 127.0.0.1 127.0.0.2 1 60 "$profile" > "$T/runner.log" 2>&1 &
runner_pid=$!

alive() { kill -0 "$runner_pid" 2>/dev/null || { cat "$T/runner.log"; fail "the engine ended early"; }; }

half=""
for _ in $(seq 1 300); do
    alive
    read -r c1 c7 <<< "$(ola_channels)" || true
    if [ "${c1:-}" = 127 ] || [ "${c1:-}" = 128 ]; then
        half="$c1"
        break
    fi
    sleep 0.1
done
[ -n "$half" ] || fail "lamp 1 never read 127 or 128 in OLA (last: ${c1:-none})"
echo "OLA reads lamp 1 at $half"

kill -STOP "$runner_pid"
sleep 0.5
kill -CONT "$runner_pid"

seen_dark=""
seen_full=""
for _ in $(seq 1 300); do
    alive
    read -r c1 c7 <<< "$(ola_channels)" || true
    [ "${c7:-}" = 0 ] && seen_dark=yes
    [ "${c7:-}" = 255 ] && seen_full=yes
    if [ -n "$seen_dark" ] && [ -n "$seen_full" ]; then
        break
    fi
    sleep 0.05
done
[ -n "$seen_dark" ] && [ -n "$seen_full" ] || fail "no frames after kill -CONT (lamp 2 dark: ${seen_dark:-no}, full: ${seen_full:-no})"
[ "${c1:-}" = "$half" ] || fail "lamp 1 changed to ${c1:-none} after the pause"
echo "frames flow again after kill -STOP / kill -CONT"
