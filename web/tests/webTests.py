#!/usr/bin/python3
"""The browser build's tests, in headless Chromium through the DevTools protocol.

1. The replay: the desktop's scripted run, built for the browser, must give the desktop's
   recorded state digest at every pass; where its screens differ from the desktop's is printed.
2. The sound waits for the first key under the browser's default autoplay policy, and starts then.
3. A whole game as a desktop player plays it in a 1280 x 960 window: the page, START, 1P, a
   pause, play to game over with keys, a name typed and entered, a reload, the name found again
   in the table the browser kept, EXIT and back to the menu, Tab leaving the canvas. Each screen
   is captured and compared with the desktop's capture of it in docs/screenshots. The arrows,
   Space, PageDown and Esc never scroll the page.
4. A phone, 390 x 844 and 844 x 390, touch only: the canvas fits, taps land on the buttons, the
   pause button pauses; in portrait a whole game flown with a finger, the name typed through
   the hidden field and entered with the keyboard's Go.
5. What the page must say: storage refused, the page opened from disk.
6. Offline: after one visit the game starts with the server gone and the network off; a new
   build replaces the kept one on the next visit with a network.
7. A load over a 1.6 Mbit/s link: the figure for the first frame and what came before it are
   printed; the WebAssembly and the packed data are asked for beside the script, the song and
   the pictures the menu does not draw only after the first frame.
8. A whole one-player game played with a gamepad alone: the page's navigator.getGamepads stood in
   by a scripted pad in the browser's standard layout, shown (as browsers do) only once a button
   on it is pressed; the menus, a pause, the flight, the name spelled letter by letter and
   confirmed, and the name found in the table the browser kept.
Every page test ends with the console empty: no error or warning, ours or the browser's.

The page tests play build-web/dist/, the folder a player downloads.

Usage: webTests.py --build build-web --shots DIR [--only WORD]
"""
import argparse
import io
import os
import shutil
import subprocess
import tempfile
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
TOUCH_NAME = "THUMBS"

# Where a player clicks, in game pixels: the labels of START, EXIT and 1P.
START_AT = (344, 229)
EXIT_AT = (330, 370)
ONE_PLAYER_AT = (158, 320)

# The sizes players see the page at: a desktop window, a phone upright and on its side.
DESKTOP = (1280, 960, 1, False)
PHONE_PORTRAIT = (390, 844, 3, True)
PHONE_LANDSCAPE = (844, 390, 3, True)
# The canvas fills the room it has at least this much in one direction (whole device-pixel
# steps leave a little of it).
FILLED_SHARE = 0.85

# DevTools' "Fast 3G": 1.6 Mbit/s down, 750 kbit/s up, 562.5 ms round trips (its 0.9 factor
# on the throughput included).
SLOW_LINK = {"offline": False, "latency": 562.5, "downloadThroughput": 1.6e6 / 8 * 0.9,
             "uploadThroughput": 750e3 / 8 * 0.9}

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


def serve(folder, port=0):
    server = subprocess.Popen(
        [sys.executable, os.path.join(ROOT, "web", "serve.py"), "--dir", folder,
         "--port", str(port)], stdout=subprocess.PIPE, text=True)
    line = server.stdout.readline()
    check(line.startswith("Nubelora is at "), "the server did not start: " + line)
    return server, line.split()[-1]


def stop(server):
    server.terminate()
    server.wait()


class Served:
    """A folder served for the length of one test."""

    def __init__(self, folder, port=0):
        self.server, self.address = serve(folder, port)

    def __enter__(self):
        return self.address

    def __exit__(self, *exc):
        stop(self.server)


def run_replay(browser, address):
    page = browser.new_page()
    page.navigate(address)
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


def open_page(browser, address, size=DESKTOP, before_load=None):
    """The page at a size (CSS width, height, device pixel ratio, touch), its first frames drawn."""
    width, height, ratio, touch = size
    page = browser.new_page()
    page.send("Log.enable")
    page.send("Emulation.setDeviceMetricsOverride",
              {"width": width, "height": height, "deviceScaleFactor": ratio, "mobile": touch})
    if touch:
        page.send("Emulation.setTouchEmulationEnabled", {"enabled": True, "maxTouchPoints": 5})
    if before_load:
        page.send("Page.addScriptToEvaluateOnNewDocument", {"source": before_load})
    page.navigate(address)
    wait_running(page)
    return page


def wait_running(page, timeout=30):
    """The menu up with every picture: START and the table wait for those the page fetches late."""
    page.wait_for("window.Module && Module.frameTimes && Module.frameTimes.length > 5 &&"
                  " Module.picturesHere", timeout=timeout)
    wait_frames(page, 2)


