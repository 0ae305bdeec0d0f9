#!/usr/bin/env python3
"""Writes clouds.png: 96 slices of 96 x 96 grey cloud noise, one under the
other, that tiles seamlessly in all three directions (the fog volume repeats).

Periodic value noise: four octaves of random lattices whose periods divide
96, blended with smoothstep. Seeded, so the file is reproducible.
Usage: make_clouds.py [output.png]
"""
import random
import struct
import sys
import zlib

SIDE = 96
OCTAVES = ((6, 0.5), (12, 0.25), (24, 0.125), (48, 0.0625))


def octave(cells, rng):
    lattice = [[[rng.random() for _ in range(cells)] for _ in range(cells)] for _ in range(cells)]
    step = SIDE // cells
    weights = []
    for i in range(step):
        t = i / step
        weights.append(t * t * (3.0 - 2.0 * t))
    values = [0.0] * (SIDE * SIDE * SIDE)
    for z in range(SIDE):
        z0, wz = divmod(z, step)
        z1 = (z0 + 1) % cells
        fz = weights[wz]
        for y in range(SIDE):
            y0, wy = divmod(y, step)
            y1 = (y0 + 1) % cells
            fy = weights[wy]
            row = (z * SIDE + y) * SIDE
            a0, a1 = lattice[z0][y0], lattice[z0][y1]
            b0, b1 = lattice[z1][y0], lattice[z1][y1]
            for x in range(SIDE):
                x0, wx = divmod(x, step)
                x1 = (x0 + 1) % cells
                fx = weights[wx]
                c00 = a0[x0] + (a0[x1] - a0[x0]) * fx
                c01 = a1[x0] + (a1[x1] - a1[x0]) * fx
                c10 = b0[x0] + (b0[x1] - b0[x0]) * fx
                c11 = b1[x0] + (b1[x1] - b1[x0]) * fx
                c0 = c00 + (c01 - c00) * fy
                c1 = c10 + (c11 - c10) * fy
                values[row + x] = c0 + (c1 - c0) * fz
    return values


def main():
    rng = random.Random(96)
    total = [0.0] * (SIDE * SIDE * SIDE)
    for cells, amplitude in OCTAVES:
        layer = octave(cells, rng)
        for i, v in enumerate(layer):
            total[i] += v * amplitude
    low, high = min(total), max(total)
    scale = 255.0 / (high - low)
    raw = bytearray()
    for row in range(SIDE * SIDE):
        raw.append(0)  # no filter
        start = row * SIDE
        raw.extend(int((v - low) * scale + 0.5) for v in total[start:start + SIDE])

    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xffffffff)

    header = struct.pack(">IIBBBBB", SIDE, SIDE * SIDE, 8, 0, 0, 0, 0)
    png = b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(bytes(raw), 9)) + chunk(b"IEND", b"")
    with open(sys.argv[1] if len(sys.argv) > 1 else "clouds.png", "wb") as f:
        f.write(png)


if __name__ == "__main__":
    main()
