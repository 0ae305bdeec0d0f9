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
# Several builds may share the machine: ninja holds back while the load is high.
cmake --build "$build" --parallel "$(nproc)" ${1:+--target "$@"} -- -l "$(( $(nproc) * 3 / 2 + 1 ))"
