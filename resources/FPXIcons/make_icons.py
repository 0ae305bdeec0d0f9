#!/usr/bin/env python3
"""Draws the preset icons of the fixture-profile library as flat SVGs.

Every icon is a 64 x 64 dark rounded tile with light line art; light itself
(beams, bulbs, flashes) is drawn in the accent colour, anything switched off in
the muted colour with a slash. Run it from anywhere; it rewrites the SVGs next
to itself and the resource list ../fpxicons.qrc.
"""

import math
import os

BG = "#2b3138"
FG = "#eceff1"
ACC = "#ffc845"
MUTE = "#7b8691"
ICE = "#81d4fa"
SW = 4

HERE = os.path.dirname(os.path.abspath(__file__))


def f(v):
    return ("%.2f" % v).rstrip("0").rstrip(".")


def tile():
    return '<rect x="2" y="2" width="60" height="60" rx="12" fill="%s"/>' % BG


def circle(cx, cy, r, fill="none", stroke=FG, sw=SW):
    s = '<circle cx="%s" cy="%s" r="%s" fill="%s"' % (f(cx), f(cy), f(r), fill)
    if stroke:
        s += ' stroke="%s" stroke-width="%s"' % (stroke, f(sw))
    return s + "/>"


def line(x1, y1, x2, y2, stroke=FG, sw=SW):
    return ('<line x1="%s" y1="%s" x2="%s" y2="%s" stroke="%s" stroke-width="%s" '
            'stroke-linecap="round"/>' % (f(x1), f(y1), f(x2), f(y2), stroke, f(sw)))


def path(d, fill="none", stroke=FG, sw=SW):
    s = '<path d="%s" fill="%s"' % (d, fill)
    if stroke:
        s += (' stroke="%s" stroke-width="%s" stroke-linecap="round" stroke-linejoin="round"'
              % (stroke, f(sw)))
    return s + "/>"


def poly(points, fill=FG, stroke=None, sw=SW):
    pts = " ".join("%s,%s" % (f(x), f(y)) for x, y in points)
    s = '<polygon points="%s" fill="%s"' % (pts, fill)
    if stroke:
        s += ' stroke="%s" stroke-width="%s" stroke-linejoin="round"' % (stroke, f(sw))
    return s + "/>"


def rect(x, y, w, h, fill=FG, rx=0):
    return '<rect x="%s" y="%s" width="%s" height="%s" rx="%s" fill="%s"/>' % (
        f(x), f(y), f(w), f(h), f(rx), fill)


def polar(cx, cy, r, deg):
    a = math.radians(deg)
    return cx + r * math.cos(a), cy + r * math.sin(a)


def arc_arrow(cx, cy, r, a0, a1, stroke=FG):
    """An arc from a0 to a1 degrees (screen angles, clockwise when a1 > a0)
    with an arrowhead at a1."""
    cw = a1 > a0
    x0, y0 = polar(cx, cy, r, a0)
    x1, y1 = polar(cx, cy, r, a1)
    large = 1 if abs(a1 - a0) > 180 else 0
    d = "M%s %s A%s %s 0 %d %d %s %s" % (f(x0), f(y0), f(r), f(r), large, 1 if cw else 0,
                                       f(x1), f(y1))
    a = math.radians(a1)
    tx, ty = (-math.sin(a), math.cos(a)) if cw else (math.sin(a), -math.cos(a))
    nx, ny = math.cos(a), math.sin(a)
    tip = (x1 + tx * 7, y1 + ty * 7)
    b1 = (x1 - tx * 1 + nx * 6, y1 - ty * 1 + ny * 6)
    b2 = (x1 - tx * 1 - nx * 6, y1 - ty * 1 - ny * 6)
    return path(d, stroke=stroke) + poly([tip, b1, b2], fill=stroke)


def rotation(cw, r=25):
    return arc_arrow(32, 32, r, -150, -40) if cw else arc_arrow(32, 32, r, -30, -140)


def slash():
    return line(14, 14, 50, 50, stroke=BG, sw=9) + line(14, 14, 50, 50, stroke="#ef5350", sw=4)


