#!/usr/bin/python3
"""Serves the browser build on this machine only: one folder (build-web/dist/) and nothing above it.

Usage: serve.py [--dir build-web/dist] [--port 8640]. Port 0 takes any free port. The address is
printed on the first line; compressible files go out gzipped when the browser asks for it, as any
web server would send them, so what a player downloads is what is measured. Files whose names
carry a content hash may be kept for a year; everything else is asked for again every time, as a
host should serve the folder.
"""
import argparse
import functools
import gzip
import http.server
import os
import re
import sys

HOST = "127.0.0.1"
COMPRESSED_TYPES = (".html", ".js", ".wasm", ".data", ".webmanifest")
# web/dist.py's names: name.<12 hex digits of the content's hash>.ext.
HASHED_NAME = re.compile(r"\.[0-9a-f]{12}\.[a-z0-9]+$")
KEEP_A_YEAR = "public, max-age=31536000, immutable"


class GameHandler(http.server.SimpleHTTPRequestHandler):
    extensions_map = {**http.server.SimpleHTTPRequestHandler.extensions_map,
                      ".wasm": "application/wasm", ".js": "text/javascript",
                      ".data": "application/octet-stream",
                      ".webmanifest": "application/manifest+json"}
    gzipped = {}  # path -> (mtime, compressed bytes)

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
        path = self.translate_path(self.path)
        root = os.path.realpath(self.directory)
        real = os.path.realpath(path)
        # translate_path already drops "..": a link inside build-web/ must not lead out either.
        if real != root and not real.startswith(root + os.sep):
            return self.send_error(404)
        if not os.path.isfile(path):
            return super().do_GET()
        if "gzip" in self.headers.get("Accept-Encoding", "") and path.endswith(COMPRESSED_TYPES):
            return self.send_gzipped(path)
        return super().do_GET()

    def send_gzipped(self, path):
        mtime = os.path.getmtime(path)
        cached = self.gzipped.get(path)
        if cached is None or cached[0] != mtime:
            with open(path, "rb") as f:
                cached = (mtime, gzip.compress(f.read(), compresslevel=9))
            self.gzipped[path] = cached
        body = cached[1]
        self.send_response(200)
        self.send_header("Content-Type", self.guess_type(path))
        self.send_header("Content-Encoding", "gzip")
        self.send_header("Content-Length", str(len(body)))
        self.end_headers()
        self.wfile.write(body)


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--dir", default="build-web/dist")
    parser.add_argument("--port", type=int, default=8640)
    args = parser.parse_args()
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
