"""A small DevTools-protocol client for Debian's Chromium, headless, over a pipe.

Chromium's --remote-debugging-pipe speaks the protocol as NUL-separated JSON on file descriptors
3 (commands in) and 4 (replies out): no WebSocket library and no open port are needed, only the
Python standard library. Used by the browser tests and the cost measurement.
"""
import base64
import json
import os
import select
import shutil
import subprocess
import tempfile
import time

CHROMIUM = os.environ.get("NUBELORA_CHROMIUM", "/usr/bin/chromium")
# Headless, quiet, no network of its own: nothing is fetched or reported while the tests run.
# The autoplay policy is the browser's default, as a player has it: sound waits for a key, a click
# or a touch. (Headless, --autoplay-policy=user-gesture-required lets it start at once.)
HEADLESS_FLAGS = [
    "--headless", "--disable-gpu", "--disable-quic", "--no-first-run",
    "--disable-background-networking", "--disable-component-update", "--disable-sync",
    "--disable-default-apps", "--mute-audio", "--window-size=800,700",
]

# What a key sends: the DOM key, its code, the keyCode a browser's SDL reads, and its character.
KEYS = {
    "Up": ("ArrowUp", "ArrowUp", 38, ""), "Down": ("ArrowDown", "ArrowDown", 40, ""),
    "Left": ("ArrowLeft", "ArrowLeft", 37, ""), "Right": ("ArrowRight", "ArrowRight", 39, ""),
    "Escape": ("Escape", "Escape", 27, ""), "Enter": ("Enter", "Enter", 13, "\r"),
    "Backspace": ("Backspace", "Backspace", 8, ""), "Space": (" ", "Space", 32, " "),
    "Tab": ("Tab", "Tab", 9, ""), "PageDown": ("PageDown", "PageDown", 34, ""),
}


def key_fields(name):
    """The key event's fields for a named key or one letter or digit."""
    if name in KEYS:
        key, code, key_code, text = KEYS[name]
    else:
        key, text = name, name
        code = ("Key" + name.upper()) if name.isalpha() else ("Digit" + name)
        key_code = ord(name.upper())
    fields = {"key": key, "code": code, "windowsVirtualKeyCode": key_code,
              "nativeVirtualKeyCode": key_code}
    if text:
        fields["text"] = text
        fields["unmodifiedText"] = text
    return fields


class ProtocolError(RuntimeError):
    pass


