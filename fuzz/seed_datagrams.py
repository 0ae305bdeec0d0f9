#!/usr/bin/env python3
"""Seed inputs of the datagram harnesses: OSC messages and nested bundles
with every argument type, Art-Net packets, MIDI byte sequences (each
message preceded by its length byte, as the MIDI harness splits them)."""
import os
import struct
import sys

corpus = sys.argv[1]


def put(harness, name, data):
    folder = os.path.join(corpus, harness)
    os.makedirs(folder, exist_ok=True)
    with open(os.path.join(folder, 'seed-' + name), 'wb') as f:
        f.write(data)


def osc_string(s):
    b = s.encode('latin-1') + b'\0'
    return b + b'\0' * (-len(b) % 4)


def osc_blob(b):
    return struct.pack('>i', len(b)) + b + b'\0' * (-len(b) % 4)


def osc_message(address, args):
    tags = ','
    payload = b''
    for tag, value in args:
        tags += tag
        if tag == 'i':
            payload += struct.pack('>i', value)
        elif tag == 'f':
            payload += struct.pack('>f', value)
        elif tag == 'd':
            payload += struct.pack('>d', value)
        elif tag == 'h':
            payload += struct.pack('>q', value)
        elif tag in 's':
            payload += osc_string(value)
        elif tag == 'S':
            payload += osc_string(value)
        elif tag == 'b':
            payload += osc_blob(value)
        elif tag in 'crm':
            payload += struct.pack('>I', value)
        elif tag == 't':
            payload += struct.pack('>Q', value)
        # T F N I [ ] carry nothing
    return osc_string(address) + osc_string(tags) + payload


def osc_bundle(timetag, elements):
    out = osc_string('#bundle') + struct.pack('>Q', timetag)
    for e in elements:
        out += struct.pack('>i', len(e)) + e
    return out


every = [('i', 7), ('f', 0.5), ('s', 'text'), ('b', b'\x01\x02\x03'), ('h', -5), ('t', 1 << 32),
         ('d', 2.25), ('S', 'sym'), ('c', 65), ('r', 0xff8000ff), ('m', 0x00903c7f),
         ('T', None), ('F', None), ('N', None), ('I', None), ('[', None), ('i', 1), (']', None)]
put('osc', 'every_type', osc_message('/zentrova/scene/1/play', every))
put('osc', 'float', osc_message('/zentrova/master', [('f', 1.0)]))
put('osc', 'pattern', osc_message('/a/{b,c}/[0-9]*/?', [('i', 1)]))
put('osc', 'no_tags', osc_string('/a'))
inner = osc_bundle(1, [osc_message('/a', [('i', 1)]), osc_message('/a/b/c', [('s', 'x')])])
put('osc', 'bundle', osc_bundle(1, [inner, osc_message('/zentrova/master', [('f', 0.25)])]))
nested = osc_message('/a', [('i', 2)])
for level in range(10):
    nested = osc_bundle(1, [nested])
put('osc', 'bundle_deep', nested)
put('osc', 'bundle_later', osc_bundle((3 << 62), [osc_message('/a', [('T', None)])]))

def artdmx(length, port=1, version=14):
    return (b'Art-Net\0' + struct.pack('<H', 0x5000) + struct.pack('>H', version)
            + bytes([3, 0]) + struct.pack('<H', port) + struct.pack('>H', length) + bytes(range(256)) * 2)[:18 + length]

put('artnet', 'dmx512', artdmx(512))
put('artnet', 'dmx2', artdmx(2, port=0x7fff))
put('artnet', 'dmx_short', artdmx(24)[:30])
reply = bytearray(239)
reply[0:8] = b'Art-Net\0'
reply[8:10] = struct.pack('<H', 0x2100)
reply[10:14] = bytes([10, 0, 0, 7])
reply[26:26 + 5] = b'Node1'
reply[44:44 + 9] = b'Long name'
put('artnet', 'pollreply', bytes(reply))
put('artnet', 'poll', b'Art-Net\0' + struct.pack('<H', 0x2000) + bytes([0, 14, 0, 0]))


def midi(*messages):
    out = b''
    for m in messages:
        out += bytes([len(m)]) + bytes(m)
    return out

put('midi', 'notes', midi([0x90, 60, 100], [0x80, 60, 0], [0xB0, 7, 127], [0xE0, 0, 64], [0xC0, 5],
                          [0xA0, 60, 10], [0xD0, 3]))
put('midi', 'clock', midi([0xF8], [0xFA], [0xFB], [0xFC], [0xF2, 1, 2], [0xF3, 1]))
for name, maker, family in [('apc40', 0x47, 0x29), ('apcmini', 0x47, 0x28), ('apcmini2', 0x47, 0x4F),
                            ('launchpad', 0x00, 0x20), ('unknown', 0x11, 0x22)]:
    put('midi', 'identity_' + name,
        midi([0xF0, 0x7E, 0x00, 0x06, 0x02, maker, family, 0x00, 0x01, 0x00, 0x00, 0x00, 0x00, 0x00, 0xF7],
             [0x90, 0x35, 0x7F]))
put('midi', 'identity_short', midi([0xF0, 0x7E, 0x00, 0x06, 0x02, 0xF7], [0xF0, 0x7E, 0x7F, 0x06, 0x01, 0xF7]))
put('midi', 'sysex', midi([0xF0, 0x47, 0x7F, 0x29, 0x60, 0x00, 0x04, 0xF7]))


def remote_request(resource, body=b''):
    return (b'Zentrova' + struct.pack('<H', 31) + resource.encode('utf-8').ljust(32, b'\0')
            + bytes(6) + body)


put('remote', 'discovery', b'Zentrova' + bytes(2) + struct.pack('<I', 18))
put('remote', 'show_image', bytes([1]) + remote_request('show.json') + remote_request('image/' + 'a' * 26))
put('remote', 'images', bytes([0]) + remote_request('image/' + 'b' * 26) + remote_request('image/' + 'c' * 26))
put('remote', 'updates', bytes([2]) + remote_request('update.json', b'{"controls":[{"controlUID":"x","value":0.5}]}')
    + remote_request('update.json', b'{"a":[true,false,null,-1.5e3,"s\\"t"]}'))
put('remote', 'unknown', bytes([3]) + remote_request('log.txt') + remote_request('update.json', b'{"a":}'))
