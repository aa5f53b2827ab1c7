#!/usr/bin/env python3
"""A small HTTP peer for the tests of the game's HTTP services.

Listens on 127.0.0.1 only, on a port the system picks, and prints
"PORT <n>" as its first line. It stops by itself after --lifetime seconds or
--max-requests requests, whichever comes first, and when its standard input
closes (the test that started it ended).

Routes:
  /files/<name>             the file <name> under --root (404 when missing);
                            with a file "<name>.truncate" beside it, only
                            the first half is sent; with "<name>.pace",
                            it is sent in 8 pieces 50 ms apart (or in the
                            pieces and seconds apart the .pace file holds,
                            as "<pieces> <seconds>")
  /status/<code>?body=T     status <code> with body T
  /redirect?to=U            302 to U (any text, also another scheme)
  /redirects/<n>            a chain of n redirects ending at /status/200
  /stall?seconds=S          headers with a length, then no byte for S seconds
  /truncated                announces 100 bytes, sends 10 and closes
  /slow?bytes=N&delay=D     N bytes, one every D seconds
  /big?bytes=N              N bytes of "x"
  /hugeheader/<rest>        a 4 MiB header line, then <rest> as if asked for
                            directly
  /fail/<key>/<n>/<rest>    the first n requests for <key> answer 500, then
                            <rest> is served as if asked for directly
  /open/GetLostOrders.ashx  checks Sign against --game-key and answers with
                            the file "orders.json" under --root (403 when the
                            signature is wrong)
Every request's path and query is appended to --log, one per line. With
--tls-cert and --tls-key the peer speaks HTTPS with that certificate.
"""

import argparse
import hashlib
import os
import ssl
import sys
import threading
import time
import urllib.parse
from http.server import BaseHTTPRequestHandler, ThreadingHTTPServer

MAX_STALL = 20.0
MAX_BYTES = 128 << 20  # the largest /big and /slow body


class Peer(ThreadingHTTPServer):
    daemon_threads = True

    def __init__(self, args):
        super().__init__(("127.0.0.1", 0), Handler)
        self.args = args
        self.lock = threading.Lock()
        self.failures = {}
        self.count = 0


