#!/usr/bin/env bash
# Korvo2's own cost measured from outside, on an X server of its own.
#   bench/korvo2-cpu.sh [build folder]     (default: build/)
# Starts Xvfb (1920 x 1080, Mesa's llvmpipe) on a free display and the real
# visualizer (stage/Korvo2/Korvo2 noSplash, default room, a home and a link
# suffix of its own, the controller's patch taken without a question), then
# measures these phases:
#   idle            nothing changes, the window at its first size (30 s),
#   dmx             the link's peer program (tests/devices/Korvo2/Korvo2
#                   --peer controller) writes a different universe 1 every
#                   25 ms, so that every render tick sees a new DMX frame;
#                   nothing is patched: an empty linked room,
#   pars-4          the peer patches 4 RGB pars (the library's "LED Par RGB
#                   Dimmer Strobe") and changes every channel of them every
#                   25 ms, as a colour effect does,
#   fixtures-48     the same with 48 of them,
#   dmx-maximised   the patch emptied again, the window covering the screen,
#   idle-maximised  the peer stopped writing, the window still covering it.
# Per phase: the process's CPU time (utime + stime of /proc/<pid>/stat) as
# percent of one core, and the frames the window showed per second (its
# buffer swaps, counted by a small preloaded library), with the target where
# there is one: idle and dmx at most 5 % of one core; pars-4 at least 20
# frames/s at most 150 %; fixtures-48 at least 15 frames/s. Nothing is
# asserted: the line says "met" or "missed".
# KO2_PHASE_SECONDS (30 for idle, 10 for the others) and KO2_SETTLE_SECONDS
# (5) change the lengths; LP_NUM_THREADS is Mesa's own (its default: one
# render thread per CPU).
set -euo pipefail

repo="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="$(cd "${1:-$repo/build}" && pwd)"
program="$build/stage/Korvo2/Korvo2"
peer="$build/tests/devices/Korvo2/Korvo2"
[ -x "$program" ] || { echo "no $program: build the target Korvo2 first"; exit 1; }
[ -x "$peer" ] || { echo "no $peer: build the target zov3e2_peer first"; exit 1; }

# Beside the build, so that the program can be linked in rather than copied.
T="$(mktemp -d "$build/korvo2-cpu.XXXXXX")"
pids=()
cleanup() {
    for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
    sleep 0.5
    for pid in "${pids[@]}"; do kill -KILL "$pid" 2>/dev/null || true; done
    rm -rf "$T"
}
trap cleanup EXIT
trap 'exit 130' INT TERM

# Counts the window's buffer swaps: one per shown frame.
cat > "$T/swapcount.c" <<'C'
#define _GNU_SOURCE
#include <dlfcn.h>
#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>
#include <unistd.h>
typedef void (*SwapBuffers)(void *, unsigned long);
void glXSwapBuffers(void *display, unsigned long drawable)
{
    static SwapBuffers real;
    static unsigned long long swaps;
    static int fd = -2;
    if (!real)
        real = (SwapBuffers)dlsym(RTLD_NEXT, "glXSwapBuffers");
    real(display, drawable);
    ++swaps;
    if (fd == -2) {
        const char *path = getenv("KO2_SWAP_COUNT");
        fd = path ? open(path, O_WRONLY | O_CREAT | O_TRUNC, 0644) : -1;
    }
    if (fd >= 0) {
        char line[32];
        const int length = snprintf(line, sizeof line, "%020llu\n", swaps);
        if (pwrite(fd, line, (size_t)length, 0) != length)
            fd = -1;
    }
}
C
cc -shared -fPIC -O2 -o "$T/swapcount.so" "$T/swapcount.c" -ldl

display=""
for _ in $(seq 20); do
    n=$(( 20 + RANDOM % 80 ))
    if [ ! -e "/tmp/.X$n-lock" ] && [ ! -e "/tmp/.X11-unix/X$n" ]; then display=":$n"; break; fi
