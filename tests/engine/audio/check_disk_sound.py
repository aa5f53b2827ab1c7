#!/usr/bin/env python3
"""Runs the host on the demo data with real sound into SDL's disk audio
driver and checks the samples it wrote (44100 Hz, 16-bit, stereo).

The demo plays its 0.25 s effect (880 Hz) at start-up and starts its looped
music (440/660 Hz) half a second later. Run twice, wall-clock paced:
  effects on:  a loud stretch of about 0.25 s at the effect's pitch, silence,
               then the music until the run ends;
  effects off (the player's stored setting): silence, then the music only.
The first run logs the damaged sound file (the second plays no effect at
all) and both run to their frame limit.

Usage: check_disk_sound.py GAME_HOST DEMO_DIR OUT_DIR
"""

import array
import os
import shutil
import subprocess
import sys

RATE = 44100
FRAMES = 80            # game frames of 1/38 s
MUSIC_FRAME = 22       # DEMO_TICK, half a second after start-up
WINDOW = RATE // 100   # 10 ms
LOUD = 300             # peak above which a window is not silence


def fail(msg):
    print("FAIL: " + msg)
    sys.exit(1)


def run(host, demo, out, name, effects_on):
    writable = os.path.join(out, name + "_w")
    os.makedirs(writable)
    if not effects_on:
        # The settings a player who switched the effects off has stored.
        with open(os.path.join(writable, "user_defaults.txt"), "w") as f:
            f.write("IsFirstInit\t1\nSoundEffectEnable\tfalse\n")
    raw = os.path.join(out, name + ".raw")
    capture = os.path.join(out, name + "_capture.txt")
    env = dict(os.environ, SDL_AUDIODRIVER="disk", SDL_DISKAUDIOFILE=raw)
    cmd = [host, "--data", demo, "--writable", writable, "--gl", "recording", "--glyphs", "fake",
           "--audio", "sdl", "--realtime", "--frames", str(FRAMES), "--capture", capture]
    p = subprocess.run(cmd, env=env, stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True)
    if p.returncode != 0:
        fail("%s: the host exited %d:\n%s" % (name, p.returncode, p.stdout))
    if "sound through the sdl backend" not in p.stdout:
        fail("%s: the host did not play through SDL:\n%s" % (name, p.stdout))
    if "ran %d frames" % FRAMES not in p.stdout:
        fail("%s: the run did not reach its frame limit:\n%s" % (name, p.stdout))
    with open(capture) as f:
        logs = [l for l in f if "\tLOG\t" in l]
    damaged = any("broken.wav" in l and "does not decode" in l for l in logs)
    if damaged != effects_on:
        fail("%s: the damaged effect was %slogged:\n%s" % (name, "" if damaged else "not ", "".join(logs)))
    samples = array.array("h")
    with open(raw, "rb") as f:
        samples.frombytes(f.read())
    if sys.byteorder != "little":
        samples.byteswap()
    left = samples[0::2]
    return left


def stretches(left):
    """(start, end) sample indices of the loud stretches, gaps under 30 ms joined."""
    loud = []
    for w in range(len(left) // WINDOW):
        chunk = left[w * WINDOW:(w + 1) * WINDOW]
        loud.append(max(max(chunk), -min(chunk)) > LOUD)
    out = []
    for w, on in enumerate(loud):
        if not on:
            continue
        if out and w - out[-1][1] <= 3:
            out[-1][1] = w + 1
        else:
            out.append([w, w + 1])
    return [(a * WINDOW, b * WINDOW) for a, b in out]


def pitch(left, a, b):
    crossings = sum(1 for i in range(a + 1, b) if (left[i - 1] < 0) != (left[i] < 0))
    return crossings / 2.0 / ((b - a) / RATE)


def seconds(n):
    return n / float(RATE)


def main():
    host, demo, out = sys.argv[1:4]
    shutil.rmtree(out, ignore_errors=True)
    os.makedirs(out)
    # The driver writes at about the wall clock's pace, a little slower on a
    # busy machine; the effect's length is exact, since it is mixed whole.
    music_at_least = 0.75 * (FRAMES - MUSIC_FRAME) / 38.0

    on = run(host, demo, out, "effects_on", True)
    s = stretches(on)
    print("effects on: %.3f s written, loud stretches %s" %
          (seconds(len(on)), [(round(seconds(a), 3), round(seconds(b), 3)) for a, b in s]))
    if len(s) != 2:
        fail("effects on: expected the effect and the music, got %d loud stretches" % len(s))
    (ea, eb), (ma, mb) = s
    if not 0.20 <= seconds(eb - ea) <= 0.32:
        fail("effects on: the effect lasts %.3f s, not about 0.25 s" % seconds(eb - ea))
    if not 800 <= pitch(on, ea, eb) <= 960:
        fail("effects on: the first sound is at %.0f Hz, not the effect's 880 Hz" % pitch(on, ea, eb))
    if seconds(ma - eb) < 0.2:
        fail("effects on: the music started %.3f s after the effect, not with DEMO_TICK" % seconds(ma - eb))
    if seconds(mb - ma) < music_at_least:
        fail("effects on: the music lasts %.3f s, less than %.3f s" % (seconds(mb - ma), music_at_least))
    if not 400 <= pitch(on, ma, mb) <= 700:
        fail("effects on: the music is at %.0f Hz, not between its 440 and 660 Hz" % pitch(on, ma, mb))

    off = run(host, demo, out, "effects_off", False)
    s = stretches(off)
    print("effects off: %.3f s written, loud stretches %s" %
          (seconds(len(off)), [(round(seconds(a), 3), round(seconds(b), 3)) for a, b in s]))
    if len(s) != 1:
        fail("effects off: expected the music alone, got %d loud stretches" % len(s))
    ma, mb = s[0]
    if seconds(mb - ma) < music_at_least:
        fail("effects off: the music lasts %.3f s, less than %.3f s" % (seconds(mb - ma), music_at_least))
    if seconds(ma) < 0.4:
        fail("effects off: sound %.3f s into the run, before the music is due" % seconds(ma))
    print("PASS")


if __name__ == "__main__":
    main()
