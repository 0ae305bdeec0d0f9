#!/usr/bin/env python3
"""Perlin frames computed apart from the program, for the tests.

Usage: perlin_model.py width height octaves zoom speed amplitude frame frames
Prints the gradient position (0..65535) of every pixel, row by row.
"""
import math
import struct
import sys


def f32(x):
    return struct.unpack("f", struct.pack("f", x))[0]


def main():
    w, h, octaves, zoom, speed, amplitude, frame, frames = (int(a) for a in sys.argv[1:9])
    sines = [math.sin(i * 0.017453292519943295) for i in range(360)]
    m32 = 0xFFFFFFFF

    cache = {}

    def lattice(x, y):
        key = (x, y)
        if key in cache:
            return cache[key]
        n = (y * 57 + x) & m32
        n = (n ^ (n << 13)) & m32
        hsh = ((n * (n * n * 60493 + 19990303) - 771171059) & m32) & 0x7FFFFFFF
        r = 1.0 - hsh / 1073741824.0
        turn = speed * 6.28318531 * frame / frames
        angle = int((r * 3.141592653589793 + turn) * 57.29577951308232) % 360
        v = amplitude * sines[angle] / 100.0
        cache[key] = v
        return v

    out = [0] * (w * h)
    for x in range(w):
        for y in range(h):
            total = 0.0
            for p in range(octaves - 1):
                g = 2.0 ** p
                fx = x * g / zoom
                fy = (y / zoom) * g
                ix, iy = int(fx), int(fy)
                rx = (1.0 - math.cos((fx - ix) * math.pi)) * 0.5
                ry = (1.0 - math.cos((fy - iy) * math.pi)) * 0.5
                bottom = lattice(ix, iy) * (1 - rx) + lattice(ix + 1, iy) * rx
                top = lattice(ix, iy + 1) * (1 - rx) + lattice(ix + 1, iy + 1) * rx
                total += (bottom * (1 - ry) + top * ry) * 0.7 ** p
            v = max(0, min(255, int(total * 128 + 128)))
            out[y * w + x] = int(f32(f32(v / 255.0) * 65535.0))
    print(" ".join(str(v) for v in out))


if __name__ == "__main__":
    main()