def stop_mark():
    return rect(42, 42, 14, 14, fill=BG, rx=3) + rect(45, 45, 8, 8, fill=FG, rx=1)


def wedge(cx, cy, r, a0, a1, fill):
    x0, y0 = polar(cx, cy, r, a0)
    x1, y1 = polar(cx, cy, r, a1)
    large = 1 if a1 - a0 > 180 else 0
    d = "M%s %s L%s %s A%s %s 0 %d 1 %s %s Z" % (f(cx), f(cy), f(x0), f(y0), f(r), f(r), large,
                                                f(x1), f(y1))
    return path(d, fill=fill, stroke=None)


WHEEL = ["#f44336", "#ff9800", "#ffeb3b", "#4caf50", "#2196f3", "#9c27b0"]


def colour_wheel(cx=32, cy=32, r=20):
    n = len(WHEEL)
    parts = [wedge(cx, cy, r, -90 + i * 360 / n, -90 + (i + 1) * 360 / n, c)
             for i, c in enumerate(WHEEL)]
    return "".join(parts) + circle(cx, cy, r, stroke=FG, sw=2) + circle(cx, cy, r * 0.3, fill=BG,
                                                                        stroke=FG, sw=2)


def swatch(colour):
    return circle(32, 32, 20, fill=colour, stroke=FG, sw=2.5)


def split_swatch(left, right):
    return (wedge(32, 32, 20, 90, 270, left) + wedge(32, 32, 20, -90, 90, right)
            + circle(32, 32, 20, stroke=FG, sw=2.5))


def bulb(fill=ACC, stroke=FG, rays=False, cy=28):
    parts = []
    if rays:
        for deg in (-150, -120, -90, -60, -30):
            x0, y0 = polar(32, cy, 17, deg)
            x1, y1 = polar(32, cy, 23, deg)
            parts.append(line(x0, y0, x1, y1, stroke=ACC, sw=3))
    parts.append(circle(32, cy, 11, fill=fill, stroke=stroke, sw=3))
    parts.append(rect(26, cy + 12, 12, 4, fill=stroke, rx=1.5))
    parts.append(rect(28, cy + 18, 8, 3, fill=stroke, rx=1.5))
    return "".join(parts)


def bolt(fill=ACC, scale=1.0, dx=0, dy=0):
    pts = [(37, 8), (17, 36), (30, 36), (26, 56), (47, 27), (34, 27), (40, 8)]
    c = 32
    pts = [(c + (x - c) * scale + dx, c + (y - c) * scale + dy) for x, y in pts]
    return poly(pts, fill=fill)


def waveform(d, stroke=ACC):
    return path(d, stroke=stroke)


PULSE = "M10 44 L18 44 L18 20 L28 20 L28 44 L36 44 L36 20 L46 20 L46 44 L54 44"
RAMP_UP = "M10 46 L26 18 L26 46 L42 18 L42 46 L54 24"
RAMP_DOWN = "M10 18 L26 46 L26 18 L42 46 L42 18 L54 40"
CURVE = "M10 48 C30 48 34 16 54 16"


def four_arrows(r=20):
    parts = [line(32, 32 - r, 32, 32 + r), line(32 - r, 32, 32 + r, 32)]
    for deg in (0, 90, 180, 270):
        a = math.radians(deg)
        tx, ty = math.cos(a), math.sin(a)
        nx, ny = -ty, tx
        tip = (32 + tx * (r + 5), 32 + ty * (r + 5))
        parts.append(poly([tip, (32 + tx * r + nx * 6, 32 + ty * r + ny * 6),
                           (32 + tx * r - nx * 6, 32 + ty * r - ny * 6)]))
    return "".join(parts)


def double_arrow(horizontal=True, r=20):
    if horizontal:
        return (line(32 - r, 32, 32 + r, 32) + poly([(32 - r - 5, 32), (32 - r, 26), (32 - r, 38)])
                + poly([(32 + r + 5, 32), (32 + r, 26), (32 + r, 38)]))
    return (line(32, 32 - r, 32, 32 + r) + poly([(32, 32 - r - 5), (26, 32 - r), (38, 32 - r)])
            + poly([(32, 32 + r + 5), (26, 32 + r), (38, 32 + r)]))


