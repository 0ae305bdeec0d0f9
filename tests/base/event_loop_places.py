#!/usr/bin/env python3
"""Every place where the programs' own code runs a pass of the event loop.

While the engine lock is held, an event loop serves timers, sockets and
queued calls that act on a half-changed show, and the output stands still
until it returns. So the programs pass events only through
QTimerLocker::processEventsWhenFree(), which does nothing under the lock, and
each other event loop of their own is listed here with why it is safe. A new
call to processEvents() or a new local QEventLoop fails this check until it
is made safe and listed.

Usage: event_loop_places.py <source root>
"""

import pathlib
import re
import sys

# Folders that are not part of either program.
SKIPPED = ("tests", "fuzz", "bench", "tools", "build", "scripts")

# The one function allowed to call processEvents() directly.
PASS_THROUGH = "base/QTimerLocker.cpp"

# Local event loops: file -> why the loop never runs with the lock held (or,
# for the pool wait, why it may).
LISTED_LOOPS = {
    "account/QrwFarrowbyConnect.h":
        "the wait for the account service runs the question check first",
    "ui/timeline/QtTimeLineBlockLive.cpp":
        "the typed-value field is a modal window: its Show event runs the question check",
    "ui/setup/QControlFixtureList.cpp":
        "the library scan runs from the panel's refresh, which takes no lock",
    "scenes/CSceneLive.cpp":
        "only without a waiting function: every caller that holds the lock passes the pool wait",
    "io/AudioManager.cpp":
        "the sound-device thread's own loop, for Qt's sound objects made there; it never takes the engine lock",
    "undo/QVexPoolWait.cpp":
        "the pool wait: the lock is held on purpose while the pool works on the show, "
        "user input and trigger inputs are held, only paints and timers pass",
}

# Direct calls left: file -> why.
LISTED_CALLS = {
    "io/CAudioFileOutput.cpp":
        "the audio output thread's own dispatcher; that thread never takes the engine lock",
    "visualizer/engine/CEngine.cpp":
        "picking waits out a frame being drawn; it runs from a click, never under the lock",
}

PROCESS_EVENTS = re.compile(r"\bprocessEvents\s*\(")
LOCAL_LOOP = re.compile(r"\bQEventLoop\s+\w+\s*[;({]")


def code_lines(text):
    """The file's lines with // comments cut off."""
    for number, line in enumerate(text.splitlines(), 1):
        yield number, line.split("//", 1)[0]


def main(root):
    root = pathlib.Path(root)
    faults = []
    seen_loops, seen_calls = set(), set()
    for path in sorted(root.rglob("*")):
        if path.suffix not in (".cpp", ".h") or not path.is_file():
            continue
        relative = path.relative_to(root).as_posix()
        if relative.split("/", 1)[0] in SKIPPED or relative.startswith("build"):
            continue
        for number, line in code_lines(path.read_text(errors="replace")):
            place = f"{relative}:{number}: {line.strip()}"
            if PROCESS_EVENTS.search(line) and relative != PASS_THROUGH:
                if relative in LISTED_CALLS:
                    seen_calls.add(relative)
                else:
                    faults.append(f"{place}\n    pass events through QTimerLocker::processEventsWhenFree()")
            if LOCAL_LOOP.search(line):
                if relative in LISTED_LOOPS:
                    seen_loops.add(relative)
                else:
                    faults.append(f"{place}\n    a local event loop: make it safe under the engine lock and list it here")
    for relative in sorted(set(LISTED_LOOPS) - seen_loops) + sorted(set(LISTED_CALLS) - seen_calls):
        faults.append(f"{relative}: listed, but has no event loop any more: take it off the list")
    for fault in faults:
        print(fault)
    if faults:
        return 1
    print(f"event loops: {len(seen_loops) + len(seen_calls)} listed places, every other pass through the lock check")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1] if len(sys.argv) > 1 else "."))
