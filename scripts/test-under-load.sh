#!/usr/bin/env bash
# Runs ./test.sh while every processor is kept busy, as on a machine that
# others share, to show that no test's verdict depends on spare time:
#   full    one busy process per processor beside the whole suite;
#   pinned  the suite and two busy processes on processors 0 and 1 alone
#           (taskset), as on a busy machine of two processors.
#
#   scripts/test-under-load.sh [full|pinned|both] [ctest arguments...]
#
# "both" (the default) runs full, then pinned. Each run ends with its count
# of passed, failed and skipped tests and its test phase; the last line adds
# the runs up. The busy processes (stress-ng, or busy loops of this script's
# own where it is missing) end with the script, on an interrupt too, and by
# themselves after ZEN_LOAD_RUN_SECONDS (default 7200), which also bounds each
# run of test.sh.
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
which="${1:-both}"
case "$which" in
full | pinned | both) shift || true ;;
-*) which=both ;;
*)
    echo "usage: scripts/test-under-load.sh [full|pinned|both] [ctest arguments...]" >&2
    exit 2
    ;;
esac
bound="${ZEN_LOAD_RUN_SECONDS:-7200}"

"$here/scripts/install-deps.sh"

load_pids=()
test_pid=""
stop_tests() {
    if [ -n "$test_pid" ]; then
        # timeout passes the signal on to every process of the run.
        kill -TERM "$test_pid" 2>/dev/null || true
        wait "$test_pid" 2>/dev/null || true
        test_pid=""
    fi
}
stop_load() {
    local pid
    for pid in "${load_pids[@]}"; do
        kill -TERM "$pid" 2>/dev/null || true
    done
    for pid in "${load_pids[@]}"; do
        wait "$pid" 2>/dev/null || true
    done
    load_pids=()
}
trap 'stop_tests; stop_load' EXIT
trap 'exit 130' INT
trap 'exit 143' TERM

# start_load COUNT [taskset arguments...]: COUNT busy processes, each on any
# processor the taskset arguments allow.
start_load() {
    local count="$1" i
    shift
    if command -v stress-ng >/dev/null; then
        "$@" stress-ng --cpu "$count" --cpu-method int64 --timeout "${bound}s" --quiet &
        load_pids+=($!)
    else
        for ((i = 0; i < count; ++i)); do
            "$@" timeout "$bound" bash -c 'while :; do :; done' &
            load_pids+=($!)
        done
    fi
}

total_passed=0
total_failed=0
total_skipped=0
runs_failed=0

# run NAME LOAD_COUNT [taskset arguments...] -- [ctest arguments...]
run() {
    local name="$1" count="$2" log status=0
    shift 2
    local pin=()
    while [ "$1" != "--" ]; do
        pin+=("$1")
        shift
    done
    shift
    log="$(mktemp "${TMPDIR:-/tmp}/zen-load-$name.XXXXXX")"
    echo "=== $name: $count busy processes${pin[*]:+ (${pin[*]})}, ./test.sh $*"
    start_load "$count" "${pin[@]}"
    # The build holds back while the machine's load is high; the busy
    # processes are load this script adds on purpose, so they are not
    # counted against it.
    local max_load="${ZEN_BUILD_MAX_LOAD:-$(($("${pin[@]}" nproc) * 3 / 2 + 1 + count))}"
    # In the background, so that an interrupt is taken at once.
    ZEN_BUILD_MAX_LOAD="$max_load" timeout --kill-after=60 "$bound" "${pin[@]}" "$here/test.sh" "$@" >"$log" 2>&1 &
    test_pid=$!
    tail -n +1 -f --pid="$test_pid" "$log" &
    local tail_pid=$!
    wait "$test_pid" || status=$?
    test_pid=""
    wait "$tail_pid" || true
    stop_load
    local counts phase
    counts="$(grep -E '^tests: [0-9]+ passed, [0-9]+ failed, [0-9]+ skipped$' "$log" | tail -n 1 || true)"
    phase="$(sed -n 's/^Total Test time (real) = *\([0-9.]*\) sec.*/\1/p' "$log" | tail -n 1)"
    rm -f "$log"
    if [ -z "$counts" ]; then
        echo "=== $name: test.sh ended (status $status) before its tests were counted"
        runs_failed=$((runs_failed + 1))
        return
    fi
    read -r passed failed skipped <<<"$(echo "$counts" | sed 's/[^0-9 ]//g')"
    total_passed=$((total_passed + passed))
    total_failed=$((total_failed + failed))
    total_skipped=$((total_skipped + skipped))
    if [ "$status" -ne 0 ] || [ "$failed" -ne 0 ]; then
        runs_failed=$((runs_failed + 1))
    fi
    echo "=== $name: $passed passed, $failed failed, $skipped skipped; test phase ${phase:-?} s (status $status)"
}

if [ "$which" = full ] || [ "$which" = both ]; then
    run full "$(nproc)" -- "$@"
fi
if [ "$which" = pinned ] || [ "$which" = both ]; then
    run pinned 2 taskset -c 0,1 -- "$@"
fi
echo "under load: $total_passed passed, $total_failed failed, $total_skipped skipped"
[ "$runs_failed" -eq 0 ]