def ellipse_arrow(horizontal=True):
    """A turning ellipse, open where the arrowhead sits."""
    rx, ry = (20, 9) if horizontal else (9, 20)
    pts = []
    for i in range(0, 41):
        a = math.radians(110 + i * 8)
        pts.append((32 + rx * math.cos(a), 32 + ry * math.sin(a)))
    d = "M" + " L".join("%s %s" % (f(x), f(y)) for x, y in pts)
    (x0, y0), (x1, y1) = pts[-2], pts[-1]
    length = math.hypot(x1 - x0, y1 - y0)
    tx, ty = (x1 - x0) / length, (y1 - y0) / length
    nx, ny = -ty, tx
    tip = (x1 + tx * 7, y1 + ty * 7)
    head = poly([tip, (x1 + nx * 6, y1 + ny * 6), (x1 - nx * 6, y1 - ny * 6)])
    return path(d) + head + circle(32, 32, 3, fill=ACC, stroke=None)


# ---- gobos ---------------------------------------------------------------

def gobo_frame(r=22):
    return circle(32, 32, r, fill="#11151a", stroke=FG, sw=3)


def gobo_pattern(kind, cx=32, cy=32, s=1.0):
    def P(x, y):
        return cx + (x - 32) * s, cy + (y - 32) * s

    if kind == "generic":
        return "".join(circle(*P(*polar(32, 32, 9, a)), 5 * s, fill=ACC, stroke=None)
                       for a in (-90, 30, 150))
    if kind == "dots":
        return "".join(circle(*P(x, y), 3 * s, fill=ACC, stroke=None)
                       for x in (22, 32, 42) for y in (22, 32, 42))
    if kind == "star":
        pts = []
        for i in range(10):
            r = 16 if i % 2 == 0 else 7
            pts.append(P(*polar(32, 32, r, -90 + i * 36)))
        return poly(pts, fill=ACC)
    if kind == "circles":
        return (circle(*P(32, 32), 14 * s, stroke=ACC, sw=3 * s)
                + circle(*P(32, 32), 7 * s, stroke=ACC, sw=3 * s)
                + circle(*P(32, 32), 2 * s, fill=ACC, stroke=None))
    if kind == "breakup":
        blobs = [(24, 24, 5), (38, 22, 4), (41, 36, 6), (27, 39, 5), (33, 31, 3)]
        return "".join(circle(*P(x, y), r * s, fill=ACC, stroke=None) for x, y, r in blobs)
    if kind == "flower":
        parts = []
        for a in range(0, 360, 60):
            x, y = P(*polar(32, 32, 9, a))
            parts.append(circle(x, y, 6 * s, fill=ACC, stroke=None))
        return "".join(parts) + circle(*P(32, 32), 4 * s, fill="#11151a", stroke=None)
    if kind == "spiral":
        pts = []
        for i in range(0, 60):
            t = i / 59.0
            a = -90 + t * 540
            pts.append(P(*polar(32, 32, 2 + t * 15, a)))
        d = "M" + " L".join("%s %s" % (f(x), f(y)) for x, y in pts)
        return path(d, stroke=ACC, sw=3 * s)
    if kind == "triangle":
        return poly([P(32, 16), P(46, 42), P(18, 42)], fill=ACC)
    if kind == "lines":
        return "".join(line(*P(20, y), *P(44, y), stroke=ACC, sw=3 * s) for y in (22, 29, 36, 43))
    if kind == "cross":
        return (rect(*P(28, 16), 8 * s, 32 * s, fill=ACC, rx=2)
                + rect(*P(16, 28), 32 * s, 8 * s, fill=ACC, rx=2))
    if kind == "leaves":
        leaf = "M{x0} {y0} Q{x1} {y1} {x2} {y2} Q{x3} {y3} {x0} {y0} Z"
        parts = []
        for (ax, ay, bx, by) in ((20, 40, 36, 20), (30, 46, 46, 30)):
            a, b = P(ax, ay), P(bx, by)
            c1 = P(ax + 2, by + 2)
            c2 = P(bx - 2, ay - 2)
            d = leaf.format(x0=f(a[0]), y0=f(a[1]), x1=f(c1[0]), y1=f(c1[1]), x2=f(b[0]),
                            y2=f(b[1]), x3=f(c2[0]), y3=f(c2[1]))
            parts.append(path(d, fill=ACC, stroke=None))
        return "".join(parts)
    raise ValueError(kind)


