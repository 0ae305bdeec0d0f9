#!/usr/bin/env python3
"""The Generic fixture library: the readable source of the profiles that ship
with the programs.

Each profile below is written from the DMX channel chart of a common kind of
fixture as such fixtures are sold under many names; no maker's profile file
went into it. The build runs this script to write the plain profile XML and
the gobo pictures, then enciphers the XML like every profile file.

    generic_library.py --list               the profile file names, one a line
    generic_library.py --out FOLDER         writes FOLDER/Generic/<name>.xml,
                                            FOLDER/icon/Presets/Gobo/Generic/*,
                                            FOLDER/generic_chart.json

The chart (generic_chart.json) is what the tests compare the programs with:
per profile and mode, the channel names and the bytes a full-on look must put
out (dimmers, emitters and fog at full, subtractive colours at zero, pan and
tilt at their middle, every other channel at its default slot).
"""
import json
import math
import os
import struct
import sys
import uuid
import zlib
from xml.sax.saxutils import quoteattr

BRAND = "Generic"
CREATOR = "Zentrova"
UUID_SPACE = uuid.UUID("6f1d7c1e-52a4-4d8e-9a41-0c6e2b7d9a10")

# Channel types of the profile format.
PAN, TILT, CWHEEL, CWHEELROT, DIMMER, GOBO, GOBOROT = 1, 2, 5, 6, 7, 8, 9
IRIS, ZOOM, SHUTTER, FOCUS, FROST, SPEED, PRISM, PRISMROT = 13, 14, 15, 16, 17, 18, 19, 20
LAMP, SMOKE = 22, 24
RED, GREEN, BLUE, CYAN, MAGENTA, YELLOW, WHITE = 25, 26, 27, 28, 29, 30, 31
WARM, COLD, AMBER, UV, LIME = 43, 44, 45, 46, 48
MACRO = 33  # control kinds without a meaning of their own

EMITTERS = {RED, GREEN, BLUE, WHITE, WARM, COLD, AMBER, UV, LIME}
SUBTRACTIVE = {CYAN, MAGENTA, YELLOW}
GENERATED = {PAN, TILT} | EMITTERS | SUBTRACTIVE

# Fixture types, with the built-in 3D model folder of each look.
HEAD, SCAN, TRAD, LED, PANEL, SMOKER = 0, 1, 2, 3, 6, 9
MODELS = {
    "spot": ":/FIXTURES/HEADS/SPOT_HEAD",
    "wash": ":/FIXTURES/HEADS/WASH_HEAD",
    "beam": ":/FIXTURES/HEADS/BEAM_HEAD",
    "par": ":/FIXTURES/LEDS/LED_PAR",
    "bar": ":/FIXTURES/LEDS/LED_BAR",
    "par64": ":/FIXTURES/TRADS/PAR64",
    "fresnel": ":/FIXTURES/TRADS/FRESNEL",
    "mirror": ":/FIXTURES/SCANS/MIRROR_SCAN",
    "barrel": ":/FIXTURES/SCANS/BARREL_SCAN",
    "square": ":/FIXTURES/PANELS/SQUARE_PANEL",
    "wide": ":/FIXTURES/PANELS/WIDE_PANEL",
    "fog": ":/FIXTURES/OTHERS/FOGGER",
    "haze": ":/FIXTURES/OTHERS/HAZER",
}
# The visualizer's families: 0 fixtures, 1 objects (panels), 3 other.
FAMILY = {HEAD: 0, SCAN: 0, TRAD: 0, LED: 0, PANEL: 1, SMOKER: 3}


def rgb(r, g, b):
    """A preset or property colour as the file stores it."""
    return r + g * 256 + b * 65536


# --- presets ----------------------------------------------------------------

def preset(kind, name, start, end, default, is_default=False, show_dimmer=False, icon="", **extra):
    p = {"type": kind, "name": name, "start": start, "end": end, "default": default,
         "isDefault": is_default, "showDimmer": show_dimmer, "icon": icon}
    p.update(extra)
    return p


def effect(pmin, pmax):
    return {"params": (pmin, pmax), "effect": True}


def dimmer_presets():
    return [preset(4, "Dimmer", 0, 255, 255, True, True, "Tessary/icon/Presets/Dimmer/Dimmer",
                   color=rgb(255, 255, 255), params=(0, 100))]


def led_strobe_presets():
    # LED chart: 0..9 no strobe, then slow to fast.
    return [preset(19, "Open", 0, 9, 0, True),
            preset(21, "Strobe", 10, 255, 128, **effect(1, 25))]


def shutter_presets():
    return [preset(20, "Closed", 0, 7, 0),
            preset(19, "Open", 8, 15, 12, True),
            preset(21, "Strobe", 16, 131, 70, **effect(1, 20)),
            preset(19, "Open", 132, 139, 135),
            preset(22, "Pulse", 140, 181, 160, **effect(1, 10)),
            preset(21, "Random strobe", 182, 231, 200, random=True, **effect(1, 20)),
            preset(19, "Open", 232, 255, 255)]


