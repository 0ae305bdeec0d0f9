#!/usr/bin/env python3
"""Draws the controller's icon set and the style sheet's pictures.

The numbered icons are monochrome: the style keeps only their coverage and
paints it in a style colour, so every shape is plain black. They are drawn on
a 24 x 24 grid and shown at 16 x 16 before scaling. The pictures the style
sheet names (check boxes, radio buttons, carets) are shown as they are, so
they carry the style's own colours.

Run it from anywhere; it rewrites the SVG files beside it and the resource
list ../styleicons.qrc. ArrowLeft and ArrowRight are kept as drawn by hand.
"""

import os

HERE = os.path.dirname(os.path.abspath(__file__))

# Style colours the sheet pictures use (normal content, hover, checked, control
# background and border).
CONTENT = "#ada49e"
OVER = "#ffffff"
BACK = "#211e1c"
BORDER = "#6f6863"


def svg(body, size=16, box=24):
    return ('<svg xmlns="http://www.w3.org/2000/svg" width="%d" height="%d" viewBox="0 0 %d %d">\n%s</svg>\n'
            % (size, size, box, box, body))


def fill(d):
    return '  <path d="%s" fill="#000000"/>\n' % d


def stroke(d, w=2):
    return ('  <path d="%s" fill="none" stroke="#000000" stroke-width="%g" '
            'stroke-linecap="round" stroke-linejoin="round"/>\n' % (d, w))


def circle(cx, cy, r, solid=True, w=2):
    if solid:
        return '  <circle cx="%g" cy="%g" r="%g" fill="#000000"/>\n' % (cx, cy, r)
    return ('  <circle cx="%g" cy="%g" r="%g" fill="none" stroke="#000000" stroke-width="%g"/>\n'
            % (cx, cy, r, w))


def rect(x, y, w, h, solid=True, rx=0, sw=2):
    if solid:
        return '  <rect x="%g" y="%g" width="%g" height="%g" rx="%g" fill="#000000"/>\n' % (x, y, w, h, rx)
    return ('  <rect x="%g" y="%g" width="%g" height="%g" rx="%g" fill="none" stroke="#000000" '
            'stroke-width="%g"/>\n' % (x, y, w, h, rx, sw))


def dashed_rect(x, y, w, h):
    return ('  <rect x="%g" y="%g" width="%g" height="%g" fill="none" stroke="#000000" stroke-width="2" '
            'stroke-dasharray="3 2"/>\n' % (x, y, w, h))


def dashed(d):
    return ('  <path d="%s" fill="none" stroke="#000000" stroke-width="2" stroke-dasharray="3 2" '
            'stroke-linecap="round"/>\n' % d)


# Reusable parts.
PLAY = fill("M7 4.5v15l12-7.5z")
PAUSE = rect(6, 4.5, 4, 15) + rect(14, 4.5, 4, 15)
BOLT = fill("M13.5 2 5 13.5h6L9.5 22 19 10h-6.2z")
EYE = stroke("M2 12s3.6-6.5 10-6.5S22 12 22 12s-3.6 6.5-10 6.5S2 12 2 12z") + circle(12, 12, 3)
PADLOCK_BODY = rect(5, 10.5, 14, 10.5, True, 2)
LOOP = stroke("M19 12a7 7 0 1 1-2.05-4.95") + fill("M20.5 3.5v6.5H14z")
MAGNIFIER = circle(10, 10, 6, False) + stroke("M14.5 14.5 20 20", 2.5)
LASSO = stroke("M12 4c5 0 9 2.5 9 6s-4 6-9 6-9-2.5-9-6 4-6 9-6zM6 14.5c-1.5 1.5-1 4 1 5.5")
CAMERA = (stroke("M3 8.5h4l1.8-2.5h6.4L17 8.5h4v11H3z") + circle(12, 13.5, 3.5, False))
GEAR_TEETH = "".join(
    '  <rect x="10.5" y="1.8" width="3" height="4" fill="#000000" transform="rotate(%d 12 12)"/>\n' % a
    for a in range(0, 360, 45))


def chevron(direction, w=2.5):
    shapes = {
        "left": "M15 5l-7 7 7 7", "right": "M9 5l7 7-7 7",
        "up": "M5 15l7-7 7 7", "down": "M5 9l7 7 7-7",
        "upleft": "M7 16V7h9", "upright": "M8 7h9v9",
        "downleft": "M7 8v9h9", "downright": "M17 8v9H8",
    }
    return stroke(shapes[direction], w)


