# Expands the placeholders of a legacy project template into a file beside
# the output: {zlib:V V*N ...} becomes the hexadecimal text of Python's own
# zlib.compress of those byte values (N repeats), {zeros:N} that of N zero
# bytes, compressed in pieces, and {dir} the output's folder.
# Usage: expand.py template output
import os
import re
import sys
import zlib


def values(spec):
    data = bytearray()
    for part in spec.split():
        value, _, count = part.partition('*')
        data += bytes([int(value)]) * int(count or 1)
    return bytes(data)


def zeros(count):
    compressor = zlib.compressobj()
    piece = bytes(1 << 20)
    out = []
    while count > 0:
        n = min(count, len(piece))
        out.append(compressor.compress(piece[:n]))
        count -= n
    out.append(compressor.flush())
    return b''.join(out)


def main():
    source, target = sys.argv[1], sys.argv[2]
    folder = os.path.dirname(os.path.abspath(target))

    def expand(match):
        kind, argument = match.group(1), match.group(2)
        if kind == 'zlib':
            return zlib.compress(values(argument)).hex()
        if kind == 'zeros':
            return zeros(int(argument)).hex()
        return folder

    with open(source, encoding='utf-8') as f:
        text = f.read()
    with open(target, 'w', encoding='utf-8') as f:
        f.write(re.sub(r'\{(zlib|zeros|dir):?([^}]*)\}', expand, text))


main()
