#!/usr/bin/env python3
"""The chain cipher written again from its definition, with the standard
library only, to check the program's cipher from outside.

    chaincrypt_check.py decrypt KEY INPUT OUTPUT
    chaincrypt_check.py encrypt KEY FLAGS INPUT OUTPUT

KEY is a number (0x... for hexadecimal), FLAGS the header flags to write
(0x01 compressed, 0x02 checksum, 0x04 hash)."""

import hashlib
import os
import struct
import sys
import zlib


def crc16_hdlc(data):
    # ISO 3309: polynomial x^16 + x^12 + x^5 + 1, bits taken lowest first,
    # register preset to all ones, result complemented.
    crc = 0xFFFF
    for byte in data:
        crc ^= byte
        for _ in range(8):
            crc = (crc >> 1) ^ 0x8408 if crc & 1 else crc >> 1
    return crc ^ 0xFFFF


def key_parts(key):
    return [(key >> (8 * i)) & 0xFF for i in range(8)]


def decrypt(key, cipher):
    if cipher[0] != 3:
        raise ValueError("version")
    flags = cipher[1]
    parts = key_parts(key)
    last = 0
    block = bytearray()
    for i, c in enumerate(cipher[2:]):
        block.append(c ^ last ^ parts[i % 8])
        last = c
    block = bytes(block[1:])
    if flags & 0x02:
        stored, block = struct.unpack(">H", block[:2])[0], block[2:]
        if stored != crc16_hdlc(block):
            raise ValueError("checksum")
    elif flags & 0x04:
        stored, block = block[:20], block[20:]
        if stored != hashlib.sha1(block).digest():
            raise ValueError("hash")
    if flags & 0x01:
        length = struct.unpack(">I", block[:4])[0]
        block = zlib.decompress(block[4:])
        if len(block) != length:
            raise ValueError("length")
    return block


def encrypt(key, flags, plain):
    payload = plain
    if flags & 0x01:
        payload = struct.pack(">I", len(plain)) + zlib.compress(plain, 9)
    integrity = b""
    if flags & 0x02:
        integrity = struct.pack(">H", crc16_hdlc(payload))
    elif flags & 0x04:
        integrity = hashlib.sha1(payload).digest()
    block = os.urandom(1) + integrity + payload
    parts = key_parts(key)
    last = 0
    out = bytearray([3, flags])
    for i, b in enumerate(block):
        last = b ^ parts[i % 8] ^ last
        out.append(last)
    return bytes(out)


def main(argv):
    assert crc16_hdlc(b"123456789") == 0x906E
    if argv[1] == "decrypt":
        key, source, target = int(argv[2], 0), argv[3], argv[4]
        with open(source, "rb") as f:
            result = decrypt(key, f.read())
    else:
        key, flags, source, target = int(argv[2], 0), int(argv[3], 0), argv[4], argv[5]
        with open(source, "rb") as f:
            result = encrypt(key, flags, f.read())
    with open(target, "wb") as f:
        f.write(result)
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
