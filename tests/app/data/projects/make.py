#!/usr/bin/env python3
# Writes the project fixtures of the project-command tests from sample.pxr
# (a project saved by the program) and ../legacy/basic.pxr.
import base64, re, struct, zlib, pathlib

here = pathlib.Path(__file__).parent
sample = (here / "sample.pxr").read_bytes()

def write(name, data):
    (here / name).write_bytes(data)

write("versionfile3.pxr", sample.replace(b'VERSIONFILE="2"', b'VERSIONFILE="3"', 1))
write("no_configuration.pxr", re.sub(rb'\n    <CONFIGURATION [^\n]*/>', b'', sample, count=1))
write("viewposy_only.pxr", re.sub(rb'<CONFIGURATION [^\n]*/>',
                                  b'<CONFIGURATION VIEWZOOM="3" VIEWPOSY="7" TOUCH_DOCK_MANAGER="" TOUCH_ZOOMS=""/>',
                                  sample, count=1))
write("version4.pxr", (here / "../legacy/basic.pxr").read_bytes())

# The packed patch with its length claiming 2 GB in front of the real stream.
def claim(match):
    packed = base64.b64decode(match.group(1))
    return b'DATA="' + base64.b64encode(struct.pack(">I", 0x7FFFFFF0) + packed[4:]) + b'"'
write("patch_claims_2gb.pxr", re.sub(rb'DATA="([^"]*)"', claim, sample, count=1))
