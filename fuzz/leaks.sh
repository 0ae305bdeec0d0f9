#!/usr/bin/env bash
# Runs every input of a harness's working corpus once with the leak check
# on, which the campaigns of fuzz/run.sh leave off for speed.
#   fuzz/leaks.sh <fuzz-build-folder> <harness>
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="$1"; harness="$2"
corpus="$build/fuzz-work/$harness/corpus"
export QT_QPA_PLATFORM=offscreen
export LSAN_OPTIONS="suppressions=$here/fuzz/lsan.supp:print_suppressions=0"
isolate=()
if unshare -rn true 2>/dev/null; then
    isolate=(unshare -rn)
fi
log="$build/fuzz-work/$harness/leaks.log"
# Files named one by one are run once each, not mutated.
if find "$corpus" -type f -print0 | xargs -0 -n 500 "${isolate[@]}" "$build/fuzz/fuzz_$harness" \
        -detect_leaks=1 -timeout=30 -rss_limit_mb=2048 > "$log" 2>&1; then
    echo "$harness: $(find "$corpus" -type f | wc -l) inputs, no leak"
else
    echo "$harness: leak or failure, see $log"
    grep -E 'ERROR|SUMMARY' "$log" | head -5
fi