def console_messages(browser):
    """What the pages said that a player's console would show as an error or a warning."""
    said = []
    for event in browser.events:
        method, params = event.get("method"), event.get("params", {})
        if method == "Runtime.consoleAPICalled" and params["type"] in ("error", "warning",
                                                                        "assert"):
            said.append(params["type"] + ": " + " ".join(str(a.get("value", a.get("description")))
                                                          for a in params["args"]))
        elif method == "Runtime.exceptionThrown":
            said.append("exception: " + str(params["exceptionDetails"])[:300])
        elif method == "Log.entryAdded" and params["entry"]["level"] in ("error", "warning"):
            entry = params["entry"]
            said.append(f"{entry['level']}: {entry['text']} ({entry.get('url', '')})")
    return said


def check_quiet_console(browser):
    said = console_messages(browser)
    check(not said, "the console was not empty:\n  " + "\n  ".join(said))


def check_fits(page, size):
    """The canvas within the window, 4:3, filling the room below the page's header."""
    width, height, _, _ = size
    left, top, scale = page.canvas_box()
    shown_w, shown_h = 640 * scale, 480 * scale
    check(left >= 0 and left + shown_w <= width + 0.5 and top + shown_h <= height + 0.5,
          f"the canvas ({shown_w:.0f} x {shown_h:.0f} at {left:.0f},{top:.0f}) leaves the "
          f"{width} x {height} window")
    room_w, room_h = width, height - top
    filled = max(shown_w / room_w, shown_h / room_h)
    check(filled >= FILLED_SHARE, f"the canvas fills only {filled:.2f} of its room at "
          f"{width} x {height}")
    print(f"  {width} x {height}: the canvas is {shown_w:.0f} x {shown_h:.0f} CSS pixels "
          f"({filled:.2f} of its room)")


def check_no_scrolling(page):
    page.evaluate("document.body.style.height = '4000px'; window.scrollTo(0, 0); 0")
    for key in ("Down", "Up", "Space", "PageDown", "Escape"):
        page.key(key)
    time.sleep(0.2)
    scrolled = page.evaluate("window.scrollY")
    page.evaluate("document.body.style.height = ''; 0")
    check(scrolled == 0, f"the game's keys scrolled the page by {scrolled} pixels")
    # Esc paused the game: back to play.
    page.key("Escape")


def check_tab_leaves(page):
    """Tab and Shift-Tab move the focus away from the canvas: Shift-Tab to the page's button
    before it, Tab from there back to the game, Tab again on out of the page."""
    focused = "document.activeElement.id"
    page.evaluate("document.getElementById('canvas').focus(); 0")
    page.key("Tab", modifiers=8)
    check(page.evaluate(focused) == "fullscreen",
          f"Shift-Tab left the focus on '{page.evaluate(focused)}', not on the page's button")
    page.key("Tab")
    check(page.evaluate(focused) == "canvas",
          f"Tab left the focus on '{page.evaluate(focused)}', not on the game")
    page.key("Tab")
    check(page.evaluate(focused) != "canvas", "Tab left the focus on the game")


def play_to_game_over(page, fly):
    """Flies up and down through the obstacles until the hearts are gone; fly(direction, held)
    holds or lets go of a direction."""
    deadline = time.monotonic() + GAME_TIMEOUT_S
    last = None
    still_checks = 0
    direction = "Up"
    while time.monotonic() < deadline:
        fly(direction, True)
        time.sleep(0.6)
        fly(direction, False)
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


def wait_kept(page, name):
    page.wait_for(f"(() => {{ try {{ return FS.readFile('/kept/high_score.txt',"
                  f" {{encoding: 'utf8'}}).includes('{name}#'); }} catch (e) {{ return false; }}"
                  f" }})()", timeout=10)


def check_exit_and_back(page, captures):
    """EXIT leads back to the menu, the table kept, and the game goes on."""
    before = kept_table(page)
    page.click(*EXIT_AT)
    page.wait_for("document.getElementById('exitNote').textContent.includes('EXIT')", timeout=5)
    wait_frames(page, 10)
    captures.take("menu-after-exit", compare=False)
    check(kept_table(page) == before, "EXIT changed the kept table")
    page.click(*START_AT)
    wait_frames(page, 5)
    captures.take("menu-choice")


