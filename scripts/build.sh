#!/usr/bin/env bash
# Configures and builds into build/ (or $ZEN_BUILD_DIR). Used by run.sh and
# test.sh. Arguments name the targets to build (all of them by default);
# ZEN_CMAKE_ARGS adds options to a first configure.
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${ZEN_BUILD_DIR:-$here/build}"
export CCACHE_DIR="${CCACHE_DIR:-$HOME/.cache/ccache}"
export CCACHE_MAXSIZE="${CCACHE_MAXSIZE:-8G}"
if [ ! -f "$build/build.ninja" ]; then
    # shellcheck disable=SC2086
    cmake -S "$here" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo ${ZEN_CMAKE_ARGS:-}
fi
# Several builds may share the machine: ninja holds back while the load is
# high. The load is the whole machine's, so a build pinned to processors of
# its own (scripts/measure-build.sh) sets ZEN_BUILD_MAX_LOAD=0 to go by its
# job count alone.
max_load="${ZEN_BUILD_MAX_LOAD:-$(( $(nproc) * 3 / 2 + 1 ))}"
limit=()
if [ "$max_load" != 0 ]; then limit=(-l "$max_load"); fi
cmake --build "$build" --parallel "$(nproc)" ${1:+--target "$@"} -- "${limit[@]}"