class Chromium:
    """One headless Chromium with a fresh, empty profile, removed when closed."""

    def __init__(self, extra_flags=()):
        self.profile = tempfile.mkdtemp(prefix="nubelora-chromium-")
        commands_read, self._commands = os.pipe()
        self._replies, replies_write = os.pipe()
        flags = HEADLESS_FLAGS + ["--user-data-dir=" + self.profile, "--remote-debugging-pipe"]
        # Chromium's sandbox cannot start as root; for anyone else it stays on.
        if os.geteuid() == 0:
            flags.append("--no-sandbox")

        # Duplicated out of the way first: a pipe may itself have been given fd 3 or 4.
        def give_pipes():
            commands, replies = os.dup(commands_read), os.dup(replies_write)
            os.dup2(commands, 3)
            os.dup2(replies, 4)

        self.process = subprocess.Popen(
            [CHROMIUM, *flags, *extra_flags, "about:blank"], preexec_fn=give_pipes,
            close_fds=False, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        os.close(commands_read)
        os.close(replies_write)
        self._buffer = b""
        self._next_id = 0
        self.events = []

    def send(self, method, params=None, session=None, timeout=60):
        self._next_id += 1
        message = {"id": self._next_id, "method": method, "params": params or {}}
        if session:
            message["sessionId"] = session
        os.write(self._commands, json.dumps(message).encode() + b"\0")
        deadline = time.monotonic() + timeout
        while True:
            reply = self._read(deadline)
            if reply.get("id") == self._next_id:
                if "error" in reply:
                    raise ProtocolError(f"{method}: {reply['error']}")
                return reply.get("result", {})
            self.events.append(reply)

    def _read(self, deadline):
        while b"\0" not in self._buffer:
            left = deadline - time.monotonic()
            if left <= 0 or not select.select([self._replies], [], [], left)[0]:
                raise TimeoutError("Chromium did not answer in time")
            chunk = os.read(self._replies, 1 << 20)
            if not chunk:
                raise ProtocolError("Chromium closed the pipe")
            self._buffer += chunk
        message, self._buffer = self._buffer.split(b"\0", 1)
        return json.loads(message)

    def new_page(self):
        target = self.send("Target.createTarget", {"url": "about:blank"})["targetId"]
        session = self.send("Target.attachToTarget",
                            {"targetId": target, "flatten": True})["sessionId"]
        return Page(self, session, target)

    def close(self):
        try:
            self.send("Browser.close", timeout=10)
        except (ProtocolError, TimeoutError, OSError):
            pass
        try:
            self.process.wait(timeout=10)
        except subprocess.TimeoutExpired:
            self.process.kill()
            self.process.wait()
        os.close(self._commands)
        os.close(self._replies)
        shutil.rmtree(self.profile, ignore_errors=True)

    def __enter__(self):
        return self

    def __exit__(self, *exc):
        self.close()


class Page:
    def __init__(self, browser, session, target):
        self.browser = browser
        self.session = session
        self.target = target
        self.send("Page.enable")
        self.send("Runtime.enable")

    def send(self, method, params=None, timeout=60):
        return self.browser.send(method, params, self.session, timeout)

    def navigate(self, url):
        self.send("Page.navigate", {"url": url})

    def reload(self):
        self.send("Page.reload", {"ignoreCache": True})

    def evaluate(self, expression, await_promise=False):
        result = self.send("Runtime.evaluate", {"expression": expression, "returnByValue": True,
                                                "awaitPromise": await_promise})
        if "exceptionDetails" in result:
            raise ProtocolError(f"{expression}: {result['exceptionDetails']}")
        return result["result"].get("value")

    def wait_for(self, expression, timeout=30, poll=0.05):
        """Until the expression (or the promise it gives) is true."""
        deadline = time.monotonic() + timeout
        while time.monotonic() < deadline:
            try:
                value = self.evaluate(expression, await_promise=True)
            except ProtocolError:
                value = None
            if value:
                return value
            time.sleep(poll)
        raise TimeoutError("never true: " + expression)

    def key(self, name, down=True, up=True, modifiers=0):
        """A key's press and release; modifiers as DevTools counts them (8: Shift)."""
        fields = {**key_fields(name), "modifiers": modifiers}
        if down:
            self.send("Input.dispatchKeyEvent", {"type": "keyDown", **fields})
        if up:
            released = {k: v for k, v in fields.items() if k not in ("text", "unmodifiedText")}
            self.send("Input.dispatchKeyEvent", {"type": "keyUp", **released})

    def type_text(self, text):
        for character in text:
            self.key(character)

    def canvas_box(self):
        """Where the canvas is on the page (CSS pixels) and how many of them a game pixel is."""
        box = self.evaluate("(() => { const c = document.getElementById('canvas');"
                            " const r = c.getBoundingClientRect();"
                            " return [r.left, r.top, r.width / c.width]; })()")
        return box[0], box[1], box[2]

    def page_point(self, x, y):
        """The page's point (CSS pixels) where game pixel (x, y) is shown."""
        left, top, scale = self.canvas_box()
        return left + (x + 0.5) * scale, top + (y + 0.5) * scale

    def click(self, x, y, button="left"):
        """A click at (x, y) in game pixels."""
        px, py = self.page_point(x, y)
        at = {"x": px, "y": py, "button": button, "clickCount": 1}
        self.send("Input.dispatchMouseEvent", {"type": "mouseMoved", "x": px, "y": py})
        self.send("Input.dispatchMouseEvent", {"type": "mousePressed", **at})
        self.send("Input.dispatchMouseEvent", {"type": "mouseReleased", **at})

    def move_mouse(self, x, y):
        px, py = self.page_point(x, y)
        self.send("Input.dispatchMouseEvent", {"type": "mouseMoved", "x": px, "y": py})

    def touch(self, kind, x=None, y=None):
        """A touchStart, touchMove or touchEnd of one finger at (x, y) in CSS pixels."""
        points = [] if kind == "touchEnd" else [{"x": x, "y": y, "id": 1}]
        self.send("Input.dispatchTouchEvent", {"type": kind, "touchPoints": points})

    def tap(self, x, y):
        """A tap at (x, y) in game pixels."""
        px, py = self.page_point(x, y)
        self.touch("touchStart", px, py)
        self.touch("touchEnd")

    def tap_element(self, selector):
        box = self.evaluate(f"(() => {{ const r = document.querySelector('{selector}')"
                            f".getBoundingClientRect(); return [r.left + r.width / 2,"
                            f" r.top + r.height / 2]; }})()")
        self.touch("touchStart", box[0], box[1])
        self.touch("touchEnd")

    def canvas_png(self):
        """The canvas as the game drew it, 640 x 480, as PNG bytes."""
        data = self.evaluate("document.getElementById('canvas').toDataURL('image/png')")
        return base64.b64decode(data.split(",", 1)[1])

    def page_png(self):
        return base64.b64decode(self.send("Page.captureScreenshot", {"format": "png"})["data"])
