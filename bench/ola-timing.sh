#!/usr/bin/env bash
# Output timing of the engine against OLA, measured on the wire.
#   bench/ola-timing.sh [build folder]     (default: build/)
# Runs the engine (tests/app's engine_ola_runner: the real scheduler and
# tick, 4 universes to an Art-Net node at 127.0.0.1, no edits meanwhile)
# for 10 s while tshark captures UDP 6454 on loopback; 4 s in, the engine
# is stopped for 0.5 s (kill -STOP) and continued. Reports packets per universe per second, the
# median and p99 interval between frames of one universe, and the largest
# burst after the pause. Targets: 25 frames/s, p99 under 41 ms, at most one
# frame made up after the pause, never a burst. Needs root (tshark on lo);
# installs Debian's tshark when it is missing. Nothing is asserted.
set -euo pipefail

repo="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${1:-$repo/build}"
runner="$build/tests/app/engine_ola_runner"
profile="$repo/tests/app/data/EngineLamp.xml"
[ -x "$runner" ] || { echo "no $runner: build the tests first"; exit 1; }
[ "$(id -u)" -eq 0 ] || { echo "tshark on lo needs root"; exit 1; }

if ! command -v tshark >/dev/null; then
    echo "installing tshark"
    echo "wireshark-common wireshark-common/install-setuid boolean false" | debconf-set-selections
    DEBIAN_FRONTEND=noninteractive apt-get install -y -q tshark > /dev/null
fi

T="$(mktemp -d)"
runner_pid=""
tshark_pid=""
# shellcheck source=../tests/ola_loopback.sh
source "$repo/tests/ola_loopback.sh"
cleanup() {
    if [ -n "$runner_pid" ]; then kill -CONT "$runner_pid" 2>/dev/null || true; kill "$runner_pid" 2>/dev/null || true; fi
    if [ -n "$tshark_pid" ]; then kill "$tshark_pid" 2>/dev/null || true; wait "$tshark_pid" 2>/dev/null || true; fi
    stop_olad
    rm -rf "$T"
}
trap cleanup EXIT

start_olad

# Classic pcap, so the analysis reads the file itself.
tshark -q -i lo -f 'udp port 6454' -F pcap -w "$T/capture.pcap" > "$T/tshark.log" 2>&1 &
tshark_pid=$!
for _ in $(seq 1 100); do
    grep -q "Capturing on" "$T/tshark.log" 2>/dev/null && break
    sleep 0.1
done
sleep 0.5

"$runner" 127.0.0.1 127.0.0.2 1 10 "$profile" 4 0 > "$T/runner.log" 2>&1 &
runner_pid=$!
sleep 4
stopped_at="$(date +%s.%N)"
kill -STOP "$runner_pid"
sleep 0.5
kill -CONT "$runner_pid"
continued_at="$(date +%s.%N)"
wait "$runner_pid" || { cat "$T/runner.log"; fail "the engine failed"; }
runner_pid=""
sleep 0.5
kill "$tshark_pid"
wait "$tshark_pid" 2>/dev/null || true
tshark_pid=""
cat "$T/runner.log"

python3 - "$T/capture.pcap" "$stopped_at" "$continued_at" <<'PY'
import struct, sys, statistics

path, stopped, continued = sys.argv[1], float(sys.argv[2]), float(sys.argv[3])
data = open(path, "rb").read()
magic = struct.unpack("<I", data[:4])[0]
endian = "<" if magic in (0xa1b2c3d4, 0xa1b23c4d) else ">"
nano = magic in (0xa1b23c4d, 0x4d3cb2a1)
linktype = struct.unpack(endian + "I", data[20:24])[0]
frames = {}
off = 24
while off + 16 <= len(data):
    sec, frac, incl, _ = struct.unpack(endian + "IIII", data[off:off + 16])
    pkt = data[off + 16:off + 16 + incl]
    off += 16 + incl
    t = sec + frac / (1e9 if nano else 1e6)
    if linktype == 1:
        if len(pkt) < 14 or pkt[12:14] != b"\x08\x00":
            continue
        ip = pkt[14:]
    elif linktype == 113:
        ip = pkt[16:]
    else:
        ip = pkt
    if len(ip) < 20 or ip[9] != 17:
        continue
    ihl = (ip[0] & 0x0f) * 4
    src = ".".join(str(b) for b in ip[12:16])
    udp = ip[ihl:]
    payload = udp[8:]
    # ArtDmx from the engine: "Art-Net\0", op 0x5000, universe at 14..15.
    if src != "127.0.0.2" or payload[:8] != b"Art-Net\x00" or payload[8:10] != b"\x00\x50":
        continue
    universe = struct.unpack("<H", payload[14:16])[0]
    frames.setdefault(universe, []).append(t)

if not frames:
    print("no Art-Net frames captured")
    sys.exit(1)

def pct(values, p):
    values = sorted(values)
    k = max(0, min(len(values) - 1, int(-(-p * len(values) // 1)) - 1))
    return values[k]

print(f"{'universe':>8} {'frames':>7} {'per s':>7} {'median ms':>10} {'p99 ms':>8} {'max ms':>8} {'pause ms':>9} {'burst':>6}")
for u in sorted(frames):
    ts = frames[u]
    gaps = [b - a for a, b in zip(ts, ts[1:])]
    # The one interval that spans the pause is the pause, not jitter: it is
    # reported apart and left out of the rate and the intervals.
    pause = max(gaps)
    running = [g for g in gaps if g != pause] or [pause]
    rate = len(running) / sum(running) if sum(running) > 0 else 0.0
    # After the pause: frames within one period of the first one back.
    back = [t for t in ts if t >= continued - 0.05]
    first = back[0] if back else None
    burst = sum(1 for t in back if first is not None and t - first < 0.040)
    print(f"{u:>8} {len(ts):>7} {rate:>7.2f} {statistics.median(running) * 1000:>10.2f} "
          f"{pct(running, 0.99) * 1000:>8.2f} {max(running) * 1000:>8.2f} {pause * 1000:>9.1f} {burst:>6}")
print("per s, median, p99, max: the intervals between frames of one universe, without the one that")
print("spans the pause; burst: frames of one universe within 40 ms of the first frame after kill -CONT")
print("(1: no frame made up; 2: one made up, the tick the scheduler runs on waking).")
PY