def gobo(kind="generic"):
    return gobo_frame() + gobo_pattern(kind)


def small_gobo(kind="generic"):
    return circle(32, 32, 13, fill="#11151a", stroke=FG, sw=3) + gobo_pattern(kind, s=0.55)


def gobo_wheel(cw):
    parts = [circle(32, 32, 16, stroke=MUTE, sw=2)]
    for a in range(-90, 270, 60):
        x, y = polar(32, 32, 16, a)
        parts.append(circle(x, y, 5, fill="#11151a", stroke=FG, sw=2))
    return "".join(parts) + rotation(cw, r=27)


# ---- beam shapers --------------------------------------------------------

def iris(opening):
    parts = [circle(32, 32, 22, fill="#11151a", stroke=FG, sw=3)]
    hexagon = [polar(32, 32, opening, a) for a in range(-90, 270, 60)]
    parts.append(poly(hexagon, fill=ACC))
    for i, (x, y) in enumerate(hexagon):
        x2, y2 = polar(32, 32, 22, -90 + i * 60 + 40)
        parts.append(line(x, y, x2, y2, stroke=FG, sw=2))
    return "".join(parts)


def cone(spread):
    return (path("M14 32 L50 %s L50 %s Z" % (f(32 - spread), f(32 + spread)), fill=ACC,
                 stroke=None)
            + circle(14, 32, 5, fill=FG, stroke=None))


def crosshair(inner):
    return (circle(32, 32, 18) + line(32, 6, 32, 18) + line(32, 46, 32, 58) + line(6, 32, 18, 32)
            + line(46, 32, 58, 32) + circle(32, 32, inner, fill=ACC, stroke=None))


def level_bar():
    return rect(12, 52, 40, 4, fill=MUTE, rx=2) + rect(12, 52, 24, 4, fill=ACC, rx=2)


def snowflake(colour=ICE):
    parts = []
    for a in (0, 60, 120):
        x0, y0 = polar(32, 32, 20, a)
        x1, y1 = polar(32, 32, 20, a + 180)
        parts.append(line(x0, y0, x1, y1, stroke=colour, sw=3.5))
        for end in (a, a + 180):
            ex, ey = polar(32, 32, 13, end)
            for side in (-45, 45):
                bx, by = polar(ex, ey, 6, end + 180 + side)
                parts.append(line(ex, ey, bx, by, stroke=colour, sw=3))
    return "".join(parts)


def prism_shape():
    return (line(6, 36, 22, 34, stroke=ACC, sw=3)
            + poly([(32, 14), (46, 46), (18, 46)], fill="none", stroke=FG, sw=3.5)
            + line(38, 32, 58, 22, stroke=ACC, sw=3) + line(40, 36, 58, 36, stroke=ACC, sw=3)
            + line(38, 40, 58, 50, stroke=ACC, sw=3))


def facets(points, r=7):
    return circle(32, 32, 24, fill="#11151a", stroke=MUTE, sw=2) + "".join(
        circle(x, y, r, fill=ACC, stroke=FG, sw=2) for x, y in points)


def ring(n, r=13):
    return [polar(32, 32, r, -90 + i * 360 / n) for i in range(n)]


def row(n, spacing):
    start = 32 - spacing * (n - 1) / 2
    return [(start + i * spacing, 32) for i in range(n)]


def index_mark():
    return line(32, 32, 32, 8, stroke=ACC, sw=3) + arc_arrow(32, 32, 16, -90, -20, stroke=FG)


# ---- control -------------------------------------------------------------

def power(colour):
    return path("M22 20 A15 15 0 1 0 42 20", stroke=colour, sw=4.5) + line(32, 12, 32, 32,
                                                                          stroke=colour, sw=4.5)