done
[ -n "$display" ] || { echo "no free X display"; exit 1; }
Xvfb "$display" -screen 0 1920x1080x24 -nolisten tcp > "$T/xvfb.log" 2>&1 &
pids+=($!)
for _ in $(seq 50); do [ -e "/tmp/.X11-unix/X${display#:}" ] && break; sleep 0.1; done

# Korvo2 keeps its settings (window geometry among them) beside itself: a
# program folder of its own, with the shared resources and the translation
# library linked beside it, keeps the build's folder as it was and starts
# every run at the default size.
mkdir -p "$T/stage/Korvo2" "$T/home/data" "$T/home/config"
ln "$program" "$T/stage/Korvo2/Korvo2" 2>/dev/null || cp "$program" "$T/stage/Korvo2/Korvo2"
for shared in common Tessary lib; do
    if [ -e "$build/stage/$shared" ]; then ln -s "$build/stage/$shared" "$T/stage/$shared"; fi
done
# The patch comes from the peer without the question; its profile path is
# one word on the peer's command line.
printf '[General]\nAlwaysImportPatch=true\n' > "$T/stage/Korvo2/_global.ini"
mkdir -p "$T/profiles"
par="$build/stage/Tessary/Generic/LED Par RGB Dimmer Strobe.fpx2"
[ -e "$par" ] || { echo "no $par: build the target Korvo2 first"; exit 1; }
ln -s "$par" "$T/profiles/par.fpx2"
program="$T/stage/Korvo2/Korvo2"
export DISPLAY="$display" HOME="$T/home" XDG_DATA_HOME="$T/home/data" XDG_CONFIG_HOME="$T/home/config"
export ZEN_SHM_SUFFIX="korvo2cpu$$"
# A sanitizer build takes the counter after its own runtime.
export ASAN_OPTIONS="${ASAN_OPTIONS:-}:verify_asan_link_order=0:detect_leaks=0"
echo "display $display, load average $(cut -d' ' -f1-3 /proc/loadavg)"

timeout 600 python3 - "$program" "$peer" "$T" "${KO2_PHASE_SECONDS:-}" "${KO2_SETTLE_SECONDS:-5}" <<'PY' &
import os, subprocess, sys, threading, time

program, peer, folder, phase_arg, settle_s = sys.argv[1:6]
settle_s = float(settle_s)
hz = os.sysconf("SC_CLK_TCK")
swaps_file = os.path.join(folder, "swaps")

env = dict(os.environ, KO2_SWAP_COUNT=swaps_file, LD_PRELOAD=os.path.join(folder, "swapcount.so"))
log = open(os.path.join(folder, "korvo2.log"), "w")
korvo2 = subprocess.Popen([program, "noSplash"], env=env, stdout=log, stderr=subprocess.STDOUT)
with open(os.path.join(folder, "korvo2.pid"), "w") as f:
    f.write(str(korvo2.pid))

def cpu_ticks():
    with open("/proc/%d/stat" % korvo2.pid) as f:
        fields = f.read().rsplit(")", 1)[1].split()
    return int(fields[11]) + int(fields[12])

def swaps():
    try:
        with open(swaps_file) as f:
            return int(f.read().strip() or 0)
    except (OSError, ValueError):
        return 0

def window():
    out = subprocess.run(["xdotool", "search", "--onlyvisible", "--pid", str(korvo2.pid)],
                         capture_output=True, text=True).stdout.split()
    return out[-1] if out else None

started = time.monotonic()
while window() is None:
    if korvo2.poll() is not None or time.monotonic() - started > 120:
        print("Korvo2 did not show its window; its log:")
        print(open(os.path.join(folder, "korvo2.log")).read()[-3000:])
        sys.exit(1)
    time.sleep(0.2)
print("window after %.1f s" % (time.monotonic() - started))
time.sleep(settle_s)

