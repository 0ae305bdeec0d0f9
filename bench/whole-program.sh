#!/usr/bin/env bash
# The whole controller measured from outside, on loopback only.
#   bench/whole-program.sh [build folder] [build folder before]   (default: build/)
# Writes a project of 64 universes x 128 RGB cells (8,192 fixtures) with an
# Art-Net node at 127.0.0.20 and three scenes, each started by an OSC
# mapping of the project (bench/whole_program_project.cpp), then starts the real program
# (stage/Zentrova5/Zentrova5, offscreen, in a program folder and home of its
# own) on that project and measures three phases of 10 s:
#   idle     nothing playing,
#   static   the steps scene over every fixture, started by OSC,
#   effects  the steps scene, the Plasma pixel effect over universes 1-48
#            and the chaser over 49-64, the last two started by OSC.
# Per phase: the process's CPU time (utime + stime of /proc/<pid>/stat) per
# universe-frame, the frames per second and the interval between frames of
# each universe as a UDP socket bound to the node's address and port 6454
# receives them (kernel time stamps), and how many channels are lit and how
# many frames differ from the one before (to see that OSC did start the
# scenes). Also the time from the program's start to its first frame.
# Beside them, the machine's own yardstick, taken in the same run just
# before and after the program (bench/copy_reference, the copy the engine
# benchmarks report against): one memcpy of a buffer the size of the
# engine's merge table, from memory; the CPU per universe-frame is also
# given in copies, which is what compares across machines and loads.
# A second build folder (the build before a change) is measured in the same
# run on the same project, the two programs taking turns (this, before;
# then before, this; ...), so that both see the same load; a summary of the
# CPU per universe-frame of each ends the output. Within one run the two
# builds compare best in ms: the copies add their own scatter (10-20 % from
# one program to the next on a loaded machine); the copies are for figures
# from different runs or machines.
# Targets: CPU per universe-frame at most 0.01 ms idle and static and
# 0.05 ms with the effects; interval p99 at most 41 ms on an idle machine;
# first frame within 0.5 s. Nothing is asserted.
# WHOLE_PHASE_SECONDS (10) and WHOLE_SETTLE_SECONDS (5, after the first
# frame) change the lengths; WHOLE_ROUNDS (1, or 2 with a second build)
# how many times each program runs; WHOLE_CPUS and WHOLE_RECEIVER_CPUS
# (lists such as 4-6 and 7) pin the program (and the reference copy) and
# the receiver; WHOLE_NODE (a loopback address) moves the node, so that two
# runs can share the machine; WHOLE_THREADS=1 adds each phase's CPU time
# per thread (by name, from schedstat). WHOLE_PERF (a folder) records the
# program with `perf record -g` through each phase, one file per run and
# phase (run1-static.data, ...), for `perf report -i`: the sampling costs
# the program CPU of its own, so a run's figures are then for the profile
# only, not for comparison. WHOLE_PERF_HZ (2000) sets the sampling rate:
# a phase at the targets is only a few milliseconds of CPU a second.
set -euo pipefail

repo="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="$(cd "${1:-$repo/build}" && pwd)"
builds=("$build")
if [ -n "${2:-}" ]; then builds+=("$(cd "$2" && pwd)"); fi
writer="$build/bench/whole_program_project"
node="${WHOLE_NODE:-127.0.0.20}"
case "$node" in 127.*) ;; *) echo "WHOLE_NODE must be a loopback address"; exit 1 ;; esac
for b in "${builds[@]}"; do
    [ -x "$b/stage/Zentrova5/Zentrova5" ] || { echo "no $b/stage/Zentrova5/Zentrova5: build the target Zentrova5 first"; exit 1; }
done
[ -x "$writer" ] || { echo "no $writer: build the target whole_program_project first"; exit 1; }
# The copy is the machine's, not the build's: either build's program will do.
reference=""
for b in "${builds[@]}"; do
    if [ -z "$reference" ] && [ -x "$b/bench/copy_reference" ]; then reference="$b/bench/copy_reference"; fi
