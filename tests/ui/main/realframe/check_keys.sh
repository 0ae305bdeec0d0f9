#!/usr/bin/env bash
# Keys after start-up, under a real X server and window manager: the window
# manager focuses the splash as it comes up, and the program may read that
# only once start-up has closed the splash. On each of several first starts a
# key pressed before any click (F11) reaches the frame, which fills the
# screen. Whether the late news comes late is up to the window manager's
# speed: one start shows the fault about half the time, several nearly always.
#
# Usage: check_keys.sh <Zentrova5 program>
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
starts=4

if [ "${1:-}" != --inside ]; then
    . "$here/staged_program.sh"
    run_staged_in_real_x "$here/check_keys.sh" RealKeys "$1"
    exit
fi

folder="$2"
set +e
pid=""
fail() { echo "FAIL: $*"; [ -n "$pid" ] && kill "$pid" 2>/dev/null; exit 1; }
cd "$folder"
for run in $(seq "$starts"); do
    # A first start each time: settings of its own, no stored geometry.
    home="$folder/home$run"
    mkdir -p "$home"
    HOME="$home" XDG_CONFIG_HOME="$home/config" XDG_DATA_HOME="$home/data" XDG_STATE_HOME="$home/state" \
        QT_ENABLE_HIGHDPI_SCALING=0 ./Zentrova5 >"$home/out.txt" 2>&1 &
    pid=$!
    wid=""
    for _ in $(seq 300); do
        for candidate in $(xdotool search --onlyvisible --name "^Zentrova5$" 2>/dev/null); do
            width="$(xdotool getwindowgeometry --shell "$candidate" | sed -n "s/^WIDTH=//p")"
            if [ "$width" -ge 1000 ]; then wid="$candidate"; break 2; fi
        done
        sleep 0.1
    done
    [ -n "$wid" ] || fail "start $run: no frame on screen"
    # Start-up ends a moment after the frame shows: the project opens, then
    # the screens are built.
    sleep 3
    xdotool key F11
    full=""
    for _ in $(seq 50); do
        eval "$(xdotool getwindowgeometry --shell "$wid")"
        if [ "${WIDTH}x$HEIGHT" = 1280x1024 ]; then full=yes; break; fi
        sleep 0.1
    done
    [ -n "$full" ] || fail "start $run: F11 before any click left the frame at ${WIDTH}x$HEIGHT"
    kill "$pid"
    wait "$pid"
    pid=""
done
echo "keys reached the frame on $starts first starts"