def run_game(browser, address, shots):
    page = open_page(browser, address)
    check_fits(page, DESKTOP)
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
    wait_frames(page, 2)  # the pause as it shows, before the fade: when the desktop keeps its capture
    captures.take("pause")
    page.key("Escape")
    play_to_game_over(page, lambda d, held: page.key(d, down=held, up=not held))
    captures.take("game-over")
    wait_frames(page, 20)  # the name screen takes keys after its first half second
    page.type_text(NAME)
    page.key("Enter")
    wait_frames(page, 10)
    captures.take("high-scores")
    wait_kept(page, NAME)
    time.sleep(1)  # IndexedDB writes after the file
    page.reload()
    wait_running(page)
    table = kept_table(page)
    check(f"\n{NAME}#" in "\n" + table, "the name was not kept across the reload:\n" + table)
    print(f"  after the reload the kept table holds {NAME}: "
          + table.strip().replace("\n", " | "))
    wait_frames(page, 10)
    check_exit_and_back(page, captures)
    check_tab_leaves(page)
    check_quiet_console(browser)
    return captures.figures


def run_sound_unlock(browser, address):
    """Under the default autoplay policy the sound waits for a key and starts with it."""
    record = ("window.audioContexts = []; { const Plain = window.AudioContext;"
              " window.AudioContext = class extends Plain { constructor(...a) { super(...a);"
              " audioContexts.push(this); } }; }")
    page = open_page(browser, address, before_load=record)
    states = "audioContexts.map((c) => c.state).join(',')"
    wait_frames(page, 30)
    before = page.evaluate(states)
    check("running" not in before, f"the sound ran before any key ({before})")
    page.key("Down")
    page.wait_for(f"audioContexts.length > 0 && {states}.split(',').every((s) => s === 'running')",
                  timeout=10)
    print(f"  before the first key: {before}; after it: {page.evaluate(states)}")
    # The song comes after the first frame and plays on the menu once it is there.
    page.wait_for("FS.analyzePath('/data/background_song.mp3').exists", timeout=20)
    check_quiet_console(browser)


# Where player 1 flies, from a capture: the mean row of the warm, unwhite pixels (the face and
# the bandana) in the columns he keeps to, below the hearts. The sky and the clouds are blue or
# white.
HERO_COLUMNS = 70
HEARTS_BOTTOM = 40


def hero_row(png):
    image = Image.open(io.BytesIO(png)).convert("RGB")
    rows = [y for y in range(HEARTS_BOTTOM, image.height) for x in range(HERO_COLUMNS)
            if (lambda r, g, b: r >= b - 10 and min(r, g, b) < 215)(*image.getpixel((x, y)))]
    return sum(rows) / len(rows) if rows else None


# Held this long, a direction flies the hero 225 pixels (15 a frame); up and down both fit in
# the two seconds of immunity a game opens with, so no obstacle can knock him off his course.
STEER_S = 0.5


def check_steering(page):
    """A finger dragged up flies the hero up, dragged down flies him down."""
    steer(page, "Up", True)
    time.sleep(STEER_S)
    high = hero_row(page.canvas_png())
    steer(page, "Up", False)
    steer(page, "Down", True)
    time.sleep(STEER_S)
    low = hero_row(page.canvas_png())
    steer(page, "Down", False)
    check(high is not None and low is not None and low - high > 100,
          f"a drag did not steer the hero (row {high} after a drag up, {low} after one down)")
    print(f"  a drag up flew the hero to row {high:.0f}, one down to row {low:.0f}")


def steer(page, direction, held):
    """A finger on the middle of the game, moved up or down from where it touched, or lifted."""
    x, y = page.page_point(320, 240)
    if held:
        page.touch("touchStart", x, y)
        page.touch("touchMove", x, y + (-40 if direction == "Up" else 40))
    else:
        page.touch("touchEnd")


def run_phone(browser, address, shots):
    """Upright: a whole game with touches alone; on its side: the taps and the pause button."""
    captures = Captures(None, shots)
    for size, name in ((PHONE_LANDSCAPE, "landscape"), (PHONE_PORTRAIT, "portrait")):
        page = open_page(browser, address, size)
        captures.page = page
        check_fits(page, size)
        check(page.evaluate("document.body.classList.contains('touch')"),
              "the page did not see the touch screen")
        wait_frames(page, 10)
        captures.take("menu")
        page.tap(*START_AT)
        wait_frames(page, 5)
        captures.take("menu-choice")
        page.tap(*ONE_PLAYER_AT)
        page.wait_for("document.body.classList.contains('playing')", timeout=5)
        check_steering(page)
        wait_frames(page, 45)
        captures.take("play")
        page.tap_element("#pause")
        wait_frames(page, 2)  # as it shows, when the desktop keeps its capture
        captures.take("pause")
        page.tap_element("#pause")
        wait_frames(page, 5)
        with open(os.path.join(shots, f"phone-{name}.png"), "wb") as f:
            f.write(page.page_png())
        if size is PHONE_LANDSCAPE:
            page.send("Page.close")
            continue
        play_to_game_over(page, lambda d, held: steer(page, d, held))
        page.wait_for("document.activeElement.id === 'name'", timeout=5)
        wait_frames(page, 20)  # the name screen takes keys after its first half second
        page.send("Input.insertText", {"text": TOUCH_NAME})
        page.key("Enter")  # the phone keyboard's Go, sent to the field
        wait_frames(page, 10)
        captures.take("high-scores")
        wait_kept(page, TOUCH_NAME)
        print(f"  a game flown by touch, {TOUCH_NAME} typed through the field and kept")
    check_quiet_console(browser)
    return captures.figures


