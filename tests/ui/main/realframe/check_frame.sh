#!/usr/bin/env bash
# The controller's frame under a real X server and window manager, seen with
# the X tools alone: the first start places it at 100,100 in 1024 x 768,
# the title drags it, the right edge widens it, F11 fills the screen, a
# double click on the title maximises it, and the close button ends the
# program, which then keeps the frame's place in its settings.
#
# Usage: check_frame.sh <Zentrova5 program>
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"

if [ "${1:-}" != --inside ]; then
    . "$here/staged_program.sh"
    run_staged_in_real_x "$here/check_frame.sh" RealFrame "$1"
    exit
fi

folder="$2"
set +e
fail() { echo "FAIL: $*"; kill "$pid" 2>/dev/null; exit 1; }
cd "$folder"
# One logical pixel is one X pixel, whatever the server's resolution.
# The user's settings live in its XDG folders, seeded from the folder's
# _global.ini.
HOME="$folder" XDG_CONFIG_HOME="$folder/config" XDG_DATA_HOME="$folder/data" XDG_STATE_HOME="$folder/state" \
    QT_ENABLE_HIGHDPI_SCALING=0 ./Zentrova5 >"$folder/out.txt" 2>&1 &
pid=$!

# The frame: the program window as wide as the frame is at least.
geometry() { xdotool getwindowgeometry --shell "$wid"; }
width() { geometry | sed -n "s/^WIDTH=//p"; }
wid=""
for _ in $(seq 300); do
    for candidate in $(xdotool search --onlyvisible --name "^Zentrova5$" 2>/dev/null); do
        wid="$candidate"
        [ "$(width)" -ge 1000 ] && break 2
        wid=""
    done
    sleep 0.1
done
[ -n "$wid" ] || fail "no frame on screen"
sleep 1
settle() { sleep 0.3; }
where() { eval "$(geometry)"; echo "$X,$Y ${WIDTH}x$HEIGHT"; }
# A drag as a hand makes it on a slow program: the press, then small steps
# until the window manager has the frame (it moves or grows), then the drag
# itself from there. A busy machine's program hands the press over late;
# a release before then would leave the window manager waiting for the next
# press. Ends when the frame has stopped changing.
drag() {
    local before x="$1" taken=""
    before="$(where)"
    xdotool mousemove "$1" "$2"; settle
    xdotool mousedown 1; settle
    for _ in $(seq 60); do
        x=$(( x + 1 ))
        xdotool mousemove "$x" "$2"; settle
        [ "$(where)" != "$before" ] && { taken=1; break; }
    done
    [ -n "$taken" ] || { xdotool mouseup 1; fail "the window manager never took the drag at $1,$2: $(where)"; }
    for i in 1 2 3 4; do
        xdotool mousemove $(( x + $3 * i / 4 )) $(( $2 + $4 * i / 4 )); settle
    done
    xdotool mouseup 1
    local last=""
    for _ in $(seq 100); do
        settle
        [ "$(where)" = "$last" ] && break
        last="$(where)"
    done
}
# Held as a hand holds it: a click that is over before the window manager
# has taken the move the press started leaves it waiting for the next one.
# Both clicks come from one run of the tool: the server stamps each press
# as it gets it, and a busy machine's start of a second tool between them
# stretched the pair past the double-click time.
doubleclick() {
    xdotool mousemove "$1" "$2"; settle
    xdotool mousedown 1 sleep 0.05 mouseup 1 sleep 0.1 mousedown 1 sleep 0.05 mouseup 1
    settle; settle
}

xwininfo -root -children | grep -q " 1024x768+100+100 " || fail "first place: $(xwininfo -root -children)"
[ "$(where)" = "100,100 1024x768" ] || fail "first place $(where)"

# The title, where the project name stands between the page buttons and
# the tool bar, drags the frame. The program hands the move to the window
# manager as it takes the press, and the window manager follows the pointer
# from where it is then, a pixel or two into the drag.
echo "title drag from $(where)"
drag 400 120 100 50
eval "$(geometry)"
[ "$X" -ge 190 ] && [ "$X" -le 210 ] && [ "$Y" -ge 140 ] && [ "$Y" -le 155 ] \
    && [ "${WIDTH}x$HEIGHT" = 1024x768 ] || fail "after the title drag $(where)"
left=$X
top=$Y

# Three pixels inside the right edge grip it. The window manager follows
# the pointer from where it took it over, a few pixels into the drag.
echo "edge drag from $(where)"
drag $(( left + 1024 - 3 )) $(( top + 300 )) 60 0
eval "$(geometry)"
[ "$X,$Y" = "$left,$top" ] && [ "$HEIGHT" = 768 ] && [ "$WIDTH" -ge 1074 ] && [ "$WIDTH" -le 1090 ] \
    || fail "after the edge drag $(where)"
normal="$(where)"

# Keys reach the window once a page holds the focus.
xdotool mousemove 712 400 click 1; settle
echo "F11 from $(where)"
xdotool key F11; settle; settle
[ "$(where)" = "0,0 1280x1024" ] || fail "after F11 $(where)"
xdotool key Escape; settle; settle
[ "$(where)" = "$normal" ] || fail "after Escape $(where)"

# A busy machine's window manager takes a while to maximise; under load it
# can also take the first press as the start of a move and let the click
# pass, as a hand would find and click again. The frame must not have moved.
for try in $(seq 10); do
    echo "double click $try from $(where)"
    doubleclick 500 $(( top + 20 ))
    for _ in $(seq 100); do [ "$(where)" = "0,0 1280x1024" ] && break; sleep 0.1; done
    [ "$(where)" = "0,0 1280x1024" ] && break
    [ "$(where)" = "$normal" ] || fail "the double click moved the frame: $(where)"
done
[ "$(where)" = "0,0 1280x1024" ] || fail "after the double click $(where)"
# The restore button, left of the close button, brings the place back.
xdotool mousemove $(( 1280 - 61 )) 20 click 1
for _ in $(seq 100); do [ "$(where)" = "$normal" ] && break; sleep 0.1; done
[ "$(where)" = "$normal" ] || fail "after the restore button $(where)"

# The close button, at the right end of the title.
echo "close from $(where)"
xdotool mousemove $(( left + WIDTH - 21 )) $(( top + 20 )) click 1
for _ in $(seq 100); do
    kill -0 "$pid" 2>/dev/null || break
    sleep 0.1
done
kill -0 "$pid" 2>/dev/null && fail "still running after the close button"
wait "$pid" || fail "exit code $?: $(cat "$folder/out.txt")"
settings="$folder/config/Zentrova5/_global.ini"
grep -q "^wGeometry=" "$settings" || fail "no window/wGeometry in $(cat "$settings" 2>&1)"
echo "frame checks passed"