class Handler(BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"

    def log_message(self, fmt, *a):
        pass

    def send(self, code, body=b"", ctype="text/plain", extra=None):
        self.send_response(code)
        self.send_header("Content-Type", ctype)
        self.send_header("Content-Length", str(len(body)))
        self.send_header("Connection", "close")
        for k, v in (extra or {}).items():
            self.send_header(k, v)
        self.end_headers()
        self.wfile.write(body)
        self.close_connection = True

    def do_GET(self):
        srv = self.server
        with srv.lock:
            srv.count += 1
            if srv.args.log:
                with open(srv.args.log, "a") as f:
                    f.write(self.path + "\n")
            if srv.count >= srv.args.max_requests:
                threading.Thread(target=srv.shutdown, daemon=True).start()
        self.route(self.path)

    def route(self, path):
        url = urllib.parse.urlsplit(path)
        q = urllib.parse.parse_qs(url.query, keep_blank_values=True)
        parts = url.path.split("/")
        root = self.server.args.root
        if url.path.startswith("/files/"):
            name = urllib.parse.unquote(url.path[len("/files/"):])
            full = os.path.realpath(os.path.join(root, name))
            if not root or not full.startswith(os.path.realpath(root) + os.sep) or not os.path.isfile(full):
                return self.send(404, b"no such file")
            with open(full, "rb") as f:
                data = f.read()
            if os.path.isfile(full + ".truncate"):
                # Announce the whole file, send half of it and close.
                self.send_response(200)
                self.send_header("Content-Length", str(len(data)))
                self.send_header("Connection", "close")
                self.end_headers()
                self.wfile.write(data[: len(data) // 2])
                self.wfile.flush()
                self.close_connection = True
                return
            if os.path.isfile(full + ".pace"):
                # A transfer slow enough for every frame to see it running.
                self.send_response(200)
                self.send_header("Content-Type", "application/octet-stream")
                self.send_header("Content-Length", str(len(data)))
                self.send_header("Connection", "close")
                self.end_headers()
                pieces, pause = 8, 0.05
                with open(full + ".pace") as f:
                    words = f.read().split()
                if len(words) == 2:
                    pieces, pause = max(1, int(words[0])), float(words[1])
                step = max(1, (len(data) + pieces - 1) // pieces)
                try:
                    for i in range(0, len(data), step):
                        self.wfile.write(data[i : i + step])
                        self.wfile.flush()
                        time.sleep(pause)
                except (BrokenPipeError, ConnectionResetError):
                    pass  # the client went away mid-transfer
                self.close_connection = True
                return
            return self.send(200, data, "application/octet-stream")
        if len(parts) >= 3 and parts[1] == "status":
            body = q.get("body", [""])[0].encode()
            return self.send(int(parts[2]), body)
        if url.path == "/redirect":
            return self.send(302, b"", extra={"Location": q.get("to", ["/"])[0]})
        if len(parts) >= 3 and parts[1] == "redirects":
            n = int(parts[2])
            target = "/status/200?body=end" if n <= 1 else "/redirects/%d" % (n - 1)
            return self.send(302, b"", extra={"Location": target})
        if url.path == "/stall":
            seconds = min(float(q.get("seconds", ["5"])[0]), MAX_STALL)
            self.send_response(200)
            self.send_header("Content-Length", "10")
            self.send_header("Connection", "close")
            self.end_headers()
            self.wfile.flush()
            time.sleep(seconds)
            self.close_connection = True
            return
        if url.path == "/truncated":
            self.send_response(200)
            self.send_header("Content-Length", "100")
            self.send_header("Connection", "close")
            self.end_headers()
            self.wfile.write(b"0123456789")
            self.wfile.flush()
            self.close_connection = True
            return
        if url.path == "/slow":
            n = min(int(q.get("bytes", ["5"])[0]), 200)
            delay = min(float(q.get("delay", ["0.2"])[0]), 2.0)
            self.send_response(200)
            self.send_header("Content-Length", str(n))
            self.send_header("Connection", "close")
            self.end_headers()
            for _ in range(n):
                self.wfile.write(b"s")
                self.wfile.flush()
                time.sleep(delay)
            self.close_connection = True
            return
        if url.path == "/big":
            n = min(int(q.get("bytes", ["1048576"])[0]), MAX_BYTES)
            return self.send(200, b"x" * n, "application/octet-stream")
        if len(parts) >= 3 and parts[1] == "hugeheader":
            self.send_response(200)
            self.send_header("X-Filler", "f" * (4 * 1024 * 1024))
            self.send_header("Content-Length", "0")
            self.send_header("Connection", "close")
            self.end_headers()
            self.close_connection = True
            return
        if len(parts) >= 5 and parts[1] == "fail":
            key, n = parts[2], int(parts[3])
            with self.server.lock:
                seen = self.server.failures.get(key, 0)
                self.server.failures[key] = seen + 1
            if seen < n:
                return self.send(500, b"failure %d" % (seen + 1))
            rest = "/" + "/".join(parts[4:])
            if url.query:
                rest += "?" + url.query
            return self.route(rest)
        if url.path == "/open/GetLostOrders.ashx":
            return self.lost_orders(url.query)
        return self.send(404, b"unknown route")

    def lost_orders(self, query):
        # The values arrive URL-encoded; the signature is over the raw ones.
        q = urllib.parse.parse_qs(query, keep_blank_values=True)
        get = lambda k: q.get(k, [""])[0]
        text = (self.server.args.game_key + get("GameId") + get("ServerId") + get("RoleId") + get("Time"))
        sign = hashlib.md5(text.encode()).hexdigest().upper()
        if sign != get("Sign"):
            return self.send(403, b"bad signature")
        path = os.path.join(self.server.args.root, "orders.json")
        if not os.path.isfile(path):
            return self.send(404, b"no orders")
        with open(path, "rb") as f:
            return self.send(200, f.read(), "application/json")


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--root", default="")
    ap.add_argument("--log", default="")
    ap.add_argument("--game-key", default="")
    ap.add_argument("--lifetime", type=float, default=120.0)
    ap.add_argument("--max-requests", type=int, default=2000)
    ap.add_argument("--tls-cert", default="")
    ap.add_argument("--tls-key", default="")
    args = ap.parse_args()
    args.lifetime = min(args.lifetime, 600.0)
    srv = Peer(args)
    if args.tls_cert:
        ctx = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
        ctx.load_cert_chain(args.tls_cert, args.tls_key)
        srv.socket = ctx.wrap_socket(srv.socket, server_side=True)
    print("PORT %d" % srv.server_address[1], flush=True)
    threading.Timer(args.lifetime, srv.shutdown).start()

    def watch_stdin():
        try:
            sys.stdin.read()
        finally:
            srv.shutdown()

    threading.Thread(target=watch_stdin, daemon=True).start()
    srv.serve_forever(poll_interval=0.1)
    os._exit(0)


if __name__ == "__main__":
    main()
