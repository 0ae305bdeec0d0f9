#!/usr/bin/env python3
"""A second, independent implementation of the profile cipher.

The C++ test runs it on the same input and compares bytes, so a fault that
the C++ code shares with its own vectors still shows. Usage:
    rezerivu.py KEY < plain > transformed      (KEY may be "")
"""
import sys

SEED = (0x5A3C96E1, 0x2F81D47B, 0xC6E0935D)
FEEDBACK = (0x0D4E3B27, 0x01A7C5E9, 0x2B6D1F83)
SET = (0xE0000000, 0xF8000000, 0xC0000000)
KEEP = tuple(~s & 0xFFFFFFFF for s in SET)
DEFAULT_KEY = "q7Mz#Lk2Tw9!"
M32 = 0xFFFFFFFF


def key_byte(ch):
    code = ord(ch)
    b = code if code <= 0xFF else 0
    return b | 0xFFFFFF00 if b & 0x80 else b


def registers(key):
    work = key if key else DEFAULT_KEY
    n = 0
    while len(work) < 20:
        work += work[n]
        n += 1
    regs = list(SEED)
    for i in range(4):
        for r in range(3):
            regs[r] = ((regs[r] << 8) & M32) | key_byte(work[4 * r + i])
    return [regs[r] if regs[r] else SEED[r] for r in range(3)]


def clock(regs, r):
    if regs[r] & 1:
        regs[r] = ((regs[r] ^ FEEDBACK[r]) >> 1) | SET[r]
        return 1
    regs[r] = (regs[r] >> 1) & KEEP[r]
    return 0


def transform(key, data):
    regs = registers(key)
    out = bytearray()
    for byte in data:
        ob, oc, k = regs[1] & 1, regs[2] & 1, 0
        for _ in range(8):
            if clock(regs, 0):
                ob = clock(regs, 1)
            else:
                oc = clock(regs, 2)
            k = ((k << 1) | (ob ^ oc)) & 0xFF
        t = byte ^ k
        out.append(t if t else byte)
    return bytes(out)


if __name__ == "__main__":
    key = sys.argv[1] if len(sys.argv) > 1 else ""
    sys.stdout.buffer.write(transform(key, sys.stdin.buffer.read()))
