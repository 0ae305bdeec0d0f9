#!/usr/bin/env python3
"""Writes gridTexture.png: one cell of the build view's wall grid, a 64 x 64
RGBA square with a grey line along its left and bottom edges and nothing
elsewhere, so that repeated it draws a grid and adds nothing between lines.
Usage: make_grid.py [output.png]
"""
import struct
import sys
import zlib

SIDE = 64
LINE = (110, 110, 110, 255)


def main():
    raw = bytearray()
    for y in range(SIDE):
        raw.append(0)
        for x in range(SIDE):
            raw.extend(LINE if x == 0 or y == SIDE - 1 else (0, 0, 0, 0))

    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xffffffff)

    header = struct.pack(">IIBBBBB", SIDE, SIDE, 8, 6, 0, 0, 0)
    png = b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(bytes(raw), 9)) + chunk(b"IEND", b"")
    with open(sys.argv[1] if len(sys.argv) > 1 else "gridTexture.png", "wb") as f:
        f.write(png)


if __name__ == "__main__":
    main()