def run_notices(browser, address, dist):
    """Storage refused and a page opened from disk: each said on the page, and it stays."""
    refuse = ("Object.defineProperty(window, 'indexedDB', { get() { throw new DOMException("
              "'The user denied permission to access the database.', 'SecurityError'); } });")
    page = open_page(browser, address, before_load=refuse)
    wait_frames(page, 30)
    said = page.evaluate("(document.getElementById('notice-storage') || {}).textContent || ''")
    check("keeps nothing" in said, "storage refused, and the page did not say so: " + repr(said))
    page.click(*EXIT_AT)  # EXIT saves the table: the save must not fail aloud
    page.wait_for("document.getElementById('exitNote').textContent.includes('EXIT')", timeout=5)
    page.click(*START_AT)
    page.click(*ONE_PLAYER_AT)
    wait_frames(page, 30)
    check(page.evaluate("!!document.getElementById('notice-storage')"),
          "the storage line went away while storage was still refused")
    print("  storage refused: " + said)
    check_quiet_console(browser)
    page = browser.new_page()
    page.navigate("file://" + os.path.abspath(os.path.join(dist, "index.html")))
    page.wait_for("!!document.getElementById('notice-file')", timeout=10)
    said = page.evaluate("document.getElementById('notice-file').textContent")
    check("make web-play" in said, "opened from disk, the page said: " + said)
    check(not page.evaluate("!!document.getElementById('notice-stopped')"),
          "opened from disk, the page also said the game stopped")
    print("  from disk: " + said)


def run_offline(browser, dist):
    """One visit, then the game with no server and no network; then a new build, online."""
    with tempfile.TemporaryDirectory(prefix="nubelora-offline-") as scratch:
        folder = os.path.join(scratch, "dist")
        shutil.copytree(dist, folder)
        served = Served(folder)
        address = served.address
        port = address.rsplit(":", 1)[1].strip("/")
        page = open_page(browser, address)
        page.wait_for("navigator.serviceWorker.controller !== null", timeout=20)
        page.wait_for("caches.keys().then((k) => k.length)", timeout=20)
        stop(served.server)
        page.send("Network.enable")
        page.send("Network.emulateNetworkConditions", {"offline": True, "latency": 0,
                                                        "downloadThroughput": -1,
                                                        "uploadThroughput": -1})
        page.reload()
        wait_running(page)
        wait_frames(page, 30)
        check(page.evaluate("!document.getElementById('notice-stopped')"),
              "offline, the page said the game stopped")
        print("  offline after one visit: the game started from the kept files")
        # A new build: another page and worker under the same address.
        mark_new_build(folder)
        page.send("Network.emulateNetworkConditions", {"offline": False, "latency": 0,
                                                        "downloadThroughput": -1,
                                                        "uploadThroughput": -1})
        with Served(folder, int(port)):
            page.reload()
            wait_running(page)
            check(page.evaluate("document.documentElement.dataset.build === 'new'"),
                  "online again, the page was the old build's")
            page.wait_for("caches.keys().then((k) => k.length === 1 && k[0].endsWith('-new'))",
                          timeout=20)
            print("  online again: the new build's page, and only its files kept")
        check_quiet_console(browser)


def mark_new_build(folder):
    page_file = os.path.join(folder, "index.html")
    with open(page_file, encoding="utf-8") as f:
        page = f.read()
    with open(page_file, "w", encoding="utf-8") as f:
        f.write(page.replace('<html lang="en">', '<html lang="en" data-build="new">', 1))
    worker_file = os.path.join(folder, "sw.js")
    with open(worker_file, encoding="utf-8") as f:
        worker = f.read()
    with open(worker_file, "w", encoding="utf-8") as f:
        f.write(worker.replace('const BUILD = "', 'const BUILD = "new', 1)
                .replace('const CACHE = "nubelora-" + BUILD;',
                         'const CACHE = "nubelora-" + BUILD + "-new";', 1))


