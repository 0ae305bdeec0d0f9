#!/usr/bin/env bash
# Runs the real-window test on an X server of its own with openbox managing
# it. The window manager must be up before the program connects: Qt reads
# what the window manager supports once, at start.
set -euo pipefail
program="$1"
shift
exec xvfb-run -a bash -c '
    openbox --sm-disable &
    wm=$!
    for _ in $(seq 50); do
        xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q "window id" && break
        sleep 0.1
    done
    ZEN_WINDOW_MANAGER=openbox QT_QPA_PLATFORM=xcb "$@"
    status=$?
    kill "$wm" 2>/dev/null || true
    exit $status
' run "$program" "$@"
