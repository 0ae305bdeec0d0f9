#!/usr/bin/env python3
"""The controller on a shared venue network, probed as a hostile host there
would: run by venue_probes.sh inside a user and network namespace of its own,
never on the host's network.

The controller (the staged program, offscreen) runs in this namespace with
10.0.0.1/8 on one end of a veth pair and its remote-app server and OSC input
switched on; the other end lies in a second namespace, the attacker's, which
holds 10.0.0.2 and answers for all of 10.128.0.0/9, so that a flood can come
from tens of thousands of source addresses. The controller sends its Art-Net
to 127.0.0.20 here, where this script counts the frames.

Each probe runs for PROBE seconds (ZEN_VENUE_SECONDS, 4 by default), then
the script waits for the controller to settle and checks: the program is
alive, its memory is back within 20 MB of what it held before the probes
(reported only for a sanitized build, whose allocator keeps freed memory on
purpose), the remote server serves a new app, and the Art-Net output kept
coming during the probe: no second without a frame. The rate itself is
reported; a machine busy with other work makes the engine's ticks late, a
flood that starves it stops them. A new app asking while the probe runs must be served too, and a
probe's own figures (what it reports as "ok": false) fail it as well. How
long a new app waited is reported; the wait has a limit only so that a
server that never answers ends the check, sized for a busy two-processor
machine.

The project has a fader and the OSC address "/venue/dimmer" on the dimmer of
all fixtures, and a button whose image is a 3 MB PNG; log.txt exists, and
the settings ask for Art-Net discovery.

    venue_probes.py <build folder> [--sanitized]
    venue_probes.py attack <probe> <seconds>        (inside the attacker's namespace)
"""

import json
import os
import resource
import shutil
import signal
import socket
import struct
import subprocess
import sys
import tempfile
import threading
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
import placed_program  # noqa: E402

TAG = b"Zentrova"
CONTROLLER = "10.0.0.1"
APP = "10.0.0.2"
UDP_PORT, TCP_PORT, OSC_PORT = 2430, 2431, 7000


def request(name, body=b""):
    return TAG + struct.pack("<H", 31) + name.encode().ljust(32, b"\0") + bytes(6) + body


DISCOVERY = TAG + b"\0\0" + struct.pack("<I", 18)
IMAGE_BYTES = 3001978
# How long a request waits for its reply before it counts as never answered:
# a hang guard, far past what a busy two-processor machine needs.
REPLY_GUARD = 5.0
# A new app's whole wait for the show, from its first discovery request.
SERVED_GUARD = 20.0


def source(i):
    """The i-th address of the attacker's spare range."""
    return "10.%d.%d.%d" % (128 + (i >> 16) % 128, (i >> 8) & 255, 1 + i % 254)


def discover(address, timeout=1.0, resend=None):
    """Whether a discovery reply came within the timeout; with `resend`, the
    request goes again that often from the same port, as an app does, and
    a late reply to any of them counts."""
    s = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
    s.bind((address, 0))
    deadline = time.monotonic() + timeout
    try:
        while True:
            s.sendto(DISCOVERY, (CONTROLLER, UDP_PORT))
            left = deadline - time.monotonic()
            if left <= 0:
                return False
            s.settimeout(min(left, resend) if resend else left)
            try:
                return len(s.recvfrom(100)[0]) == 58
            except socket.timeout:
                if not resend:
                    return False
    except OSError:
        return False
    finally:
        s.close()


def connect(address, rcvbuf=None):
    s = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
    if rcvbuf:
        s.setsockopt(socket.SOL_SOCKET, socket.SO_RCVBUF, rcvbuf)
    s.bind((address, 0))
    s.settimeout(2.0)
    s.connect((CONTROLLER, TCP_PORT))
    return s


def read_resource(s, wanted, timeout=1.0):
    """The bytes of the resource, reassembled from its chunks; None when it
    did not come in time."""
    deadline = time.monotonic() + timeout
    buf, data = b"", {}
    while time.monotonic() < deadline:
        while len(buf) >= 48:
            length = struct.unpack("<H", buf[44:46])[0]
            if len(buf) < 48 + length:
                break
            name, more = buf[10:42].split(b"\0")[0], buf[42]
            data[name] = data.get(name, b"") + buf[48:48 + length]
            buf = buf[48 + length:]
            if not more:
                if name == wanted:
                    return data[name]
                data[name] = b""
        s.settimeout(max(0.01, deadline - time.monotonic()))
        try:
            part = s.recv(1 << 16)
        except socket.timeout:
            return None
        except OSError:
            return None
        if not part:
            return None
        buf += part
    return None


