#!/usr/bin/env python3
"""Summarises a plain profile document for tests, independently of the C++ reader.

Reads the XML (no declaration means Latin-1) from the file given and prints one
line: root, whether a declaration was present, the FPXNAME, the number of
beams under FPXPROPERTIES, FPXNBMODE, the modes' FPXNBCHANNEL values, the
number of FPXCHANNEL elements and, per channel, its beam indexes.
"""
import sys
import xml.etree.ElementTree as ET

data = open(sys.argv[1], "rb").read()
declared = b"<?xml" in data[:20]
if not declared:
    data = b'<?xml version="1.0" encoding="ISO-8859-1"?>' + data
root = ET.fromstring(data)
library = root.find("FPXLIBRARY")
props = library.find("FPXPROPERTIES")
beams = props.findall("FPXBEAMS/FPXBEAM")
modes = library.find("FPXMODES")
channels = modes.findall("FPXMODE/FPXCHANNEL")
per_channel = ["+".join(b.get("FPXBEAMINDEX") for b in c.findall("FPXBEAMS/FPXBEAM"))
               for c in channels]
print("root=%s declared=%d name=%s fixttype=%s beams=%d positions=%s nbmode=%s nbchannel=%s "
      "channels=%d beamsof=%s" % (
          root.tag, declared, library.get("FPXNAME"), props.get("FPXFIXTTYPE"), len(beams),
          ";".join("%s,%s" % (b.get("FPXBEAMPOSX"), b.get("FPXBEAMPOSY")) for b in beams),
          modes.get("FPXNBMODE"),
          ",".join(m.get("FPXNBCHANNEL") for m in modes.findall("FPXMODE")),
          len(channels), ",".join(per_channel)))
