#!/usr/bin/env bash
# Measures the four build-time figures of the README's build table on fresh
# clones of the committed HEAD, pinned to the given processors (two by
# default, the size of the smallest machine the project builds on):
#   1. CCACHE_DISABLE=1 ./test.sh in a fresh clone;
#   2. CCACHE_DISABLE=1 ./run.sh in a fresh clone, until its first window is
#      on the screen (an X server of its own, xvfb-run);
#   3. ./test.sh in a fresh clone with a cache that a build in another clone
#      folder filled, its build and its tests timed apart;
#   4. in that clone, one source of model/ touched, ./test.sh -R model.
# Packages must be installed already (./scripts/install-deps.sh). It takes
# most of an hour on two processors and is not part of CI.
#
#   scripts/measure-build.sh [processor list for taskset, default 0,1]
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
cpus="${1:-0,1}"
work="$(mktemp -d /tmp/zen-build-times.XXXXXX)"
# Kept when a step fails, for its log.
trap 'if [ $? -eq 0 ]; then rm -rf "$work"; else echo "== failed; logs in $work" >&2; fi' EXIT
# A cache of the measurement's own, so that no earlier build helps.
export CCACHE_DIR="$work/ccache"
unset ZEN_BUILD_DIR
# The builds run on processors of their own: ninja's limit on the machine's
# load would hold them back for what runs on the other processors.
export ZEN_BUILD_MAX_LOAD=0

clone() { git clone -q "$here" "$work/$1"; }
now() { date +%s.%N; }
minutes() { awk -v s="$1" -v e="$2" 'BEGIN { printf "%d:%02d", (e - s) / 60, (e - s) % 60 }'; }
# The machine's load average (1, 5, 15 minutes) when a measurement ends: a
# figure taken beside other builds is only comparable with its load.
load() { cut -d' ' -f1-3 /proc/loadavg; }
log() { echo "== $*" >&2; }

log "1/4 test.sh, fresh clone, no cache (log: $work/test.log)"
clone fresh-test
start=$(now)
(cd "$work/fresh-test" && CCACHE_DISABLE=1 taskset -c "$cpus" ./test.sh) > "$work/test.log" 2>&1
t_test=$(minutes "$start" "$(now)")
l_test=$(load)
summary_test=$(grep -E "tests passed|tests failed" "$work/test.log" | tail -1)

log "2/4 run.sh to the first window, fresh clone, no cache (log: $work/run.log)"
clone fresh-run
cat > "$work/first-window.sh" <<'EOF'
#!/usr/bin/env bash
# Starts run.sh and returns once a window of the controller is mapped.
"$1/run.sh" > "$2" 2>&1 &
pid=$!
while kill -0 "$pid" 2>/dev/null; do
    if xwininfo -root -tree 2>/dev/null | grep -q '"Zentrova5": ("Zentrova5"'; then
        # run.sh ends by exec'ing the program: this process number is it.
        kill "$pid" 2>/dev/null || true
        wait "$pid" 2>/dev/null || true
        exit 0
    fi
    sleep 0.2
done
exit 1
EOF
chmod +x "$work/first-window.sh"
start=$(now)
CCACHE_DISABLE=1 taskset -c "$cpus" xvfb-run -a "$work/first-window.sh" "$work/fresh-run" "$work/run.log"
t_run=$(minutes "$start" "$(now)")
l_run=$(load)

log "3/4 test.sh with a cache filled from another clone folder"
clone cache-filler
# The build test.sh makes, so that its build folder finds its cache.
# Not timed and not pinned: it keeps ninja's limit on the machine's load.
(cd "$work/cache-filler" && ZEN_BUILD_MAX_LOAD= ZEN_BUILD_DIR="$work/cache-filler/build-asan" \
    ZEN_CMAKE_ARGS="-DZEN_SANITIZE=ON" ./scripts/build.sh) > "$work/fill.log" 2>&1
clone warm
ccache -z > /dev/null
# The build alone first, then test.sh, which finds nothing left to build:
# the two add up to the warm test.sh, and show what each half takes.
start=$(now)
(cd "$work/warm" && ./scripts/install-deps.sh && ZEN_BUILD_DIR="$work/warm/build-asan" \
    ZEN_CMAKE_ARGS="-DZEN_SANITIZE=ON" taskset -c "$cpus" ./scripts/build.sh) > "$work/warm-build.log" 2>&1
middle=$(now)
t_warm_build=$(minutes "$start" "$middle")
(cd "$work/warm" && taskset -c "$cpus" ./test.sh) > "$work/warm.log" 2>&1
t_warm_tests=$(minutes "$middle" "$(now)")
t_warm=$(minutes "$start" "$(now)")
l_warm=$(load)
summary_warm=$(grep -E "tests passed|tests failed" "$work/warm.log" | tail -1)
hits=$(ccache -s 2>/dev/null | grep -E "Hits:" | head -1 | sed 's/^ *//')

log "4/4 one model source touched, test.sh -R model"
touch "$work/warm/model/VEXTime.cpp"
start=$(now)
(cd "$work/warm" && taskset -c "$cpus" ./test.sh -R model) > "$work/model.log" 2>&1
t_model=$(minutes "$start" "$(now)")
l_model=$(load)

cat <<EOF
| measured on processors $cpus of $(nproc --all), $(date -u +%Y-%m-%d) | minutes | target | load average at the end |
|---|---|---|---|
| \`CCACHE_DISABLE=1 taskset -c $cpus ./test.sh\`, fresh clone ($summary_test) | $t_test | 30:00 | $l_test |
| \`CCACHE_DISABLE=1 taskset -c $cpus ./run.sh\`, fresh clone, to the first window | $t_run | 15:00 | $l_run |
| \`taskset -c $cpus ./test.sh\`, fresh clone, cache filled from another clone folder ($hits; $summary_warm) | $t_warm | 3:00 | $l_warm |
| of which the build ($t_warm_build) and the tests ($t_warm_tests) | | | |
| then one source of \`model/\` touched, \`./test.sh -R model\` | $t_model | 1:00 | $l_model |
EOF