def plain(name, default=0, kind=0, start=0, end=255):
    return [preset(kind, name, start, end, default, True, True)]


def macro_presets(name, count, width):
    presets = [preset(23, "No function", 0, width - 1, 0, True)]
    for i in range(count):
        start = width * (i + 1)
        end = min(255, start + width - 1) if i < count - 1 else 255
        presets.append(preset(23, "%s %d" % (name, i + 1), start, end, start))
    return presets


def control_presets():
    return [preset(23, "No function", 0, 99, 0, True),
            preset(23, "Blackout while moving", 100, 119, 110),
            preset(23, "Lamp on", 130, 139, 135),
            preset(23, "Lamp off", 200, 209, 205),
            preset(23, "Reset", 250, 255, 252)]


def color_wheel(slots, rotation=True):
    """Slots of equal width from 0; the rest turns the wheel."""
    presets, width = [], 10
    for i, (name, colour) in enumerate(slots):
        start = i * width
        presets.append(preset(1, name, start, start + width - 1, start + width // 2, i == 0,
                              color=colour))
    if rotation:
        start = len(slots) * width
        presets.append(preset(3, "Rainbow", start, 255, (start + 255) // 2, target=-1,
                              **effect(1, 60)))
    return presets


SPOT_COLOURS = [("White", rgb(255, 255, 255)), ("Red", rgb(255, 0, 0)), ("Orange", rgb(255, 128, 0)),
                ("Yellow", rgb(255, 255, 0)), ("Green", rgb(0, 200, 0)), ("Light blue", rgb(100, 200, 255)),
                ("Blue", rgb(0, 0, 255)), ("Magenta", rgb(255, 0, 255)), ("CTO", rgb(255, 200, 140))]
BEAM_COLOURS = SPOT_COLOURS[:7] + [("Pink", rgb(255, 150, 200)), ("UV", rgb(85, 12, 170)),
                                   ("Congo", rgb(60, 0, 160)), ("Lime", rgb(180, 255, 0)),
                                   ("CTB", rgb(200, 220, 255)), ("Amber", rgb(255, 190, 0)),
                                   ("Cyan", rgb(0, 255, 255))]
SCAN_COLOURS = SPOT_COLOURS[:8]

GOBO_ICON = "Tessary/icon/Presets/Gobo/Generic/"
GOBOS = ["dots", "star", "rings", "bars", "triangle", "flower", "spiral", "breakup"]