def matrix(n):
    """Four by four cells, the first n of them lit."""
    out = ""
    for i in range(16):
        x = 2.5 + (i % 4) * 5
        y = 2.5 + (i // 4) * 5
        if i < n:
            out += rect(x, y, 4, 4, True, 0.5)
        else:
            out += rect(x + 0.75, y + 0.75, 2.5, 2.5, False, 0.3, 1)
    return out


def cells(pattern):
    """A row of cells: 1 lit, 0 hollow."""
    out = ""
    n = len(pattern)
    w = 20.0 / n
    for i, c in enumerate(pattern):
        x = 2 + i * w
        if c == "1":
            out += rect(x + 0.5, 8, w - 1, 8, True, 0.5)
        else:
            out += rect(x + 1, 8.5, w - 2, 7, False, 0.5, 1)
    return out


ICONS = {
    "WindowHide": stroke("M5 18h14", 2.5),
    "WindowFullSize": rect(4.5, 4.5, 15, 15, False),
    "WindowClose": stroke("M6 6l12 12M18 6 6 18", 2.5),
    "WindowDetach": stroke("M11 4H4v16h16v-7") + stroke("M13 11l8-8M15 3h6v6"),
    "WindowAttach": stroke("M11 4H4v16h16v-7") + stroke("M21 3l-8 8M13 5v6h6"),
    "Remove": circle(12, 12, 9, False) + stroke("M7.5 12h9", 2.5),
    "Rename": fill("M4 17.2V20h2.8l10.3-10.3-2.8-2.8zM18.9 7.9a1 1 0 0 0 0-1.4l-1.4-1.4a1 1 0 0 0-1.4 0l-1.2 1.2 2.8 2.8z"),
    "Duplicate": rect(3, 3, 12, 12, False, 1.5) + rect(9, 9, 12, 12, True, 1.5),
    "Copy": rect(8, 8, 13, 13, False, 1.5) + stroke("M16 4.5V3H3v13h1.5"),
    "Paste": stroke("M8 4.5H5v17h14v-17h-3") + rect(8, 2.5, 8, 4, True, 1) + stroke("M8.5 12h7M8.5 16h5"),
    "Blackout": circle(12, 12, 9, False) + stroke("M5.6 5.6l12.8 12.8"),
    "Strobe": BOLT,
    "Flash": circle(12, 12, 10, False) + fill("M13 5 7.5 13h4l-1 6 6-8.5h-4z"),
    "FlashSolo": fill("M11.5 2 4 13h5.5l-1.5 9 8.5-12h-5.5z") + circle(19, 19, 3),
    "Eye": EYE,
    "Full": circle(12, 12, 5) + stroke("M12 1.5v3M12 19.5v3M1.5 12h3M19.5 12h3M4.6 4.6l2.1 2.1M17.3 17.3l2.1 2.1M4.6 19.4l2.1-2.1M17.3 6.7l2.1-2.1"),
    "FullSolo": circle(10, 10, 4.5) + stroke("M10 1.5v2.5M10 16v2.5M1.5 10H4M16 10h2.5M4 4l1.8 1.8M14.2 14.2 16 16M4 16l1.8-1.8M14.2 5.8 16 4") + circle(19.5, 19.5, 3),
    "Blinder": circle(7.5, 7.5, 4) + circle(16.5, 7.5, 4) + circle(7.5, 16.5, 4) + circle(16.5, 16.5, 4),
    "Loop": LOOP,
    "AlwaysLoop": LOOP + circle(12, 12, 2.5),
    "Jump": stroke("M3 18c1-7 6-11 12-11h3") + fill("M17 3.5 22 7l-5 3.5z") + rect(2, 19, 20, 2.5, True, 1),
    "Lock": PADLOCK_BODY + stroke("M8 10.5V7a4 4 0 0 1 8 0v3.5"),
    "Lock_1": rect(5.5, 11, 13, 9.5, False, 2) + stroke("M8 11V7a4 4 0 0 1 8 0v4") + rect(10.8, 13.5, 2.4, 4.5, True, 1),
    "Unlock": PADLOCK_BODY + stroke("M8 10.5V7a4 4 0 0 1 7.8-1.2"),
    "Plus": stroke("M12 4v16M4 12h16", 2.5),
    "Minus": stroke("M4 12h16", 2.5),
    "Trash": stroke("M4 6.5h16M9.5 6.5V4h5v2.5M6 6.5l1 14h10l1-14M10 10v7M14 10v7"),
    "SmallPlus": stroke("M12 7v10M7 12h10", 2.5),
    "SmallMinus": stroke("M7 12h10", 2.5),
    "Half": circle(12, 12, 9, False) + fill("M12 3a9 9 0 0 0 0 18z"),
    "Double": circle(9, 12, 6, False) + circle(15, 12, 6, False),
    "Play": PLAY,
    "Pause": PAUSE,
    "Go": fill("M4 4.5v15l11-7.5z") + rect(16.5, 4.5, 3.5, 15),
    "SuperScene": fill("M12 3 22 8l-10 5L2 8z") + stroke("M2 12.5l10 5 10-5M2 16.5l10 5 10-5"),
    "MIDI": circle(12, 12, 9.5, False) + circle(6.5, 12, 1.5) + circle(17.5, 12, 1.5) + circle(8.1, 8.1, 1.5) + circle(15.9, 8.1, 1.5) + circle(12, 6.5, 1.5) + rect(10.5, 18, 3, 2.5),
    "DMX": circle(12, 12, 9.5, False) + circle(8, 10, 1.8) + circle(16, 10, 1.8) + circle(12, 15.5, 1.8),
    "Keyboard": rect(2, 6, 20, 12, False, 1.5) + rect(5, 9, 2, 2) + rect(9, 9, 2, 2) + rect(13, 9, 2, 2) + rect(17, 9, 2, 2) + rect(7, 13.5, 10, 2),
    "Clock": circle(12, 12, 9.5, False) + stroke("M12 6.5V12l4 2.5"),
    "TapTempo": circle(12, 12, 3) + stroke("M7.8 7.8a6 6 0 0 0 0 8.4M16.2 7.8a6 6 0 0 1 0 8.4M5 5a10 10 0 0 0 0 14M19 5a10 10 0 0 1 0 14"),
    "Menu_Setup": rect(3, 3, 8, 8, True, 1) + rect(13, 3, 8, 8, False, 1) + rect(3, 13, 8, 8, False, 1) + rect(13, 13, 8, 8, True, 1),
    "Menu_Editor": rect(2, 4, 11, 4, True, 1) + rect(7, 10, 13, 4, True, 1) + rect(4, 16, 9, 4, True, 1) + stroke("M22 2v20", 1.5),
    "Menu_Live": circle(12, 12, 10, False) + fill("M9.5 7v10l8-5z"),
    "Menu_Touch": rect(4, 2, 16, 20, False, 2) + circle(12, 18.5, 1.3) + rect(7, 5, 10, 10, True, 0.5),
    "FixtureProfiles": stroke("M6 2.5h8.5L19 7v14.5H6z") + stroke("M14 2.5V7.5h5M9 12h7M9 15.5h7M9 19h4", 1.5),
    "FixtureMatrix": "".join(circle(6 + 6 * (i % 3), 6 + 6 * (i // 3), 2.2) for i in range(9)),
    "FixtureStrip": "".join(circle(3.5 + 4.25 * i, 12, 1.9) for i in range(5)) + rect(1, 9, 22, 6, False, 3, 1),
    "Download": stroke("M12 3v12M7 10l5 5 5-5M4 17v3.5h16V17"),
    "Refresh": stroke("M19.5 12A7.5 7.5 0 1 1 17 6.4") + fill("M20.5 2.5v6.5H14z"),
    "Search": MAGNIFIER,
    "patchView": rect(3, 3, 18, 18, False, 1) + stroke("M3 9h18M3 15h18M9 3v18M15 3v18", 1.5) + rect(9, 9, 6, 6),
    "listView": "".join(rect(3, 4.5 + 6 * i, 3, 3) + rect(8, 4.75 + 6 * i, 13, 2.5) for i in range(3)),
    "ZoomPlus": MAGNIFIER + stroke("M7 10h6M10 7v6"),
    "ZoomMinus": MAGNIFIER + stroke("M7 10h6"),
    "ZoomFit": stroke("M3 9V3h6M15 3h6v6M21 15v6h-6M9 21H3v-6") + rect(8, 8, 8, 8, True, 1),
    "FixtureSelectAll": rect(3, 3, 8, 8) + rect(13, 3, 8, 8) + rect(3, 13, 8, 8) + rect(13, 13, 8, 8),
    "FixtureSelectNone": rect(4, 4, 6, 6, False) + rect(14, 4, 6, 6, False) + rect(4, 14, 6, 6, False) + rect(14, 14, 6, 6, False),
    "SelectAllMenu": rect(2, 2, 7, 7) + rect(11, 2, 7, 7) + rect(2, 11, 7, 7) + rect(11, 11, 7, 7) + fill("M15 20h8l-4 4z"),
    "FixtureSelectHalf": cells("1010"),
    "FixtureSelectThird": cells("100100"),
    "FixtureSelectQuarter": cells("10001000"),
    "FixtureSelectInvert": cells("0101") + stroke("M4 5h16M17 2.5 20 5l-3 2.5M4 19h16M7 16.5 4 19l3 2.5", 1.5),
    "FixtureSelectShiftUp": rect(2.5, 14, 4, 8) + rect(7.5, 14.5, 4, 7, False, 0.5, 1) + rect(12.5, 14, 4, 8) + rect(17.5, 14.5, 4, 7, False, 0.5, 1) + stroke("M12 10V2M8.5 5.5 12 2l3.5 3.5"),
    "FixtureSelectShiftDown": rect(2.5, 2, 4, 8) + rect(7.5, 2.5, 4, 7, False, 0.5, 1) + rect(12.5, 2, 4, 8) + rect(17.5, 2.5, 4, 7, False, 0.5, 1) + stroke("M12 14v8M8.5 18.5 12 22l3.5-3.5"),
    "SpreadingMenu": circle(12, 12, 2.5) + circle(4, 12, 2) + circle(20, 12, 2) + circle(12, 4, 2) + circle(12, 20, 2),
    "SpreadHLine": "".join(circle(4 + 5.33 * i, 12, 2.3) for i in range(4)) + stroke("M2 6h20M2 18h20", 1),
    "SpreadVLine": "".join(circle(12, 4 + 5.33 * i, 2.3) for i in range(4)) + stroke("M6 2v20M18 2v20", 1),
    "SpreadMatrix": "".join(circle(5 + 7 * (i % 3), 5 + 7 * (i // 3), 2.2) for i in range(9)),
    "SpreadCircle": "".join(circle(12 + 8.5 * c, 12 + 8.5 * s, 2.2) for c, s in
                            [(1, 0), (0.707, 0.707), (0, 1), (-0.707, 0.707), (-1, 0), (-0.707, -0.707), (0, -1), (0.707, -0.707)]),
    "SpreadCustomMatrix": circle(4, 5, 2.2) + circle(11, 3.5, 2.2) + circle(19, 6, 2.2) + circle(6, 13, 2.2) + circle(15, 12, 2.2) + circle(9, 20, 2.2) + circle(19, 19, 2.2),
    "AlignMenu": stroke("M3 3v18", 1.5) + rect(6, 5, 14, 5) + rect(6, 14, 9, 5),
    "AlignBottom": stroke("M3 21h18", 1.5) + rect(5, 5, 5, 13) + rect(14, 10, 5, 8),
    "AlignTop": stroke("M3 3h18", 1.5) + rect(5, 6, 5, 13) + rect(14, 6, 5, 8),
    "AlignLeft": stroke("M3 3v18", 1.5) + rect(6, 5, 13, 5) + rect(6, 14, 8, 5),
    "AlignRight": stroke("M21 3v18", 1.5) + rect(5, 5, 13, 5) + rect(10, 14, 8, 5),
    "AlignH": stroke("M12 2v20", 1.5) + rect(4, 5, 16, 5) + rect(7, 14, 10, 5),
    "AlignV": stroke("M2 12h20", 1.5) + rect(5, 4, 5, 16) + rect(14, 7, 5, 10),
    "DistributeH": stroke("M3 3v18M21 3v18", 1.5) + rect(6.5, 7, 3, 10) + rect(14.5, 7, 3, 10),
    "DistributeV": stroke("M3 3h18M3 21h18", 1.5) + rect(7, 6.5, 10, 3) + rect(7, 14.5, 10, 3),
    "Magnet": stroke("M5 3v9a7 7 0 0 0 14 0V3", 4) + rect(2.5, 2, 5, 3) + rect(16.5, 2, 5, 3),
    "GeneralCaretLeft": chevron("left"),
    "GeneralCaretRight": chevron("right"),
    "GeneralCaretUp": chevron("up"),
    "GeneralCaretDown": chevron("down"),
    "GeneralCaretUpLeft": chevron("upleft"),
    "GeneralCaretUpRight": chevron("upright"),
    "GeneralCaretDownLeft": chevron("downleft"),
    "GeneralCaretDownRight": chevron("downright"),
    "GeneralCaretCenter": circle(12, 12, 4.5),
    "ArrowTop": fill("M12 5.5 3.75 13.75l2.1 2.1L12 9.7l6.15 6.15 2.1-2.1z"),
    "ArrowBottom": fill("M12 18.5l-8.25-8.25 2.1-2.1L12 14.3l6.15-6.15 2.1 2.1z"),
    "PanelRightHide": rect(2.5, 4, 19, 16, False, 1.5) + rect(14, 4, 7.5, 16) + stroke("M6 12h5M9 9.5l2.5 2.5L9 14.5", 1.5),
    "PanelRightShow": rect(2.5, 4, 19, 16, False, 1.5) + rect(14, 4, 7.5, 16) + stroke("M11 12H6M8.5 9.5 6 12l2.5 2.5", 1.5),
    "PanelBottomHide": rect(4, 2.5, 16, 19, False, 1.5) + rect(4, 14, 16, 7.5) + stroke("M12 6v5M9.5 9l2.5 2.5L14.5 9", 1.5),
    "PanelBottomShow": rect(4, 2.5, 16, 19, False, 1.5) + rect(4, 14, 16, 7.5) + stroke("M12 11V6M9.5 8.5 12 6l2.5 2.5", 1.5),
    "ThreeDots": circle(5, 12, 2.2) + circle(12, 12, 2.2) + circle(19, 12, 2.2),
    "FixtureBeamOff": circle(12, 12, 8, False),
    "FixtureBeamOn": circle(12, 12, 6) + circle(12, 12, 9.5, False, 1.5),
    "FixtureBeamCenter": circle(12, 12, 8, False) + stroke("M12 2v6M12 16v6M2 12h6M16 12h6", 1.5) + circle(12, 12, 1.5),
    "Mixer": stroke("M6 3v18M12 3v18M18 3v18", 1.5) + rect(3.5, 13, 5, 3.5, True, 1) + rect(9.5, 6, 5, 3.5, True, 1) + rect(15.5, 15, 5, 3.5, True, 1),
    "Faders": "".join(stroke("M%g 3v18" % x, 1) + rect(x - 2, y, 4, 5, True, 0.8) for x, y in [(4, 12), (9.3, 6), (14.6, 14), (20, 8)]),
    "Features": stroke("M3 6h18M3 12h18M3 18h18", 1.5) + circle(8, 6, 2.5) + circle(16, 12, 2.5) + circle(10, 18, 2.5),
    "TimeLine": stroke("M2 3v18", 1.5) + rect(4, 4, 10, 4, True, 1) + rect(9, 10, 12, 4, True, 1) + rect(6, 16, 8, 4, True, 1),
    "Settings": GEAR_TEETH + circle(12, 12, 5.5, False, 3.5),
    "ArrowForward": stroke("M3 12h16M13 6l6 6-6 6", 2.5),
    "ArrowBackward": stroke("M21 12H5M11 6l-6 6 6 6", 2.5),
    "ArrowBackAndForth": stroke("M3 12h18M7 8l-4 4 4 4M17 8l4 4-4 4", 2.2),
    "PlayMode": stroke("M7 4.5v15l12-7.5z"),
    "ResumeMode": rect(4, 4.5, 3.5, 15) + stroke("M11 5v14l9-7z"),
    "PauseMode": rect(6, 5, 4, 14, False) + rect(14, 5, 4, 14, False),
    "Fan": circle(12, 20, 2) + stroke("M12 18 3 4M12 18 9 3M12 18l3-15M12 18l9-14", 1.5),
    "ColorPicker": fill("M19.4 3.3a2.5 2.5 0 0 0-3.5 0l-2.6 2.6-1.4-1.4-1.4 1.4 1.4 1.4L4 15.2V20h4.8l7.9-7.9 1.4 1.4 1.4-1.4-1.4-1.4 2.6-2.6a2.5 2.5 0 0 0 0-3.5zM8 18H6v-2l7.9-7.9 2 2z"),
    "RgbSliders": stroke("M3 6h18M3 12h18M3 18h18", 1.5) + circle(15, 6, 2.8) + circle(7, 12, 2.8) + circle(18, 18, 2.8),
    "PreviousDivision": rect(3, 5, 2.5, 14) + fill("M13 5v14L6 12z") + fill("M21 5v14l-7-7z"),
    "NextDivision": rect(18.5, 5, 2.5, 14) + fill("M11 5v14l7-7z") + fill("M3 5v14l7-7z"),
    "Fx": stroke("M2 12c2.5-7 5-7 7.5 0s5 7 7.5 0 3.5-5 5-3.5", 2.2),
    "Symetrical": stroke("M12 2v20", 1) + stroke("M12 12 3 4M12 12 3 20M12 12l9-8M12 12l9 8", 1.5) + circle(12, 12, 2),
    "fanSide": circle(3.5, 12, 2) + stroke("M5 12 21 3M5 12l16 3.5M5 12h16M5 12l16 9M5 12l16-5", 1.2),
    "LiveControl": circle(12, 13, 7, False) + stroke("M12 13 15.5 8.5") + stroke("M4 21l2-2M20 21l-2-2M12 2v2", 1.5),
    "PanScan": stroke("M3 12h18M6 8l-3 4 3 4M18 8l3 4-3 4") + stroke("M5 6a10 5 0 0 1 14 0", 1.5),
    "TiltScan": stroke("M12 3v18M8 6l4-3 4 3M8 18l4 3 4-3") + stroke("M6 5a5 10 0 0 0 0 14", 1.5),
    "RectSelection": dashed_rect(3.5, 3.5, 17, 17),
    "FreeSelection": LASSO,
    "FreeSelectionCross": LASSO + stroke("M15 17l5 5M20 17l-5 5"),
    "RectSelectionSel": dashed_rect(3.5, 3.5, 17, 17) + rect(8, 8, 8, 8),
    "FreeSelectionSel": LASSO + fill("M12 7c3.3 0 6 1.3 6 3s-2.7 3-6 3-6-1.3-6-3 2.7-3 6-3z"),
    "FreeSelectionCrossSel": LASSO + fill("M12 7c3.3 0 6 1.3 6 3s-2.7 3-6 3-6-1.3-6-3 2.7-3 6-3z") + stroke("M15 17l5 5M20 17l-5 5"),
    "ResetSel": stroke("M5 12a7 7 0 1 0 2.05-4.95") + fill("M3.5 3.5V10H10z") + rect(9.5, 9.5, 5, 5),
    "ResetAll": stroke("M5 12a7 7 0 1 0 2.05-4.95") + fill("M3.5 3.5V10H10z"),
    "SnapshotAll": CAMERA,
    "SnapshotVal": CAMERA + circle(12, 13.5, 1.5),
    "BlindMode": EYE + stroke("M4 20 20 4"),
    "BlindMode_1": fill("M2 12s3.6-6.5 10-6.5S22 12 22 12s-3.6 6.5-10 6.5S2 12 2 12z") + stroke("M4 20 20 4"),
    "SceneContents": rect(3, 3, 18, 4, True, 1) + rect(3, 10, 18, 4, False, 1, 1.5) + rect(3, 17, 18, 4, False, 1, 1.5),
    "ScenePlayback": rect(2.5, 4, 19, 16, False, 2) + fill("M10 8.5v7l6-3.5z"),
    "SceneProperties": circle(12, 12, 9.5, False) + rect(10.8, 10.5, 2.4, 7, True, 0.5) + circle(12, 7.5, 1.5),
    "BlockOverlapOn": rect(2, 6, 12, 8, True, 1) + rect(10, 10, 12, 8, False, 1),
    "BlockOverlapOff": rect(1.5, 8, 9, 8, True, 1) + rect(13.5, 8, 9, 8, False, 1),
    "Stop": rect(5.5, 5.5, 13, 13, True, 1),
    "Resume": rect(4, 4.5, 3.5, 15) + fill("M10 4.5v15l10-7.5z"),
    "LinkBroken": stroke("M9.5 6.5 11 5a4.2 4.2 0 0 1 6 6l-1.5 1.5M14.5 17.5 13 19a4.2 4.2 0 0 1-6-6l1.5-1.5M3 9h3M9 3v3M21 15h-3M15 21v-3"),
    "PlusSelect": stroke("M8 2v12M2 8h12", 2.2) + fill("M13 13l9 3.5-4 1.2-1.3 4z"),
    "HandClose": fill("M7 9.5a1.5 1.5 0 0 1 3 0V8a1.5 1.5 0 0 1 3 0v.5a1.5 1.5 0 0 1 3 0v1a1.5 1.5 0 0 1 3 0V15a7 7 0 0 1-7 7h-.5a6.5 6.5 0 0 1-5.5-3L4.5 15a1.6 1.6 0 0 1 2.5-2z"),
    "HandOpen": fill("M8 11V5a1.3 1.3 0 0 1 2.6 0v5.5h.6V3.3a1.3 1.3 0 0 1 2.6 0v7.2h.6V4.5a1.3 1.3 0 0 1 2.6 0v7h.6V7.5a1.3 1.3 0 0 1 2.6 0V15a7 7 0 0 1-7 7h-.4a6.2 6.2 0 0 1-5.2-2.8L3.5 14a1.6 1.6 0 0 1 2.6-1.9L8 14.5z"),
    "fpxCloud": fill("M18.5 10.1A6.5 6.5 0 0 0 6.3 8.6 5.2 5.2 0 0 0 6.5 19h12a4.5 4.5 0 0 0 0-8.9z"),
    "import": stroke("M12 3v11M7.5 9.5 12 14l4.5-4.5M3 15v5.5h18V15"),
    "export": stroke("M12 15V4M7.5 8.5 12 4l4.5 4.5M3 15v5.5h18V15"),
    "newTemplate": stroke("M13 2.5H5v19h14v-13z M13 2.5V8.5h6") + stroke("M12 11.5v7M8.5 15h7"),
    "fpx_cloud": stroke("M18.5 10.1A6.5 6.5 0 0 0 6.3 8.6 5.2 5.2 0 0 0 6.5 19h12a4.5 4.5 0 0 0 0-8.9z"),
    "fpx_local": rect(2.5, 3.5, 19, 13, False, 1.5) + stroke("M8 21h8M12 16.5V21"),
    "fpx_project": fill("M2 5.5A1.5 1.5 0 0 1 3.5 4H9l2 2.5h9.5A1.5 1.5 0 0 1 22 8v10.5a1.5 1.5 0 0 1-1.5 1.5h-17A1.5 1.5 0 0 1 2 18.5z"),
    "fpx_user": circle(12, 7.5, 4.5) + fill("M3 21a9 7 0 0 1 18 0z"),
    "compress": stroke("M4 9h5V4M20 9h-5V4M4 15h5v5M20 15h-5v5"),
    "generateSteps": fill("M2 20h6v-5h5v-5h5V5h4v17H2z"),
    "bpmGrid": stroke("M2 4h20M2 20h20M2 4v16M8.7 4v16M15.3 4v16M22 4v16", 1.2) + circle(8.7, 12, 2.8),
    "stretchContent": stroke("M2 12h20M6 8l-4 4 4 4M18 8l4 4-4 4") + rect(9, 8, 6, 8),
    "bpm": fill("M9.5 2h5l5 20h-15z") + '  <path d="M12 18 17 5" stroke="#000000" stroke-width="2"/>\n' + circle(17, 5, 2),
    "clock1": circle(12, 12, 9.5, False) + stroke("M12 5.5V12h5"),
    "grid": stroke("M3 3h18v18H3zM9 3v18M15 3v18M3 9h18M3 15h18", 1.5),
    "normalMode": fill("M5 2.5v17l4.3-4.1 3 6.6 2.8-1.3-3-6.4h6z"),
    "autoScroll": stroke("M12 3v18M8 7l4-4 4 4M8 17l4 4 4-4") + circle(12, 12, 2.2),
}

for n in range(1, 17):
    ICONS["Matrix%d" % n] = matrix(n)

# Window title-bar buttons of the frameless frames, shown in a style colour.
ICONS.update({
    "hideScreen": stroke("M5 18h14", 2.5),
    "fullScreen": rect(4.5, 4.5, 15, 15, False, 0, 2.2),
    "closeScreen": stroke("M5.5 5.5l13 13M18.5 5.5l-13 13", 2.5),
    "reduceScreen": rect(3.5, 8.5, 12, 12, False, 0, 2.2) + stroke("M8.5 8.5V3.5h12v12h-5", 2.2),
})

# The base style's title-bar pictures: only their shape is used.
MAIN_WINDOW = {
    "minimize32": ICONS["hideScreen"],
    "maximize32": ICONS["fullScreen"],
    "close32": ICONS["closeScreen"],
    "restore32": ICONS["reduceScreen"],
}


def coloured(body, colour):
    return body.replace("#000000", colour)


def check_box(border, tick):
    body = ('  <rect x="1" y="1" width="12" height="12" rx="2" fill="%s" stroke="%s" stroke-width="1.5"/>\n'
            % (BACK, border))
    if tick:
        body += ('  <path d="M3.8 7.2 6 9.4l4.4-4.8" fill="none" stroke="%s" stroke-width="1.8" '
                 'stroke-linecap="round" stroke-linejoin="round"/>\n' % OVER)
    return body


def radio(border, dot):
    body = '  <circle cx="7" cy="7" r="5.8" fill="%s" stroke="%s" stroke-width="1.5"/>\n' % (BACK, border)
    if dot:
        body += '  <circle cx="7" cy="7" r="3" fill="%s"/>\n' % OVER
    return body


def caret(points, colour):
    return '  <path d="%s" fill="%s"/>\n' % (points, colour)


# The style sheet's pictures, in their final colours, on a 14 x 14 grid.
SHEET = {
    "CheckBox": check_box(BORDER, False),
    "CheckBox_Hover": check_box(OVER, False),
    "CheckBoxChecked": check_box(OVER, True),
    "Radio": radio(BORDER, False),
    "RadioHover": radio(OVER, False),
    "RadioChecked": radio(OVER, True),
    "CaretDown": caret("M3 5h8l-4 4.5z", CONTENT),
    "CaretDown_Hover": caret("M3 5h8l-4 4.5z", OVER),
    "CaretUp": caret("M3 9h8L7 4.5z", CONTENT),
    "CaretUp_Hover": caret("M3 9h8L7 4.5z", OVER),
    "CaretRight": caret("M5 3v8l4.5-4z", CONTENT),
    "CaretRight_Hover": caret("M5 3v8l4.5-4z", OVER),
}

HAND_DRAWN = ["ArrowLeft", "ArrowRight"]


def switch_back(scale):
    return ('<svg xmlns="http://www.w3.org/2000/svg" width="%d" height="%d" viewBox="0 0 36 18">\n'
            '  <rect x="1" y="1" width="34" height="16" rx="8" fill="%s" stroke="%s" stroke-width="1.5"/>\n'
            '</svg>\n' % (36 * scale, 18 * scale, BACK, BORDER))


def switch_knob(scale, colour):
    return ('<svg xmlns="http://www.w3.org/2000/svg" width="%d" height="%d" viewBox="0 0 18 18">\n'
            '  <circle cx="9" cy="9" r="6.5" fill="%s"/>\n'
            '</svg>\n' % (18 * scale, 18 * scale, colour))


# The switch button's pictures, plain and for screens of pixel ratio 2.
SWITCH = {
    "back": switch_back(1), "switch": switch_knob(1, BORDER), "switchhover": switch_knob(1, OVER),
    "backR": switch_back(2), "switchR": switch_knob(2, BORDER), "switchhoverR": switch_knob(2, OVER),
}


def main():
    for name, body in ICONS.items():
        with open(os.path.join(HERE, name + ".svg"), "w") as f:
            f.write(svg(body))
    for name, body in MAIN_WINDOW.items():
        with open(os.path.join(HERE, "MainWindow_" + name + ".svg"), "w") as f:
            f.write(svg(body, 32))
    for name, body in SHEET.items():
        with open(os.path.join(HERE, name + ".svg"), "w") as f:
            f.write(svg(body, 14, 14))

    for name, text in SWITCH.items():
        with open(os.path.join(HERE, "Switch_" + name + ".svg"), "w") as f:
            f.write(text)

    names = sorted(set(ICONS) | set(SHEET) | set(HAND_DRAWN), key=str.lower)
    lines = ['<RCC>', '    <qresource prefix="/Icons">']
    lines += ['        <file alias="%s">icons/%s.svg</file>' % (n, n) for n in names]
    lines += ['    </qresource>', '    <qresource prefix="/MainWindow">']
    lines += ['        <file alias="%s">icons/MainWindow_%s.svg</file>' % (n, n) for n in sorted(MAIN_WINDOW)]
    lines += ['    </qresource>', '    <qresource prefix="/Switch">']
    lines += ['        <file alias="%s">icons/Switch_%s.svg</file>' % (n, n) for n in sorted(SWITCH)]
    lines += ['    </qresource>', '</RCC>']
    with open(os.path.join(HERE, os.pardir, "styleicons.qrc"), "w") as f:
        f.write("\n".join(lines) + "\n")


if __name__ == "__main__":
    main()
