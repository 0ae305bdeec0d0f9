#!/usr/bin/env python3
# Reads remote-app messages from the layout alone, the way the app would.
# Usage: read_wire.py REPLY_FILE CHUNKS_FILE
# REPLY_FILE holds one discovery reply; CHUNKS_FILE a run of reply chunks
# (header and data each). Prints one JSON object.
import json
import struct
import sys

HEADER = struct.Struct('<8sH32sBBHH')
REPLY = struct.Struct('<8sH10s10sH24sH')


def text(raw):
    return raw.split(b'\0', 1)[0].decode('utf-8')


def main():
    with open(sys.argv[1], 'rb') as f:
        reply = f.read()
    tag, code, name, zero1, protocol, zero2, port = REPLY.unpack(reply)
    out = {
        'replySize': len(reply),
        'tag': tag.decode('ascii'),
        'code': code,
        'name': text(name),
        'padding': name[len(text(name).encode('utf-8')):].hex(),
        'zeros': zero1.count(0) + zero2.count(0),
        'protocol': protocol,
        'port': port,
    }
    with open(sys.argv[2], 'rb') as f:
        run = f.read()
    chunks = []
    data = b''
    offset = 0
    while offset < len(run):
        tag, code, resource, more, pad, length, pad2 = HEADER.unpack_from(run, offset)
        offset += HEADER.size
        data += run[offset:offset + length]
        offset += length
        chunks.append({'tag': tag.decode('ascii'), 'code': code, 'resource': text(resource),
                       'more': more, 'length': length, 'pad': pad + pad2})
        if not more:
            break
    out['chunks'] = chunks
    out['left'] = len(run) - offset
    out['dataSum'] = sum(data) % 65521
    out['dataSize'] = len(data)
    print(json.dumps(out, sort_keys=True))


main()
