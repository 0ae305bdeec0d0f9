#!/usr/bin/env bash
# Runs the real-window test on an X server of its own with openbox managing
# it. The window manager must be up before the program connects: Qt reads
# what the window manager supports once, at start. On a loaded machine the
# server may take its first connections late, and a window manager that
# found no display ends at once: it is started again until it manages the
# screen, within a bound.
set -euo pipefail
program="$1"
shift
exec "$(dirname "${BASH_SOURCE[0]}")/../../../isolation/zen_xvfb_run.sh" bash -c '
    for _ in $(seq 100); do
        xprop -root >/dev/null 2>&1 && break
        sleep 0.1
    done
    wm=""
    for _ in 1 2 3; do
        openbox --sm-disable &
        wm=$!
        for _ in $(seq 50); do
            xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q "window id" && break 2
            kill -0 "$wm" 2>/dev/null || break
            sleep 0.1
        done
        kill "$wm" 2>/dev/null || true
        wait "$wm" 2>/dev/null || true
        wm=""
    done
    [ -n "$wm" ] || echo "openbox did not come up on $DISPLAY" >&2
    ZEN_WINDOW_MANAGER=openbox QT_QPA_PLATFORM=xcb "$@"
    status=$?
    [ -n "$wm" ] && kill "$wm" 2>/dev/null || true
    exit $status
' run "$program" "$@"
