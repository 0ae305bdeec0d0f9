#!/usr/bin/env python3
"""Draws the effects' hover pictures and the missing-media picture.

Each picture is a small sketch of what its effect does. Run from anywhere:
the files are written next to this script. The output is the same on every
run, so the checked-in files only change when this script does.
"""
import colorsys
import math
import os
import struct
import zlib

W, H = 48, 32
HERE = os.path.dirname(os.path.abspath(__file__))


def png(path, pixels, w=W, h=H):
    raw = b"".join(b"\x00" + bytes(c for px in pixels[y * w:(y + 1) * w] for c in px)
                   for y in range(h))

    def chunk(tag, data):
        body = tag + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)

    data = (b"\x89PNG\r\n\x1a\n"
            + chunk(b"IHDR", struct.pack(">IIBBBBB", w, h, 8, 6, 0, 0, 0))
            + chunk(b"IDAT", zlib.compress(raw, 9))
            + chunk(b"IEND", b""))
    with open(os.path.join(HERE, path), "wb") as f:
        f.write(data)


def bmp(path, w, h, colour_at):
    row = (w * 3 + 3) & ~3
    body = bytearray()
    for y in range(h - 1, -1, -1):
        line = bytearray()
        for x in range(w):
            r, g, b = colour_at(x, y)
            line += bytes((b, g, r))
        body += line + b"\x00" * (row - len(line))
    header = struct.pack("<2sIHHI", b"BM", 54 + len(body), 0, 0, 54)
    info = struct.pack("<IiiHHIIiiII", 40, w, h, 1, 24, 0, len(body), 2835, 2835, 0, 0)
    with open(os.path.join(HERE, path), "wb") as f:
        f.write(header + info + body)


def hue(t, v=1.0):
    r, g, b = colorsys.hsv_to_rgb(t % 1.0, 1.0, v)
    return (int(r * 255), int(g * 255), int(b * 255), 255)


BG = (24, 24, 28, 255)


def canvas(fn):
    return [fn(x, y) for y in range(H) for x in range(W)]


def curve(f):
    """A level curve: f maps 0..1 to 0..1, drawn as a thick line."""
    def at(x, y):
        v = f(x / (W - 1))
        cy = (H - 3) - v * (H - 6)
        return (255, 200, 40, 255) if abs(y - cy) < 1.6 else BG
    return canvas(at)


def figure(points):
    """A pan/tilt figure: dots along a closed path of (0..1, 0..1) points."""
    pix = canvas(lambda x, y: BG)
    for i in range(400):
        t = i / 400 * len(points)
        a = points[int(t) % len(points)]
        b = points[(int(t) + 1) % len(points)]
        f = t - int(t)
        px = int(4 + (a[0] + (b[0] - a[0]) * f) * (W - 9))
        py = int(3 + (a[1] + (b[1] - a[1]) * f) * (H - 7))
        for dx in (0, 1):
            for dy in (0, 1):
                pix[(py + dy) * W + px + dx] = (90, 200, 255, 255)
    return pix


def noise(x, y, scale):
    def h(ix, iy):
        n = (iy * 57 + ix) & 0xFFFFFFFF
        n = (n ^ (n << 13)) & 0xFFFFFFFF
        return ((n * (n * n * 60493 + 19990303) + 1376312589) & 0x7FFFFFFF) / 0x7FFFFFFF
    fx, fy = x / scale, y / scale
    ix, iy = int(fx), int(fy)
    rx, ry = fx - ix, fy - iy
    top = h(ix, iy) * (1 - rx) + h(ix + 1, iy) * rx
    bottom = h(ix, iy + 1) * (1 - rx) + h(ix + 1, iy + 1) * rx
    return top * (1 - ry) + bottom * ry


def sparkle(seed):
    def at(x, y):
        n = (x * 73856093 ^ y * 19349663 ^ seed) % 97
        return (255, 255, 255, 255) if n < 4 else BG
    return at