def read_show(s, timeout=1.0):
    return read_resource(s, b"show.json", timeout) is not None


def fetch_show(address, timeout=SERVED_GUARD):
    """The show description as the app at the address gets it."""
    discover(address, timeout=REPLY_GUARD, resend=0.2)
    s = connect(address)
    try:
        s.sendall(request("show.json"))
        return read_resource(s, b"show.json", timeout)
    finally:
        s.close()


def image_ids(show):
    ids = []

    def walk(node):
        if isinstance(node, dict):
            if isinstance(node.get("image"), str):
                ids.append(node["image"])
            for value in node.values():
                walk(value)
        elif isinstance(node, list):
            for value in node:
                walk(value)
    walk(json.loads(show))
    return ids


# --- the attacks, run inside the attacker's namespace -------------------------

def attack_churn(seconds):
    """Connect, ask for the show, close; six apps at once."""
    addresses = [source(i) for i in range(6)]
    for a in addresses:
        discover(a)
    end = time.monotonic() + seconds
    count = [0]

    def peer(address, abortive):
        while time.monotonic() < end:
            try:
                s = connect(address)
                s.sendall(request("show.json"))
                if abortive:
                    s.setsockopt(socket.SOL_SOCKET, socket.SO_LINGER, struct.pack("ii", 1, 0))
                s.close()
                count[0] += 1
            except OSError:
                pass
    threads = [threading.Thread(target=peer, args=(a, i % 2 == 1)) for i, a in enumerate(addresses)]
    for t in threads:
        t.start()
    for t in threads:
        t.join()
    return {"connections": count[0]}


def attack_bodies(seconds):
    """100 apps with 8 connections each, every one holding a 1 MB body it never finishes."""
    sockets, accepted = [], 0
    for i in range(100):
        address = source(1000 + i)
        discover(address, timeout=0.05)
        for _ in range(8):
            try:
                s = connect(address)
                s.setblocking(False)
                sockets.append(s)
            except OSError:
                pass
    body = request("update.json", b'{"controls": ["' + b"a" * (1 << 20))
    end = time.monotonic() + seconds
    sent = {}
    while time.monotonic() < end:
        for s in sockets:
            try:
                n = s.send(body[sent.get(s, 0):])
                sent[s] = sent.get(s, 0) + n
            except (BlockingIOError, OSError):
                pass
        time.sleep(0.05)
    for s in sockets:
        accepted += 1 if sent.get(s, 0) > 0 else 0
        s.close()
    return {"connections": len(sockets), "took bytes": accepted}


def attack_nonreaders(seconds):
    """Apps that ask for the show 800 times a second and never read it."""
    sockets = []
    for i in range(4):
        address = source(2000 + i)
        discover(address)
        for _ in range(8):
            try:
                sockets.append(connect(address, rcvbuf=4096))
            except OSError:
                pass
    end = time.monotonic() + seconds
    asked = 0
    while time.monotonic() < end:
        for s in sockets:
            try:
                s.setblocking(False)
                s.send(request("show.json"))
                asked += 1
            except OSError:
                pass
        time.sleep(max(0.0, len(sockets) / 800.0))
    for s in sockets:
        s.close()
    return {"asked": asked}


def attack_updates(seconds):
    """One app sending update.json as fast as it can."""
    discover(APP)
    s = connect(APP)
    one = request("update.json", b'{"controls":[{"uuid":"{00000000-0000-0000-0000-000000000000}","value":0.5}]}')
    burst = one * 1000
    end = time.monotonic() + seconds
    sent = 0
    s.settimeout(0.5)
    while time.monotonic() < end:
        try:
            s.sendall(burst)
            sent += 1000
        except OSError:
            break
    s.close()
    return {"updates": sent, "per second": int(sent / seconds)}


def attack_halfsent(seconds):
    """Connections that begin a request and never end it."""
    sockets = []
    for i in range(4):
        address = source(3000 + i)
        discover(address)
        for _ in range(8):
            try:
                s = connect(address)
                s.sendall(request("show.json")[:20])
                sockets.append(s)
            except OSError:
                pass
    time.sleep(seconds)
    for s in sockets:
        s.close()
    return {"connections": len(sockets)}


