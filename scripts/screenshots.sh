#!/usr/bin/env bash
# Builds the screenshot program and writes every screen and dialog as
# build/screens/<name>.png (or under $ZEN_BUILD_DIR/screens).
#   scripts/screenshots.sh [--ratio 1.5] [--only <name>]
set -euo pipefail

root="$(cd "$(dirname "$0")/.." && pwd)"
build="${ZEN_BUILD_DIR:-$root/build}"
"$root/scripts/build.sh" zen_screenshots
# OpenGL views need an X server; one of its own unless one is there.
x=()
if [ -z "${DISPLAY:-}" ] && command -v xvfb-run >/dev/null; then
    x=(xvfb-run -a)
fi
QT_QPA_PLATFORM=offscreen "${x[@]}" "$build/tests/screens/zen_screenshots" \
    --out "$build/screens" --library "$root/tests/profiles/data/Tessary" "$@"
