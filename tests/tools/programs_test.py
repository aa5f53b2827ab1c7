#!/usr/bin/env python3
"""The programs as a user meets them.

usage: programs_test.py CASE SOURCE_DIR DEMO_DIR WORK_DIR PROGRAM...
  help         every program: --help exits 0 naming each option of its parser,
               a wrong option exits 2 with one line naming it (and the synopsis)
  host_data    game_host on folders without data: exit 2, one line, fast;
               no temporary writable folder left behind by ten runs
  server_live  game_test_server run as a child: a REQ line is readable while
               it serves, the summary after SIGTERM
"""
import os
import shutil
import signal
import socket
import struct
import subprocess
import sys
import tempfile
import time


def fail(msg):
    print("FAIL: " + msg)
    sys.exit(1)


def run(args, **kw):
    return subprocess.run(args, capture_output=True, text=True, timeout=60, **kw)


def check_help(programs, source):
    by_name = {os.path.basename(p): p for p in programs}
    # The shell scripts: their options, and an argument each refuses at once.
    scripts = [
        (os.path.join(source, "tools/update-shots.sh"), ["--help", "BUILD_DIR"], "--bogus"),
        (os.path.join(source, "tools/run-demo.sh"), ["--help", "--window"], "bogus"),
    ]
    for name, path in sorted(by_name.items()):
        listed = run([path, "--list-options"])
        if listed.returncode != 0 or not listed.stdout.strip():
            fail(f"{name} --list-options: exit {listed.returncode}")
        names = listed.stdout.split()
        scripts.append((path, names, "--no-such-option"))
    for path, names, wrong in scripts:
        name = os.path.basename(path)
        helped = run([path, "--help"])
        if helped.returncode != 0:
            fail(f"{name} --help exited {helped.returncode}: {helped.stderr}")
        if "usage: " not in helped.stdout:
            fail(f"{name} --help shows no synopsis")
        for option in names:
            if option not in helped.stdout:
                fail(f"{name} --help does not name {option}")
        bad = run([path, wrong])
        lines = bad.stderr.splitlines()
        if bad.returncode != 2:
            fail(f"{name} {wrong} exited {bad.returncode}")
        if not lines or wrong not in lines[0] or not any(line.startswith("usage: ") for line in lines[1:2]):
            fail(f"{name} {wrong}: wants one line naming it, then the synopsis; got {bad.stderr!r}")
        if bad.stdout:
            fail(f"{name} {wrong} printed to stdout: {bad.stdout!r}")
    print("help: %d programs" % len(scripts))


def check_host_data(host, work):
    empty = os.path.join(work, "empty")
    stray = os.path.join(work, "stray")
    os.makedirs(empty, exist_ok=True)
    os.makedirs(stray, exist_ok=True)
    with open(os.path.join(stray, "notes.txt"), "w") as f:
        f.write("not game data\n")
    for folder in (empty, stray):
        start = time.monotonic()
        r = run([host, "--data", folder, "--gl", "recording", "--frames", "1"])
        took = time.monotonic() - start
        lines = r.stderr.splitlines()
        if r.returncode != 2 or len(lines) != 1 or folder not in lines[0] or "data.dat" not in lines[0]:
            fail(f"--data {folder}: exit {r.returncode}, {r.stderr!r}")
        if r.stdout:
            fail(f"--data {folder}: the engine started: {r.stdout!r}")
        if took > 1.0:
            fail(f"--data {folder} took {took:.2f} s")
    # A surface past what the GL can hold is refused before a frame is drawn.
    r = run([host, "--data", empty, "--size", "20000x100", "--frames", "1"])
    if r.returncode != 2 or len(r.stderr.splitlines()) != 2 or "--size" not in r.stderr:
        fail(f"--size 20000x100: exit {r.returncode}, {r.stderr!r}")
    # A language the game does not know would fall back to English unseen.
    r = run([host, "--data", empty, "--lang", "xx"])
    if r.returncode != 2 or "--lang" not in r.stderr.splitlines()[0]:
        fail(f"--lang xx: exit {r.returncode}, {r.stderr!r}")
    for missing in ("--touches", "--drive", "--sdk", "--type"):
        r = run([host, "--data", empty, missing, os.path.join(work, "no-such-file")])
        if r.returncode != 2 or missing not in r.stderr.splitlines()[0]:
            fail(f"{missing} with a missing file: exit {r.returncode}, {r.stderr!r}")