DISCOVERY_FLOOD_PER_SECOND = 20000


def attack_discovery(seconds):
    """Discovery requests from 65,000 source addresses; meanwhile an app
    that was served before asks ten times and must be answered."""
    show = fetch_show(APP)
    known = {"asked": 0, "answered": 0}

    def known_app():
        time.sleep(min(1.0, seconds / 4))
        for _ in range(10):
            known["asked"] += 1
            start = time.monotonic()
            # Each request waits for the reply to the one before and comes
            # at least this long after it: however late the controller
            # reads them, no second holds more than the app's own limit of
            # four. A reply refused never comes; the wait only ends that.
            known["answered"] += 1 if discover(APP, timeout=REPLY_GUARD) else 0
            time.sleep(max(0.0, 0.36 - (time.monotonic() - start)))
    helper = threading.Thread(target=known_app)
    helper.start()
    began = time.monotonic()
    end = began + seconds
    sent, i = 0, 0
    while time.monotonic() < end or helper.is_alive():
        # The same flood on a fast or a busy machine: a fixed rate, not as
        # fast as this loop happens to run.
        if sent > DISCOVERY_FLOOD_PER_SECOND * (time.monotonic() - began):
            time.sleep(0.001)
            continue
        s = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
        try:
            s.bind((source(10000 + i % 65000), 0))
            s.sendto(DISCOVERY, (CONTROLLER, UDP_PORT))
            sent += 1
        except OSError:
            pass
        s.close()
        i += 1
    helper.join()
    return {"ok": show is not None and known["answered"] >= 3, "datagrams": sent, "sources": min(i, 65000),
            "known app answered": "%d of %d" % (known["answered"], known["asked"])}


def attack_osc(seconds):
    """OSC messages with distinct 64 KB address patterns, 2,000 a second
    (128 MB/s: beyond that the probe measures the link, not the program)."""
    s = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
    s.bind((APP, 0))
    start = time.monotonic()
    end = start + seconds
    sent = 0
    while time.monotonic() < end:
        if sent > (time.monotonic() - start) * 2000:
            time.sleep(0.001)
            continue
        address = ("/x*/%d/" % sent).encode() + b"[ab]" * 16000
        address += b"\0" * (4 - len(address) % 4)
        try:
            s.sendto(address[:65000 - 16] + b"\0\0\0\0,i\0\0" + struct.pack(">i", sent), (CONTROLLER, OSC_PORT))
        except OSError:
            pass
        sent += 1
    return {"datagrams": sent}


def attack_idlelock(seconds):
    """Four addresses discover, then hold ten connections each that send nothing."""
    sockets = []
    for i in range(4):
        address = source(4000 + i)
        discover(address)
        for _ in range(10):
            try:
                sockets.append(connect(address))
            except OSError:
                pass
    time.sleep(seconds)
    still = 0
    for s in sockets:
        s.setblocking(False)
        try:
            still += 1 if s.recv(1) == b"" else 0
        except BlockingIOError:
            still += 1
        except OSError:
            pass
        s.close()
    return {"connections": len(sockets), "open at the end": still}


def biggest_image(address):
    show = fetch_show(address)
    ids = image_ids(show) if show else []
    return ids[-1] if ids else None


def attack_slowreader(seconds):
    """App A reads at 1 MB/s and asks for nothing; app B asks for the big
    image every 50 ms and reads at full speed. A must not be dropped."""
    a_address, b_address = source(5000), source(5001)
    image = biggest_image(b_address)
    if not image:
        return {"ok": False, "error": "no image in the show"}
    discover(a_address)
    a = connect(a_address, rcvbuf=16384)
    a.setblocking(False)
    b = connect(b_address)
    b.setblocking(False)
    a_bytes, b_bytes, a_closed = 0, 0, False
    end = time.monotonic() + seconds
    ask = request("image/" + image)
    while time.monotonic() < end:
        try:
            b.send(ask)
        except OSError:
            pass
        period = time.monotonic() + 0.05
        budget = 50 * 1024
        while time.monotonic() < period:
            try:
                part = a.recv(min(budget, 1 << 16)) if budget > 0 else None
                if part == b"":
                    a_closed = True
                elif part:
                    a_bytes += len(part)
                    budget -= len(part)
            except BlockingIOError:
                pass
            except OSError:
                a_closed = True
            try:
                b_bytes += len(b.recv(1 << 20))
            except OSError:
                pass
            time.sleep(0.002)
    a.close()
    b.close()
    return {"ok": not a_closed and a_bytes > 0, "A read": a_bytes, "A dropped": a_closed, "B read": b_bytes}


