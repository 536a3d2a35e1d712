#!/usr/bin/python3
"""The browser build's tests, in headless Chromium through the DevTools protocol.

1. The replay: the desktop's scripted run, built for the browser, must give the desktop's
   recorded state digest at every pass; where its screens differ from the desktop's is printed.
2. A whole game as a player plays it: the page, START, 1P, a pause, play to game over with keys,
   a name typed and entered, a reload, and the name found again in the table the browser kept.
   Each screen is captured and compared with the desktop's capture of it in docs/screenshots.
   The arrows, Space, PageDown and Esc never scroll the page.
3. A whole one-player game played with a gamepad alone: the page's navigator.getGamepads stood in
   by a scripted pad in the browser's standard layout, shown (as browsers do) only once a button
   on it is pressed; the menus, a pause, the flight, the name spelled letter by letter and
   confirmed, and the name found in the table the browser kept.

Usage: webTests.py --build build-web --shots DIR [--keep-shots docs/screenshots/web]
"""
import argparse
import io
import os
import subprocess
import sys
import time
import traceback

from PIL import Image

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
import devtools  # noqa: E402

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
DESKTOP_SHOTS = os.path.join(ROOT, "docs", "screenshots")
REPLAY_TIMEOUT_S = 280
GAME_TIMEOUT_S = 240
NAME = "WEBBY"

# Where a player clicks, in game pixels: the labels of START and 1P.
START_AT = (344, 229)
ONE_PLAYER_AT = (158, 320)

# A capture is the desktop's screen when their colours are: the share of pixels that would have to
# change colour (each channel in four steps) to turn one capture's colours into the other's. The
# sky scrolls, obstacles and decorations come at random and the lettering is drawn by another
# engine, so no two captures match pixel by pixel; but a black, blank or wrong screen parts from
# the desktop's by half and more, where the same screen at another moment parts by a few hundredths
# to a quarter (decorations, where the random flyers cover a third of the sky).
LEVELS = 4
TOLERANCE = 0.30


class Failure(Exception):
    pass


def check(condition, message):
    if not condition:
        raise Failure(message)


def serve(build):
    server = subprocess.Popen(
        [sys.executable, os.path.join(ROOT, "web", "serve.py"), "--dir", build, "--port", "0"],
        stdout=subprocess.PIPE, text=True)
    line = server.stdout.readline()
    check(line.startswith("Nubelora is at "), "the server did not start: " + line)
    return server, line.split()[-1]


def run_replay(browser, address):
    page = browser.new_page()
    page.navigate(address + "replay/")
    page.wait_for("window.replayResult !== null && window.replayResult !== undefined",
                  timeout=REPLAY_TIMEOUT_S, poll=0.5)
    output = page.evaluate("replayOutput")
    for line in output:
        if line.startswith("replay:") or "Failure" in line or "differ" in line:
            print("  " + line)
    result = page.evaluate("replayResult")
    check(result == 0, "the replay failed in the browser:\n" + "\n".join(output[-30:]))


def canvas_hash(page):
    return page.evaluate("(() => { const c = document.getElementById('canvas');"
                         " const d = c.getContext('2d').getImageData(0, 0, c.width, c.height).data;"
                         " let h = 2166136261; for (let i = 0; i < d.length; i += 7)"
                         " { h = Math.imul(h ^ d[i], 16777619); } return h >>> 0; })()")