def size():
    out = subprocess.run(["xdotool", "getwindowgeometry", window()], capture_output=True, text=True).stdout
    for line in out.splitlines():
        if "Geometry:" in line:
            return line.split()[-1]
    return "?"

def measure(name, seconds, max_cpu=None, min_fps=None):
    c0, s0, t0 = cpu_ticks(), swaps(), time.monotonic()
    time.sleep(seconds)
    c1, s1, t1 = cpu_ticks(), swaps(), time.monotonic()
    wall = t1 - t0
    cpu = 100.0 * (c1 - c0) / hz / wall
    fps = (s1 - s0) / wall
    target = []
    if min_fps is not None:
        target.append(">= %g frames/s" % min_fps)
    if max_cpu is not None:
        target.append("<= %g %%" % max_cpu)
    verdict = ""
    if target:
        met = (max_cpu is None or cpu <= max_cpu) and (min_fps is None or fps >= min_fps)
        verdict = "  target %s: %s" % (", ".join(target), "met" if met else "missed")
    print("%-15s %-10s CPU %6.1f %% of one core, %5.1f frames/s over %.0f s%s"
          % (name, size(), cpu, fps, wall, verdict))
    sys.stdout.flush()

idle_s = float(phase_arg) if phase_arg else 30.0
other_s = float(phase_arg) if phase_arg else 10.0
measure("idle", idle_s, max_cpu=5)

controller = subprocess.Popen([peer, "--peer", "controller"], stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                              stderr=subprocess.DEVNULL, text=True, bufsize=1)
if controller.stdout.readline().strip() != "ready":
    print("the peer did not start")
    sys.exit(1)
writing = threading.Event()
stop = threading.Event()

lock = threading.Lock()

def ask(line):
    controller.stdin.write(line + "\n")
    return controller.stdout.readline()

def feed():
    step = 0
    last_poll = 0.0
    while not stop.is_set():
        now = time.monotonic()
        with lock:
            if now - last_poll > 0.5:
                ask("poll")
                last_poll = now
            if writing.is_set():
                ask("ramp 0 %d" % (step % 256))
                step += 7
        time.sleep(0.025)

feeder = threading.Thread(target=feed)
feeder.start()
time.sleep(2.0)
writing.set()
time.sleep(settle_s)
measure("dmx", other_s, max_cpu=5)

def patch(count):
    # 5 channels a par, one after the other from channel 1, in a row.
    entries = ["%d,{6a1b5a52-0000-4000-8000-%012d},%d,0,0,%s"
               % (5 * i, i, 100 * i, os.path.join(folder, "profiles", "par.fpx2")) for i in range(count)]
    with lock:
        reply = ask(" ".join(["entries"] + entries))
    if reply.strip() != "entries 1":
        print("the peer could not publish %d fixtures: %s" % (count, reply.strip()))
    # The import (the profile read, the models loaded) is not measured.
    time.sleep(settle_s + count / 8.0)

patch(4)
measure("pars-4", other_s, max_cpu=150, min_fps=20)
patch(48)
measure("fixtures-48", other_s, min_fps=15)
patch(0)
subprocess.run(["xdotool", "windowmove", window(), "0", "0"])
subprocess.run(["xdotool", "windowsize", window(), "100%", "100%"])
time.sleep(settle_s)
measure("dmx-maximised", other_s)
writing.clear()
time.sleep(settle_s)
measure("idle-maximised", other_s)
stop.set()
feeder.join()
# Asked by its controller, Korvo2 ends as after a close and takes its link
# segments with it.
ask("shutdown")
for _ in range(100):
    if korvo2.poll() is not None:
        break
    ask("poll")
    time.sleep(0.2)
ask("quit")
controller.wait(10)
if korvo2.poll() is None:
    korvo2.terminate()
    try:
        korvo2.wait(20)
    except subprocess.TimeoutExpired:
        korvo2.kill()
PY
measure_pid=$!
pids+=("$measure_pid")
wait "$measure_pid"
