# An independent reader of a steps file: big-endian frame count, then per
# record frame, fade, wait (signed 32-bit), a universe-count byte and 512
# bytes per universe. Prints JSON; fails on a short or overlong file.
import json
import struct
import sys

data = open(sys.argv[1], "rb").read()
(n,) = struct.unpack_from(">I", data, 0)
offset = 4
records = []
for _ in range(n):
    frame, fade, wait, universes = struct.unpack_from(">iiiB", data, offset)
    offset += 13
    dmx = data[offset:offset + 512 * universes]
    if len(dmx) != 512 * universes:
        sys.exit("short record")
    offset += 512 * universes
    lit = [[i // 512 + 1, i % 512 + 1, b] for i, b in enumerate(dmx) if b]
    records.append({"frame": frame, "fade": fade, "wait": wait, "universes": universes, "lit": lit})
if offset != len(data):
    sys.exit("trailing bytes")
print(json.dumps({"count": n, "size": len(data), "records": records}))
