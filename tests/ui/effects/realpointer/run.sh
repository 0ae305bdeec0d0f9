#!/usr/bin/env bash
# Runs the real-pointer test on an X server of its own: the pointer warps are
# checked through the server (xdotool), not through Qt's cursor.
set -euo pipefail
program="$1"
shift
exec xvfb-run -a env QT_QPA_PLATFORM=xcb "$program" "$@"