def mapping(kind):
    cx, cy = W / 2, H / 2
    def at(x, y):
        dx, dy = x - cx, y - cy
        r = math.hypot(dx, dy)
        a = math.atan2(dy, dx)
        if kind == "rainbow":
            return hue(x / W)
        if kind == "spiral":
            return hue(a / (2 * math.pi) + r / 20)
        if kind == "burst":
            return hue(r / 24)
        if kind == "butterfly":
            return hue(abs(dx * dy) / 150)
        if kind == "plasma":
            v = math.cos(x / 4) + math.cos(y / 3) + math.cos((x + y) / 5)
            return hue(v / 6)
        if kind == "bounce":
            return (255, 120, 0, 255) if math.hypot(dx + 8, dy - 4) < 6 or math.hypot(dx - 12, dy + 5) < 4 else BG
        if kind == "fire":
            heat = max(0.0, (y / H) * 1.4 - 0.3 + 0.25 * math.sin(x / 3))
            return (min(255, int(heat * 400)), min(255, int(heat * 200)), 0, 255)
        if kind == "picture":
            if y > 22 - abs(dx) / 3:
                return (40, 150, 60, 255)
            return (250, 220, 60, 255) if math.hypot(dx - 10, dy + 6) < 5 else (90, 160, 230, 255)
        if kind == "knight":
            p = 34
            return (255, max(0, 255 - int(abs(x - p) * 40)), 0, 255) if abs(x - p) < 7 and abs(dy) < 4 else BG
        if kind == "text":
            glyph = ["#### #   # ####", " #   # #   #  ", " #    #    #  ", " #   # #   #  ", " #  #   #  #  "]
            gx, gy = (x - 9) // 2, (y - 11) // 2
            if 0 <= gy < len(glyph) and 0 <= gx < len(glyph[gy]) and glyph[gy][gx] == "#":
                return (255, 255, 255, 255)
            return BG
        if kind == "sweep":
            return (0, 160, 255, 255) if 18 <= x < 26 else BG
        if kind == "sparkle":
            return sparkle(7)(x, y)
        if kind == "randomfill":
            return (220, 40, 40, 255) if (x // 4 * 7 + y // 4 * 13) % 5 < 3 else (40, 40, 220, 255)
        if kind == "rain":
            return (120, 180, 255, 255) if (x * 5 + y) % 17 < 2 and x % 4 == 0 else BG
        if kind == "perlin":
            return hue(noise(x, y, 9) * 0.8)
        if kind == "generic":
            return hue((x // 8 + y // 8) / 6, 0.8)
        raise ValueError(kind)
    return canvas(at)


def strip(kind):
    pix = mapping(kind)
    for y in range(H):
        for x in range(W):
            if not 12 <= y < 20:
                pix[y * W + x] = BG
    return pix


def chaser():
    def at(x, y):
        cell = x // 8
        lit = cell == 2 or cell == 3
        return (255, 230, 80, 255) if lit and 12 <= y < 20 and x % 8 < 6 else (60, 60, 70, 255) if 12 <= y < 20 and x % 8 < 6 else BG
    return canvas(at)


def basic():
    return canvas(lambda x, y: (200, 200, 210, 255) if 8 <= x < 40 and 8 <= y < 24 else BG)


def main():
    pictures = {
        "fxBasicHover.png": basic(),
        "fxMapping.png": mapping("generic"),
        "fxMappingRainbowHover.png": mapping("rainbow"),
        "fxMappingSpiralHover.png": mapping("spiral"),
        "fxMappingBurstHover.png": mapping("burst"),
        "fxMappingButterflyHover.png": mapping("butterfly"),
        "fxMappingPlasmaHover.png": mapping("plasma"),
        "fxMappingBounceHover.png": mapping("bounce"),
        "fxMappingFireHover.png": mapping("fire"),
        "fxMappingPictureHover.png": mapping("picture"),
        "fxMappingKnightRiderHover.png": mapping("knight"),
        "fxMappingTextHover.png": mapping("text"),
        "fxMappingSweepHover.png": mapping("sweep"),
        "fxMappingSparkleHover.png": mapping("sparkle"),
        "fxMappingRandomFillHover.png": mapping("randomfill"),
        "fxMappingRainHover.png": mapping("rain"),
        "fxMappingPerlinHover.png": mapping("perlin"),
        "fxPixelRainbowHover.png": strip("rainbow"),
        "fxPixelBurstHover.png": strip("burst"),
        "fxPixelPlasmaHover.png": strip("plasma"),
        "fxPixelKnightRiderHover.png": strip("knight"),
        "fxPixelSweepHover.png": strip("sweep"),
        "fxPixelSparkleHover.png": strip("sparkle"),
        "fxPixelRandomFillHover.png": strip("randomfill"),
        "fxPixelPerlinHover.png": strip("perlin"),
        "fxCurveSineHover.png": curve(lambda t: 0.5 + 0.5 * math.sin(2 * math.pi * t)),
        "fxCurveSine3Hover.png": curve(lambda t: 0.5 + 0.5 * math.sin(6 * math.pi * t)),
        "fxCurveTangentHover.png": curve(lambda t: max(0.0, min(1.0, 0.5 + 0.15 * math.tan(math.pi * (t - 0.5) * 0.95)))),
        "fxCurveTriangleHover.png": curve(lambda t: 1 - abs(2 * t - 1)),
        "fxCurveStrobeHover.png": curve(lambda t: 1.0 if (t * 6) % 1 < 0.2 else 0.0),
        "fxCurveSquareHover.png": curve(lambda t: 1.0 if t < 0.5 else 0.0),
        "fxCurveRampHover.png": curve(lambda t: t),
        "fxCurveInversedRampHover.png": curve(lambda t: 1 - t),
        "fxCurveRandomHover.png": curve(lambda t: [0.2, 0.8, 0.5, 1.0, 0.1, 0.6, 0.3, 0.9][int(t * 7.99)]),
        "fxPositionCircleHover.png": figure([(0.5 + 0.45 * math.cos(a / 16 * 2 * math.pi), 0.5 + 0.45 * math.sin(a / 16 * 2 * math.pi)) for a in range(16)]),
        "fxPositionCurveHover.png": figure([(t / 15, 0.5 + 0.45 * math.sin(t / 15 * 2 * math.pi)) for t in range(16)] + [(1 - t / 15, 0.5 + 0.45 * math.sin((1 - t / 15) * 2 * math.pi)) for t in range(16)]),
        "fxPositionPolygonHover.png": figure([(0.5, 0.0), (1.0, 0.4), (0.8, 1.0), (0.2, 1.0), (0.0, 0.4)]),
        "fxPositionLineHover.png": figure([(0.0, 0.8), (1.0, 0.2)]),
        "fxPosition.png": figure([(0.1, 0.1), (0.9, 0.3), (0.5, 0.9)]),
        "fxChaser.png": chaser(),
    }
    for name, pixels in pictures.items():
        png(name, pixels)
    # Shown wherever media is missing or unreadable: a magenta and black
    # checkerboard that cannot be taken for a picture.
    bmp("missing_tex.bmp", 16, 16,
        lambda x, y: (255, 0, 255) if (x // 4 + y // 4) % 2 == 0 else (0, 0, 0))
    with open(os.path.join(HERE, "..", "effectpictures.qrc"), "w") as f:
        f.write("<RCC>\n    <qresource prefix=\"/\">\n")
        for name in sorted(pictures) + ["missing_tex.bmp"]:
            f.write("        <file alias=\"%s\">pictures/%s</file>\n" % (name, name))
        f.write("    </qresource>\n</RCC>\n")


if __name__ == "__main__":
    main()
