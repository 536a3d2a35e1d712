#!/usr/bin/python3
"""A try of the browser build in Debian's firefox-esr, headless, through its Marionette protocol.

Not part of `make test` (firefox-esr is in no install set): run it by hand after
`apt-get install firefox-esr` and `make web`. It serves build-web/page/, loads the page, waits
for the game's frames, captures the menu, turns decorations on and off with `d`, clicks START and
1P, holds the up arrow, pauses with Esc, and prints the first frame's time and the frame rate, with
each capture written to --shots. Marionette is length-prefixed JSON over a local socket: the
Python standard library is enough.
"""
import argparse
import base64
import json
import os
import shutil
import socket
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
import measure  # noqa: E402

FIREFOX = os.environ.get("NUBELORA_FIREFOX", "/usr/bin/firefox-esr")
CONNECT_SECONDS = 30
FRAMES_SECONDS = 30
# Quiet and offline: no updates, reports or lookups while it runs.
PREFERENCES = {
    "browser.shell.checkDefaultBrowser": False, "app.update.enabled": False,
    "datareporting.policy.dataSubmissionEnabled": False,
    "network.captive-portal-service.enabled": False,
    "browser.safebrowsing.malware.enabled": False, "browser.safebrowsing.phishing.enabled": False,
}
# WebDriver's key values for the keys the try presses.
ARROW_UP = "\ue013"
ESCAPE = "\ue00c"
HOLD_MS = 800
ONE_PLAYER_AT = (158, 320)


class Marionette:
    """One headless firefox-esr with a fresh profile, and its Marionette session."""

    def __init__(self, port):
        self.profile = tempfile.mkdtemp(prefix="nubelora-firefox-")
        prefs = dict(PREFERENCES, **{"marionette.port": port})
        with open(os.path.join(self.profile, "user.js"), "w") as f:
            for name, value in prefs.items():
                f.write(f"user_pref({json.dumps(name)}, {json.dumps(value)});\n")
        self.process = subprocess.Popen(
            [FIREFOX, "--headless", "--marionette", "--no-remote", "--profile", self.profile,
             "--window-size=800,700", "about:blank"],
            stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        self.socket = self._connect(port)
        self._buffer = b""
        self._next_id = 0
        self._read()  # the greeting
        self.version = self.send("WebDriver:NewSession", {"capabilities": {}})[
            "capabilities"]["browserVersion"]

    @staticmethod
    def _connect(port):
        deadline = time.monotonic() + CONNECT_SECONDS
        while True:
            try:
                return socket.create_connection(("127.0.0.1", port))
            except OSError:
                if time.monotonic() > deadline:
                    raise
                time.sleep(0.1)

    def _read(self):
        while b":" not in self._buffer:
            self._buffer += self.socket.recv(65536)
        length, rest = self._buffer.split(b":", 1)
        while len(rest) < int(length):
            rest += self.socket.recv(65536)
        self._buffer = rest[int(length):]
        return json.loads(rest[:int(length)])

    def send(self, command, params=None):
        self._next_id += 1
        body = json.dumps([0, self._next_id, command, params or {}]).encode()
        self.socket.sendall(str(len(body)).encode() + b":" + body)
        _, _, error, result = self._read()
        if error:
            raise RuntimeError(f"{command}: {error}")
        return result

    def run(self, script):
        return self.send("WebDriver:ExecuteScript", {"script": script})["value"]

    def key(self, value, hold_ms=0):
        presses = [{"type": "keyDown", "value": value}, {"type": "pause", "duration": hold_ms},
                   {"type": "keyUp", "value": value}]
        self.send("WebDriver:PerformActions",
                  {"actions": [{"type": "key", "id": "keys", "actions": presses}]})

    def click(self, x, y):
        """A click at (x, y) in game pixels."""
        left, top = self.run("const r = document.getElementById('canvas')"
                             ".getBoundingClientRect(); return [r.left, r.top];")
        self.send("WebDriver:PerformActions", {"actions": [{
            "type": "pointer", "id": "mouse", "parameters": {"pointerType": "mouse"},
            "actions": [{"type": "pointerMove", "origin": "viewport",
                         "x": int(left + x), "y": int(top + y)},
                        {"type": "pointerDown", "button": 0},
                        {"type": "pointerUp", "button": 0}]}]})

    def canvas_png(self):
        data = self.run("return document.getElementById('canvas').toDataURL('image/png');")
        return base64.b64decode(data.split(",", 1)[1])

    def close(self):
        self.socket.close()
        self.process.terminate()
        self.process.wait()
        shutil.rmtree(self.profile, ignore_errors=True)


def free_port():
    with socket.socket() as s:
        s.bind(("127.0.0.1", 0))
        return s.getsockname()[1]


def play(firefox, address, shots):
    def capture(name):
        with open(os.path.join(shots, f"firefox-{name}.png"), "wb") as f:
            f.write(firefox.canvas_png())

    firefox.send("WebDriver:Navigate", {"url": address})
    deadline = time.monotonic() + FRAMES_SECONDS
    while not firefox.run(f"return !!({measure.FRAMES_UNDER_WAY});"):
        if time.monotonic() > deadline:
            raise TimeoutError("the game drew no frames")
        time.sleep(0.1)
    print(f"Firefox {firefox.version}: first frame "
          f"{firefox.run('return Module.frameTimes[0];'):.0f} ms after navigation")
    capture("menu")
    firefox.key("d")
    time.sleep(1)
    capture("decorations")
    firefox.key("d")
    firefox.click(*measure.START_AT)
    time.sleep(0.4)
    capture("choice")
    firefox.click(*ONE_PLAYER_AT)
    time.sleep(1)
    firefox.key(ARROW_UP, HOLD_MS)
    capture("play")
    firefox.key(ESCAPE)
    time.sleep(0.5)
    capture("pause")
    fps, longest = measure.gaps(firefox.run("return Module.frameTimes.slice(-150);"))
    print(f"last 150 frames: {fps:.1f} a second, longest gap {longest:.0f} ms")


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--build", default="build-web/page")
    parser.add_argument("--shots", default="build-web/shots/firefox")
    args = parser.parse_args()
    os.makedirs(args.shots, exist_ok=True)
    server, address = measure.serve(args.build)
    firefox = None
    try:
        firefox = Marionette(free_port())
        play(firefox, address, args.shots)
    finally:
        if firefox:
            firefox.close()
        server.terminate()
        server.wait()


if __name__ == "__main__":
    main()