def fan():
    parts = []
    for a in (-90, 30, 150):
        x, y = polar(32, 32, 12, a)
        parts.append('<ellipse cx="%s" cy="%s" rx="11" ry="6" transform="rotate(%s %s %s)" '
                     'fill="%s"/>' % (f(x), f(y), f(a), f(x), f(y), FG))
    return "".join(parts) + circle(32, 32, 5, fill=BG, stroke=FG, sw=2)


def gauge(needle_deg):
    x, y = polar(32, 40, 18, needle_deg)
    return (path("M12 40 A20 20 0 0 1 52 40") + line(32, 40, x, y, stroke=ACC, sw=4)
            + circle(32, 40, 4, fill=FG, stroke=None))


def cloud(colour=FG):
    d = ("M18 44 A8 8 0 0 1 18 28 A11 11 0 0 1 38 22 A9 9 0 0 1 48 32 A6 6 0 0 1 46 44 Z")
    return path(d, fill=colour, stroke=None)


def note():
    return (circle(22, 46, 7, fill=FG, stroke=None) + circle(44, 42, 7, fill=FG, stroke=None)
            + line(28, 46, 28, 16, sw=3.5) + line(50, 42, 50, 12, sw=3.5)
            + poly([(28, 14), (51, 10), (51, 18), (28, 22)], fill=FG))


ICONS = {}


def icon(name):
    def register(fn):
        ICONS[name] = fn
        return fn
    return register


def add(name, body):
    ICONS[name] = lambda: body


# Colour
for name, colour in [("red", "#f44336"), ("green", "#4caf50"), ("blue", "#2196f3"),
                     ("cyan", "#00e5ff"), ("magenta", "#ff00ff"), ("yellow", "#ffff00"),
                     ("white", "#ffffff"), ("warmwhite", "#feffb2"), ("coldwhite", "#dffbfd"),
                     ("amber", "#ffbe00"), ("uv", "#550caa"), ("lime", "#d5ff00"),
                     ("orange", "#ff9800"), ("pink", "#ff80ab"), ("purple", "#9c27b0"),
                     ("lavender", "#b39ddb"), ("congo", "#3d1a78")]:
    add(name, swatch(colour))
add("extraclr", "".join(wedge(32, 32, 20, a, a + 90, c) for a, c in
                        zip((-90, 0, 90, 180), ("#f44336", "#ffeb3b", "#4caf50", "#2196f3")))
    + circle(32, 32, 20, stroke=FG, sw=2.5))
add("ctc", split_swatch("#ffb347", "#9fd3ff"))
add("cto", swatch("#ffb347") + double_arrow(False, r=8).replace(FG, BG))
add("ctb", swatch("#9fd3ff") + double_arrow(False, r=8).replace(FG, BG))
add("colorwheel", colour_wheel())
add("colorwheelrotcw", colour_wheel(r=15) + rotation(True))
add("colorwheelrotccw", colour_wheel(r=15) + rotation(False))
add("colorwheelstop", colour_wheel(r=18) + stop_mark())
add("colorrandom", "".join(circle(x, y, r, fill=c, stroke=None) for (x, y, r), c in zip(
    [(20, 22, 6), (40, 18, 5), (44, 38, 7), (24, 44, 6), (33, 31, 4)], WHEEL)))
add("colormacro", circle(25, 26, 12, fill="#f44336", stroke=None)
    + circle(39, 26, 12, fill="#4caf50", stroke=None)
    + circle(32, 38, 12, fill="#2196f3", stroke=None)
    + circle(25, 26, 12, stroke=FG, sw=2) + circle(39, 26, 12, stroke=FG, sw=2)
    + circle(32, 38, 12, stroke=FG, sw=2))
add("rainbow", "".join(path("M%s 46 A%s %s 0 0 1 %s 46" % (f(32 - r), f(r), f(r), f(32 + r)),
                            stroke=c, sw=4) for r, c in zip((22, 18, 14, 10, 6), WHEEL)))
add("colorfade", "".join(rect(10 + i * 9, 18, 9, 28, fill=c) for i, c in enumerate(
    ["#f44336", "#ff9800", "#ffeb3b", "#4caf50", "#2196f3"])) + '<rect x="10" y="18" '
    'width="45" height="28" rx="3" fill="none" stroke="%s" stroke-width="2"/>' % FG)
