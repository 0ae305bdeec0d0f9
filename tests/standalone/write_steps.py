#!/usr/bin/env python3
"""Writes a scene's steps file as the scene renderer's table gives it,
standard library only: big-endian, an unsigned 32-bit step count, then per
record a signed 32-bit step index, fade and wait (40 ms ticks), an unsigned
8-bit universe count U and U x 512 bytes of DMX values.

Arguments: the file, then one JSON object (or "--many" and, on standard
input, a JSON list of [file, object] pairs):
  {"count": n (default: the number of records),
   "records": [[index, fade, wait, U, {"<absolute channel>": value}], ...],
   "cut": bytes to leave off the end (default 0)}"""

import json
import struct
import sys


def write(path, steps):
    records = steps["records"]
    data = struct.pack(">I", steps.get("count", len(records)))
    for index, fade, wait, universes, values in records:
        frame = bytearray(universes * 512)
        for channel, value in values.items():
            if int(channel) < len(frame):
                frame[int(channel)] = value
        data += struct.pack(">iiiB", index, fade, wait, universes) + bytes(frame)
    cut = steps.get("cut", 0)
    with open(path, "wb") as f:
        f.write(data[:len(data) - cut] if cut else data)


def main():
    if sys.argv[1] == "--many":
        for path, steps in json.load(sys.stdin):
            write(path, steps)
    else:
        write(sys.argv[1], json.loads(sys.argv[2]))


if __name__ == "__main__":
    main()