def attack_bigimage(seconds):
    """One app alone asks for the 3 MB image."""
    address = source(5100)
    image = biggest_image(address)
    if not image:
        return {"ok": False, "error": "no image in the show"}
    s = connect(address)
    s.sendall(request("image/" + image))
    data = read_resource(s, ("image/" + image).encode(), timeout=max(seconds, SERVED_GUARD))
    s.close()
    size = len(data) if data is not None else 0
    return {"ok": size == IMAGE_BYTES, "bytes": size}


def attack_oscvalues(seconds):
    """Values no fader can take, on the OSC address of a group dimmer; the
    show description afterwards must hold a number for every value."""
    s = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
    s.bind((APP, 0))
    address = b"/venue/dimmer\0\0\0"
    floats = [float("nan"), float("inf"), -float("inf"), 3.4e38, -3.4e38]
    doubles = [float("nan"), float("inf"), -float("inf"), 1e308, -1e308]
    ints = [2 ** 31 - 1, -2 ** 31]
    longs = [2 ** 63 - 1, -2 ** 63]
    messages = [address + b",f\0\0" + struct.pack(">f", v) for v in floats]
    messages += [address + b",d\0\0" + struct.pack(">d", v) for v in doubles]
    messages += [address + b",i\0\0" + struct.pack(">i", v) for v in ints]
    messages += [address + b",h\0\0" + struct.pack(">q", v) for v in longs]
    end = time.monotonic() + seconds
    sent, nulls, shows = 0, 0, 0
    while time.monotonic() < end:
        for m in messages:
            s.sendto(m, (CONTROLLER, OSC_PORT))
            sent += 1
            time.sleep(0.02)
        time.sleep(0.2)
        show = fetch_show(APP)
        if show is not None:
            shows += 1
            nulls += show.count(b"null")
    s.close()
    return {"ok": shows > 0 and nulls == 0, "sent": sent, "shows": shows, "nulls": nulls}


def attack_logflood(seconds):
    """Refused connections and garbage requests as fast as they go."""
    address = source(6000)
    discover(address)
    stranger = source(6001)
    end = time.monotonic() + seconds
    count = 0
    while time.monotonic() < end:
        for a in (address, stranger):
            try:
                s = connect(a)
                s.sendall(b"garbage" * 10 + request("nothing.json"))
                s.close()
                count += 1
            except OSError:
                pass
    return {"connections": count}


def attack_emfile(seconds):
    """90 connections while the controller has almost no descriptor left
    (the controller's side sets its limit)."""
    sockets = []
    for i in range(12):
        discover(source(7000 + i), timeout=0.2)
    end = time.monotonic() + seconds
    while time.monotonic() < end:
        if len(sockets) < 90:
            try:
                s = connect(source(7000 + len(sockets) % 12))
                s.setblocking(False)
                sockets.append(s)
            except OSError:
                pass
        else:
            time.sleep(0.05)
    for s in sockets:
        s.close()
    return {"connections": len(sockets)}


ATTACKS = {
    "churn": attack_churn,
    "bodies": attack_bodies,
    "nonreaders": attack_nonreaders,
    "updates": attack_updates,
    "halfsent": attack_halfsent,
    "discovery": attack_discovery,
    "osc": attack_osc,
    "idlelock": attack_idlelock,
    "slowreader": attack_slowreader,
    "bigimage": attack_bigimage,
    "oscvalues": attack_oscvalues,
    "logflood": attack_logflood,
    "emfile": attack_emfile,
}
PROBES = [name for name in ATTACKS]


def attack_answer(seconds):
    """Not an attack: how long a new app waits for the show, waiting at most
    the given seconds for each answer."""
    return {"seconds": answer_time(seconds if seconds > 0 else 1.0)}


def answer_time(wait):
    """Seconds until a new app has the show, or None when it did not have it
    within `wait`, a hang guard."""
    start = time.monotonic()
    # As an app does: the request again while no reply has come.
    if not discover(APP, timeout=wait, resend=0.2):
        print("no discovery reply", file=sys.stderr)
        return None
    # A connection refused or timed out while a probe fills the backlog is
    # tried again, as an app would.
    while True:
        try:
            s = connect(APP)
            break
        except OSError:
            if time.monotonic() - start > wait:
                print("no connection", file=sys.stderr)
                return None
            time.sleep(0.1)
    try:
        s.sendall(request("show.json"))
        ok = read_show(s, timeout=max(1.0, wait - (time.monotonic() - start)))
        s.close()
    except OSError:
        return None
    return time.monotonic() - start if ok else None


