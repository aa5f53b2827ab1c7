#!/usr/bin/env python3
"""Writes the title window's dancing skeleton into demo/skeleton/: the
keyframe file "DemoDancer.sdp" and its solid-colour part images.

A body that sways and bobs, an arm on the body that turns once a second,
and a ball that crosses in front of them and changes colour half-way. 30
frames at 30 per second; the title plays it in a loop. Run this only to
change the skeleton, then tools/gen_resource_map.sh.
"""

import os
import struct
import zlib

OUT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "demo", "skeleton")


def png(name, w, h, rgba):
    rows = b"".join(b"\0" + bytes(rgba) * w for _ in range(h))

    def chunk(kind, data):
        c = kind + data
        return struct.pack(">I", len(data)) + c + struct.pack(">I", zlib.crc32(c) & 0xFFFFFFFF)

    data = b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", w, h, 8, 6, 0, 0, 0))
    data += chunk(b"IDAT", zlib.compress(rows, 9)) + chunk(b"IEND", b"")
    with open(os.path.join(OUT, name), "wb") as f:
        f.write(data)


def key(frame, x, y, rot=0.0, scale=1.0):
    return (
        f'      <FrameData Frame="{frame}" PosX="{x:.6f}" PosY="{y:.6f}" ScaleX="{scale:.6f}" '
        f'ScaleY="{scale:.6f}" SkewX="0.000000" SkewY="0.000000" Rot="{rot:.6f}" '
        f'Color="r=255; g=255; b=255" Opacity="255" Visible="1"/>'
    )


# (tag, name, parent tag, anchor, transform keys, image keys)
NODES = [
    (0, "body", -1, (0.5, 0.0),
     [key(0, 0, 0, -12), key(15, 0, 12, 12), key(30, 0, 0, -12)],
     [(0, "dancer_body.png")]),
    (1, "arm", 0, (0.0, 0.5),
     [key(0, 20, 84, 0), key(30, 20, 84, 360)],
     [(0, "dancer_arm.png")]),
    (2, "ball", -1, (0.5, 0.5),
     [key(0, -80, 150, 0, 1.0), key(30, 80, 150, 0, 1.5)],
     [(0, "dancer_ball_red.png"), (15, "dancer_ball_green.png")]),
]


def sdp():
    out = ['<?xml version="1.0" encoding="UTF-8"?>', '<SkeletonParts version="1.0">',
           '  <SkeletonTree version="1.0">']
    out += [f'    <NodeName Tag="{t}" Name="{n}" Type="0"/>' for t, n, *_ in NODES]
    out += [f'    <NodeTier Tag="{t}" ParentTag="{p}"/>' for t, _, p, *_ in NODES]
    out += ['  </SkeletonTree>', '  <SkeletonAction version="1.0" TotalFrame="30" Rate="30">']
    for t, _, _, (ax, ay), keys, _ in NODES:
        out.append(f'    <NodeData Tag="{t}" AnchorX="{ax:.6f}" AnchorY="{ay:.6f}">')
        out += keys
        out.append('    </NodeData>')
    out += ['  </SkeletonAction>', '  <SkeletonSkin version="1.0">']
    for t, *_, images in NODES:
        out.append(f'    <KeyFrameAnim Tag="{t}">')
        out += [f'      <FrameData Frame="{f}" Name="{name}"/>' for f, name in images]
        out.append('    </KeyFrameAnim>')
    out += ['  </SkeletonSkin>', '</SkeletonParts>', '']
    return "\n".join(out)


os.makedirs(OUT, exist_ok=True)
png("dancer_body.png", 40, 100, (150, 80, 200, 255))
png("dancer_arm.png", 70, 14, (240, 190, 60, 255))
png("dancer_ball_red.png", 28, 28, (220, 50, 50, 255))
png("dancer_ball_green.png", 28, 28, (60, 200, 90, 255))
with open(os.path.join(OUT, "DemoDancer.sdp"), "w", newline="\n") as f:
    f.write(sdp())
