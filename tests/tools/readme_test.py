#!/usr/bin/env python3
"""Runs the commands the README shows, as written, and checks each exits 0.

usage: readme_test.py README BUILD_DIR SOURCE_DIR WORK_DIR

Taken: the lines of its code blocks that run a program of the build
(build/dev/...). Left out: what needs a display (--window), what builds or
runs the whole suite (cmake, ctest, tools/*.sh) and benchmarks (long, and
meant for a Release build). Outputs go to a scratch folder: /tmp/... in a
command becomes a path under WORK_DIR. A line ending in '&' starts a server
in the background on a free port, which the next command is pointed at and
which is stopped after it.
"""
import os
import re
import shlex
import signal
import subprocess
import sys


# The examples are checked for running as written, not for leaks (the
# programs' own tests do that): under the address sanitizer the leak check's
# exit-time tracer can crash while the software renderer's threads end.
EXAMPLE_ENV = dict(os.environ)
EXAMPLE_ENV["ASAN_OPTIONS"] = ":".join(filter(None, [os.environ.get("ASAN_OPTIONS", ""), "detect_leaks=0"]))


def commands(readme):
    blocks, inside, current = [], False, []
    for line in open(readme, encoding="utf-8"):
        if line.startswith("```"):
            if inside:
                blocks.append(current)
            inside, current = not inside, []
            continue
        if inside:
            current.append(line.rstrip("\n"))
    out = []
    for block in blocks:
        joined, pending = [], ""
        for line in block:
            if line.endswith("\\"):
                pending += line[:-1] + " "
                continue
            joined.append(pending + line)
            pending = ""
        for line in joined:
            line = re.sub(r"\s+#.*$", "", line).strip()
            if not line.startswith("build/dev/") or "--window" in line or "/bench/" in line:
                continue
            out.append(line)
    return out


def main():
    readme, build, source, work = sys.argv[1:5]
    os.makedirs(work, exist_ok=True)
    lines = commands(readme)
    if len(lines) < 8:
        print(f"FAIL: only {len(lines)} commands found in {readme}")
        return 1
    server, port, failed = None, None, 0
    for line in lines:
        text = line.replace("/tmp/", work + "/")
        background = text.endswith("&")
        args = shlex.split(text.rstrip("&"))
        args[0] = os.path.join(build, args[0][len("build/dev/"):])
        args = [a.replace("build/dev/", build + "/") if a.startswith("build/dev/") else a for a in args]
        if background:
            server = subprocess.Popen(args + ["0"], cwd=source, stdout=subprocess.PIPE, text=True, env=EXAMPLE_ENV)
            first = server.stdout.readline()
            port = first.strip().rsplit(":", 1)[-1]
            print(f"started: {line} (port {port})")
            continue
        if server and port:
            args = [a.replace("127.0.0.1:7000", "127.0.0.1:" + port) for a in args]
        r = subprocess.run(args, cwd=source, capture_output=True, text=True, timeout=120, env=EXAMPLE_ENV)
        status = "ok" if r.returncode == 0 else f"exit {r.returncode}"
        print(f"{status}: {line}")
        if r.returncode != 0:
            failed += 1
            print(r.stdout[-2000:], r.stderr[-2000:])
        if server:
            server.send_signal(signal.SIGTERM)
            server.communicate(timeout=10)
            server, port = None, None
    if failed:
        print(f"FAIL: {failed} of {len(lines)} commands")
        return 1
    print(f"PASS readme: {len(lines)} commands")
    return 0


if __name__ == "__main__":
    sys.exit(main())
