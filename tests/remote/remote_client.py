#!/usr/bin/env python3
"""A remote-control app as the protocol tables describe it, standard library
only. It plays one session against a controller (on 127.0.0.1 unless the
arguments name its address, the client's own and one that never sent a
discovery request) and prints one
JSON line per check: {"check": name, "ok": bool, ...}. Lines that ask the
test to act start with {"ask": ...}; the test answers on stdin."""

import json
import socket
import struct
import sys
import time
import zlib

TAG = b"Zentrova"
HEADER = 48
CHUNK = 65535


def report(check, ok, **extra):
    extra.update({"check": check, "ok": bool(ok)})
    print(json.dumps(extra), flush=True)


SERVER = "127.0.0.1"
OWN = "127.0.0.1"
STRANGER = "127.0.0.2"


def discovery(udp_port, payload, timeout=0.4):
    s = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
    s.bind((OWN, 0))
    s.settimeout(timeout)
    s.sendto(payload, (SERVER, udp_port))
    try:
        data, _ = s.recvfrom(2048)
    except socket.timeout:
        data = None
    s.close()
    return data


def request(name, body=b""):
    return TAG + struct.pack("<H", 31) + name.encode().ljust(32, b"\0") + bytes(6) + body


class Reader:
    def __init__(self, sock):
        self.sock = sock
        self.buf = b""

    def fill(self, n, deadline):
        while len(self.buf) < n:
            self.sock.settimeout(max(0.01, deadline - time.time()))
            try:
                part = self.sock.recv(1 << 16)
            except socket.timeout:
                return False
            if not part:
                return False
            self.buf += part
        return True

    def resource(self, timeout=5.0):
        """(name, data, flags ok) of the next whole resource, or None."""
        deadline = time.time() + timeout
        data = b""
        flags_ok = True
        while True:
            if not self.fill(HEADER, deadline):
                return None
            head = self.buf[:HEADER]
            tag, code = head[:8], struct.unpack("<H", head[8:10])[0]
            name = head[10:42].split(b"\0")[0].decode()
            more, zero1, length, zero2 = head[42], head[43], struct.unpack("<H", head[44:46])[0], head[46:48]
            flags_ok = flags_ok and tag == TAG and code == 32 and zero1 == 0 and zero2 == b"\0\0"
            if not self.fill(HEADER + length, deadline):
                return None
            data += self.buf[HEADER:HEADER + length]
            self.buf = self.buf[HEADER + length:]
            flags_ok = flags_ok and ((more == 1 and length == CHUNK) or (more == 0 and length < CHUNK) or
                                     (more == 0 and length == 0))
            if not more:
                return name, data, flags_ok


def connect(tcp_port, source=None):
    s = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
    s.bind((source or OWN, 0))
    s.connect((SERVER, tcp_port))
    return s


def closed_by_peer(sock, timeout=3.0):
    sock.settimeout(timeout)
    try:
        return sock.recv(1) == b""
    except (ConnectionResetError, BrokenPipeError):
        return True
    except socket.timeout:
        return False


def show_served(reader, sock):
    # A request that shares the server's buffer with refused bytes goes with
    # them; ask again a few times.
    for _ in range(5):
        sock.sendall(request("show.json"))
        got = reader.resource(timeout=1.0)
        if got is not None and got[0] == "show.json":
            return "pages" in json.loads(got[1])
    return False


def png_scanline(png):
    pos, idat = 8, b""
    while pos < len(png):
        length = struct.unpack(">I", png[pos:pos + 4])[0]
        kind = png[pos + 4:pos + 8]
        if kind == b"IDAT":
            idat += png[pos + 8:pos + 8 + length]
        pos += 12 + length
    return zlib.decompress(idat).hex()


def ask(what):
    print(json.dumps({"ask": what}), flush=True)
    sys.stdin.readline()


def main():
    global SERVER, OWN, STRANGER
    udp_port, tcp_port, image_id, fader = int(sys.argv[1]), int(sys.argv[2]), sys.argv[3], sys.argv[4]
    if len(sys.argv) > 7:
        SERVER, OWN, STRANGER = sys.argv[5:8]

    report("protocol 17 unanswered", discovery(udp_port, TAG + b"\0\0" + struct.pack("<I", 17)) is None)
    report("13 bytes unanswered", discovery(udp_port, (TAG + b"\0\0" + struct.pack("<I", 18))[:13]) is None)
    reply = discovery(udp_port, TAG + b"\0\0" + struct.pack("<I", 18), timeout=3.0) or b""
    report("discovery reply", len(reply) == 58 and reply[8:10] == b"\xc9\x00" and
           struct.unpack("<H", reply[56:58])[0] == tcp_port, size=len(reply),
           value=struct.unpack("<H", reply[30:32])[0] if len(reply) == 58 else None)

    stranger = connect(tcp_port, STRANGER)
    report("undiscovered app closed", closed_by_peer(stranger))
    stranger.close()

    sock = connect(tcp_port)
    reader = Reader(sock)
    sock.sendall(request("show.json"))
    got = reader.resource()
    show = json.loads(got[1]) if got else {}
    controls = sum(len(p["controls"]) for p in show.get("pages", []))
    report("show.json", got is not None and got[2] and len(got[1]) > CHUNK, controls=controls)

    sock.sendall(request("image/" + image_id))
    got = reader.resource()
    report("red png", got is not None and png_scanline(got[1]) == "00ff0000")

    # Cut at the array boundary; applied once, and not sent back.
    body = json.dumps({"controls": [{"uuid": fader, "value": 0.75}]}).encode()
    cut = body.index(b"[") + 1
    sock.sendall(request("update.json", body[:cut]))
    time.sleep(0.1)
    sock.sendall(body[cut:])
    report("no echo", reader.resource(timeout=1.0) is None)
    ask("fader applied")

    ask("move fader")
    got = reader.resource()
    moved = json.loads(got[1]) if got else {}
    report("controller change", got is not None and got[0] == "update.json" and
           moved.get("controls", [{}])[0].get("uuid") == fader and reader.resource(timeout=0.3) is None)

    # Bad input; a show is served after each.
    bad = connect(tcp_port)
    bad.sendall(request("show.json")[:20])
    time.sleep(0.3)
    bad.close()
    report("truncated header then silence", show_served(reader, sock))
    sock.sendall(b"Wrongtag" + request("show.json")[8:])
    time.sleep(0.2)
    report("wrong tag", show_served(reader, sock))
    sock.sendall(request("x.json"))
    time.sleep(0.2)
    report("unknown resource", show_served(reader, sock))
    # More than any app sends: the server closes the connection, and a new
    # one is served.
    try:
        sock.sendall(request("update.json", b'{"controls": ["' + b"a" * (2 << 20)))
    except (ConnectionResetError, BrokenPipeError):
        pass
    dropped = closed_by_peer(sock)
    sock.close()
    sock = connect(tcp_port)
    reader = Reader(sock)
    report("2 MiB body", dropped and show_served(reader, sock))
    sock.sendall(request("update.json", b'{"controls": []} garbage'))
    time.sleep(0.2)
    report("garbage after a document", show_served(reader, sock))

    more = [connect(tcp_port) for _ in range(7)]
    ninth = connect(tcp_port)
    report("ninth connection closed", closed_by_peer(ninth))
    for s in more + [ninth, sock]:
        s.close()


if __name__ == "__main__":
    main()
