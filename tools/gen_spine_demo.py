#!/usr/bin/env python3
"""Writes the demo's skeleton animation into demo/spine/ ("DemoSpine.json",
"DemoSpine.atlas" and its page "DemoSpine.png") and the damaged variants
the reader's tests load into tests/engine/scene/spine/data/.

Three bones in a chain (root, arm on the root, hand at the arm's end), three
slots (body, arm, hand), skins "red" and "blue" for the body and the arm
(the hand is in "default"), and two animations: "wave" (1 s: the arm turns
a quarter, the hand switches attachment half-way) and "jump" (0.5 s: the
root jumps on a stepped key, the hand fades through a colour key). The page
is solid squares, so a picture shows exactly where each region went. Run
this only to change the skeleton, then tools/gen_resource_map.sh.
"""

import json
import os
import struct
import zlib

ROOT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..")
DEMO = os.path.join(ROOT, "demo", "spine")
TESTS = os.path.join(ROOT, "tests", "engine", "scene", "spine", "data")

# name: (x, y, w, h, rgba)
REGIONS = {
    "red": (0, 0, 16, 16, (255, 0, 0, 255)),
    "blue": (16, 0, 16, 16, (0, 0, 255, 255)),
    "green": (32, 0, 16, 16, (0, 255, 0, 255)),
    "white": (48, 0, 16, 16, (255, 255, 255, 255)),
}
PAGE_W, PAGE_H = 64, 16


def png(path, w, h, pixel):
    rows = b"".join(b"\0" + b"".join(bytes(pixel(x, y)) for x in range(w)) for y in range(h))

    def chunk(kind, data):
        c = kind + data
        return struct.pack(">I", len(data)) + c + struct.pack(">I", zlib.crc32(c) & 0xFFFFFFFF)

    data = b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", w, h, 8, 6, 0, 0, 0))
    data += chunk(b"IDAT", zlib.compress(rows, 9)) + chunk(b"IEND", b"")
    with open(path, "wb") as f:
        f.write(data)


def page_pixel(x, y):
    for rx, ry, rw, rh, rgba in REGIONS.values():
        if rx <= x < rx + rw and ry <= y < ry + rh:
            return rgba
    return (0, 0, 0, 0)


def atlas(page="DemoSpine.png", regions=REGIONS):
    out = ["", page, f"size: {PAGE_W},{PAGE_H}", "format: RGBA8888", "filter: Nearest,Nearest", "repeat: none"]
    for name, (x, y, w, h, _) in regions.items():
        out += [name, "  rotate: false", f"  xy: {x}, {y}", f"  size: {w}, {h}", f"  orig: {w}, {h}",
                "  offset: 0, 0", "  index: -1"]
    return "\n".join(out) + "\n"


def region(name, w, h, x=0.0, y=0.0):
    return {"name": name, "x": x, "y": y, "width": w, "height": h}


def skeleton():
    return {
        "skeleton": {"hash": "demo", "width": 120, "height": 120},
        "bones": [
            {"name": "root"},
            {"name": "arm", "parent": "root", "length": 40, "rotation": 90},
            {"name": "hand", "parent": "arm", "length": 10, "x": 40},
        ],
        "slots": [
            {"name": "body", "bone": "root", "attachment": "body"},
            {"name": "arm", "bone": "arm", "attachment": "arm"},
            {"name": "hand", "bone": "hand", "color": "ffffffff", "attachment": "hand"},
        ],
        "skins": {
            "default": {"hand": {"hand": region("green", 16, 16), "hand2": region("white", 16, 16)}},
            "red": {"body": {"body": region("red", 24, 24)}, "arm": {"arm": region("red", 40, 8, 20)}},
            "blue": {"body": {"body": region("blue", 24, 24)}, "arm": {"arm": region("blue", 40, 8, 20)}},
        },
        "animations": {
            "wave": {
                "bones": {"arm": {"rotate": [{"time": 0, "angle": 0}, {"time": 1, "angle": 90}]}},
                "slots": {"hand": {"attachment": [{"time": 0, "name": "hand"}, {"time": 0.5, "name": "hand2"}]}},
            },
            "jump": {
                "bones": {"root": {"translate": [{"time": 0, "x": 0, "y": 0, "curve": "stepped"},
                                                 {"time": 0.25, "x": 0, "y": 20, "curve": "stepped"},
                                                 {"time": 0.5, "x": 0, "y": 0}]}},
                "slots": {"hand": {"color": [{"time": 0, "color": "ffffffff"}, {"time": 0.5, "color": "ff000000"}]}},
            },
        },
    }


def write(path, text):
    with open(path, "w") as f:
        f.write(text)


def main():
    os.makedirs(DEMO, exist_ok=True)
    os.makedirs(TESTS, exist_ok=True)
    good = skeleton()
    write(os.path.join(DEMO, "DemoSpine.json"), json.dumps(good, indent=1) + "\n")
    write(os.path.join(DEMO, "DemoSpine.atlas"), atlas())
    png(os.path.join(DEMO, "DemoSpine.png"), PAGE_W, PAGE_H, page_pixel)

    def variant(name, edit):
        s = skeleton()
        edit(s)
        write(os.path.join(TESTS, name), json.dumps(s) + "\n")

    variant("missing_bones.json", lambda s: s.pop("bones"))
    variant("unknown_parent.json", lambda s: s["bones"][2].update(parent="elbow"))
    # hand names arm, arm names hand: each parent is later than or the
    # bone itself once the list is read in order.
    variant("parent_cycle.json", lambda s: s["bones"][1].update(parent="hand"))
    write(os.path.join(TESTS, "page_outside.atlas"), atlas(page="../outside/DemoSpine.png"))
    write(os.path.join(TESTS, "missing_region.atlas"),
          atlas(regions={k: v for k, v in REGIONS.items() if k != "green"}))


if __name__ == "__main__":
    main()
