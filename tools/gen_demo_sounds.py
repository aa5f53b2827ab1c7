#!/usr/bin/env python3
"""Writes the demo's sounds into demo/sounds/ (16-bit mono WAV, 11025 Hz):
  beep.wav   a 0.25 s tone (an effect)
  tune.wav   0.5 s of two alternating tones (the music; it loops)
  broken.wav a RIFF header over bytes that are no sound (logged, silent)
  click.ogg  a 0.06 s falling click (the buttons' sound key "click"), encoded
             by oggenc (vorbis-tools) with a fixed stream serial
The output is fixed, so running it again changes nothing."""

import math
import os
import struct
import subprocess
import tempfile

RATE = 11025


def wav(samples):
    data = b"".join(struct.pack("<h", s) for s in samples)
    fmt = struct.pack("<HHIIHH", 1, 1, RATE, RATE * 2, 2, 16)
    return (b"RIFF" + struct.pack("<I", 4 + 8 + len(fmt) + 8 + len(data)) + b"WAVE" +
            b"fmt " + struct.pack("<I", len(fmt)) + fmt + b"data" + struct.pack("<I", len(data)) + data)


def tone(freq, seconds, level=0.5):
    n = int(RATE * seconds)
    return [int(round(level * 32767 * math.sin(2 * math.pi * freq * i / RATE))) for i in range(n)]


def main():
    out = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "demo", "sounds")
    os.makedirs(out, exist_ok=True)
    files = {
        "beep.wav": wav(tone(880, 0.25)),
        "tune.wav": wav(tone(440, 0.25) + tone(660, 0.25)),
        # A header that names a format no decoder has, then noise.
        "broken.wav": b"RIFF" + struct.pack("<I", 60) + b"WAVEfmt " + struct.pack("<I", 16) +
                      struct.pack("<HHIIHH", 0x7777, 9, 0, 0, 0, 0) + b"data" + struct.pack("<I", 400) +
                      bytes(range(24)),
    }
    for name, data in files.items():
        with open(os.path.join(out, name), "wb") as f:
            f.write(data)
    # A short falling tone, faded out, for the buttons.
    n = int(RATE * 0.06)
    click = [int(round(0.6 * 32767 * (1 - i / n) * math.sin(2 * math.pi * (1400 - 600 * i / n) * i / RATE)))
             for i in range(n)]
    with tempfile.TemporaryDirectory() as tmp:
        source = os.path.join(tmp, "click.wav")
        with open(source, "wb") as f:
            f.write(wav(click))
        subprocess.run(["oggenc", "-Q", "-s", "1", "-q", "2", "--discard-comments", "-o",
                        os.path.join(out, "click.ogg"), source], check=True)


if __name__ == "__main__":
    main()