add("colorsplit", split_swatch("#f44336", "#2196f3"))

# Dimmer
add("dimmer", bulb(rays=True))
add("dimmeron", bulb(rays=True) + circle(32, 28, 5, fill="#fff3c4", stroke=None))
add("dimmeroff", bulb(fill="none", stroke=MUTE))
add("dimmerfixed", bulb(cy=24) + level_bar())
add("dimmerpulse", waveform(PULSE))
add("dimmerrampup", waveform(RAMP_UP))
add("dimmerrampdown", waveform(RAMP_DOWN))
add("dimmerrandom", "".join(rect(10 + i * 9, 50 - h, 6, h, fill=ACC, rx=2)
                            for i, h in enumerate((20, 34, 12, 28, 38))))
add("dimmercurve", waveform(CURVE) + line(10, 52, 54, 52, stroke=MUTE, sw=2)
    + line(10, 12, 10, 52, stroke=MUTE, sw=2))

# Position
add("pan", double_arrow(True))
add("tilt", double_arrow(False))
add("pantilt", four_arrows())
add("pantiltspeed", four_arrows(r=16) + line(8, 50, 20, 50, stroke=ACC, sw=3)
    + line(8, 56, 26, 56, stroke=ACC, sw=3))
add("panrot", ellipse_arrow(True))
add("tiltrot", ellipse_arrow(False))

# Shutter
add("shutteropen", circle(32, 32, 20, fill=ACC, stroke=FG, sw=3))
add("shutterclosed", circle(32, 32, 20, fill="#11151a", stroke=FG, sw=3)
    + line(18, 32, 46, 32, stroke=MUTE, sw=4))
add("shutterstrob", bolt())
add("shutterstrobfast", bolt(scale=0.85, dx=6) + line(8, 24, 20, 24, stroke=FG, sw=3)
    + line(6, 32, 18, 32, stroke=FG, sw=3) + line(8, 40, 20, 40, stroke=FG, sw=3))
add("shutterstrobslow", bolt(scale=0.85, dx=6) + line(8, 32, 18, 32, stroke=FG, sw=3))
add("shutterstrobrandom", bolt(scale=0.85, dx=6) + circle(12, 18, 3, fill=FG, stroke=None)
    + circle(16, 34, 2.5, fill=FG, stroke=None) + circle(10, 46, 3, fill=FG, stroke=None))
add("shutterpulse", waveform(PULSE, stroke=FG) + bolt(scale=0.35, dx=0, dy=-18))
add("shutterrampup", waveform(RAMP_UP, stroke=FG) + bolt(scale=0.35, dx=0, dy=-18))
add("shutterrampdown", waveform(RAMP_DOWN, stroke=FG) + bolt(scale=0.35, dx=0, dy=-18))
add("strobeoff", bolt(fill=MUTE) + slash())

# Gobo
add("gobo", gobo())
add("goboopen", gobo_frame() + circle(32, 32, 15, fill=ACC, stroke=None))
add("goborotcw", small_gobo() + rotation(True))
add("goborotccw", small_gobo() + rotation(False))
add("goboindex", small_gobo() + line(32, 19, 32, 6, stroke=ACC, sw=3)
    + arc_arrow(32, 32, 22, -80, -10))
add("goboshake", small_gobo() + path("M10 24 Q4 32 10 40") + path("M54 24 Q60 32 54 40"))
add("gobobounce", small_gobo() + line(52, 16, 52, 48, sw=3)
    + poly([(52, 10), (46, 18), (58, 18)]) + poly([(52, 54), (46, 46), (58, 46)]))
add("gobowheelrotcw", gobo_wheel(True))
add("gobowheelrotccw", gobo_wheel(False))
add("gobostop", gobo(kind="generic") + stop_mark())
for kind in ("dots", "star", "circles", "breakup", "flower", "spiral", "triangle", "lines",
             "cross", "leaves"):
    add("gobo" + kind, gobo(kind))

# Iris, zoom, focus, frost
add("iris", iris(10))
add("irisopen", iris(17))
add("irisclosed", iris(4))
add("irispulse", '<g transform="translate(6.4 0) scale(0.8)">' + iris(8) + "</g>"
    + waveform("M8 56 L16 56 L16 48 L26 56 L26 48 L36 56 L36 48 L46 56 L56 56", stroke=ACC))
