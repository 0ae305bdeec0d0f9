#!/usr/bin/env bash
# Runs one fuzz campaign of a harness built with -DZEN_FUZZ=ON.
#   fuzz/run.sh <fuzz-build-folder> <harness> <seconds> [libFuzzer options...]
# The working corpus grows in <build>/fuzz-work/<harness>/corpus (seeded
# from fuzz/corpus/<harness>), findings land in .../artifacts, and the log
# ends with the run's figures (inputs run, cov:, ft:). A finding is kept by
# copying its file into fuzz/corpus/<harness>/ once the reader is mended.
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="$1"; harness="$2"; seconds="$3"; shift 3
work="$build/fuzz-work/$harness"
mkdir -p "$work/corpus" "$work/artifacts"
cp -n "$here/fuzz/corpus/$harness"/* "$work/corpus/" 2>/dev/null || true
export QT_QPA_PLATFORM=offscreen
export LSAN_OPTIONS="suppressions=$here/fuzz/lsan.supp:print_suppressions=0"
# Throughput: short allocation stacks, no fill of fresh blocks and a small
# quarantine cost little of what AddressSanitizer finds and triple the
# inputs a second of the heavier harnesses. Leaks are looked for apart
# (fuzz/leaks.sh over the corpus): here, the caches Qt fills as it goes
# would send every input through a full leak scan. The scan at the exit of
# each fork job is off too: it walked the whole heap of every job.
export ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=0:malloc_context_size=8:max_malloc_fill_size=0:quarantine_size_mb=16}"
# Scratch files in memory where there is some: the harnesses that save
# files would otherwise wait on the disk for every input.
if [ -d /dev/shm ] && [ -w /dev/shm ]; then
    export TMPDIR="$(mktemp -d /dev/shm/zenfuzz-run-XXXXXX)"
    trap 'rm -rf "$TMPDIR"' EXIT
fi
# A network namespace of its own when the system grants one: what a fuzzed
# file makes (Art-Net nodes, the OSC port) reaches nothing outside and binds
# nothing other programs or tests use.
isolate=()
if unshare -rn true 2>/dev/null; then
    isolate=(unshare -rn)
fi
# A job whose timeout fired while it held the sanitizer's allocator lock
# waits for that lock in the handler for ever, and the campaign with it: the
# whole run is ended ten minutes after its time.
guard=(timeout -k 30 "$((seconds + 600))")
# Two workers unless a -fork=N given after the seconds says otherwise.
"${guard[@]}" "${isolate[@]}" "$build/fuzz/fuzz_$harness" -fork=2 -detect_leaks=0 -timeout=1 -rss_limit_mb=2048 -max_total_time="$seconds" \
    -ignore_crashes=1 -ignore_timeouts=1 -ignore_ooms=1 \
    -dict="$here/fuzz/dict/$harness.dict" -artifact_prefix="$work/artifacts/" \
    "$@" "$work/corpus" > "$work/log" 2>&1 || true
last="$(grep -E '^#[0-9]+' "$work/log" | tail -1 || true)"
echo "$harness: $last"
ls "$work/artifacts" | sed 's/^/  finding: /'
