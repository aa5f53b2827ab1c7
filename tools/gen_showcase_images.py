#!/usr/bin/env python3
"""Writes the showcase's pictures into demo/showcase/ (plain PNG, RGBA).

The pictures are drawn from formulas so they can be made again exactly;
run this only to change them, then tools/gen_resource_map.sh.
"""

import math
import os
import struct
import zlib

OUT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "demo", "showcase")


def png(name, w, h, pixel):
    rows = b""
    for y in range(h):
        rows += b"\0" + b"".join(bytes(pixel(x, y)) for x in range(w))

    def chunk(kind, data):
        c = kind + data
        return struct.pack(">I", len(data)) + c + struct.pack(">I", zlib.crc32(c) & 0xFFFFFFFF)

    data = b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", w, h, 8, 6, 0, 0, 0))
    data += chunk(b"IDAT", zlib.compress(rows, 9)) + chunk(b"IEND", b"")
    with open(os.path.join(OUT, name), "wb") as f:
        f.write(data)


def clamp(v):
    return max(0, min(255, int(v)))


def disc(x, y, n, soft=1.5):
    d = math.hypot(x + 0.5 - n / 2, y + 0.5 - n / 2)
    return clamp((n / 2 - d) / soft * 255)


os.makedirs(OUT, exist_ok=True)
png("ball_base.png", 64, 64, lambda x, y: (60, 40, 90, 255))
png("ball_flow.png", 64, 64, lambda x, y: (40, clamp(140 + 60 * math.sin(x / 5.0)), 230, 255))
png("ball_fifth.png", 64, 64, lambda x, y: (255, 255, 255, clamp(160 - 12 * math.hypot(x - 22, y - 20))))
png("ball_mask.png", 64, 64, lambda x, y: (255, 255, 255, disc(x, y, 64)))
png("heat.png", 64, 64, lambda x, y: (230, 120, 40, 255) if (x // 8 + y // 8) % 2 else (250, 220, 90, 255))
png("mask_normal.png", 32, 32, lambda x, y: (40, 200, 90, 255) if (x // 4) % 2 else (220, 240, 120, 255))
png("mask_shape.png", 64, 64, lambda x, y: (255, 255, 255, 255 if abs(x - 31.5) + abs(y - 31.5) < 30 else 0))
png("spark.png", 16, 16, lambda x, y: (255, 255, 255, disc(x, y, 16, 4)))
png("glyph_page.png", 64, 64, lambda x, y: (255, 255, 255, 255 if (x % 16) in range(2, 14) and (y % 16) in range(2, 14) else 0))
