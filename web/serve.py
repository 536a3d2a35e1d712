#!/usr/bin/python3
"""Serves the browser build on this machine only: one folder (build-web/dist/) and nothing above it.

Usage: serve.py [--dir build-web/dist] [--port 8640] [--plain]. Port 0 takes any free port. The
address is printed on the first line; every reply but the pictures and the song (which are
compressed already) goes out gzipped when the browser asks for it, as any web server would send it,
so what a player downloads is what is measured; each says Vary: Accept-Encoding and its
Last-Modified, and an unchanged file is answered 304. Files whose names carry a content hash may be
kept for a year; everything else is asked for again every time, as a host should serve the folder.
--plain compresses nothing, as a static host without compression would serve it.
"""
import argparse
import email.utils
import functools
import gzip
import http.server
import os
import re
import sys

HOST = "127.0.0.1"
# Already compressed: gzip would only add to them.
PACKED_TYPES = (".png", ".webp", ".mp3", ".ogg", ".zip", ".ico")
# web/dist.py's names: name.<12 hex digits of the content's hash>.ext.
HASHED_NAME = re.compile(r"\.[0-9a-f]{12}\.[a-z0-9]+$")
KEEP_A_YEAR = "public, max-age=31536000, immutable"


class GameHandler(http.server.SimpleHTTPRequestHandler):
    extensions_map = {**http.server.SimpleHTTPRequestHandler.extensions_map,
                      ".wasm": "application/wasm", ".js": "text/javascript",
                      ".data": "application/octet-stream", ".webp": "image/webp",
                      ".webmanifest": "application/manifest+json"}
    gzipped = {}  # path -> (mtime, compressed bytes)
    plain = False  # --plain: nothing compressed

    def end_headers(self):
        # A hashed name never changes content; anything else (the page, the service worker, the
        # build's plain names) is asked for again, so a browser never mixes two builds.
        path = self.path.split("?", 1)[0]
        hashed = HASHED_NAME.search(path) is not None
        self.send_header("Cache-Control", KEEP_A_YEAR if hashed else "no-cache")
        super().end_headers()

    def log_message(self, fmt, *args):
        if os.environ.get("NUBELORA_SERVE_LOG"):
            super().log_message(fmt, *args)

    def do_GET(self):
        self.reply(send_body=True)

    def do_HEAD(self):
        self.reply(send_body=False)

    def reply(self, send_body):
        path = self.translate_path(self.path)
        root = os.path.realpath(self.directory)
        real = os.path.realpath(path)
        # translate_path already drops "..": a link inside build-web/ must not lead out either.
        if real != root and not real.startswith(root + os.sep):
            return self.send_error(404)
        if os.path.isdir(path) and self.path.split("?", 1)[0].endswith("/"):
            path = os.path.join(path, "index.html")
        if not os.path.isfile(path):
            return super().do_GET() if send_body else super().do_HEAD()
        self.send_file(path, send_body)

    def unchanged_since(self, mtime):
        asked = self.headers.get("If-Modified-Since")
        if not asked or self.headers.get("If-None-Match"):
            return False
        try:
            return int(mtime) <= email.utils.parsedate_to_datetime(asked).timestamp()
        except (TypeError, ValueError, IndexError, OverflowError):
            return False

    def send_file(self, path, send_body):
        mtime = os.path.getmtime(path)
        compressible = not path.endswith(PACKED_TYPES)
        if self.unchanged_since(mtime):
            self.send_response(304)
            self.send_common_headers(path, mtime, compressible)
            return self.end_headers()
        gzipped = (compressible and not self.plain
                   and "gzip" in self.headers.get("Accept-Encoding", ""))
        body = self.gzipped_body(path, mtime) if gzipped else self.plain_body(path)
        self.send_response(200)
        self.send_header("Content-Type", self.guess_type(path))
        if gzipped:
            self.send_header("Content-Encoding", "gzip")
        self.send_header("Content-Length", str(len(body)))
        self.send_common_headers(path, mtime, compressible)
        self.end_headers()
        if send_body:
            self.wfile.write(body)

    def send_common_headers(self, path, mtime, compressible):
        self.send_header("Last-Modified", self.date_time_string(int(mtime)))
        if compressible:
            # A cache between must not give a browser that cannot unzip the zipped reply.
            self.send_header("Vary", "Accept-Encoding")

    @staticmethod
    def plain_body(path):
        with open(path, "rb") as f:
            return f.read()

    def gzipped_body(self, path, mtime):
        cached = self.gzipped.get(path)
        if cached is None or cached[0] != mtime:
            cached = (mtime, gzip.compress(self.plain_body(path), compresslevel=9, mtime=0))
            self.gzipped[path] = cached
        return cached[1]


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--dir", default="build-web/dist")
    parser.add_argument("--port", type=int, default=8640)
    parser.add_argument("--plain", action="store_true", help="compress nothing")
    args = parser.parse_args()
    GameHandler.plain = args.plain
    if not os.path.isfile(os.path.join(args.dir, "index.html")):
        sys.exit(f"serve.py: no game in {args.dir}/ (make web-dist builds it)")
    handler = functools.partial(GameHandler, directory=os.path.abspath(args.dir))
    server = http.server.ThreadingHTTPServer((HOST, args.port), handler)
    print(f"Nubelora is at http://{HOST}:{server.server_port}/", flush=True)
    try:
        server.serve_forever()
    except KeyboardInterrupt:
        pass


if __name__ == "__main__":
    main()
