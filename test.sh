#!/usr/bin/env bash
# Installs what is missing, builds the whole tree under AddressSanitizer and
# UndefinedBehaviorSanitizer (build-asan/, or $ZEN_TEST_BUILD_DIR) and runs
# every test there, after checking the library layers. run.sh keeps its optimised build in build/; the two
# folders share the compiler cache. Arguments go to ctest.
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
"$here/scripts/install-deps.sh"
# Changed lines formatted as .clang-format says, and no misspelt word: before
# the build, which takes far longer.
"$here/scripts/check-style.sh"
build="${ZEN_TEST_BUILD_DIR:-$here/build-asan}"
ZEN_BUILD_DIR="$build" ZEN_CMAKE_ARGS="-DZEN_SANITIZE=ON ${ZEN_CMAKE_ARGS:-}" "$here/scripts/build.sh"
# The libraries link one way, in the layers the top-level CMakeLists.txt
# names, and Korvo2 carries nothing of the controller's engine.
python3 "$here/scripts/check-layers.py" "$build"
export QT_QPA_PLATFORM=offscreen
# What the tests may need of the machine (tests/TestRequirements.h): a test
# that needs one of these and finds it missing fails rather than skips.
has=()
if unshare -rn sh -c 'ip link set lo up && ip link add zenprobe0 type veth peer name zenprobe1' >/dev/null 2>&1; then
    has+=(netns)
fi
if command -v Xvfb >/dev/null; then has+=(xserver); fi
if command -v olad >/dev/null; then has+=(ola); fi
export ZEN_MACHINE_HAS="${has[*]}"
echo "This machine has: ${ZEN_MACHINE_HAS:-none of netns, xserver, ola}"
cd "$build"
# About half of the suite's wall time is tests waiting on the wall clock
# (networks, audio servers, programs starting): on a small machine twice as
# many tests as processors keep both busy (two processors: 6:40 instead of
# 9:20, every test passing).
jobs="$(nproc)"
if [ "$jobs" -lt 4 ]; then jobs=$(( jobs * 2 )); fi
# The output of passed tests is kept whole enough for their skip lines.
console="$build/Testing/Temporary/ctest-console.log"
mkdir -p "$(dirname "$console")"
rm -f "$build/Testing/Temporary/LastTest.log"
status=0
ctest --output-on-failure --parallel "$jobs" --test-output-size-passed 1048576 "$@" 2>&1 | tee "$console" \
    || status=${PIPESTATUS[0]}
python3 "$here/scripts/test-summary.py" "$console" "$build/Testing/Temporary/LastTest.log" || true
exit "$status"