# --- the controller's side ----------------------------------------------------

def run(command, check=True):
    result = subprocess.run(command, capture_output=True, text=True)
    if check and result.returncode != 0:
        print("SETUP-FAILED:", " ".join(command), result.stderr.strip())
        # Skipped only where the machine makes no such namespaces (test.sh
        # says which it does).
        sys.exit(1 if "netns" in os.environ.get("ZEN_MACHINE_HAS", "").split() else 77)
    return result


class Frames(threading.Thread):
    """Counts the Art-Net frames of universe 0 as they arrive."""

    def __init__(self):
        super().__init__(daemon=True)
        self.rx = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
        self.rx.setsockopt(socket.SOL_SOCKET, socket.SO_RCVBUF, 8 << 20)
        self.rx.bind(("127.0.0.20", 6454))
        self.times = []
        self.lock = threading.Lock()

    def run(self):
        while True:
            data = self.rx.recv(1024)
            if len(data) >= 18 and data[:8] == b"Art-Net\0" and struct.unpack_from("<H", data, 14)[0] == 0:
                with self.lock:
                    self.times.append(time.monotonic())

    def between(self, a, b):
        with self.lock:
            stamps = [t for t in self.times if a <= t <= b]
        # The window's own ends count, so that output that stopped before
        # the probe ended shows as a gap.
        edges = [a] + stamps + [b]
        gaps = [y - x for x, y in zip(edges, edges[1:])]
        return len(stamps) / max(b - a, 1e-6), max(gaps)


def thread_ticks(pid):
    """CPU clock ticks so far of each thread of the process."""
    ticks = {}
    for task in os.listdir("/proc/%d/task" % pid):
        try:
            with open("/proc/%d/task/%s/stat" % (pid, task)) as f:
                fields = f.read().rsplit(")", 1)[1].split()
            ticks[task] = int(fields[11]) + int(fields[12])
        except (OSError, IndexError, ValueError):
            pass
    return ticks


def busiest_thread(pid, before, seconds):
    """The largest share of a core any thread took since `before`, and the
    thread's name."""
    after = thread_ticks(pid)
    hz = os.sysconf("SC_CLK_TCK")
    share, name = 0.0, "-"
    for t in after:
        mine = (after[t] - before.get(t, 0)) / hz / seconds
        if mine > share:
            share = mine
            try:
                with open("/proc/%d/task/%s/comm" % (pid, t)) as f:
                    name = f.read().strip()
            except OSError:
                name = t
    return share, name


def udp_ports(pid):
    """The UDP ports the process's own sockets are bound to."""
    inodes = set()
    for fd in os.listdir("/proc/%d/fd" % pid):
        try:
            link = os.readlink("/proc/%d/fd/%s" % (pid, fd))
        except OSError:
            continue
        if link.startswith("socket:["):
            inodes.add(link[8:-1])
    ports = set()
    with open("/proc/%d/net/udp" % pid) as f:
        for line in f.readlines()[1:]:
            fields = line.split()
            if fields[9] in inodes:
                ports.add(int(fields[1].split(":")[1], 16))
    return ports


def rss_kb(pid):
    with open("/proc/%d/status" % pid) as f:
        for line in f:
            if line.startswith("VmRSS:"):
                return int(line.split()[1])
    return 0


