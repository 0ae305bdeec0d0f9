#!/usr/bin/env python3
"""Writes the main window's pictures into this folder: the flag of each
language of the Language menu in 16, 24, 32 and 48 pixels wide (3:2, with a
dark rim), each also as "_gray" for a disabled entry, and splash2x.png, the
picture of the splash and About screens (a stage under three light beams).
Usage: make_pictures.py [folder]
"""
import math
import os
import struct
import sys
import zlib

RED = (200, 16, 46)
WHITE = (255, 255, 255)
BLUE = (1, 33, 105)
FR_BLUE = (0, 35, 149)
FR_RED = (237, 41, 57)
GREEN = (0, 140, 69)
IT_RED = (205, 33, 42)
BLACK = (0, 0, 0)
DE_RED = (221, 0, 0)
GOLD = (255, 206, 0)
ES_RED = (170, 21, 27)
ES_YELLOW = (241, 191, 0)
RIM = (40, 40, 40)


def vertical(colours):
    return lambda u, v: colours[min(int(u * len(colours)), len(colours) - 1)]


def horizontal(bands):
    total = sum(w for w, _ in bands)

    def colour(u, v):
        edge = 0.0
        for width, c in bands:
            edge += width / total
            if v < edge:
                return c
        return bands[-1][1]
    return colour


def union(u, v):
    # St George's cross over St Andrew's saltire on blue.
    x, y = (u - 0.5) * 1.5, v - 0.5
    if abs(x) < 0.1 or abs(y) < 0.1:
        return RED
    if abs(x) < 0.17 or abs(y) < 0.17:
        return WHITE
    d1, d2 = abs(x - y), abs(x + y)
    if min(d1, d2) < 0.05:
        return RED
    if min(d1, d2) < 0.12:
        return WHITE
    return BLUE


FLAGS = {
    "en_UK": union,
    "fr_FR": vertical([FR_BLUE, WHITE, FR_RED]),
    "es_ES": horizontal([(1, ES_RED), (2, ES_YELLOW), (1, ES_RED)]),
    "de_DE": horizontal([(1, BLACK), (1, DE_RED), (1, GOLD)]),
    "it_IT": vertical([GREEN, WHITE, IT_RED]),
}


def png(width, height, pixel):
    raw = bytearray()
    for y in range(height):
        raw.append(0)
        for x in range(width):
            raw.extend(pixel(x, y))

    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xffffffff)

    header = struct.pack(">IIBBBBB", width, height, 8, 6, 0, 0, 0)
    return b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(bytes(raw), 9)) + chunk(b"IEND", b"")


def flag(colour, size, gray):
    height = size * 2 // 3
    top = (size - height) // 2

    def pixel(x, y):
        if y < top or y >= top + height:
            return (0, 0, 0, 0)
        if x == 0 or x == size - 1 or y == top or y == top + height - 1:
            c = RIM
        else:
            # Sampled at the pixel's centre, so small flags keep their bands.
            c = colour((x + 0.5) / size, (y - top + 0.5) / height)
        if gray:
            g = int(0.299 * c[0] + 0.587 * c[1] + 0.114 * c[2])
            c = (g, g, g)
        return (c[0], c[1], c[2], 255)
    return png(size, size, pixel)


def splash():
    width, height = 960, 540
    beams = [(0.25, -0.35, (90, 140, 255)), (0.5, 0.0, (255, 120, 200)), (0.75, 0.35, (120, 255, 200))]

    def pixel(x, y):
        v = y / height
        r, g, b = 12 + 10 * v, 10 + 8 * v, 22 + 20 * v
        for centre, slope, (br, bg, bb) in beams:
            axis = centre * width + slope * (y - 0.0)
            spread = 12 + 0.18 * y
            d = abs(x - axis) / spread
            if d < 1.0:
                k = (1.0 - d) ** 2 * (0.25 + 0.5 * v)
                r, g, b = r + br * k, g + bg * k, b + bb * k
        if y > height * 0.82:
            k = 0.5 + 0.5 * math.sin(x / 14.0)
            r, g, b = r + 8 * k, g + 8 * k, b + 12 * k
        return (min(255, int(r)), min(255, int(g)), min(255, int(b)), 255)
    return png(width, height, pixel)


def main():
    folder = sys.argv[1] if len(sys.argv) > 1 else os.path.dirname(os.path.abspath(__file__))
    for name, colour in FLAGS.items():
        for size in (16, 24, 32, 48):
            for gray in (False, True):
                file = "%s_%d%s.png" % (name, size, "_gray" if gray else "")
                with open(os.path.join(folder, file), "wb") as f:
                    f.write(flag(colour, size, gray))
    with open(os.path.join(folder, "splash2x.png"), "wb") as f:
        f.write(splash())


if __name__ == "__main__":
    main()