def colours(image):
    step = 256 // LEVELS
    counts = {}
    pixels = image.convert("RGB").getdata()
    for r, g, b in pixels:
        key = (r // step, g // step, b // step)
        counts[key] = counts.get(key, 0) + 1
    return {key: n / len(pixels) for key, n in counts.items()}


def difference(png, desktop_file):
    ours = colours(Image.open(io.BytesIO(png)))
    theirs = colours(Image.open(desktop_file))
    return sum(abs(ours.get(k, 0) - theirs.get(k, 0)) for k in set(ours) | set(theirs)) / 2


class Captures:
    """Each screen's capture, kept and held to the desktop's."""

    def __init__(self, page, shots):
        self.page = page
        self.shots = shots
        self.figures = []
        os.makedirs(shots, exist_ok=True)

    def take(self, name, compare=True):
        png = self.page.canvas_png()
        with open(os.path.join(self.shots, name + ".png"), "wb") as f:
            f.write(png)
        desktop = os.path.join(DESKTOP_SHOTS, name + ".png")
        if compare and os.path.exists(desktop):
            apart = difference(png, desktop)
            self.figures.append((name, apart))
            print(f"  {name}: {apart:.3f} apart from the desktop's (at most {TOLERANCE})")
            check(apart <= TOLERANCE, f"the {name} screen is not the desktop's ({apart:.3f})")


def wait_frames(page, frames, timeout=30):
    count = page.evaluate("Module.frameTimes.length")
    page.wait_for(f"Module.frameTimes.length >= {count + frames}", timeout=timeout)


def wait_still(page, timeout):
    """Until the canvas stays the same over a second: the game-over screen after play."""
    deadline = time.monotonic() + timeout
    last = canvas_hash(page)
    still_since = time.monotonic()
    while time.monotonic() < deadline:
        time.sleep(0.25)
        now = canvas_hash(page)
        if now != last:
            last, still_since = now, time.monotonic()
        elif time.monotonic() - still_since >= 1.0:
            return
    raise Failure("the game never came to rest (no game over)")


def open_page(browser, address):
    page = browser.new_page()
    page.navigate(address)
    page.wait_for("window.Module && Module.frameTimes && Module.frameTimes.length > 5", timeout=30)
    return page


def check_no_scrolling(page):
    page.evaluate("document.body.style.height = '4000px'; window.scrollTo(0, 0); 0")
    for key in ("Down", "Up", "Space", "PageDown", "Escape", "Tab"):
        page.key(key)
    time.sleep(0.2)
    scrolled = page.evaluate("window.scrollY")
    page.evaluate("document.body.style.height = ''; 0")
    check(scrolled == 0, f"the game's keys scrolled the page by {scrolled} pixels")
    # Esc paused the game, Tab would have left it: back to play.
    page.key("Escape")


def play_to_game_over(page):
    """Flies up and down through the obstacles until the hearts are gone."""
    deadline = time.monotonic() + GAME_TIMEOUT_S
    last = None
    still_checks = 0
    direction = "Up"
    while time.monotonic() < deadline:
        page.key(direction, up=False)
        time.sleep(0.6)
        page.key(direction, down=False)
        direction = "Down" if direction == "Up" else "Up"
        now = canvas_hash(page)
        still_checks = still_checks + 1 if now == last else 0
        last = now
        if still_checks >= 2:
            return
    raise Failure("no game over within %d s of play" % GAME_TIMEOUT_S)


def kept_table(page):
    return page.evaluate("(() => { try { return FS.readFile('/kept/high_score.txt',"
                         " {encoding: 'utf8'}); } catch (e) { return ''; } })()")


def run_game(browser, address, shots):
    page = open_page(browser, address)
    captures = Captures(page, shots)
    wait_frames(page, 10)
    captures.take("menu")
    page.key("d")
    wait_frames(page, 60)
    captures.take("decorations")
    page.key("d")
    page.click(*START_AT)
    wait_frames(page, 5)
    captures.take("menu-choice")
    page.click(*ONE_PLAYER_AT)
    wait_frames(page, 45)
    captures.take("play")
    check_no_scrolling(page)
    page.key("Escape")
    wait_frames(page, 30)  # a second into the fade to the menu sky, as the desktop's capture
    captures.take("pause")
    page.key("Escape")
    play_to_game_over(page)
    captures.take("game-over")
    wait_frames(page, 20)  # the name screen takes keys after its first half second
    page.type_text(NAME)
    page.key("Enter")
    wait_frames(page, 10)
    captures.take("high-scores")
    page.wait_for(f"(() => {{ try {{ return FS.readFile('/kept/high_score.txt',"
                  f" {{encoding: 'utf8'}}).includes('{NAME}#'); }} catch (e) {{ return false; }}"
                  f" }})()", timeout=10)
    time.sleep(1)  # IndexedDB writes after the file
    page.reload()
    page.wait_for("window.Module && Module.frameTimes && Module.frameTimes.length > 5", timeout=30)
    table = kept_table(page)
    check(f"\n{NAME}#" in "\n" + table, "the name was not kept across the reload:\n" + table)
    print(f"  after the reload the kept table holds {NAME}: "
          + table.strip().replace("\n", " | "))
    return captures.figures


# A pad in the W3C standard layout, as browsers give a pad they know; the page sees it only once
# padShown is set, as a browser shows a pad only once a button on it has been pressed.
SCRIPTED_PAD = """
window.scriptedPad = {
  id: "Scripted pad (STANDARD GAMEPAD Vendor: 0000 Product: 0000)", index: 0, connected: true,
  mapping: "standard", timestamp: 0, axes: [0, 0, 0, 0],
  buttons: Array.from({length: 17}, () => ({pressed: false, touched: false, value: 0})),
};
window.padShown = false;
Object.defineProperty(navigator, "getGamepads", {configurable: true,
  value: () => [window.padShown ? window.scriptedPad : null, null, null, null]});
window.padButton = (b, down) => {
  scriptedPad.buttons[b] = {pressed: down, touched: down, value: down ? 1 : 0};
};
"""
PAD_SOUTH, PAD_START = 0, 9
PAD_UP, PAD_DOWN, PAD_LEFT, PAD_RIGHT = 12, 13, 14, 15
PAD_NAME = "A9B"
# Each letter of PAD_NAME as the d-pad spells it: up from an empty place starts at A, down at the
# space before A, so 9 is two steps down.
PAD_SPELLING = (PAD_UP, PAD_RIGHT, PAD_DOWN, PAD_DOWN, PAD_RIGHT, PAD_UP, PAD_UP)


def pad_press(page, button, frames=3):
    """Down for a few frames and up again: the game reads the pad once a frame."""
    page.evaluate(f"padButton({button}, true); 0")
    wait_frames(page, frames)
    page.evaluate(f"padButton({button}, false); 0")
    wait_frames(page, frames)


def upper_hash(page):
    """The canvas above its last fifth: the game-over screen's sleepers below never stay still."""
    return page.evaluate("(() => { const c = document.getElementById('canvas');"
                         " const d = c.getContext('2d').getImageData(0, 0, c.width, 380).data;"
                         " let h = 2166136261; for (let i = 0; i < d.length; i += 7)"
                         " { h = Math.imul(h ^ d[i], 16777619); } return h >>> 0; })()")


def fly_pad_to_game_over(page):
    """The left stick up and down through the obstacles until the hearts are gone: the screen
    stays the same over a few frames (the sky of play scrolls in every one). The stick is let go
    within the name screen's first half second, in which it spells nothing."""
    deadline = time.monotonic() + GAME_TIMEOUT_S
    last = None
    still_since = 0  # the frame count when the screen last changed
    stick = -1
    while time.monotonic() < deadline:
        page.evaluate(f"scriptedPad.axes[1] = {stick}; 0")
        for _ in range(6):
            time.sleep(0.05)
            now = upper_hash(page)
            frames = page.evaluate("Module.frameTimes.length")
            if now != last:
                last, still_since = now, frames
            elif frames - still_since >= 4:
                page.evaluate("scriptedPad.axes[1] = 0; 0")
                return
        stick = -stick
    raise Failure("no game over within %d s of play with the pad" % GAME_TIMEOUT_S)


def run_pad_game(browser, address):
    page = browser.new_page()
    page.send("Page.addScriptToEvaluateOnNewDocument", {"source": SCRIPTED_PAD})
    page.navigate(address)
    page.wait_for("window.Module && Module.frameTimes && Module.frameTimes.length > 5", timeout=30)
    menu = canvas_hash(page)
    page.evaluate("padShown = true; 0")  # the press that shows the pad to the page
    wait_frames(page, 45)  # the menu looks for new pads once a second
    pad_press(page, PAD_SOUTH)  # START
    wait_frames(page, 5)
    check(canvas_hash(page) != menu, "the pad's south button did not press START")
    pad_press(page, PAD_SOUTH)  # 1P, the first button of the choice
    wait_frames(page, 30)
    pad_press(page, PAD_START)  # a pause, and back to the game
    wait_frames(page, 10)
    pad_press(page, PAD_START)
    fly_pad_to_game_over(page)
    wait_frames(page, 20)  # the name screen takes Enter after its first half second
    for button in PAD_SPELLING:
        pad_press(page, button)
    pad_press(page, PAD_SOUTH)
    page.wait_for(f"(() => {{ try {{ return FS.readFile('/kept/high_score.txt',"
                  f" {{encoding: 'utf8'}}).includes('{PAD_NAME}#'); }} catch (e) {{ return false; }}"
                  f" }})()", timeout=10)
    table = kept_table(page)
    print("  the pad's name entered the table: " + table.strip().replace("\n", " | "))
    pad_press(page, PAD_SOUTH)  # from the table back to the menu
    wait_frames(page, 10)


def print_console(browser):
    """What the page said, for a failure's record."""
    for event in browser.events[-40:]:
        if event.get("method") == "Runtime.consoleAPICalled":
            print("  console: " + " ".join(str(a.get("value")) for a in event["params"]["args"]))
        elif event.get("method") == "Runtime.exceptionThrown":
            print("  exception: " + str(event["params"]["exceptionDetails"])[:400])


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--build", default="build-web")
    parser.add_argument("--shots", default="build-web/shots")
    parser.add_argument("--only", help="runs only the test whose name holds this word")
    args = parser.parse_args()
    server, address = serve(args.build)
    failures = 0
    try:
        tests = (("replay in the browser", lambda b: run_replay(b, address)),
                 ("a whole game in the browser", lambda b: run_game(b, address, args.shots)),
                 ("a whole game with a gamepad", lambda b: run_pad_game(b, address)))
        for name, test in tests:
            if args.only and args.only not in name:
                continue
            print(f"{name}:", flush=True)
            started = time.monotonic()
            browser = devtools.Chromium()
            try:
                test(browser)
                print(f"  passed in {time.monotonic() - started:.1f} s", flush=True)
            except (Failure, TimeoutError, devtools.ProtocolError) as failure:
                failures += 1
                traceback.print_exc()
                print_console(browser)
                print(f"  FAILED: {failure}", flush=True)
            finally:
                browser.close()
    finally:
        server.terminate()
        server.wait()
    print("browser tests: %s" % ("all passed" if failures == 0 else f"{failures} failed"))
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
