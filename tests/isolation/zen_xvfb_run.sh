#!/usr/bin/env bash
# Runs a command under an X server of its own, as `xvfb-run -a` does. The
# display number is chosen and the server's lock file made under a lock of
# the machine's, so that tests starting servers at the same moment (several
# at once in one suite, or two suites side by side) never take one number:
# xvfb-run chooses by the lock files alone and starts the server after, and
# a test whose server lost that race ran against another test's server and
# was refused.
#
#   zen_xvfb_run.sh command [argument ...]
set -euo pipefail
if [ $# -eq 0 ]; then
    echo "usage: zen_xvfb_run.sh command [argument ...]" >&2
    exit 2
fi
work="$(mktemp -d "${TMPDIR:-/tmp}/zen-xvfb.XXXXXX")"
server=""
finish() {
    if [ -n "$server" ]; then
        kill "$server" 2>/dev/null || true
        wait "$server" 2>/dev/null || true
    fi
    rm -rf "$work"
}
trap finish EXIT
exec 9>>/tmp/zen-xvfb.lock
flock -w 60 9
number=200
while [ -e "/tmp/.X$number-lock" ] || [ -e "/tmp/.X11-unix/X$number" ]; do
    number=$((number + 1))
done
Xvfb ":$number" -screen 0 1280x1024x24 -nolisten tcp >"$work/server.log" 2>&1 9>&- &
server=$!
# The server writes its lock file first and listens after: the next test
# may choose once the file is there; this one waits until it listens.
for _ in $(seq 300); do
    if [ -e "/tmp/.X$number-lock" ] || ! kill -0 "$server" 2>/dev/null; then break; fi
    sleep 0.05
done
flock -u 9
exec 9>&-
export DISPLAY=":$number"
for _ in $(seq 300); do
    if ! kill -0 "$server" 2>/dev/null; then
        echo "Xvfb did not start:" >&2
        cat "$work/server.log" >&2
        exit 1
    fi
    if xprop -root >/dev/null 2>&1; then break; fi
    sleep 0.1
done
status=0
"$@" || status=$?
exit "$status"
