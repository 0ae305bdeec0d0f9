#!/usr/bin/env python3
"""Draws the pictograms of the icon font as flat SVG outlines.

Each pictogram is one black filled shape on a 100 x 100 canvas, so that it
lines up with the circle that precedes the pictograms in the Bounce and
particle shape lists. Every outline is drawn once (no overlapping
subpaths); holes are separate subpaths inside it (even-odd). Run it
from anywhere; it rewrites the SVGs next to itself, named
<code point>-<name>.svg, which the font build picks up in code-point order.
"""

import glob
import math
import os

HERE = os.path.dirname(os.path.abspath(__file__))
FIRST = 0xE900


def f(v):
    return ("%.2f" % v).rstrip("0").rstrip(".")


def poly(points):
    return "M" + " L".join("%s %s" % (f(x), f(y)) for x, y in points) + " Z"


def circle(cx, cy, r):
    return ("M%s %s A%s %s 0 1 0 %s %s A%s %s 0 1 0 %s %s Z"
            % (f(cx - r), f(cy), f(r), f(r), f(cx + r), f(cy),
               f(r), f(r), f(cx - r), f(cy)))


def regular(n, r=50, cx=50, cy=50, turn=-90):
    return [(cx + r * math.cos(math.radians(turn + 360 * k / n)),
             cy + r * math.sin(math.radians(turn + 360 * k / n))) for k in range(n)]


def star(n, outer=50, inner=20, cx=50, cy=50):
    pts = []
    for k in range(2 * n):
        r = outer if k % 2 == 0 else inner
        a = math.radians(-90 + 180 * k / n)
        pts.append((cx + r * math.cos(a), cy + r * math.sin(a)))
    return pts


def rotate(points, degrees, cx=50, cy=50):
    a = math.radians(degrees)
    c, s = math.cos(a), math.sin(a)
    return [(cx + (x - cx) * c - (y - cy) * s, cy + (x - cx) * s + (y - cy) * c)
            for x, y in points]


def scallop(points, r):
    """One outline of arcs bulging outward between neighbouring points."""
    d = "M%s %s" % (f(points[0][0]), f(points[0][1]))
    for x, y in points[1:] + points[:1]:
        d += " A%s %s 0 1 1 %s %s" % (f(r), f(r), f(x), f(y))
    return d + " Z"


ARROW = [(0, 35), (55, 35), (55, 10), (100, 50), (55, 90), (55, 65), (0, 65)]
PLUS = [(35, 0), (65, 0), (65, 35), (100, 35), (100, 65), (65, 65),
        (65, 100), (35, 100), (35, 65), (0, 65), (0, 35), (35, 35)]

SHAPES = [
    ("star", poly(star(5, 50, 20))),
    ("heart", "M50 100 L8 56 A25 25 0 0 1 50 18 A25 25 0 0 1 92 56 Z"),
    ("triangle", poly([(50, 0), (100, 100), (0, 100)])),
    ("square", poly([(0, 0), (100, 0), (100, 100), (0, 100)])),
    ("diamond", poly([(50, 0), (100, 50), (50, 100), (0, 50)])),
    ("pentagon", poly(regular(5))),
    ("hexagon", poly(regular(6, turn=0))),
    ("octagon", poly(regular(8, turn=22.5))),
    ("plus", poly(PLUS)),
    ("cross", poly(rotate(PLUS, 45))),
    ("arrowright", poly(ARROW)),
    ("arrowdown", poly(rotate(ARROW, 90))),
    ("arrowleft", poly(rotate(ARROW, 180))),
    ("arrowup", poly(rotate(ARROW, 270))),
    ("moon", "M60 0 A50 50 0 1 0 100 80 A40 40 0 0 1 60 0 Z"),
    ("ring", circle(50, 50, 50) + " " + circle(50, 50, 32)),
    ("drop", "M50 0 L82 52 A36 36 0 1 1 18 52 Z"),
    ("bolt", poly([(60, 0), (15, 58), (45, 58), (35, 100), (85, 40), (55, 40), (70, 0)])),
    ("house", poly([(50, 0), (100, 45), (85, 45), (85, 100), (60, 100), (60, 65),
                    (40, 65), (40, 100), (15, 100), (15, 45), (0, 45)])),
    ("note", poly([(58, 0), (70, 0), (70, 8), (98, 22), (98, 38), (70, 24), (70, 80),
                   (58, 80)]) + " " + circle(42, 80, 20)),
    ("flower", scallop(regular(5, 28, turn=-54), 22)),
    ("hexagram", poly(star(6, 50, 29))),
    ("check", poly([(0, 55), (14, 41), (36, 63), (86, 13), (100, 27), (36, 91)])),
    ("chevron", poly([(0, 0), (50, 40), (100, 0), (100, 60), (50, 100), (0, 60)])),
    ("cloud", "M4 85 A22 22 0 1 1 28 45 A28 28 0 1 1 82 50 A20 20 0 1 1 92 85 Z"),
    ("halfmoon", "M0 75 A50 50 0 0 1 100 75 Z"),
    ("burst", poly(star(12, 50, 34))),
    ("target", circle(50, 50, 50) + " " + circle(50, 50, 35) + " " + circle(50, 50, 18)),
    ("face", circle(50, 50, 50) + " " + circle(33, 38, 9) + " " + circle(67, 38, 9)
     + " M25 60 L75 60 A25 25 0 0 1 25 60 Z"),
]

SVG = ('<svg xmlns="http://www.w3.org/2000/svg" width="100" height="100" '
       'viewBox="0 0 100 100"><path fill="#000" fill-rule="evenodd" d="%s"/></svg>\n')

def main():
    assert len(SHAPES) == 29
    for old in glob.glob(os.path.join(HERE, "*.svg")):
        os.remove(old)
    for i, (name, d) in enumerate(SHAPES):
        path = os.path.join(HERE, "%04X-%s.svg" % (FIRST + i, name))
        with open(path, "w") as out:
            out.write(SVG % d)


if __name__ == "__main__":
    main()
