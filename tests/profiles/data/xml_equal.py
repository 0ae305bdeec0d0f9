#!/usr/bin/env python3
"""Compares two profile documents as XML trees, apart from the cipher layer.

Each argument is a file of plain XML without declaration, read as Latin-1
the way profile readers read such files. Whitespace-only text is ignored;
element names, attribute sets and values and child order must agree.
Prints the first difference and exits 1 when they differ.
"""
import sys
import xml.etree.ElementTree as ET


def load(path):
    data = open(path, "rb").read()
    if b"xml version" not in data[:100]:
        data = b'<?xml version="1.0" encoding="ISO-8859-1"?>' + data
    return ET.fromstring(data)


def same(a, b, where):
    here = where + "/" + a.tag
    if a.tag != b.tag:
        return "%s: element %s against %s" % (where, a.tag, b.tag)
    if a.attrib != b.attrib:
        keys = sorted(set(a.attrib) | set(b.attrib))
        diff = [(k, a.attrib.get(k), b.attrib.get(k)) for k in keys if a.attrib.get(k) != b.attrib.get(k)]
        return "%s: attributes differ %r" % (here, diff)
    if (a.text or "").strip() != (b.text or "").strip():
        return "%s: text differs" % here
    ca, cb = list(a), list(b)
    if len(ca) != len(cb):
        return "%s: %d children against %d" % (here, len(ca), len(cb))
    for i, (x, y) in enumerate(zip(ca, cb)):
        d = same(x, y, "%s[%d]" % (here, i))
        if d:
            return d
    return None


if __name__ == "__main__":
    difference = same(load(sys.argv[1]), load(sys.argv[2]), "")
    if difference:
        print(difference)
        sys.exit(1)
