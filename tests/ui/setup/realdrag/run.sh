#!/usr/bin/env bash
# Runs the real-drag test on an X server of its own with a window manager:
# xdotool moves the server's pointer, so the drags are the X server's own.
set -euo pipefail
program="$1"
shift
exec "$(dirname "${BASH_SOURCE[0]}")/../../../isolation/zen_xvfb_run.sh" bash -c '
openbox >/dev/null 2>&1 &
wm=$!
status=0
QT_QPA_PLATFORM=xcb "$0" "$@" || status=$?
kill "$wm" 2>/dev/null || true
exit "$status"' "$program" "$@"
