#!/usr/bin/env python3
# Reads the four link segments the way any other program would: System V
# keys from the key files, the record layout from the offsets alone.
# Usage: read_segments.py SETTINGS_KEYFILE DMX_KEYFILE FIXTURES_KEYFILE POSITIONS_KEYFILE
# Prints one JSON object.
import json
import struct
import sys
import time
import uuid

import sysv_ipc


def segment(keyfile, size):
    key = sysv_ipc.ftok(keyfile, ord('Q'), silence_warning=True)
    shm = sysv_ipc.SharedMemory(key)
    data = shm.read(size)
    out = {'size': shm.size}
    shm.detach()
    return data, out


def utf16(data, offset, units):
    raw = data[offset:offset + 2 * units]
    text = raw.decode('utf-16-le')
    return text.split('\0', 1)[0]


def main():
    result = {}
    now = time.clock_gettime_ns(time.CLOCK_MONOTONIC)

    s, info = segment(sys.argv[1], 3152)
    result['settings'] = {
        'size': info['size'],
        'visualizerVersion': struct.unpack_from('<I', s, 0)[0],
        'controllerVersion': struct.unpack_from('<I', s, 1036)[0],
        'fullMode': s[1040],
        'language': utf16(s, 1042, 17),
        'softwareType': struct.unpack_from('<i', s, 1076)[0],
        'controllerHeartbeat': struct.unpack_from('<i', s, 1080)[0],
        'softwareName': utf16(s, 1084, 128),
        'oemCode': utf16(s, 1340, 128),
        'flags': list(s[2621:2627]),
        'stampFresh': 0 < struct.unpack_from('<q', s, 3144)[0] <= now,
    }

    d, info = segment(sys.argv[2], 20496)
    mark = struct.unpack_from('<I', d, 20480)[0]
    result['dmx'] = {
        'size': info['size'],
        'mark': mark,
        'sum': sum(d[:mark]),
        'universe1channel7': d[512 + 7],
        'beyondMarkZero': all(b == 0 for b in d[mark:20480]),
        'stampFresh': 0 < struct.unpack_from('<q', d, 20488)[0] <= now,
    }

    f, info = segment(sys.argv[3], 1097744)
    count = struct.unpack_from('<I', f, 0)[0]
    entries = []
    for i in range(count):
        e = 8 + i * 1072
        key, address, mode = struct.unpack_from('<Qii', f, e)
        x, y = struct.unpack_from('<ii', f, e + 1040)
        entries.append({
            'key': key, 'address': address, 'mode': mode,
            'path': utf16(f, e + 16, 512), 'x': x, 'y': y, 'valid': f[e + 1048],
            'uuid': str(uuid.UUID(bytes=bytes(f[e + 1049:e + 1065]))),
        })
    result['fixtures'] = {'size': info['size'], 'count': count, 'entries': entries,
                          'stampFresh': 0 < struct.unpack_from('<q', f, 1097736)[0] <= now}

    p, info = segment(sys.argv[4], 3170320)
    count = struct.unpack_from('<I', p, 0)[0]
    entries = []
    for i in range(count):
        e = 8 + i * 3096
        x, y, beams = struct.unpack_from('<iiI', p, e + 8)
        triples = [list(struct.unpack_from('<iff', p, e + 20 + 12 * b)) for b in range(beams)]
        entries.append({'x': x, 'y': y, 'beams': triples,
                        'uuid': str(uuid.UUID(bytes=bytes(p[e + 3080:e + 3096])))})
    result['positions'] = {'size': info['size'], 'count': count, 'entries': entries,
                           'stampFresh': 0 < struct.unpack_from('<q', p, 3170312)[0] <= now}

    print(json.dumps(result))


if __name__ == '__main__':
    main()
