#!/usr/bin/env python3
"""Builds the icon font from the SVG pictograms next to this script.

Usage: build_font.py <output.ttf> [svg directory] [family name]

Every <code point>-<name>.svg becomes the glyph at that code point, scaled
so that its 100 x 100 canvas fills one em from the descender to the ascender.
Needs fontforge's Python module. The timestamps are pinned so that the same
SVGs always give the same bytes, which keeps the resource bundle and ccache
from rebuilding on every run.
"""

import glob
import os
import sys

# fontforge reads this for the head table's dates when it writes the file.
os.environ["SOURCE_DATE_EPOCH"] = "0"

import fontforge  # noqa: E402

FAMILY = "Zentrova Icons"


def main():
    if len(sys.argv) < 2:
        sys.stderr.write(__doc__)
        return 2
    output = sys.argv[1]
    here = sys.argv[2] if len(sys.argv) > 2 else os.path.dirname(os.path.abspath(__file__))
    # Each program's icon font needs a family of its own: a process that
    # loads both must not take one for the other.
    family = sys.argv[3] if len(sys.argv) > 3 else FAMILY
    svgs = sorted(glob.glob(os.path.join(here, "*.svg")))
    if not svgs:
        sys.stderr.write("no pictograms in %s\n" % here)
        return 1

    font = fontforge.font()
    font.encoding = "UnicodeFull"
    font.em = 1000
    font.ascent = 800
    font.descent = 200
    font.fontname = family.replace(" ", "")
    font.familyname = family
    font.fullname = family
    font.weight = "Regular"
    font.version = "1.0"
    font.copyright = ""
    for key in ("UniqueID", "Version"):
        font.appendSFNTName("English (US)", key, "%s 1.0" % family)

    for svg in svgs:
        code = int(os.path.basename(svg).split("-", 1)[0], 16)
        glyph = font.createChar(code, "uni%04X" % code)
        glyph.importOutlines(svg)
        # Orient first, so that holes stay holes when overlaps are merged.
        glyph.correctDirection()
        glyph.removeOverlap()
        glyph.round()
        glyph.width = 1000

    os.makedirs(os.path.dirname(os.path.abspath(output)), exist_ok=True)
    font.generate(output, flags=("no-FFTM-table", "omit-instructions"))
    return 0


if __name__ == "__main__":
    sys.exit(main())
