"""Independent model of the fire simulation, for checking frames.

Arguments: table file (5000 floats), width, height, flames, flame width,
hotspot, steps, frame count. Step s spawns with the table offsets of
step s mod frame count (the warm-up and the frames use the same ones). Prints the shown image after that many steps: one line per
image row, top row first, the heat values separated by spaces.
"""
import struct
import sys


def f32(x):
    return struct.unpack('f', struct.pack('f', x))[0]


def main():
    table = [float(v) for v in open(sys.argv[1]).read().split()]
    w, h, flames, width, hot, steps, frames = (int(v) for v in sys.argv[2:9])
    rows = h + 2
    heat = [0] * (rows * w)

    def cell(i):
        return heat[i] if 0 <= i < len(heat) else 0

    for s_ in range(steps):
        k = s_ % frames
        src = 1 * w
        for i in range(w):
            heat[src + i] = 0
        i = 0
        while i < w:
            t = table[(i + k * w) % 5000]
            if f32(t * 100.0) < flames:
                b = max(1, int(f32(f32((width - 1) * t) + 1.0)))
                for _ in range(b):
                    if i >= w:
                        break
                    heat[src + i] = hot
                    i += 1
            else:
                i += 1
        for i in range(w):
            for j in range(1, h + 1):
                r = j * w
                s = (cell((j - 1) * w + i) + cell(r + i - 2) + cell(r + i - 1) + cell(r + i)
                     + cell(r + i + 1) + cell(r + i + 2) + cell((j + 1) * w + i))
                heat[(j + 1) * w + i] = s // 7
    out = []
    for y in range(h):
        r = (h + 1 - y) * w
        out.append(' '.join(str(v) for v in heat[r:r + w]))
    print('\n'.join(out))


main()
