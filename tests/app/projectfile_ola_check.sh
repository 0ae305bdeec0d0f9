#!/usr/bin/env bash
# Real peer: the controller opened on a saved project file holding an active
# Art-Net node sends that project's frames to OLA on loopback.
#   projectfile_ola_check.sh <projectfile_ola_runner> <profile>
# One process saves the project; a second one opens the file, recreating the
# node from what the file says, starts the lamp's scene and runs the engine.
# OLA must read the lamp's 50 % dimmer as 127 or 128. Every wait is long and
# only bounds a failure.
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
        kill "$runner_pid" 2>/dev/null || true
        wait "$runner_pid" 2>/dev/null || true
    fi
    runner_pid=""
}
trap 'stop_runner; stop_olad; rm -rf "$T"' EXIT

project="$T/olanode.pxr"
"$runner" save "$project" 127.0.0.1 "$profile" > "$T/save.log" 2>&1 || { cat "$T/save.log"; fail "the project was not saved"; }
grep -q '<VEXTLDEVICE ' "$project" || fail "the saved file holds no device"

start_olad

# OLA drops packets from its own address: the controller sends from 127.0.0.2.
"$runner" open "$project" 127.0.0.2 60 > "$T/runner.log" 2>&1 &
runner_pid=$!

half=""
for _ in $(seq 1 300); do
    kill -0 "$runner_pid" 2>/dev/null || { cat "$T/runner.log"; fail "the controller ended early"; }
    read -r c1 c7 <<< "$(ola_channels)" || true
    if [ "${c1:-}" = 127 ] || [ "${c1:-}" = 128 ]; then
        half="$c1"
        break
    fi
    sleep 0.1
done
[ -n "$half" ] || { cat "$T/runner.log"; fail "the lamp never read 127 or 128 in OLA (last: ${c1:-none})"; }
echo "the opened project's lamp reads $half in OLA"
