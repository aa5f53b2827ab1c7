#!/usr/bin/env python3
"""Writes the demo's card pictures into demo/cards/, or the folder given as
its one argument (card_ID.png, 44x52 RGBA):
each card a framed field in its own colour with its own emblem, drawn from
the table below. The pixels and the PNG bytes are fixed (no time stamp, a
fixed compression level), so running it again changes nothing."""

import math
import os
import struct
import sys
import zlib

W, H = 44, 52

# id: (field colour, emblem colour, emblem)
CARDS = {
    1002: ((46, 94, 58), (222, 210, 120), "arrow"),
    1003: ((70, 76, 96), (200, 200, 210), "shield"),
    1004: ((60, 110, 120), (240, 240, 240), "cross"),
    1005: ((110, 40, 40), (230, 200, 90), "sword"),
    1006: ((120, 70, 30), (250, 120, 60), "axe"),
    1007: ((60, 40, 110), (120, 200, 255), "star"),
    1008: ((90, 100, 40), (250, 250, 160), "eye"),
    1009: ((30, 30, 40), (230, 80, 60), "flame"),
}


def emblem(kind, x, y):
    """True where the emblem covers the pixel (x, y); the centre is (0, 0),
    each axis running from -1 to 1 over the field."""
    ax, ay = abs(x), abs(y)
    if kind == "arrow":
        return (ax < 0.08 and -0.7 < y < 0.6) or (y < -0.35 and ay - 0.35 < 0.35 - ax * 1.2 and y > -0.75) or \
            (y > 0.45 and ax < 0.3 and y < 0.75 and ax > (y - 0.45))
    if kind == "shield":
        return ay < 0.7 and ax < 0.6 * (1 - max(0.0, y) ** 2) and not (ax < 0.4 and ay < 0.5 and ax > 0.3)
    if kind == "cross":
        return (ax < 0.18 and ay < 0.65) or (ay < 0.18 and ax < 0.65)
    if kind == "sword":
        return (ax < 0.08 and -0.75 < y < 0.45) or (0.3 < y < 0.42 and ax < 0.4) or (ax < 0.1 and 0.42 < y < 0.7)
    if kind == "axe":
        return (ax < 0.07 and ay < 0.75) or (0.05 < x < 0.6 and -0.65 < y < -0.05 and (x - 0.05) < 0.6 - ay)
    if kind == "star":
        r = math.hypot(x, y)
        a = math.atan2(y, x)
        return r < 0.32 + 0.38 * (0.5 + 0.5 * math.cos(5 * a))
    if kind == "eye":
        r = math.hypot(x / 0.75, y / 0.4)
        return 0.8 < r < 1 or math.hypot(x, y) < 0.2
    if kind == "flame":
        return y < 0.75 and ax < 0.55 * (1 - ((y + 0.3) / 1.05) ** 2) + 0.08 * math.sin(9 * y)
    raise ValueError(kind)


def picture(field, mark, kind):
    rows = []
    for py in range(H):
        row = bytearray()
        for px in range(W):
            border = px < 2 or py < 2 or px >= W - 2 or py >= H - 2
            inner = px < 4 or py < 4 or px >= W - 4 or py >= H - 4
            if border:
                c = (24, 20, 16, 255)
            elif inner:
                c = (200, 170, 90, 255)
            else:
                x = (px + 0.5 - W / 2) / (W / 2 - 4)
                y = (py + 0.5 - H / 2) / (H / 2 - 4)
                shade = 1.0 - 0.25 * (y + 1) / 2
                if emblem(kind, x, y):
                    c = mark + (255,)
                else:
                    c = tuple(int(v * shade) for v in field) + (255,)
            row += bytes(c)
        rows.append(bytes(row))
    return rows


def png(rows):
    def chunk(tag, data):
        return struct.pack(">I", len(data)) + tag + data + struct.pack(">I", zlib.crc32(tag + data) & 0xFFFFFFFF)

    raw = b"".join(b"\x00" + r for r in rows)
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", W, H, 8, 6, 0, 0, 0)) +
            chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b""))


def main():
    out = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(os.path.abspath(__file__)), "..",
                                                             "demo", "cards")
    os.makedirs(out, exist_ok=True)
    for card, (field, mark, kind) in sorted(CARDS.items()):
        with open(os.path.join(out, "card_%d.png" % card), "wb") as f:
            f.write(png(picture(field, mark, kind)))


if __name__ == "__main__":
    main()
