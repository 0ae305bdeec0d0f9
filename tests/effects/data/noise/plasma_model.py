#!/usr/bin/env python3
"""Plasma frames computed apart from the program, for the tests.

Usage: plasma_model.py width height frame frames sizeX p11 sizeY p13 speedX p15 speedY p17
Prints the plasma byte (0..255) of every pixel, row by row.
"""
import math
import struct
import sys


def f32(x):
    return struct.unpack("f", struct.pack("f", x))[0]


def main():
    w, h, frame, frames, size_x, p11, size_y, p13, speed_x, p15, speed_y, p17 = (
        int(a) for a in sys.argv[1:13])
    table = [int(math.cos(i * 0.04908734375) * 30) for i in range(256)]
    t = int(f32(f32(frame / frames) * 128.0)) & 255
    row1 = (t * speed_x) & 255
    row2 = (t * p17) & 255
    out = []
    for _ in range(h):
        col1 = (t * speed_y) & 255
        col2 = (t * p15) & 255
        for _ in range(w):
            out.append((table[row2] + table[row1] + table[col2] + table[col1]) & 255)
            col1 = (col1 + size_x) & 255
            col2 = (col2 + p11) & 255
        row1 = (row1 + size_y) & 255
        row2 = (row2 + p13) & 255
    print(" ".join(str(v) for v in out))


if __name__ == "__main__":
    main()
