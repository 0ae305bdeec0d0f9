#!/usr/bin/env bash
# Runs the bar-band drag on an X server of its own: the pointer warps are read
# back from the server (xdotool), not from Qt's cursor. Skipped (77) where no
# X server can start.
set -euo pipefail
program="$1"
shift
for tool in Xvfb xdotool; do
    if ! command -v "$tool" >/dev/null; then
        echo "skipped: $tool is missing (scripts/install-deps.sh installs it)"
        exit 77
    fi
done
exec "$(dirname "${BASH_SOURCE[0]}")/../../../isolation/zen_xvfb_run.sh" env QT_QPA_PLATFORM=xcb "$program" "$@"