add("irisfixed", iris(10) + level_bar())
add("zoom", cone(12) + line(52, 14, 52, 50, stroke=FG, sw=3))
add("zoomwide", cone(20))
add("zoomnarrow", cone(5))
add("zoomfixed", cone(12) + level_bar())
add("focus", crosshair(6))
add("focusnear", crosshair(10))
add("focusfar", crosshair(3))
add("focusfixed", crosshair(6) + level_bar())
add("frost", snowflake())
add("froston", circle(32, 32, 24, fill="#37474f", stroke=None) + snowflake("#e1f5fe"))
add("frostoff", snowflake(MUTE) + slash())
add("frostpulse", '<g transform="translate(6.4 0) scale(0.8)">' + snowflake() + "</g>"
    + waveform("M8 56 L16 56 L16 48 L26 56 L26 48 L36 56 L36 48 L46 56 L56 56", stroke=ACC))

# Prism
add("prism", prism_shape())
add("prismoff", poly([(32, 14), (46, 46), (18, 46)], fill="none", stroke=MUTE, sw=3.5)
    + slash())
add("prism2", facets(row(2, 16), r=8))
add("prism3", facets(ring(3)))
add("prism3l", facets(row(3, 15)))
add("prism4", facets(ring(4)))
add("prism4f", facets(row(4, 12), r=5))
add("prism5", facets(ring(5), r=6))
add("prism6", facets(ring(6), r=5))
add("prism8", facets(ring(8, r=15), r=4))
add("prismrotcw", poly([(32, 18), (43, 42), (21, 42)], fill=ACC) + rotation(True))
add("prismrotccw", poly([(32, 18), (43, 42), (21, 42)], fill=ACC) + rotation(False))
add("prismindex", poly([(32, 22), (43, 46), (21, 46)], fill=ACC) + index_mark())

# Control and others
add("lampon", power(ACC))
add("lampoff", power(MUTE) + slash())
add("reset", arc_arrow(32, 32, 18, -60, 230))
add("fan", fan())
add("fanoff", fan().replace(FG, MUTE) + slash())
add("speed", gauge(-90))
add("speedfast", gauge(-30))
add("speedslow", gauge(-150))
add("macro", rect(12, 14, 40, 8, fill=FG, rx=3) + rect(12, 28, 40, 8, fill=FG, rx=3)
    + rect(12, 42, 22, 8, fill=FG, rx=3) + poly([(40, 40), (40, 54), (52, 47)], fill=ACC))
add("autoprogram", poly([(24, 18), (24, 46), (46, 32)], fill=ACC) + arc_arrow(32, 32, 24, 20, 320))
add("soundactive", note())
add("smoke", cloud() + circle(20, 52, 3, fill=MUTE, stroke=None)
    + circle(30, 54, 2.5, fill=MUTE, stroke=None))
add("nofunction", circle(32, 32, 18, stroke=MUTE) + line(19, 45, 45, 19, stroke=MUTE))
add("blade", rect(14, 14, 36, 36, fill=ACC, rx=2) + poly([(10, 10), (54, 10), (54, 30), (10, 18)],
                                                           fill=FG))


def main():
    names = sorted(ICONS)
    for name in names:
        assert name == name.lower(), name
        body = ICONS[name]()
        svg = ('<svg xmlns="http://www.w3.org/2000/svg" width="64" height="64" '
               'viewBox="0 0 64 64">' + tile() + body + "</svg>\n")
        with open(os.path.join(HERE, name + ".svg"), "w") as out:
            out.write(svg)
    qrc = ["<RCC>", '    <qresource prefix="/FPXIcons">']
    qrc += ["        <file>FPXIcons/%s.svg</file>" % n for n in names]
    qrc += ["    </qresource>", "</RCC>", ""]
    with open(os.path.join(HERE, "..", "fpxicons.qrc"), "w") as out:
        out.write("\n".join(qrc))
    print("%d icons" % len(names))


if __name__ == "__main__":
    main()