def main():
    build = os.path.abspath(sys.argv[1])
    # A sanitized build keeps freed memory on purpose: its memory is only
    # reported.
    sanitized = "--sanitized" in sys.argv
    # Output that kept coming has no gap near this; a machine busy with other
    # work makes ticks late (and the rate, which is reported, lower), but a
    # flood that starves the engine stops it.
    longest_gap = 1.0
    seconds = float(os.environ.get("ZEN_VENUE_SECONDS", "4"))
    program = os.path.join(build, "stage/Zentrova5/Zentrova5")
    writer = os.path.join(build, "bench/whole_program_project")
    for needed in (program, writer):
        if not os.access(needed, os.X_OK):
            print("SETUP-FAILED: no", needed)
            sys.exit(77)

    # A sanitized build's leak report at exit would fail the project writer;
    # what this script looks for are crashes, growth and silence.
    os.environ["ASAN_OPTIONS"] = ":".join(filter(None, [os.environ.get("ASAN_OPTIONS", ""), "detect_leaks=0"]))
    folder = tempfile.mkdtemp(prefix="venue-", dir=build)
    holder = None
    controller = None
    try:
        run(["ip", "link", "set", "lo", "up"])
        holder = subprocess.Popen(["unshare", "-n", "sh", "-c", "echo ready; exec sleep 600"],
                                  stdout=subprocess.PIPE, text=True)
        holder.stdout.readline()
        pid = str(holder.pid)
        attacker = ["nsenter", "-t", pid, "-n"]
        for command in (["ip", "link", "add", "ven0", "type", "veth", "peer", "name", "ven1"],
                        ["ip", "addr", "add", CONTROLLER + "/8", "dev", "ven0"],
                        ["ip", "link", "set", "ven0", "up"],
                        ["ip", "link", "set", "ven1", "netns", pid],
                        attacker + ["ip", "link", "set", "lo", "up"],
                        attacker + ["ip", "addr", "add", APP + "/8", "dev", "ven1"],
                        attacker + ["ip", "link", "set", "ven1", "up"],
                        attacker + ["ip", "route", "add", "local", "10.128.0.0/9", "dev", "lo"]):
            run(command)

        # The program in a folder of its own, as bench/whole-program.sh lays it.
        stage = os.path.join(folder, "stage")
        placed_program.place_staged_controller(build, stage)
        with open(os.path.join(stage, "Zentrova5/_global.ini"), "w") as ini:
            ini.write("[General]\nOEM=ZENTROVA\nratio=1\nlanguage=0\nremoteName=Venue\nremoteEnabled=true\n"
                      "[WebService]\nBaseUrl=https://127.0.0.1:9\n"
                      "[ArtNet]\nDiscovery=true\n"
                      "[OSC]\nOSCIntput=true\nIncomingPort=%d\nOSCOutput=false\n" % OSC_PORT)
        home = os.path.join(folder, "home")
        os.makedirs(home)
        env = dict(os.environ, QT_QPA_PLATFORM="offscreen", HOME=home,
                   XDG_DATA_HOME=os.path.join(home, "data"), XDG_CONFIG_HOME=os.path.join(home, "config"),
                   XDG_STATE_HOME=os.path.join(home, "state"), ZEN_SHM_SUFFIX="venue%d" % os.getpid())
        project = os.path.join(folder, "venue.pxr")
        # Four universes: enough output to watch, little enough that a sanitized
        # build starts at once.
        image = os.path.join(folder, "lamp.png")
        with open(image, "wb") as f:
            f.write(b"\x89PNG\r\n\x1a\n" + os.urandom(IMAGE_BYTES - 8))
        run(["timeout", "300", writer, project, "127.0.0.20", "4", image])
        log_path = os.path.join(home, "state", "Zentrova5", "log.txt")
        os.makedirs(os.path.dirname(log_path), exist_ok=True)
        open(log_path, "w").close()

        frames = Frames()
        frames.start()
        log = open(os.path.join(folder, "controller.log"), "w")
        controller = subprocess.Popen([os.path.join(stage, "Zentrova5/Zentrova5"), project], env=env,
                                      stdout=log, stderr=subprocess.STDOUT)
        deadline = time.monotonic() + 120
        while not frames.times and time.monotonic() < deadline and controller.poll() is None:
            time.sleep(0.1)
        if not frames.times:
            print("FAIL: no Art-Net frame from the controller")
            return 1
        time.sleep(3)
        baseline = rss_kb(controller.pid)

        def served_in():
            result = subprocess.run(attacker + [sys.executable, os.path.abspath(__file__), "attack", "answer",
                                                str(SERVED_GUARD)],
                                    capture_output=True, text=True, timeout=3 * SERVED_GUARD)
            try:
                return json.loads(result.stdout)["seconds"]
            except (ValueError, KeyError):
                return None

        # The program builds its screens after the first frame: the server
        # answers once that is done.
        first, settled = None, time.monotonic() + 60
        while first is None and time.monotonic() < settled and controller.poll() is None:
            first = served_in()
        time.sleep(1)
        baseline = rss_kb(controller.pid)
        print("controller up, %d MB, a new app served in %s s" % (baseline // 1024,
                                                               "%.2f" % first if first is not None else "never"))
        failures = 0 if first is not None else 1
        # Discovery by ArtPoll is asked for in the settings and has no part
        # here: the Art-Net port stays closed without an input universe.
        artnet_bound = 6454 in udp_ports(controller.pid)
        print("Art-Net discovery asked for: port 6454 %s" % ("bound (FAIL)" if artnet_bound else "not bound"))
        failures += 1 if artnet_bound else 0

        for name in PROBES:
            limit = None
            if name == "emfile":
                # Just above what the controller holds now.
                limit = resource.prlimit(controller.pid, resource.RLIMIT_NOFILE)
                in_use = len(os.listdir("/proc/%d/fd" % controller.pid))
                resource.prlimit(controller.pid, resource.RLIMIT_NOFILE, (in_use + 16, limit[1]))
            log_before = os.path.getsize(log_path) if os.path.exists(log_path) else 0
            ticks = thread_ticks(controller.pid)
            a = time.monotonic()
            attack = subprocess.Popen(attacker + ["timeout", str(int(seconds * 4 + 60)), sys.executable,
                                                  os.path.abspath(__file__), "attack", name, str(seconds)],
                                      stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True)
            time.sleep(seconds / 2)
            during = served_in() if controller.poll() is None else None
            # Asked while the probe ran; on a busy machine the answer may
            # come after it ended, which is said, not judged.
            probe_over = attack.poll() is not None
            out, err = attack.communicate()
            result = subprocess.CompletedProcess(attack.args, attack.returncode, out, err)
            b = time.monotonic()
            busiest, busiest_name = (busiest_thread(controller.pid, ticks, b - a) if controller.poll() is None
                                     else (0.0, "-"))
            log_grew = (os.path.getsize(log_path) if os.path.exists(log_path) else 0) - log_before
            if limit is not None and controller.poll() is None:
                resource.prlimit(controller.pid, resource.RLIMIT_NOFILE, limit)
            fps, gap = frames.between(a + 0.5, b)
            peak = rss_kb(controller.pid) if controller.poll() is None else 0
            time.sleep(2)
            alive = controller.poll() is None
            rss = rss_kb(controller.pid) if alive else 0
            served = served_in() if alive else None
            grew = (rss - baseline) / 1024.0
            ok_memory = grew <= 20 or sanitized
            try:
                own = json.loads(result.stdout).get("ok", True)
            except ValueError:
                own = False
            # At most 100 KB of log in 20 s of any flood.
            log_per_20s = log_grew * 20.0 / max(b - a, 1e-6)
            ok_log = log_per_20s <= 100 * 1024
            # Out of descriptors nothing may spin; the figure is the optimised
            # build's, a sanitized one is only reported.
            ok_cpu = name != "emfile" or busiest <= 0.2 or sanitized
            ok = (alive and served is not None and during is not None and gap <= longest_gap and ok_memory
                  and own and ok_log and ok_cpu)
            failures += 0 if ok else 1
            print("%-10s %s  %s  frames %.1f/s (longest gap %s ms)  memory %+.1f MB (peak %+.1f)  new app during %s, after %s"
                  "  log %+d B (%.0f KB/20 s)  busiest thread %s %.0f%%  %s" % (
                name, "ok  " if ok else "FAIL", result.stdout.strip() or result.stderr.strip()[-200:],
                fps, "%.0f" % (gap * 1000) if gap else "-", grew, (peak - baseline) / 1024.0,
                ("%.2f s" % during + (" (the probe had ended)" if probe_over else "")) if during is not None
                else "not served",
                "%.2f s" % served if served is not None else "not served",
                log_grew, log_per_20s / 1024, busiest_name, busiest * 100, "" if alive else "DEAD"))
            sys.stdout.flush()
            if not alive:
                break
        print("%d of %d probes failed" % (failures, len(PROBES) + 2))
        return 1 if failures else 0
    finally:
        if controller and controller.poll() is None:
            controller.send_signal(signal.SIGTERM)
            try:
                controller.wait(10)
            except subprocess.TimeoutExpired:
                controller.kill()
        if holder:
            holder.kill()
        shutil.rmtree(folder, ignore_errors=True)


if __name__ == "__main__":
    if len(sys.argv) > 1 and sys.argv[1] == "attack":
        ATTACKS["answer"] = attack_answer
        print(json.dumps(ATTACKS[sys.argv[2]](float(sys.argv[3]))))
        sys.exit(0)
    sys.exit(main())