def gobo_wheel(names, width=8, shake=True):
    presets = [preset(19, "Open", 0, width - 1, 0, True, icon=GOBO_ICON + "open")]
    for i, name in enumerate(names):
        start = width * (i + 1)
        presets.append(preset(7, name.capitalize(), start, start + width - 1, start + width // 2,
                              icon=GOBO_ICON + name, color=rgb(255, 255, 255)))
    start = width * (len(names) + 1)
    if shake:
        step = max(1, (160 - start) // len(names)) if start < 160 else 0
        for i, name in enumerate(names):
            s = start + i * step
            if step == 0 or s + step - 1 > 159:
                break
            presets.append(preset(7, name.capitalize() + " shake", s, s + step - 1, s + step // 2,
                                  icon=GOBO_ICON + name, color=rgb(255, 255, 255), shake=True,
                                  selfRotary=True, **effect(1, 30)))
        start = 160
    presets.append(preset(11, "Wheel rotation", start, 255, (start + 255) // 2, target=-1, **effect(-60, 60)))
    return presets


def gobo_rotation():
    return [preset(9, "Gobo index", 0, 127, 0, True, target=-1, **effect(0, 360)),
            preset(8, "Rotation", 128, 191, 160, target=-1, **effect(1, 60)),
            preset(8, "Reverse rotation", 192, 255, 224, target=-1, **effect(-1, -60))]


def prism_presets():
    return [preset(31, "No prism", 0, 127, 0, True, prismType=0),
            preset(31, "3-facet prism", 128, 255, 192, prismType=3)]


def prism_rotation():
    return [preset(33, "Prism index", 0, 127, 0, True, target=-1, **effect(0, 360)),
            preset(32, "Prism rotation", 128, 255, 192, target=-1, **effect(-60, 60))]


def frost_presets():
    return [preset(27, "No frost", 0, 7, 0, True, params=(0, 0)),
            preset(26, "Frost", 8, 255, 128, params=(0, 100))]


def zoom_presets(narrow, wide):
    return [preset(15, "Zoom", 0, 255, 0, True, True, params=(narrow, wide))]


def focus_presets():
    return [preset(24, "Focus", 0, 255, 128, True, True, params=(0, 100))]


def iris_presets():
    return [preset(12, "Iris", 0, 255, 0, True, True, params=(100, 10))]


# --- channels ---------------------------------------------------------------

def ch(kind, name, presets=None, beams=None):
    return {"type": kind, "name": name, "presets": presets or [], "beams": beams or []}


def fine(channel, name=None):
    """A channel followed by its fine byte: the pair of a 16-bit value."""
    coarse = dict(channel, pair="msb")
    low = dict(channel, name=name or channel["name"] + " fine", presets=[], pair="lsb")
    return [coarse, low]


def emitters(kinds, beams=None):
    names = {RED: "Red", GREEN: "Green", BLUE: "Blue", WHITE: "White", AMBER: "Amber", UV: "UV",
             WARM: "Warm white", COLD: "Cold white", LIME: "Lime", CYAN: "Cyan", MAGENTA: "Magenta",
             YELLOW: "Yellow"}
    return [ch(k, names[k], beams=beams) for k in kinds]


def cells(count, kinds, label="Cell"):
    out = []
    for i in range(count):
        for c in emitters(kinds, [i]):
            c["name"] = "%s %d %s" % (label, i + 1, c["name"])
            out.append(c)
    return out


# --- profiles ---------------------------------------------------------------

PROFILES = []


def profile(name, kind, model, modes, size, weight, lux, beam=25, beam2=None, beams=1, pan=0, tilt=0,
            beam_type=0, temp=6500, lamp="LED", power=100, pan_time=0, tilt_time=0, grid=None):
    PROFILES.append({"name": name, "type": kind, "model": MODELS[model], "modes": modes, "size": size,
                     "weight": weight, "lux": lux, "beam": beam, "beam2": beam2 if beam2 else beam,
                     "beams": beams, "pan": pan, "tilt": tilt, "beamType": beam_type, "temp": temp,
                     "lamp": lamp, "power": power, "panTime": pan_time, "tiltTime": tilt_time,
                     "grid": grid})


def led_par(name, kinds, size=(25, 30, 25), lux=2500, beam=25, extra_modes=True):
    base = emitters(kinds)
    modes = [base]
    if extra_modes:
        modes.append([ch(DIMMER, "Dimmer", dimmer_presets())] + emitters(kinds)
                     + [ch(SHUTTER, "Strobe", led_strobe_presets())])
        modes.append([ch(DIMMER, "Dimmer", dimmer_presets())] + emitters(kinds)
                     + [ch(SHUTTER, "Strobe", led_strobe_presets()),
                        ch(MACRO, "Colour macro", macro_presets("Colour", 15, 16)),
                        ch(MACRO, "Programme", macro_presets("Programme", 7, 32)),
                        ch(SPEED, "Programme speed", plain("Speed"))])
    profile(name, LED, "par", modes, size, 2500, lux, beam)


# Dimmers and conventional lamps.
profile("Dimmer 8 bit", TRAD, "par64", [[ch(DIMMER, "Dimmer", dimmer_presets())]],
        (25, 35, 25), 3000, 1500, 12, temp=3200, lamp="PAR64 CP62", power=1000)
profile("Dimmer 16 bit", TRAD, "fresnel",
        [fine(ch(DIMMER, "Dimmer", dimmer_presets())), [ch(DIMMER, "Dimmer", dimmer_presets())]],
        (30, 35, 40), 6000, 1500, 30, temp=3200, lamp="Halogen", power=1000)
profile("Fresnel 1kW", TRAD, "fresnel", [[ch(DIMMER, "Dimmer", dimmer_presets())]],
        (30, 35, 40), 6000, 1200, 40, temp=3200, lamp="Halogen", power=1000)
profile("LED Fresnel WW", TRAD, "fresnel",
        [fine(ch(DIMMER, "Dimmer", dimmer_presets())) + [ch(ZOOM, "Zoom", zoom_presets(15, 50)),
                                                          ch(SHUTTER, "Strobe", led_strobe_presets())],
         [ch(DIMMER, "Dimmer", dimmer_presets())]],
        (30, 35, 40), 7000, 2000, 15, temp=3200, power=200)

# LED pars.
led_par("LED Par RGB", [RED, GREEN, BLUE])
led_par("LED Par RGBW", [RED, GREEN, BLUE, WHITE])
led_par("LED Par RGBA", [RED, GREEN, BLUE, AMBER])
led_par("LED Par RGBWA UV", [RED, GREEN, BLUE, WHITE, AMBER, UV], lux=3000)
led_par("LED Par RGBL", [RED, GREEN, BLUE, LIME])
led_par("LED Par RGB WW CW", [RED, GREEN, BLUE, WARM, COLD])
led_par("LED Par WW CW", [WARM, COLD], extra_modes=False)
profile("LED Par RGB Dimmer Strobe", LED, "par",
        [[ch(DIMMER, "Dimmer", dimmer_presets())] + emitters([RED, GREEN, BLUE])
         + [ch(SHUTTER, "Strobe", led_strobe_presets())],
         [ch(DIMMER, "Dimmer", dimmer_presets())] + emitters([RED, GREEN, BLUE])
         + [ch(SHUTTER, "Strobe", led_strobe_presets()), ch(MACRO, "Function", macro_presets("Auto", 4, 51))]],
        (25, 30, 25), 2000, 2500, 25)
profile("LED Par UV", LED, "par",
        [[ch(DIMMER, "Dimmer", dimmer_presets()), ch(SHUTTER, "Strobe", led_strobe_presets())],
         emitters([UV])],
        (25, 30, 25), 2000, 1500, 40)
profile("CMY Wash", TRAD, "fresnel",
        [[ch(DIMMER, "Dimmer", dimmer_presets())] + emitters([CYAN, MAGENTA, YELLOW])
         + [ch(SHUTTER, "Shutter", shutter_presets())],
         fine(ch(DIMMER, "Dimmer", dimmer_presets())) + emitters([CYAN, MAGENTA, YELLOW])
         + [ch(SHUTTER, "Shutter", shutter_presets()), ch(ZOOM, "Zoom", zoom_presets(10, 45))]],
        (40, 45, 50), 15000, 4000, 30, temp=6000, lamp="Discharge", power=575)

# LED bars, a batten, a panel and a pixel strip: one beam per cell.
for count, width in ((8, 100), (12, 100)):
    profile("LED Bar %d RGB" % count, LED, "bar",
            [emitters([RED, GREEN, BLUE]),
             cells(count, [RED, GREEN, BLUE]),
             [ch(DIMMER, "Dimmer", dimmer_presets()), ch(SHUTTER, "Strobe", led_strobe_presets())]
             + cells(count, [RED, GREEN, BLUE])],
            (width, 10, 10), 4000, 1200, 25, beams=count)
profile("LED Batten 4 RGBW", LED, "bar",
        [emitters([RED, GREEN, BLUE, WHITE]),
         cells(4, [RED, GREEN, BLUE, WHITE], "Zone"),
         [ch(DIMMER, "Dimmer", dimmer_presets()), ch(SHUTTER, "Strobe", led_strobe_presets())]
         + cells(4, [RED, GREEN, BLUE, WHITE], "Zone")],
        (100, 12, 12), 5000, 1500, 30, beams=4)
profile("LED Pixel Strip 16 RGB", LED, "bar",
        [cells(16, [RED, GREEN, BLUE], "Pixel"), emitters([RED, GREEN, BLUE])],
        (100, 3, 3), 1500, 600, 120, beams=16)
profile("LED Matrix 5x5 RGB", PANEL, "square",
        [cells(25, [RED, GREEN, BLUE], "Pixel"),
         [ch(DIMMER, "Dimmer", dimmer_presets()), ch(SHUTTER, "Strobe", led_strobe_presets())]
         + emitters([RED, GREEN, BLUE])],
        (50, 50, 10), 8000, 800, 60, beams=25, grid=5)
profile("LED Panel RGBW", PANEL, "square",
        [[ch(DIMMER, "Dimmer", dimmer_presets())] + emitters([RED, GREEN, BLUE, WHITE])
         + [ch(SHUTTER, "Strobe", led_strobe_presets())],
         emitters([RED, GREEN, BLUE, WHITE])],
        (60, 60, 8), 6000, 1000, 90)
profile("LED UV Bar", LED, "bar",
        [[ch(DIMMER, "Dimmer", dimmer_presets()), ch(SHUTTER, "Strobe", led_strobe_presets())]],
        (100, 8, 8), 3000, 800, 60)

# Moving heads.
spot_extended = (fine(ch(PAN, "Pan")) + fine(ch(TILT, "Tilt"))
                 + [ch(SPEED, "Pan/tilt speed", plain("Speed")),
                    ch(CWHEEL, "Colour wheel", color_wheel(SPOT_COLOURS)),
                    ch(GOBO, "Gobo wheel", gobo_wheel(GOBOS)),
                    ch(GOBOROT, "Gobo rotation", gobo_rotation()),
                    ch(PRISM, "Prism", prism_presets()),
                    ch(PRISMROT, "Prism rotation", prism_rotation()),
                    ch(FOCUS, "Focus", focus_presets()),
                    ch(ZOOM, "Zoom", zoom_presets(12, 30)),
                    ch(IRIS, "Iris", iris_presets()),
                    ch(SHUTTER, "Shutter", shutter_presets())]
                 + fine(ch(DIMMER, "Dimmer", dimmer_presets()))
                 + [ch(LAMP, "Control", control_presets())])
spot_basic = [ch(PAN, "Pan"), ch(TILT, "Tilt"), ch(CWHEEL, "Colour wheel", color_wheel(SPOT_COLOURS)),
              ch(GOBO, "Gobo wheel", gobo_wheel(GOBOS)), ch(GOBOROT, "Gobo rotation", gobo_rotation()),
              ch(PRISM, "Prism", prism_presets()), ch(FOCUS, "Focus", focus_presets()),
              ch(ZOOM, "Zoom", zoom_presets(12, 30)), ch(SHUTTER, "Shutter", shutter_presets()),
              ch(DIMMER, "Dimmer", dimmer_presets())]
profile("Moving Head Spot", HEAD, "spot", [spot_extended, spot_basic], (35, 55, 30), 18000, 3500, 18,
        pan=540, tilt=270, temp=7500, lamp="LED 250 W", power=250, pan_time=2800, tilt_time=1600)

wash = (fine(ch(PAN, "Pan")) + fine(ch(TILT, "Tilt"))
        + [ch(SPEED, "Pan/tilt speed", plain("Speed"))]
        + fine(ch(DIMMER, "Dimmer", dimmer_presets()))
        + [ch(SHUTTER, "Shutter", shutter_presets())]
        + emitters([RED, GREEN, BLUE, WHITE])
        + [ch(CWHEEL, "Colour macro", color_wheel(SPOT_COLOURS[:8], rotation=False)),
           ch(ZOOM, "Zoom", zoom_presets(8, 50)),
           ch(LAMP, "Control", control_presets())])
wash_basic = ([ch(PAN, "Pan"), ch(TILT, "Tilt"), ch(DIMMER, "Dimmer", dimmer_presets()),
               ch(SHUTTER, "Shutter", shutter_presets())]
              + emitters([RED, GREEN, BLUE, WHITE]) + [ch(ZOOM, "Zoom", zoom_presets(8, 50))])
profile("Moving Head Wash RGBW Zoom", HEAD, "wash", [wash, wash_basic], (35, 45, 30), 9000, 3000, 25,
        pan=540, tilt=270, beam_type=1, power=300, pan_time=2500, tilt_time=1500)
profile("Moving Head Wash RGBW", HEAD, "wash",
        [[ch(PAN, "Pan"), ch(TILT, "Tilt"), ch(SPEED, "Pan/tilt speed", plain("Speed")),
          ch(DIMMER, "Dimmer", dimmer_presets()), ch(SHUTTER, "Strobe", led_strobe_presets())]
         + emitters([RED, GREEN, BLUE, WHITE])],
        (25, 30, 20), 4000, 2000, 20, pan=540, tilt=180, beam_type=1, power=100, pan_time=2000,
        tilt_time=1200)

beam = (fine(ch(PAN, "Pan")) + fine(ch(TILT, "Tilt"))
        + [ch(CWHEEL, "Colour wheel", color_wheel(BEAM_COLOURS)),
           ch(SHUTTER, "Shutter", shutter_presets()),
           ch(DIMMER, "Dimmer", dimmer_presets()),
           ch(GOBO, "Gobo wheel", gobo_wheel(GOBOS[:6], shake=False)),
           ch(PRISM, "Prism", prism_presets()),
           ch(PRISMROT, "Prism rotation", prism_rotation()),
           ch(FROST, "Frost", frost_presets()),
           ch(FOCUS, "Focus", focus_presets()),
           ch(SPEED, "Pan/tilt speed", plain("Speed")),
           ch(LAMP, "Control", control_presets())])
profile("Moving Head Beam", HEAD, "beam", [beam], (35, 60, 30), 16000, 8000, 3, pan=540, tilt=250,
        lamp="Discharge 230 W", power=230, temp=8000, pan_time=2400, tilt_time=1400)
profile("Moving Head Mini Spot", HEAD, "spot",
        [[ch(PAN, "Pan"), ch(TILT, "Tilt"), ch(CWHEEL, "Colour wheel", color_wheel(SPOT_COLOURS[:8])),
          ch(GOBO, "Gobo wheel", gobo_wheel(GOBOS[:7])), ch(SHUTTER, "Strobe", led_strobe_presets()),
          ch(DIMMER, "Dimmer", dimmer_presets()), ch(SPEED, "Pan/tilt speed", plain("Speed"))]],
        (25, 30, 20), 4000, 1500, 15, pan=540, tilt=180, power=60, pan_time=2200, tilt_time=1300)

# Scanners.
scan = [ch(PAN, "Pan"), ch(TILT, "Tilt"), ch(CWHEEL, "Colour wheel", color_wheel(SCAN_COLOURS)),
        ch(GOBO, "Gobo wheel", gobo_wheel(GOBOS[:7])), ch(SHUTTER, "Shutter", shutter_presets()),
        ch(DIMMER, "Dimmer", dimmer_presets())]
profile("Scanner", SCAN, "mirror", [scan, fine(ch(PAN, "Pan")) + fine(ch(TILT, "Tilt")) + scan[2:]],
        (30, 25, 70), 14000, 2500, 16, pan=170, tilt=90, lamp="Discharge 250 W", power=250,
        pan_time=600, tilt_time=400)
profile("Barrel Scanner", SCAN, "barrel",
        [[ch(PAN, "Pan"), ch(TILT, "Tilt"), ch(CWHEEL, "Colour wheel", color_wheel(SCAN_COLOURS)),
          ch(GOBO, "Gobo wheel", gobo_wheel(GOBOS[:6])), ch(DIMMER, "Dimmer", dimmer_presets())]],
        (30, 25, 60), 9000, 2000, 14, pan=180, tilt=90, power=150, pan_time=700, tilt_time=500)

# Effects lights.
profile("Strobe", PANEL, "wide",
        [[ch(DIMMER, "Intensity", dimmer_presets()), ch(SHUTTER, "Strobe", led_strobe_presets())],
         [ch(DIMMER, "Intensity", dimmer_presets()), ch(SHUTTER, "Strobe", led_strobe_presets()),
          ch(SPEED, "Flash duration", plain("Duration", 64)), ch(MACRO, "Effect", macro_presets("Effect", 7, 32))]],
        (50, 15, 20), 5000, 5000, 90, temp=6000, lamp="Xenon", power=1500)
profile("Blinder 2", PANEL, "wide",
        [[ch(DIMMER, "Dimmer", dimmer_presets())],
         [ch(DIMMER, "Dimmer 1", dimmer_presets(), [0]), ch(DIMMER, "Dimmer 2", dimmer_presets(), [1])]],
        (60, 30, 20), 7000, 3000, 60, beams=2, temp=3000, lamp="DWE 650 W", power=1300)
profile("Blinder 4", PANEL, "square",
        [[ch(DIMMER, "Dimmer", dimmer_presets())],
         [ch(DIMMER, "Dimmer %d" % (i + 1), dimmer_presets(), [i]) for i in range(4)]],
        (60, 60, 20), 12000, 3000, 60, beams=4, grid=2, temp=3000, lamp="DWE 650 W", power=2600)

# Atmosphere.
profile("Fog Machine", SMOKER, "fog", [[ch(SMOKE, "Fog", plain("Fog output"))]],
        (50, 25, 30), 8000, 0, 60, lamp="", power=1200)
profile("Haze Machine", SMOKER, "haze",
        [[ch(SMOKE, "Haze", plain("Haze output")), ch(SPEED, "Fan", plain("Fan", 128))]],
        (40, 30, 50), 12000, 0, 60, lamp="", power=1500)


# --- full-on chart ------------------------------------------------------------

def default_byte(channel):
    for p in channel["presets"]:
        if p["isDefault"]:
            return p["default"]
    # A channel of its own presets only, none marked: the first one's byte.
    return channel["presets"][0]["default"] if channel["presets"] else 0


def full_on(mode):
    """The bytes of a full-on look, from the chart alone."""
    out, i = [], 0
    while i < len(mode):
        c = mode[i]
        kind = c["type"]
        pair = c.get("pair") == "msb"
        if kind in (PAN, TILT):
            value = [0x7F, 0xFF] if pair else [127]
        elif kind in (DIMMER, SMOKE) or kind in EMITTERS:
            value = [255, 255] if pair else [255]
        elif kind in SUBTRACTIVE:
            value = [0, 0] if pair else [0]
        else:
            value = [default_byte(c)] + ([0] if pair else [])
        out += value
        i += 2 if pair else 1
    return out


# --- writing ----------------------------------------------------------------

def attrs(pairs):
    return " ".join("%s=%s" % (k, quoteattr(str(v))) for k, v in pairs)


def preset_xml(p):
    a = [("FPXPRESETTYPE", p["type"]), ("FPXPRESETNAME", p["name"]), ("FPXPRESETICON", p["icon"]),
         ("FPXPRESETDMXSTART", p["start"]), ("FPXPRESETDMXEND", p["end"]), ("FPXPRESETDMXDEFAULT", p["default"]),
         ("FPXPRESETSHOWDIMMER", int(p["showDimmer"])), ("FPXPRESETID", ""),
         ("FPXPRESETDEFAULTPRESET", int(p["isDefault"]))]
    t = p["type"]
    pmin, pmax = p.get("params", (0, 0))
    e = [("FPXPRESETPARAMMIN", pmin), ("FPXPRESETPARAMMAX", pmax), ("FPXPRESETLEVELMIN", 0),
         ("FPXPRESETLEVELMAX", 255), ("FPXPRESETEFFECTTYPE", 0), ("FPXPRESETRANDOM", int(p.get("random", 0))),
         ("FPXPRESETPRIORITY", 0)]
    if t == 1:
        a.append(("FPXPRESETCOLOR", p["color"]))
    elif t == 4:
        a += [("FPXPRESETCOLOR", p["color"]), ("FPXPRESETPARAMMIN", pmin), ("FPXPRESETPARAMMAX", pmax)]
    elif t == 7:
        a += [("FPXPRESETCOLOR", p["color"]), ("FPXPRESETROTARY", 0), ("FPXPRESETSHAKE", int(p.get("shake", 0))),
              ("FPXPRESETBOUNCE", 0), ("FPXPRESETINDEX", 0)]
        if p.get("shake"):
            a.append(("FPXPRESETSELFROTARY", int(p.get("selfRotary", 0))))
            if p.get("selfRotary"):
                a += e
    elif t in (3, 8, 9, 11, 32, 33):
        a += [("FPXPRESETTARGET", p.get("target", -1))] + e
    elif t in (12, 15, 24, 26):
        a += [("FPXPRESETPARAMMIN", pmin), ("FPXPRESETPARAMMAX", pmax)]
    elif t in (13, 16, 25, 27):
        a.append(("FPXPRESETPARAMMIN", pmin))
    elif t in (21, 22):
        a += e
    elif t == 31:
        a += [("FPXPRESETPRISMTYPE", p.get("prismType", 0)), ("FPXPRESETROTARY", 0), ("FPXPRESETINDEX", 0)]
    return "<FPXPRESET %s/>" % attrs(a)


def channel_xml(c, index):
    a = [("FPXCHANNELTYPE", c["type"]), ("FPXCHANNELNAME", c["name"]), ("FPXCHANNELTYPEINDEX", 0),
         ("FPXCHANNELICON", "")]
    pair = c.get("pair")
    if pair == "msb":
        a += [("FPXCHANNELMSB", 1), ("FPXCHANNELLSB", 0), ("FPXCHANNEL16BITSINDEX", index + 1)]
    elif pair == "lsb":
        a += [("FPXCHANNELMSB", 0), ("FPXCHANNELLSB", 1), ("FPXCHANNEL16BITSINDEX", index - 1)]
    else:
        a += [("FPXCHANNELMSB", 0), ("FPXCHANNELLSB", 0)]
    a.append(("FPXCHANNEL2PRESETS", 0))
    body = []
    if c["beams"]:
        body.append("<FPXBEAMS FPXNBBEAM=\"%d\">%s</FPXBEAMS>" % (
            len(c["beams"]), "".join("<FPXBEAM FPXBEAMINDEX=\"%d\"/>" % b for b in c["beams"])))
    if pair != "lsb":
        presets = [] if c["type"] in GENERATED else c["presets"]
        body.append("<FPXPRESETS FPXNBPRESET=\"%d\">%s</FPXPRESETS>" % (
            len(presets), "".join(preset_xml(p) for p in presets)))
    return "<FPXCHANNEL %s>%s</FPXCHANNEL>" % (attrs(a), "".join(body))


def beam_positions(p):
    count, grid = p["beams"], p["grid"]
    if grid:
        return [(i % grid, i // grid) for i in range(count)]
    return [(i, 0) for i in range(count)]


def profile_xml(p):
    path = "%s/%s.fpx2" % (BRAND, p["name"])
    sx, sy, sz = p["size"]
    props = [("FPXFIXTFAMILY", FAMILY[p["type"]]), ("FPXFIXTTYPE", p["type"]), ("FPXSIZEX", sx),
             ("FPXSIZEY", sy), ("FPXSIZEZ", sz), ("FPXWEIGHT", p["weight"]), ("FPXBEAMOPENING", p["beam"]),
             ("FPXBEAMOPENING2", p["beam2"]), ("FPXAMPLIPAN", p["pan"]), ("FPXAMPLITILT", p["tilt"]),
             ("FPXTIMEPAN", p["panTime"]), ("FPXTIMETILT", p["tiltTime"]), ("FPXPANCENTER", 127),
             ("FPXTILTCENTER", 127), ("FPXLAMPPOWER", p["power"]), ("FPXLAMPLUX", p["lux"]),
             ("FPXLAMPLIFE", 20000), ("FPXLAMPTEMP", p["temp"]), ("FPXLAMPTYPE", p["lamp"]), ("FPXLAMPREF", ""),
             ("FPXBEAMTYPE", p["beamType"]), ("FPXICON", ""), ("FPX3DOBJECTFILE", ""),
             ("FPX3DOBJECTFILE2", p["model"]), ("FPXCOLOR", 16777215), ("FPXRDMMANUFACTURERNAME", ""),
             ("FPXRDMMANUFACTURERID", 0), ("FPXRDMFIXTURENAME", ""), ("FPXRDMFIXTUREID", 0), ("FPXTYPEDRAW", 0),
             ("FPXINVPAN", 0), ("FPXINVTILT", 0), ("FPXCREATOR", CREATOR)]
    beams = "".join("<FPXBEAM FPXBEAMPOSX=\"%d\" FPXBEAMPOSY=\"%d\"/>" % (x * 100, y * 100)
                    for x, y in beam_positions(p))
    modes = []
    for m, mode in enumerate(p["modes"]):
        modes.append("<FPXMODE FPXMODEINDEX=\"%d\" FPXNBCHANNEL=\"%d\">%s</FPXMODE>" % (
            m, len(mode), "".join(channel_xml(c, i) for i, c in enumerate(mode))))
    uid = uuid.uuid5(UUID_SPACE, path)
    return ("<HVXFILE><FPXLIBRARY FPXFIXUID=\"%s\" FPXNAME=%s><FPXPROPERTIES %s>"
            "<FPXBEAMS FPXNBBEAM=\"%d\">%s</FPXBEAMS></FPXPROPERTIES>"
            "<FPXMODES FPXNBMODE=\"%d\">%s</FPXMODES></FPXLIBRARY></HVXFILE>\n") % (
        uid, quoteattr(path), attrs(props), p["beams"], beams, len(modes), "".join(modes))


def shown_name(c):
    """The name the reader gives a channel: pan and tilt take fixed ones."""
    names = {PAN: "X", TILT: "Y"}
    if c["type"] in names:
        return ("\u00b5" if c.get("pair") == "lsb" else "") + names[c["type"]]
    return c["name"]


def chart(p):
    return {"type": p["type"], "beams": p["beams"], "beamAngle": p["beam"], "model": p["model"],
            "size": list(p["size"]), "lux": p["lux"],
            "modes": [{"channels": [shown_name(c) for c in mode], "fullOn": full_on(mode)} for mode in p["modes"]]}


# --- gobo pictures ------------------------------------------------------------

def gobo_pixel(name, x, y):
    """True where light passes; x and y from -1 to 1 across the gobo."""
    r = math.hypot(x, y)
    a = math.atan2(y, x)
    if r > 0.95:
        return False
    if name == "open":
        return True
    if name == "dots":
        for cx, cy in [(0, 0)] + [(0.55 * math.cos(k * math.pi / 3), 0.55 * math.sin(k * math.pi / 3))
                                  for k in range(6)]:
            if math.hypot(x - cx, y - cy) < 0.17:
                return True
        return False
    if name == "star":
        edge = 0.35 + 0.5 * abs(math.cos(2.5 * a)) ** 3
        return r < edge
    if name == "rings":
        return int(r / 0.16) % 2 == 0
    if name == "bars":
        return int((x + 1) / 0.2) % 2 == 0
    if name == "triangle":
        return y > -0.45 and y < 0.8 - 1.7 * abs(x) and r < 0.9
    if name == "flower":
        return r < 0.25 + 0.6 * abs(math.sin(3 * a))
    if name == "spiral":
        return (a + math.pi + 8 * r) % (math.pi / 2) < math.pi / 4
    if name == "breakup":
        # Leaves of a fixed scatter, as a window-and-tree pattern reads.
        seed = 7
        for _ in range(14):
            seed = (seed * 1103515245 + 12345) % 2147483648
            cx = (seed % 1000) / 500.0 - 1.0
            seed = (seed * 1103515245 + 12345) % 2147483648
            cy = (seed % 1000) / 500.0 - 1.0
            if math.hypot(x - cx, (y - cy) * 1.6) < 0.2:
                return True
        return False
    return True


def png(width, height, rows):
    def chunk(tag, data):
        return struct.pack(">I", len(data)) + tag + data + struct.pack(">I", zlib.crc32(tag + data) & 0xFFFFFFFF)
    raw = b"".join(b"\x00" + bytes(row) for row in rows)
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 0, 0, 0, 0))
            + chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b""))


def gobo_png(name, side=64):
    rows = []
    for j in range(side):
        row = []
        for i in range(side):
            # Four samples a pixel keep the edges smooth.
            hits = sum(gobo_pixel(name, (i + dx) * 2.0 / side - 1.0, (j + dy) * 2.0 / side - 1.0)
                       for dx in (0.25, 0.75) for dy in (0.25, 0.75))
            row.append(hits * 255 // 4)
        rows.append(row)
    return png(side, side, rows)


KOG_OFFSET = 0x4B  # the library's picture scrambling: each byte raised by it


def write(path, data):
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "wb") as f:
        f.write(data)


def main(argv):
    if argv[1:] == ["--list"]:
        print("\n".join(p["name"] for p in PROFILES))
        return 0
    if len(argv) != 3 or argv[1] != "--out":
        sys.stderr.write(__doc__)
        return 2
    out = argv[2]
    for p in PROFILES:
        write(os.path.join(out, BRAND, p["name"] + ".xml"), profile_xml(p).encode("latin-1"))
    for name in GOBOS + ["open"]:
        picture = gobo_png(name)
        folder = os.path.join(out, "icon", "Presets", "Gobo", BRAND)
        write(os.path.join(folder, name + ".png"), picture)
        write(os.path.join(folder, name + ".kog"), bytes((b + KOG_OFFSET) & 0xFF for b in picture))
    charts = {"%s/%s.fpx2" % (BRAND, p["name"]): chart(p) for p in PROFILES}
    write(os.path.join(out, "generic_chart.json"), json.dumps(charts, indent=1, sort_keys=True).encode())
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