# The song and the play's pictures, by their names' start and extension: the pictures as the build
# read them from the catalogue (late-pictures.txt, the list it wrote into the page), set by main().
LATE_FILES_CHECKED = [("background_song.", "mp3")]


def late_pictures(build):
    """The pictures the page fetches after the first frame, as the build wrote them."""
    with open(os.path.join(build, "late-pictures.txt"), encoding="utf-8") as listing:
        names = [line.strip() for line in listing if line.strip()]
    if not names:
        sys.exit(f"webTests.py: {build}/late-pictures.txt names no picture")
    return [(name.rsplit(".", 1)[0] + ".", name.rsplit(".", 1)[1]) for name in names]
# When one of the build's files was asked for or came, by its name's start and extension.
RESOURCE_TIME = ("performance.getEntriesByType('resource').find((e) => {{ const file = "
                 "e.name.split('/').pop(); return file.startsWith('{name}') && "
                 "file.endsWith('.{ext}'); }}).{key}")


def run_slow_link(browser, address):
    """The first frame over 1.6 Mbit/s, from an empty cache; the song only after it."""
    page = browser.new_page()
    page.send("Log.enable")
    page.send("Network.enable")
    page.send("Network.setCacheDisabled", {"cacheDisabled": True})
    page.send("Network.emulateNetworkConditions", SLOW_LINK)
    page.navigate(address)
    page.wait_for("window.Module && Module.frameTimes && Module.frameTimes.length > 0",
                  timeout=120, poll=0.1)
    first = page.evaluate("Module.frameTimes[0]")
    page.wait_for("FS.analyzePath('/data/background_song.mp3').exists", timeout=120, poll=0.25)
    # Neither the song nor the pictures the menu does not draw share the link with the menu's.
    for name, ext in LATE_FILES_CHECKED:
        asked = page.evaluate(RESOURCE_TIME.format(name=name, ext=ext, key="startTime"))
        check(asked >= first, f"{name}{ext} was fetched before the menu was drawn")
    loaded = page.evaluate("performance.getEntriesByType('resource')"
                           ".reduce((sum, e) => sum + e.transferSize, 0)")
    print(f"  over 1.6 Mbit/s the first frame came {first / 1000:.1f} s after the page was asked "
          f"for; the song followed, {loaded / 1e6:.2f} MB in all")
    # The WebAssembly and the packed data are asked for beside the script, not once it has run.
    script_came = page.evaluate(RESOURCE_TIME.format(name="nubelora.", ext="js", key="responseEnd"))
    for ext in ("wasm", "data"):
        asked = page.evaluate(RESOURCE_TIME.format(name="nubelora.", ext=ext, key="startTime"))
        check(asked < script_came, f"the .{ext} was asked for only after the script had come")
    before = page.evaluate(f"performance.getEntriesByType('resource').filter((e) => "
                           f"e.responseEnd <= {first}).reduce((sum, e) => sum + e.transferSize, 0)")
    print(f"  {before / 1e6:.2f} MB came before the first frame")
    check_quiet_console(browser)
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
    wait_running(page)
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
    LATE_FILES_CHECKED.extend(late_pictures(args.build))
    dist = os.path.join(args.build, "dist")
    phone_shots = os.path.join(args.shots, "phone")
    replay = os.path.join(args.build, "replay")
    tests = (("replay in the browser", lambda b: run_with(replay, lambda a: run_replay(b, a))),
             ("sound unlock", lambda b: run_with(dist, lambda a: run_sound_unlock(b, a))),
             ("a whole game in the browser",
              lambda b: run_with(dist, lambda a: run_game(b, a, args.shots))),
             ("a whole game on a phone",
              lambda b: run_with(dist, lambda a: run_phone(b, a, phone_shots))),
             ("notices", lambda b: run_with(dist, lambda a: run_notices(b, a, dist))),
             ("offline start", lambda b: run_offline(b, dist)),
             ("slow link", lambda b: run_with(dist, lambda a: run_slow_link(b, a))),
             ("a whole game with a gamepad",
              lambda b: run_with(dist, lambda a: run_pad_game(b, a))))
    failures = 0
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
    print("browser tests: %s" % ("all passed" if failures == 0 else f"{failures} failed"))
    return 1 if failures else 0


def run_with(folder, test):
    with Served(folder) as address:
        return test(address)


if __name__ == "__main__":
    sys.exit(main())
