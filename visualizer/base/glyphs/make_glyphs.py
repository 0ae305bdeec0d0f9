#!/usr/bin/env python3
"""Draws the outlines of Korvo2's icon font, one per code point U+E900..U+EA2D.

The code points Korvo2 shows are pictograms of their commands, drawn as the
controller's icon set is (ui/stylebase/icons/make_icons.py): plain black
strokes of width 2 with round ends on a 24 x 24 grid, which the font script
expands into outlines. Each command has a picture of its own; a command
shown in two places (Save and the save prompt, a group and its folder)
keeps one. The code points no one shows keep a filled placeholder on a
100 x 100 canvas: an outer figure with an optional cut-out in its middle.
Run it from anywhere; it rewrites the SVGs next to itself as
<code point>-<name>.svg, which resources/fonts/icons/build_font.py turns
into the font.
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


# Pictograms on the 24 x 24 grid ---------------------------------------------

def stroke(d, w=2):
    return ('  <path d="%s" fill="none" stroke="#000000" stroke-width="%g" '
            'stroke-linecap="round" stroke-linejoin="round"/>\n' % (d, w))


def fill(d):
    return '  <path d="%s" fill="#000000"/>\n' % d


def dot(cx, cy, r=1.6):
    return '  <circle cx="%g" cy="%g" r="%g" fill="#000000"/>\n' % (cx, cy, r)


def ring(cx, cy, r, w=2):
    return ('  <circle cx="%g" cy="%g" r="%g" fill="none" stroke="#000000" stroke-width="%g"/>\n'
            % (cx, cy, r, w))


def box(x, y, w, h, rx=0, solid=False):
    if solid:
        return '  <rect x="%g" y="%g" width="%g" height="%g" rx="%g" fill="#000000"/>\n' % (x, y, w, h, rx)
    return ('  <rect x="%g" y="%g" width="%g" height="%g" rx="%g" fill="none" stroke="#000000" '
            'stroke-width="2"/>\n' % (x, y, w, h, rx))


def badge_plus(cx=18, cy=18):
    return stroke("M%g %gh6M%g %gv6" % (cx - 3, cy, cx, cy - 3))


def badge_minus(cx=18, cy=18):
    return stroke("M%g %gh6" % (cx - 3, cy))


# Reusable parts.
CAMERA = stroke("M2.5 8h3.5l1.5-2.5h5L14 8h3.5v10h-15z") + ring(10, 13, 2.8)
CAMERA_SMALL = stroke("M2 8h3l1.3-2h4.4L12 8h3v8H2z") + ring(8.5, 12, 2.2)
FLOPPY = stroke("M4 3h13l4 4v14H3V3z") + stroke("M7 3v5h8V3") + box(7, 13, 10, 8)
CUBE = stroke("M12 2.5 20.5 7v10L12 21.5 3.5 17V7z") + stroke("M3.5 7 12 11.5 20.5 7M12 11.5v10")
CUBE_SMALL = stroke("M9.5 2.5 16 6v8l-6.5 3.5L3 14V6z") + stroke("M3 6l6.5 3.5L16 6M9.5 9.5v8")
FOLDER = stroke("M2.5 6.5V19h19V8.5H11L9 6H3z")
LAMP = stroke("M6 3.5h8l-1 9H7z") + stroke("M7 12.5 4.5 20.5h11L13 12.5") + stroke("M10 3.5V1.5")
GEAR_TEETH = "".join(
    '  <rect x="10.6" y="1.8" width="2.8" height="4" fill="#000000" transform="rotate(%d 12 12)"/>\n' % a
    for a in range(0, 360, 45))
GEAR = GEAR_TEETH + ring(12, 12, 6.2) + ring(12, 12, 2.2)
SMALL_GEAR = "".join(
    '  <rect x="16.9" y="11.5" width="2.2" height="3" fill="#000000" transform="rotate(%d 18 17.5)"/>\n' % a
    for a in range(0, 360, 60)) + ring(18, 17.5, 3.6, 1.8)
PADLOCK = box(5, 11, 14, 10, 2, True) + stroke("M8 11V8a4 4 0 0 1 8 0v3")
EYE = stroke("M2 12s3.6-6.5 10-6.5S22 12 22 12s-3.6 6.5-10 6.5S2 12 2 12z") + dot(12, 12, 3)


def arrow_head(x, y, direction, size=3.5):
    """A filled arrow head whose tip is at (x, y)."""
    s = size
    heads = {
        "up": "M%g %gl%g %gh%gz" % (x, y, s, s * 1.2, -2 * s),
        "down": "M%g %gl%g %gh%gz" % (x, y, s, -s * 1.2, -2 * s),
        "left": "M%g %gl%g %gv%gz" % (x, y, s * 1.2, -s, 2 * s),
        "right": "M%g %gl%g %gv%gz" % (x, y, -s * 1.2, -s, 2 * s),
    }
    return fill(heads[direction])


def cube_face(face):
    """A cube in an oblique view with one face filled: the side a camera
    looks from."""
    outline = stroke("M4 8h11v11H4zM4 8l5-5h11v11l-5 5M15 8l5-5")
    faces = {
        "front": "M4 8h11v11H4z",
        "right": "M15 8l5-5v11l-5 5z",
        "top": "M4 8l5-5h11l-5 5z",
        "left": "M4 8l0 11",
        "back": "M9 3h11v11H9z",
    }
    if face == "left":
        return outline + fill("M2 8h2v11H2z") + arrow_head(4, 13.5, "right", 2.5)
    if face == "back":
        return outline + stroke("M9 3v11H20M9 14l-5 5", 1.2) + dot(14.5, 8.5, 2.2)
    return outline + fill(faces[face])


def dots_on(points, r=2):
    return "".join(dot(x, y, r) for x, y in points)


def letter_a(x):
    return stroke("M%g 19 %g 7 %g 19M%g 15h5" % (x, x + 3.5, x + 7, x + 1.3))


PICTOGRAMS = {
    # The main window's file commands.
    0xE9B6: ("new", stroke("M5 2.5h9l5 5v14H5z") + stroke("M14 2.5v5h5") + stroke("M9 15h6M12 12v6")),
    0xE9A9: ("open", stroke("M2.5 19V5h6l2 2.5H19V10") + stroke("M2.5 19l3.5-9h16l-3.5 9z")),
    0xE9C8: ("save", FLOPPY),
    0xE9C9: ("save-as", stroke("M3 3h11l3.5 3.5V11M3 3v18h7") + stroke("M6 3v4.5h7V3")
             + stroke("M13 21l1-3.5 6-6 2.5 2.5-6 6z")),
    # The camera menu: the default place, then the side each view looks from.
    0xE9D0: ("camera-default", CAMERA + stroke("M19.5 2.5v4h-4", 1.6)
             + stroke("M19.5 6.5A5 5 0 0 0 13.5 2.8", 1.6)),
    0xE9D5: ("camera-front", cube_face("front")),
    0xE9D6: ("camera-left", cube_face("left")),
    0xE9D7: ("camera-back", cube_face("back")),
    0xE9D8: ("camera-right", cube_face("right")),
    0xE9D9: ("camera-top", cube_face("top")),
    0xE9C1: ("movie-recorder", stroke("M2.5 8.5h12v9h-12z") + stroke("M14.5 11.5l6-3v9l-6-3")
             + ring(5.5, 5.5, 2.2, 1.6) + ring(11, 5.5, 2.2, 1.6)),
    0xE9CC: ("settings", GEAR),
    0xE9A3: ("dmx-input", ring(12, 12, 9.5) + dots_on([(8, 10), (12, 8), (16, 10), (9.5, 14.5), (14.5, 14.5)], 1.5)),
    0xE957: ("translate", stroke("M12 3v18M3 12h18") + arrow_head(12, 1.5, "up") + arrow_head(12, 22.5, "down")
             + arrow_head(1.5, 12, "left") + arrow_head(22.5, 12, "right")),
    0xE94C: ("rotate", box(8.5, 8.5, 7, 7, 1, True) + stroke("M4.5 15.5A8.5 8.5 0 1 1 12 20.5")
             + arrow_head(4.5, 19.5, "down", 3)),
    0xE994: ("scale", box(3, 13, 8, 8) + stroke("M9 3h12v12", 1.4) + stroke("M12 12l7.5-7.5")
             + fill("M21 3v6l-6-6z")),
    0xEA17: ("snap-to-grid", stroke("M3 8h18M3 16h18M8 3v18M16 3v18", 1.4) + dot(16, 16, 3)),
    0xE982: ("snap-to-objects", stroke("M6 3v9a6 6 0 0 0 12 0V3") + fill("M4 3h4v4H4zM16 3h4v4h-4z")),
    0xE98C: ("about", ring(12, 12, 9.5) + stroke("M12 11v6") + dot(12, 7.5, 1.5)),
    0xE9AD: ("log", stroke("M5 2.5h14v19H5z") + stroke("M8 7.5h8M8 11.5h8M8 15.5h5", 1.6)),
    0xE9B4: ("always-on-top-off", stroke("M9 3h6l-1 6 3.5 3.5h-11L10 9z") + stroke("M12 12.5V21", 1.6)),
    0xE9B7: ("always-on-top-on", fill("M9 3h6l-1 6 3.5 3.5h-11L10 9z") + stroke("M12 12.5V21", 1.6)
             + stroke("M3 21h18", 1.6)),
    0xE93F: ("build-view", stroke("M3 21V5l16 16z") + stroke("M7 17v-3.5l3.5 3.5z", 1.4)
             + stroke("M15 3l6 6-3 3-6-6z")),
    0xE940: ("live-view", box(2.5, 4, 19, 13, 1.5) + fill("M10 7.5v6l5-3z") + stroke("M8 21h8M12 17v4")),
    0xE970: ("undo", stroke("M5 9h10a5.5 5.5 0 0 1 0 11H9") + arrow_head(2, 9, "left", 4)),
    0xE96F: ("redo", stroke("M19 9H9a5.5 5.5 0 0 0 0 11h6") + arrow_head(22, 9, "right", 4)),
    0xE9DD: ("rotate-45", stroke("M4 20h16M4 20 15.5 8.5", 1.6) + stroke("M12 20a8 8 0 0 0-2.3-5.7")
             + arrow_head(9, 13.8, "up", 2.6)),
    # The scene tree's commands.
    0xE935: ("add-fixture", LAMP + badge_plus(18.5, 6)),
    0xE9AE: ("import-fixtures", stroke("M12 2.5v12") + arrow_head(12, 16, "down", 4) + stroke("M3 14v6.5h18V14")),
    0xE98D: ("add-object", CUBE_SMALL + badge_plus(18.5, 18.5)),
    0xE9A8: ("add-group", FOLDER + stroke("M12 10v6M9 13h6")),
    0xE9A7: ("group", FOLDER + box(6, 11, 4, 4, 0.5, True) + box(13, 11, 4, 4, 0.5, True)),
    0xE9C5: ("delete", stroke("M3.5 6h17M9 6V3.5h6V6M5.5 6l1.2 15h10.6l1.2-15") + stroke("M10 10v7M14 10v7", 1.6)),
    0xE9DA: ("reset", stroke("M5 12a7 7 0 1 0 2-4.95") + arrow_head(5.2, 3.5, "up", 3.2) + dot(12, 12, 1.8)),
    0xE99F: ("copy", box(8, 8, 13, 13, 1.5) + stroke("M16 4.5V3H3v13h1.5")),
    0xE9B8: ("paste", stroke("M8 4.5H5v17h14v-17h-3") + box(8, 2.5, 8, 4, 1) + stroke("M8.5 12h7M8.5 16h7", 1.6)),
    0xE9DC: ("profile-settings", LAMP + SMALL_GEAR),
    0xE936: ("update-library", stroke("M4 12a8 8 0 0 1 14-5.3") + arrow_head(20, 3, "up", 3)
             + stroke("M20 12a8 8 0 0 1-14 5.3") + arrow_head(4, 21, "down", 3)),
    0xE98A: ("sort-by-index", stroke("M5 4v6M3.5 5.5 5 4", 1.6) + stroke("M3.5 14h3l-3 6h3", 1.6)
             + stroke("M15 3v16") + arrow_head(15, 21.5, "down", 3.5)),
    0xE9DE: ("sort-by-address", ring(6.5, 7, 3.5, 1.6) + dots_on([(5.3, 6.3), (7.7, 6.3), (6.5, 8.3)], 0.8)
             + stroke("M3.5 14h6M3.5 18h6", 1.6) + stroke("M15 3v16") + arrow_head(15, 21.5, "down", 3.5)),
    0xE9DF: ("sort-by-name", stroke("M2.5 11 5.5 3l3 8M3.6 8.2h3.8", 1.5) + stroke("M3 14h5.5L3 21h5.5", 1.5)
             + stroke("M15 3v16") + arrow_head(15, 21.5, "down", 3.5)),
    # What the scene tree's rows are.
    0xE93E: ("object-3d", CUBE),
    0xE929: ("light", stroke("M8.5 15.5a6.5 6.5 0 1 1 7 0V18h-7z") + stroke("M9 21h6")),
    0xE9E4: ("motor", ring(12, 12, 3.5) + stroke("M12 3.5a8.5 8.5 0 0 1 8.5 8.5") + arrow_head(20.5, 15.5, "down", 3)
             + stroke("M12 20.5A8.5 8.5 0 0 1 3.5 12") + arrow_head(3.5, 8.5, "up", 3)),
    0xE968: ("fixture-head", stroke("M6 21h12M8 21v-3h8v3") + stroke("M5 6v9h14V6") + box(8, 5, 8, 9, 3)),
    0xE971: ("fixture-scan", box(3, 8, 12, 8, 1.5) + stroke("M15 10.5l6-3M15 13.5l6 3") + stroke("M6 16v4M12 16v4")),
    0xE96A: ("fixture-par", stroke("M4 6h11l5 3v6l-5 3H4z") + stroke("M9 18v3M6 21h6")),
    0xE96E: ("fixture-roller", box(2.5, 8, 10, 8, 1.5) + ring(17.5, 12, 4) + stroke("M17.5 8v8M13.5 12h8", 1.2)),
    0xE963: ("fixture-laser", box(2.5, 9, 8, 6, 1) + stroke("M10.5 12 21 5M10.5 12H21M10.5 12 21 19", 1.4)),
    0xE962: ("fixture-smoke", box(2.5, 12, 11, 8, 1.5) + stroke("M13.5 15c2-1 2-3 4-3s2 2 4 1M15 10c1-2 3-1 4-3", 1.6)),
    0xE964: ("fixture-panel", box(3, 3, 18, 18, 2) + dots_on([(8, 8), (12, 8), (16, 8), (8, 12), (12, 12),
                                                                 (16, 12), (8, 16), (12, 16), (16, 16)], 1.4)),
    0xE9B1: ("locked", PADLOCK),
    0xE950: ("hidden", EYE + stroke("M4 20 20 4")),
    # The positions wizard's layouts.
    0xE9B5: ("positions-free", dots_on([(5, 6), (15, 4), (9, 13), (19, 15), (6, 20), (14, 20)])),
    0xE95D: ("positions-line", stroke("M3 21 21 3", 1.2) + dots_on([(4.5, 19.5), (9.5, 14.5), (14.5, 9.5), (19.5, 4.5)])),
    0xE95F: ("positions-rectangle", stroke("M4 5h16v14H4z", 1.2)
             + dots_on([(4, 5), (12, 5), (20, 5), (20, 19), (12, 19), (4, 19), (4, 12), (20, 12)])),
    0xE95C: ("positions-circle", ring(12, 12, 8.5, 1.2)
             + dots_on([(12 + 8.5 * math.cos(math.radians(a)), 12 + 8.5 * math.sin(math.radians(a)))
                        for a in range(-90, 270, 45)])),
    0xE9DB: ("positions-star", stroke(poly([(12 + (10 if k % 2 == 0 else 4.5) * math.cos(math.radians(-90 + 36 * k)),
                                             12.5 + (10 if k % 2 == 0 else 4.5) * math.sin(math.radians(-90 + 36 * k)))
                                            for k in range(10)]), 1.2)
             + dots_on([(12 + 10 * math.cos(math.radians(-90 + 72 * k)), 12.5 + 10 * math.sin(math.radians(-90 + 72 * k)))
                        for k in range(5)])),
    0xE95E: ("positions-matrix", dots_on([(x, y) for y in (5, 12, 19) for x in (5, 12, 19)], 2.2)),
    0xE9E0: ("positions-import", stroke("M3 3h8v8H3zM3 13h8v8H3z", 1.4) + stroke("M21 12h-7") + arrow_head(13, 12, "left", 3.5)),
    0xE941: ("link", stroke("M10 14a4 4 0 0 0 5.7 0l3.6-3.6a4 4 0 0 0-5.7-5.7l-1.3 1.3")
             + stroke("M14 10a4 4 0 0 0-5.7 0l-3.6 3.6a4 4 0 0 0 5.7 5.7l1.3-1.3")),
    0xE9BA: ("texture", box(3, 4, 18, 16, 1.5) + stroke("M3 17l5-5 4 4 3-3 6 6", 1.6) + dot(15.5, 8.5, 1.8)),
    # The movie recorder's tool bar.
    0xE9E1: ("add-camera", CAMERA_SMALL + badge_plus(19, 6)),
    0xE9A1: ("delete-camera", CAMERA_SMALL + badge_minus(19, 6)),
    0xE9D4: ("move-up", stroke("M12 21V5") + arrow_head(12, 2, "up", 5)),
    0xE9A4: ("move-down", stroke("M12 3v16") + arrow_head(12, 22, "down", 5)),
    0xE9E2: ("camera-settings", CAMERA_SMALL + stroke("M14 19.5h8M14 22h8", 1.2) + dot(16, 19.5, 1.3) + dot(20, 22, 1.3)),
    0xE9BB: ("play", fill("M6 3.5v17l14-8.5z")),
    0xE9D1: ("stop", box(5, 5, 14, 14, 1.5, True)),
    0xE9E3: ("record-video", ring(12, 12, 9.5) + dot(12, 12, 5)),
}


def write_pictogram(code, name, body):
    path = os.path.join(HERE, "%04X-%s.svg" % (code, name))
    with open(path, "w") as out:
        out.write('<svg xmlns="http://www.w3.org/2000/svg" width="24" height="24" viewBox="0 0 24 24">\n%s</svg>\n'
                  % body)


def main():
    for old in glob.glob(os.path.join(HERE, "*.svg")):
        os.remove(old)
    assert len(FIGURES) * len(CUTS) >= COUNT
    names = [name for name, _ in PICTOGRAMS.values()]
    assert len(set(names)) == len(names), "two commands under one name"
    for i in range(COUNT):
        code = FIRST + i
        if code in PICTOGRAMS:
            write_pictogram(code, *PICTOGRAMS[code])
            continue
        figure_name, figure = FIGURES[i % len(FIGURES)]
        cut_name, cut = CUTS[i // len(FIGURES)]
        d = figure + (" " + cut if cut else "")
        name = "%04X-%s-%s.svg" % (code, figure_name, cut_name)
        with open(os.path.join(HERE, name), "w") as out:
            out.write('<svg xmlns="http://www.w3.org/2000/svg" width="100" height="100" '
                      'viewBox="0 0 100 100"><path fill="#000" fill-rule="evenodd" d="%s"/></svg>\n' % d)


if __name__ == "__main__":
    main()