done
[ -n "$reference" ] || { echo "no $build/bench/copy_reference: build the target copy_reference first"; exit 1; }
rounds="${WHOLE_ROUNDS:-${#builds[@]}}"
perf_folder=""
if [ -n "${WHOLE_PERF:-}" ]; then
    command -v perf > /dev/null || { echo "WHOLE_PERF needs perf (linux-perf)"; exit 1; }
    mkdir -p "$WHOLE_PERF"
    perf_folder="$(cd "$WHOLE_PERF" && pwd)"
fi
perf_hz="${WHOLE_PERF_HZ:-2000}"
case "$perf_hz" in '' | *[!0-9]* | 0*) echo "WHOLE_PERF_HZ must be a positive number"; exit 1 ;; esac
case "$rounds" in '' | *[!0-9]* | 0*) echo "WHOLE_ROUNDS must be a positive number"; exit 1 ;; esac
runs=$((rounds * ${#builds[@]}))

# Beside the build, so that the program can be linked in rather than copied.
T="$(mktemp -d "$build/whole-program.XXXXXX")"
measure_pid=""
cleanup() {
    if [ -n "$measure_pid" ]; then kill "$measure_pid" 2>/dev/null || true; fi
    if [ -s "$T/controller.pid" ]; then
        pid="$(cat "$T/controller.pid")"
        kill "$pid" 2>/dev/null || true
        sleep 0.5
        kill -KILL "$pid" 2>/dev/null || true
    fi
    rm -rf "$T"
}
trap cleanup EXIT
trap 'exit 130' INT TERM

mkdir -p "$T/home/data" "$T/home/config"
export QT_QPA_PLATFORM=offscreen HOME="$T/home" XDG_DATA_HOME="$T/home/data" XDG_CONFIG_HOME="$T/home/config"
timeout 300 "$writer" "$T/whole.pxr" "$node" > "$T/writer.log" 2>&1 \
    || { cat "$T/writer.log"; echo "the project was not written"; exit 1; }
echo "project: $(du -h "$T/whole.pxr" | cut -f1), load average $(cut -d' ' -f1-3 /proc/loadavg)"

PYTHONPATH="$repo/tests${PYTHONPATH:+:$PYTHONPATH}" timeout "$((600 * runs))" python3 - "$T/whole.pxr" "$node" "$T" \
    "${WHOLE_PHASE_SECONDS:-10}" "${WHOLE_SETTLE_SECONDS:-5}" "${WHOLE_CPUS:-}" "${WHOLE_RECEIVER_CPUS:-}" \
    "${WHOLE_THREADS:-0}" "$rounds" "$reference" "$perf_folder" "$perf_hz" "${builds[@]}" <<'PY' &
import math, os, select, signal, socket, struct, subprocess, sys, time
import placed_program

project, node, folder = sys.argv[1:4]
phase_s, settle_s = float(sys.argv[4]), float(sys.argv[5])
cpus, receiver_cpus = sys.argv[6], sys.argv[7]
show_threads = sys.argv[8] == "1"
rounds = int(sys.argv[9])
reference = sys.argv[10]
perf_folder, perf_hz = sys.argv[11], sys.argv[12]
builds = sys.argv[13:]
perf_name = "run1"
# With one build the output is as it always was; with two each run says
# which one it is.
labels = ["after", "before"] if len(builds) == 2 else [""]
UNIVERSES = 64
CLK = os.sysconf("SC_CLK_TCK")
SO_TIMESTAMPNS = getattr(socket, "SO_TIMESTAMPNS", 35)
PHASES = ("idle", "static", "effects")

def cpu_list(text):
    out = set()
    for part in text.split(","):
        a, _, b = part.partition("-")
        out.update(range(int(a), int(b or a) + 1))
    return out

if receiver_cpus:
    os.sched_setaffinity(0, cpu_list(receiver_cpus))
pin = (lambda: os.sched_setaffinity(0, cpu_list(cpus))) if cpus else None

rx = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
rx.setsockopt(socket.SOL_SOCKET, socket.SO_RCVBUF, 16 << 20)
rx.setsockopt(socket.SOL_SOCKET, SO_TIMESTAMPNS, 1)
rx.bind((node, 6454))
rx.setblocking(False)
osc = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
proc = None

def osc_message(address, value):
    a = address.encode() + b"\0"
    a += b"\0" * (-len(a) % 4)
    return a + b",f\0\0" + struct.pack(">f", value)

class Phase:
    def __init__(self):
        self.times = {}
        self.last = {}
        self.changed = 0
        self.frames = 0

def drain():
    # Frames a program before this one left queued are no one's.
    while True:
        try:
            rx.recv(1024)
        except BlockingIOError:
            return

def collect(seconds, phase, stop_at_first=False):
    end = time.monotonic() + seconds
    while True:
        left = end - time.monotonic()
        if left <= 0:
            return None
        if proc.poll() is not None:
            raise SystemExit(f"the controller ended (status {proc.returncode}); see {folder}/controller.log")
        ready, _, _ = select.select([rx], [], [], min(left, 0.2))
        if not ready:
            continue
        while True:
            try:
                data, ancillary, _, _ = rx.recvmsg(1024, 64)
            except BlockingIOError:
                break
            if len(data) < 18 or data[:8] != b"Art-Net\0" or data[8:10] != b"\x00\x50":
                continue
            stamp = time.time()
            for level, kind, value in ancillary:
                if level == socket.SOL_SOCKET and kind == SO_TIMESTAMPNS:
                    sec, nsec = struct.unpack("qq", value[:16])
                    stamp = sec + nsec / 1e9
            universe = struct.unpack_from("<H", data, 14)[0]
            dmx = data[18:]
            if stop_at_first:
                return stamp
            phase.frames += 1
            phase.times.setdefault(universe, []).append(stamp)
            if universe in phase.last and phase.last[universe] != dmx:
                phase.changed += 1
            phase.last[universe] = dmx

def process_cpu_ms():
    with open(f"/proc/{proc.pid}/stat") as f:
        fields = f.read().rsplit(")", 1)[1].split()
    return (int(fields[11]) + int(fields[12])) * 1000.0 / CLK

def thread_cpu_ms():
    # Per thread, by name: the time on a CPU from schedstat (ns), which
    # counts what the tick-based stat fields round away.
    out = {}
    task = f"/proc/{proc.pid}/task"
    for tid in os.listdir(task):
        try:
            with open(f"{task}/{tid}/comm") as f:
                name = f.read().strip()
            with open(f"{task}/{tid}/schedstat") as f:
                ns = int(f.read().split()[0])
        except (OSError, ValueError, IndexError):
            continue
        out[(tid, name)] = ns / 1e6
    return out

def pct(values, p):
    values = sorted(values)
    return values[max(0, min(len(values) - 1, math.ceil(p * len(values)) - 1))]

def median(values):
    values = sorted(values)
    middle = len(values) // 2
    return values[middle] if len(values) % 2 else (values[middle - 1] + values[middle]) / 2

def start_perf(name):
    if not perf_folder:
        return None
    # Unwound from copies of the stack: the program and Qt keep no frame
    # pointers.
    return subprocess.Popen(["perf", "record", "-q", "-F", perf_hz, "--call-graph", "dwarf,16384",
                             "-p", str(proc.pid), "-o", os.path.join(perf_folder, f"{perf_name}-{name}.data")],
                            stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)

def stop_perf(recorder):
    if recorder is None:
        return
    recorder.send_signal(signal.SIGINT)
    try:
        recorder.wait(60)
    except subprocess.TimeoutExpired:
        recorder.kill()
        recorder.wait()

def measure(name):
    phase = Phase()
    recorder = start_perf(name)
    t0 = thread_cpu_ms() if show_threads else {}
    c0, w0 = process_cpu_ms(), time.monotonic()
    collect(phase_s, phase)
    c1, w1 = process_cpu_ms(), time.monotonic()
    t1 = thread_cpu_ms() if show_threads else {}
    stop_perf(recorder)
    threads = {}
    for key, ms in t1.items():
        threads[key[1]] = threads.get(key[1], 0.0) + ms - t0.get(key, 0.0)
    rates, p50s, p99s = [], [], []
    for u in range(UNIVERSES):
        ts = phase.times.get(u, [])
        gaps = [b - a for a, b in zip(ts, ts[1:])]
        if not gaps:
            rates.append(0.0)
            continue
        rates.append(len(gaps) / sum(gaps))
        p50s.append(pct(gaps, 0.5) * 1000)
        p99s.append(pct(gaps, 0.99) * 1000)
    lit = sum(sum(1 for b in dmx if b) for dmx in phase.last.values())
    cpu = c1 - c0
    return {
        "phase": name, "seconds": w1 - w0, "cpu": cpu, "frames": phase.frames,
        "per_frame": cpu / phase.frames if phase.frames else float("nan"),
        "universes": len(phase.times), "rate_mean": sum(rates) / len(rates), "rate_min": min(rates),
        "p50": max(p50s) if p50s else float("nan"), "p99_median": pct(p99s, 0.5) if p99s else float("nan"),
        "p99_max": max(p99s) if p99s else float("nan"), "lit": lit,
        "changed": 100.0 * phase.changed / phase.frames if phase.frames else 0.0,
        "threads": threads,
    }

def send(port, address):
    osc.sendto(osc_message(address, 1.0), ("127.0.0.1", port))

def copy_reference():
    # On the program's cores, where the program's own copies run.
    out = subprocess.run([reference], stdout=subprocess.PIPE, stderr=subprocess.STDOUT, check=True,
                         preexec_fn=pin, timeout=120).stdout.decode()
    fields = dict(item.split("=", 1) for item in out.split())
    return int(fields["bytes"]), float(fields["median_us"])

def stage(build, run_folder):
    # The program finds its settings, resources and profile library through
    # its own folder: a folder of its own laid out as the stage is.
    return placed_program.place_staged_controller(build, os.path.join(run_folder, "stage"))

def run(build, run_folder):
    global proc
    program = stage(build, run_folder)
    home = os.path.join(run_folder, "home")
    for sub in ("data", "config"):
        os.makedirs(os.path.join(home, sub))
    # A port no one holds for the program's OSC input.
    probe = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
    probe.bind(("127.0.0.1", 0))
    osc_port = probe.getsockname()[1]
    probe.close()
    with open(os.path.join(os.path.dirname(program), "_global.ini"), "w") as ini:
        ini.write("[General]\nOEM=ZENTROVA\nratio=1\nlanguage=0\n"
                  # The start-up version check asks a closed port of this machine.
                  "[WebService]\nBaseUrl=https://127.0.0.1:9\n"
                  f"[OSC]\nOSCIntput=true\nIncomingPort={osc_port}\nOSCOutput=false\n")
    env = dict(os.environ, HOME=home, XDG_DATA_HOME=os.path.join(home, "data"),
               XDG_CONFIG_HOME=os.path.join(home, "config"))
    copies = [copy_reference()]
    drain()
    log = open(os.path.join(folder, "controller.log"), "wb")
    started = time.time()
    proc = subprocess.Popen([program, project], env=env, stdout=log, stderr=subprocess.STDOUT,
                            stdin=subprocess.DEVNULL, preexec_fn=pin)
    with open(os.path.join(folder, "controller.pid"), "w") as f:
        f.write(str(proc.pid))
    try:
        first = collect(60.0, None, stop_at_first=True)
        if first is None:
            raise SystemExit(f"no Art-Net frame within 60 s; see {folder}/controller.log")
        first_frame = first - started
        load_before = open("/proc/loadavg").read().split()[:3]
        collect(settle_s, Phase())
        results = [measure("idle")]
        send(osc_port, "/whole/static")
        collect(2.0, Phase())
        results.append(measure("static"))
        send(osc_port, "/whole/plasma")
        send(osc_port, "/whole/chaser")
        collect(2.0, Phase())
        results.append(measure("effects"))
        load_after = open("/proc/loadavg").read().split()[:3]
    finally:
        proc.terminate()
        try:
            proc.wait(5)
        except subprocess.TimeoutExpired:
            proc.kill()
            proc.wait()
        log.close()
        # Reaped: its number may go to another process, which the clean-up
        # must not kill.
        os.remove(os.path.join(folder, "controller.pid"))
    copies.append(copy_reference())
    return {"first_frame": first_frame, "results": results, "load_before": load_before,
            "load_after": load_after, "copy_bytes": copies[0][0], "copy_us": [us for _, us in copies]}

def report(r, legend):
    print(f"first Art-Net frame {r['first_frame'] * 1000:.0f} ms after the program started")
    print(f"{'phase':<8} {'CPU ms':>8} {'frames':>7} {'ms/univ-frame':>13} {'frames/s':>9} {'min/s':>6} "
          f"{'p50 ms':>7} {'p99 ms':>7} {'p99 max':>8} {'lit ch':>7} {'changed':>8}")
    for p in r["results"]:
        print(f"{p['phase']:<8} {p['cpu']:>8.0f} {p['frames']:>7} {p['per_frame']:>13.4f} {p['rate_mean']:>9.2f} "
              f"{p['rate_min']:>6.2f} {p['p50']:>7.2f} {p['p99_median']:>7.2f} {p['p99_max']:>8.2f} {p['lit']:>7} "
              f"{p['changed']:>7.1f}%")
    if legend:
        print(f"{UNIVERSES} universes; each phase {phase_s:.0f} s. ms/univ-frame: the process's CPU time over the frames "
              "received (64 per tick); frames/s: mean and lowest universe; p50: the worst universe's median interval; "
              "p99: the median and the worst universe's 99th percentile interval; lit ch: non-zero channels of the "
              "last frames; changed: frames unlike the universe's frame before.")
    print(f"load average before {' '.join(r['load_before'])}, after {' '.join(r['load_after'])}")
    copy_us = median(r["copy_us"])
    print(f"reference copy of {r['copy_bytes']} bytes (the engine's merge table) from memory: "
          f"{' and '.join(f'{us:.1f}' for us in r['copy_us'])} us before and after the program, "
          f"{r['copy_bytes'] / copy_us / 1e3:.2f} GB/s; CPU per univ-frame in copies: "
          + ", ".join(f"{p['phase']} {p['per_frame'] * 1000 / copy_us:.2f}" for p in r["results"]))
    for p in r["results"]:
        if p["threads"]:
            busiest = sorted(p["threads"].items(), key=lambda kv: -kv[1])[:8]
            frames = p["frames"] or 1
            print(f"{p['phase']:<8} ms per univ-frame by thread: "
                  + ", ".join(f"{name} {ms / frames:.4f}" for name, ms in busiest))

# Runs take turns: this build first in odd rounds, the other one first in
# even rounds, so that a load rising or falling through the run weighs on
# both alike.
order = []
for n in range(rounds):
    sides = list(range(len(builds)))
    order += sides if n % 2 == 0 else sides[::-1]
runs = []
for i, side in enumerate(order):
    if len(order) > 1:
        print(f"run {i + 1} of {len(order)}{': ' + labels[side] if labels[side] else ''} ({builds[side]})", flush=True)
    perf_name = f"run{i + 1}"
    r = run(builds[side], os.path.join(folder, f"run{i + 1}"))
    r["side"] = side
    runs.append(r)
    report(r, legend=(i == 0))
    sys.stdout.flush()

if len(order) > 1:
    print("summary: CPU per univ-frame of each run in turn and their median, in ms and in reference copies "
          "(each run's ms over its own copy time)")
    for phase, name in enumerate(PHASES):
        medians = []
        for side in range(len(builds)):
            mine = [r for r in runs if r["side"] == side]
            ms = [r["results"][phase]["per_frame"] for r in mine]
            copies = [r["results"][phase]["per_frame"] * 1000 / median(r["copy_us"]) for r in mine]
            medians.append((median(ms), median(copies)))
            print(f"{name + ' ' + labels[side]:<15} ms {' '.join(f'{v:.4f}' for v in ms)}, median {median(ms):.4f}; "
                  f"copies {' '.join(f'{v:.2f}' for v in copies)}, median {median(copies):.2f}")
        if len(builds) == 2:
            print(f"{name + ' after/before':<15} {medians[0][0] / medians[1][0]:.3f} in ms, "
                  f"{medians[0][1] / medians[1][1]:.3f} in copies")
PY
measure_pid=$!
status=0
wait "$measure_pid" || status=$?
measure_pid=""
[ "$status" -eq 0 ] || tail -n 20 "$T/controller.log" 2>/dev/null || true
exit "$status"
