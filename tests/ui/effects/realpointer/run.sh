#!/usr/bin/env bash
# Runs the real-pointer test on an X server of its own: the pointer warps are
# checked through the server (xdotool), not through Qt's cursor.
set -euo pipefail
program="$1"
shift
exec "$(dirname "${BASH_SOURCE[0]}")/../../../isolation/zen_xvfb_run.sh" env QT_QPA_PLATFORM=xcb "$program" "$@"
