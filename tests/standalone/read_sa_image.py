#!/usr/bin/env python3
"""Reads the memory image a simulated stand-alone device stores (the folder
given as the only argument), standard library only, written from the
image's documented layout: manifest.json (format "RVK-NSA", version 1) and
the custom files under Show1/. Checks the image's own consistency and prints
one JSON object summing it up; exits 1 with a reason on stderr when the
image is not one it can read."""

import json
import os
import sys


def fail(reason):
    print(reason, file=sys.stderr)
    sys.exit(1)


def hour(h):
    if h.get("empty"):
        return None
    return [h["hour"], h["minute"], h["reference"], h["offset"]]


def main():
    folder = sys.argv[1]
    with open(os.path.join(folder, "manifest.json"), "rb") as f:
        image = json.loads(f.read().decode("utf-8"))
    if image.get("format") != "RVK-NSA" or image.get("version") != 1:
        fail("not an image of version 1")
    n = image["channelCount"]
    channels = image["channels"]
    if len(channels) != n:
        fail("%d channel settings for %d channels" % (len(channels), n))

    types, fade, dimmer = {}, [], []
    for i, c in enumerate(channels):
        if c["type"] != -1:
            entry = [c["type"]]
            if c["type"] == 31:
                entry += ["%06x" % c["colorMin"], "%06x" % c["colorMax"], c["name"]]
            types[str(i)] = entry
        if c["fade"]:
            fade.append(i)
        if c["dimmer"]:
            dimmer.append(i)

    pairs = image["highPrecision"]
    for coarse, fine in pairs:
        if not (0 <= coarse < n and 0 <= fine < n):
            fail("16-bit pair outside the channels")

    patch = []
    for e in image["patch"]:
        if e["first"] < 0 or e["first"] + e["count"] > 512 or e["showStart"] + e["count"] > n:
            fail("patch entry outside a universe or the show")
        patch.append([e["showStart"], e["first"], e["count"], e["port"], e["mode"]])

    zones = []
    for z in image["zones"]:
        if any(not (0 <= c < n) for c in z["channels"]):
            fail("zone channel outside the show")
        zones.append([z["name"], z["channels"], z["startScene"]])

    scenes = []
    for s in image["scenes"]:
        if not (0 <= s["zone"] < len(zones)):
            fail("scene of no zone")
        steps = []
        for step in s["steps"]:
            values = bytes.fromhex(step["values"])
            if len(values) != n:
                fail("a step of %d bytes for %d channels" % (len(values), n))
            lit = {str(i): v for i, v in enumerate(values) if v}
            steps.append([step["fade"], step["wait"], lit])
        scenes.append([s["name"], s["zone"], s["index"], s["loopCount"], s["fadeIn"], steps])

    triggers = []
    for t in image["triggers"]:
        conditions = []
        for c in t["conditions"]:
            item = [c["kind"]]
            if "port" in c:
                item += [c["port"], c["mask"]]
            if "scene" in c:
                item.append(c["scene"])
            if "triggerHour" in c:
                item += [hour(c["triggerHour"]), c["startingDay"], c["endingDay"],
                         hour(c["startingHour"]), hour(c["endingHour"]), hour(c["repeat"])]
            conditions.append(item)
        actions = [[a["kind"], a.get("scene", a.get("zone"))] for a in t["actions"]]
        triggers.append([conditions, actions])

    files = {}
    for name in image["files"]:
        if not name.startswith("Show1/") or ".." in name.split("/"):
            fail("file outside Show1: " + name)
        with open(os.path.join(folder, *name.split("/")), "rb") as f:
            files[name] = len(f.read())

    print(json.dumps({"channelCount": n, "types": types, "fade": fade, "dimmer": dimmer,
                      "pairs": pairs, "patch": patch, "zones": zones, "scenes": scenes,
                      "triggers": triggers, "mergeMode": image["mergeMode"], "files": files},
                     sort_keys=True))


if __name__ == "__main__":
    main()
