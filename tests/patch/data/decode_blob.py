#!/usr/bin/env python3
"""Independent reader of the stored channel blobs, for the tests.

Reads lines "kind text" from standard input and prints one line per input:
  flag HEX     -> the inflated bytes, in hex
  data BASE64  -> the FIXTUREDATA payload as
                  "N s0 s1 ... | B | c0..c8 pan tilt dimmer iris shutter | ..."
                  (slots as signed decimals, halves as 4 hex digits)
The streams are sync-flushed and never finished, so they are inflated with a
decompressor that is simply not asked for the end of the stream.
"""
import base64
import struct
import sys
import zlib


def inflate(data):
    d = zlib.decompressobj()
    return d.decompress(data)


for line in sys.stdin:
    line = line.strip()
    if not line:
        continue
    kind, _, text = line.partition(' ')
    if kind == 'flag':
        print(inflate(bytes.fromhex(text)).hex())
        continue
    payload = inflate(base64.b64decode(text))
    n = struct.unpack_from('>H', payload, 0)[0]
    slots = struct.unpack_from('>%dh' % n, payload, 2)
    off = 2 + 2 * n
    b = struct.unpack_from('>i', payload, off)[0]
    off += 4
    out = [str(n)] + [str(s) for s in slots] + ['|', str(b)]
    for _ in range(b):
        halves = struct.unpack_from('>13H', payload, off)
        shutter = struct.unpack_from('>b', payload, off + 26)[0]
        off += 27
        out += ['|'] + ['%04x' % h for h in halves] + [str(shutter)]
    if off != len(payload):
        out += ['| trailing', str(len(payload) - off)]
    print(' '.join(out))
