#!/usr/bin/env python3
"""Sends hand-described Art-Net packets over UDP, built field by field.

argv[1] is a JSON list of packets; without it, every line of standard input
is one such list, and "sent" is printed when its packets are out. Each packet names its source and target
address and may override any field of a well-formed ArtDmx packet:
  src, dst (dotted quads; the target port is 6454)
  id (text, padded with NUL to 8 bytes), op, ver, seq, phys, subuni, net,
  length (the Length field), count (channel bytes actually sent),
  fill: "ramp" (channel i = (i * 7 + 3) % 256) or a byte value.
"""
import json
import socket
import struct
import sys


def packet(p):
    ident = p.get("id", "Art-Net").encode("latin-1")[:8].ljust(8, b"\0")
    length = p.get("length", 512)
    count = p.get("count", length)
    fill = p.get("fill", "ramp")
    if fill == "ramp":
        data = bytes((i * 7 + 3) % 256 for i in range(count))
    else:
        data = bytes([fill]) * count
    # OpCode is little-endian; ProtVer and Length are big-endian.
    head = ident + struct.pack("<H", p.get("op", 0x5000))
    head += struct.pack(">HBBBBH", p.get("ver", 14), p.get("seq", 1), p.get("phys", 0),
                        p.get("subuni", 0), p.get("net", 0), length)
    return head + data


def send(packets, sockets):
    for p in packets:
        src = p["src"]
        if src not in sockets:
            s = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
            s.bind((src, 0))
            sockets[src] = s
        if not p["dst"].startswith("127."):
            sys.exit("refusing to send outside loopback")
        sockets[src].sendto(packet(p), (p["dst"], 6454))


def main():
    sockets = {}
    if len(sys.argv) > 1:
        send(json.loads(sys.argv[1]), sockets)
        return
    for line in sys.stdin:
        send(json.loads(line), sockets)
        print("sent", flush=True)


main()