def check_host_cleanup(host, demo, work):
    # Each run's temporary writable folder lives under TMPDIR; give it one
    # of its own to count what is left.
    tmp = os.path.join(work, "tmp")
    shutil.rmtree(tmp, ignore_errors=True)
    os.makedirs(tmp)
    env = dict(os.environ, TMPDIR=tmp)
    for i in range(10):
        r = run([host, "--data", demo, "--gl", "recording", "--frames", "3", "--quiet"], env=env)
        if r.returncode != 0:
            fail(f"run {i}: exit {r.returncode}: {r.stderr}")
        if r.stdout.count("\n") != 1 or "stopped by the frame limit" not in r.stdout:
            fail(f"--quiet printed more than the final line: {r.stdout!r}")
    left = os.listdir(tmp)
    if left:
        fail(f"writable folders left behind: {left}")
    r = run([host, "--data", demo, "--gl", "recording", "--seconds", "0.1", "--quiet"], env=env)
    if "stopped by the time limit" not in r.stdout:
        fail(f"--seconds: {r.stdout!r}")


def check_server_live(server, work):
    scenario = os.path.join(work, "live.scn")
    with open(scenario, "w") as f:
        f.write("limit time 60\non 129 reply 130 server_time=1700000000\n")
    child = subprocess.Popen([server, scenario, "0"], stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True)
    try:
        first = child.stdout.readline()
        if not first.startswith("listening on 127.0.0.1:"):
            fail(f"first line {first!r}")
        port = int(first.strip().rsplit(":", 1)[1])
        with socket.create_connection(("127.0.0.1", port), timeout=5) as s:
            body = b""
            s.sendall(struct.pack("<IBIH", 0x01000600, 0, 11 + len(body), 129) + body)
            deadline = time.monotonic() + 10
            lines = []
            while time.monotonic() < deadline:
                line = child.stdout.readline()
                if not line:
                    break
                lines.append(line)
                if line.startswith("REPLY 130 "):
                    break
            if not any(line.startswith("REQ 129 ") for line in lines):
                fail(f"no live REQ line: {lines!r}")
            if child.poll() is not None:
                fail("the server ended before its limit")
        child.send_signal(signal.SIGTERM)
        rest, _ = child.communicate(timeout=10)
    finally:
        if child.poll() is None:
            child.kill()
    summary = [line for line in rest.splitlines() if line.startswith("summary: ")]
    if not summary or "1 requests" not in summary[0] or "stopped by SIGTERM" not in summary[0]:
        fail(f"no summary after SIGTERM: {rest!r}")
    if "REPLY 130 " not in "".join(lines) + rest:
        fail(f"no REPLY line: {lines!r} {rest!r}")
    # --quiet: the requests at the end only, as before.
    quiet = subprocess.Popen([server, scenario, "0", "--quiet"], stdout=subprocess.PIPE, text=True)
    port = int(quiet.stdout.readline().strip().rsplit(":", 1)[1])
    with socket.create_connection(("127.0.0.1", port), timeout=5) as s:
        s.sendall(struct.pack("<IBIH", 0x01000600, 0, 11, 129))
        time.sleep(1.0)
    quiet.send_signal(signal.SIGTERM)
    out, _ = quiet.communicate(timeout=10)
    if not out.startswith("REQ 129 ") or "summary" in out or "REPLY" in out:
        fail(f"--quiet output: {out!r}")


def main():
    case, source, demo, work = sys.argv[1:5]
    programs = sys.argv[5:]
    os.makedirs(work, exist_ok=True)
    by_name = {os.path.basename(p): p for p in programs}
    if case == "help":
        check_help(programs, source)
    elif case == "host_data":
        check_host_data(by_name["game_host"], work)
        check_host_cleanup(by_name["game_host"], demo, work)
    elif case == "server_live":
        check_server_live(by_name["game_test_server"], work)
    else:
        fail("unknown case " + case)
    print("PASS " + case)


if __name__ == "__main__":
    main()
