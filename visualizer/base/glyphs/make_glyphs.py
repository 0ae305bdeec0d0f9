#!/usr/bin/env python3
"""Draws the outlines of Korvo2's icon font, one per code point U+E900..U+EA2D.

Each outline is a filled shape on a 100 x 100 canvas: an outer figure with
an optional cut-out in its middle, so that every code point has its own
outline. The figures all hold a circle of radius 17 round the centre, which
keeps every cut-out inside its figure. Run it from anywhere; it rewrites
the SVGs next to itself as <code point>-<figure>-<cut-out>.svg, which
resources/fonts/icons/build_font.py turns into the font.
"""

import glob
import math
import os

HERE = os.path.dirname(os.path.abspath(__file__))
FIRST = 0xE900
COUNT = 302


def f(v):
    return ("%.2f" % v).rstrip("0").rstrip(".")


def poly(points):
    return "M" + " L".join("%s %s" % (f(x), f(y)) for x, y in points) + " Z"


def circle(r, cx=50, cy=50):
    return ("M%s %s A%s %s 0 1 0 %s %s A%s %s 0 1 0 %s %s Z"
            % (f(cx - r), f(cy), f(r), f(r), f(cx + r), f(cy),
               f(r), f(r), f(cx - r), f(cy)))


def regular(n, r, turn=-90, cx=50, cy=50):
    return [(cx + r * math.cos(math.radians(turn + 360 * k / n)),
             cy + r * math.sin(math.radians(turn + 360 * k / n))) for k in range(n)]


def star(n, outer, inner):
    pts = []
    for k in range(2 * n):
        r = outer if k % 2 == 0 else inner
        a = math.radians(-90 + 180 * k / n)
        pts.append((50 + r * math.cos(a), 50 + r * math.sin(a)))
    return pts


def plus(arm):
    a, b = 50 - arm, 50 + arm
    return [(a, 2), (b, 2), (b, a), (98, a), (98, b), (b, b), (b, 98), (a, 98),
            (a, b), (2, b), (2, a), (a, a)]


def rounded_square(r, c):
    a, b = 50 - r, 50 + r
    return ("M%s %s L%s %s A%s %s 0 0 1 %s %s L%s %s A%s %s 0 0 1 %s %s "
            "L%s %s A%s %s 0 0 1 %s %s L%s %s A%s %s 0 0 1 %s %s Z"
            % (f(a + c), f(a), f(b - c), f(a), f(c), f(c), f(b), f(a + c),
               f(b), f(b - c), f(c), f(c), f(b - c), f(b),
               f(a + c), f(b), f(c), f(c), f(a), f(b - c),
               f(a), f(a + c), f(c), f(c), f(a + c), f(a)))


FIGURES = [
    ("circle", circle(48)),
    ("square", poly([(4, 4), (96, 4), (96, 96), (4, 96)])),
    ("rounded", rounded_square(46, 16)),
    ("diamond", poly(regular(4, 49))),
    ("triangle", poly(regular(3, 50, cy=58))),
    ("pentagon", poly(regular(5, 49, cy=52))),
    ("hexagon", poly(regular(6, 48))),
    ("octagon", poly(regular(8, 48, turn=-90 + 22.5))),
    ("star", poly(star(5, 50, 26))),
    ("plus", poly(plus(20))),
    ("burst", poly(star(8, 49, 34))),
]

# A cut-out is a shape inside the figure, at two sizes, or none at all.
SHAPES = [
    ("ring", lambda r: circle(r)),
    ("up", lambda r: poly(regular(3, r))),
    ("down", lambda r: poly(regular(3, r, turn=90))),
    ("box", lambda r: poly(regular(4, r, turn=-45))),
    ("rhomb", lambda r: poly(regular(4, r))),
    ("pent", lambda r: poly(regular(5, r))),
    ("pentdown", lambda r: poly(regular(5, r, turn=90))),
    ("hex", lambda r: poly(regular(6, r))),
    ("hexflat", lambda r: poly(regular(6, r, turn=0))),
    ("hept", lambda r: poly(regular(7, r))),
    ("oct", lambda r: poly(regular(8, r, turn=-90 + 22.5))),
    ("cross", lambda r: poly([(x * r / 15 + 50, y * r / 15 + 50) for x, y in
                              [(-5, -15), (5, -15), (5, -5), (15, -5), (15, 5), (5, 5),
                               (5, 15), (-5, 15), (-5, 5), (-15, 5), (-15, -5), (-5, -5)]])),
    ("spark", lambda r: poly(star(4, r, r * 0.4))),
]
CUTS = [("solid", "")]
for size_name, r in (("small", 9), ("large", 15)):
    for name, make in SHAPES:
        CUTS.append(("%s%s" % (name, size_name), make(r)))
CUTS.append(("dots", circle(6, 37, 50) + " " + circle(6, 63, 50)))


def main():
    for old in glob.glob(os.path.join(HERE, "*.svg")):
        os.remove(old)
    assert len(FIGURES) * len(CUTS) >= COUNT
    for i in range(COUNT):
        figure_name, figure = FIGURES[i % len(FIGURES)]
        cut_name, cut = CUTS[i // len(FIGURES)]
        d = figure + (" " + cut if cut else "")
        name = "%04X-%s-%s.svg" % (FIRST + i, figure_name, cut_name)
        with open(os.path.join(HERE, name), "w") as out:
            out.write('<svg xmlns="http://www.w3.org/2000/svg" width="100" height="100" '
                      'viewBox="0 0 100 100"><path fill="#000" fill-rule="evenodd" d="%s"/></svg>\n' % d)


if __name__ == "__main__":
    main()
