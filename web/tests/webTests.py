#!/usr/bin/python3
"""The browser build's tests, in headless Chromium through the DevTools protocol.

1. The replay: the desktop's scripted run, built for the browser, must give the desktop's
   recorded state digest at every pass; where its screens differ from the desktop's is printed.
2. The sound waits for the first key under the browser's default autoplay policy, and starts then.
3. A whole game as a desktop player plays it in a 1280 x 960 window: the page, START, 1P, a
   pause, play to game over with keys, a name typed and entered, a reload, the name found again
   in the table the browser kept, EXIT and back to the menu with its answer on the canvas for its
   whole time, Tab leaving the canvas, Enter and Space on the page's buttons. Each screen is
   captured and compared with the desktop's capture of it in docs/screenshots. The arrows,
   Space, PageDown and Esc never scroll the page; the load scores under 0.05 of layout shift and
   a line that comes late leaves the canvas where it was.
4. A phone, 390 x 844 and 844 x 390, touch only: the canvas fits, taps land on the buttons, the
   pause button pauses; on its side 2P says it needs a keyboard and starts nothing, the Scores
   button opens the table, EXIT's answer shows, no focus frame rings the canvas; in portrait a whole game flown with a finger, the name typed through
   the hidden field and entered with the keyboard's Go.
5. What the page must say: storage refused, the page opened from disk.
6. Offline: after one visit the game starts with the server gone and the network off; a new
   build replaces the kept one on the next visit with a network; a visit that left before the
   sounds and the song came starts offline too.
7. A load over a 1.6 Mbit/s link, from a host that gzips and from one that does not: the figure
   for the first frame and what came before it are printed; the bar has a value all the way; the
   script comes in the page, the WebAssembly, the font and the menu's pictures are asked for
   before the page has come (the sky comes without its dither and is put back whole), the song
   and the pictures the menu does not draw only after the first frame; START and 1P clicked at
   the first frame show that the game is coming and start it when the pictures have come. Every
   picture the browser decodes from its WebP is its PNG, pixel for pixel.
8. A whole one-player game played with a gamepad alone: the page's navigator.getGamepads stood in
   by a scripted pad in the browser's standard layout, shown (as browsers do) only once a button
   on it is pressed; the menus, a pause, the flight, the name spelled letter by letter and
   confirmed, and the name found in the table the browser kept.
9. Hosting: serve.py zips every text reply, saying Vary: Accept-Encoding and Last-Modified, and
   answers an unchanged page 304; a .wasm sent under another type starts the game all the same.
10. Watching: a game played with keys and its name entered, its replay kept beside the table
   across a reload, its row's mark clicked, and the replay played four times as fast to its end,
   on the score its game-over screen showed.
11. The world table: the page built with the address of the real server, which replays each game
   before it stores it. On an SQLite file, a game lands in the world table and in the World view;
   then, the server gone, a game kept in IndexedDB across a reload and sent once the server is
   back. On a PostgreSQL the test starts itself (a socket in a scratch folder, no TCP, run as
   nobody under root), the game lands in the world table and in the World view as well.
Every page test ends with the console empty: no error or warning, ours or the browser's.

The page tests play build-web/dist/, the folder a player downloads.

Usage: webTests.py --build build-web --shots DIR [--only WORD]
"""
import argparse
import io
import json
import os
import shutil
import signal
import socket
import sqlite3
import subprocess
import tempfile
import sys
import time
import traceback
import urllib.error
import urllib.request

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


def serve(folder, port=0, plain=False):
    server = subprocess.Popen(
        [sys.executable, os.path.join(ROOT, "web", "serve.py"), "--dir", folder,
         "--port", str(port)] + (["--plain"] if plain else []), stdout=subprocess.PIPE, text=True)
    line = server.stdout.readline()
    check(line.startswith("Nubelora is at "), "the server did not start: " + line)
    return server, line.split()[-1]


def stop(server):
    server.terminate()
    server.wait()


class Served:
    """A folder served for the length of one test."""

    def __init__(self, folder, port=0, plain=False):
        self.server, self.address = serve(folder, port, plain)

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
    page.send("Page.addScriptToEvaluateOnNewDocument", {"source": LAYOUT_SHIFTS})
    if before_load:
        page.send("Page.addScriptToEvaluateOnNewDocument", {"source": before_load})
    page.navigate(address)
    wait_running(page)
    return page


# Chromium's layout-shift score of the load, as a visitor's browser reports it: every shift the
# player's own input did not cause, summed.
LAYOUT_SHIFTS = ("window.layoutShift = 0; new PerformanceObserver((list) => { for (const e of "
                 "list.getEntries()) { if (!e.hadRecentInput) layoutShift += e.value; } })"
                 ".observe({type: 'layout-shift', buffered: true});")
MOST_LAYOUT_SHIFT = 0.05


def check_steady_page(page, size):
    """The load moved nothing, and a line that comes late floats: the canvas stays whole."""
    before = page.canvas_box()
    page.evaluate("notice('late', 'A line that came late, as a refused storage or lost sound "
                  "would say it.'); 0")
    time.sleep(0.3)
    after = page.canvas_box()
    shift = page.evaluate("layoutShift")
    page.evaluate("notice('late', null); 0")
    check(shift < MOST_LAYOUT_SHIFT, f"the page moved by a layout-shift score of {shift:.3f}")
    check(after == before, f"a late line moved the canvas from {before} to {after}")
    check_fits(page, size)
    print(f"  layout-shift score of the load {shift:.4f}; a late line left the canvas in place")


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


# The menu's notes (EXIT's answer, 2P refused, a game coming) stand on a strip of paper across
# this row of the canvas, below EXIT.
NOTE_ROW = 415
NOTE_PAPER = (255, 250, 230)
NOTE_SHOWN = ("(() => { const c = document.getElementById('canvas');"
              f" const d = c.getContext('2d').getImageData(0, {NOTE_ROW}, c.width, 1).data;"
              " let n = 0; for (let i = 0; i < d.length; i += 4) {"
              f" if (d[i] === {NOTE_PAPER[0]} && d[i + 1] === {NOTE_PAPER[1]} &&"
              f" d[i + 2] === {NOTE_PAPER[2]}) n++; }} return n > 100; }})()")
# The note of EXIT lasts 8 s of the game's time; these frames take at least 5 s of it.
EXIT_NOTE_FRAMES = 150


def check_exit_answer(page, size):
    """EXIT's answer on the canvas, inside the window, for its whole time, and then gone."""
    page.wait_for(NOTE_SHOWN, timeout=5)
    _, top, scale = page.canvas_box()
    check(top + (NOTE_ROW + 30) * scale <= size[1],
          f"EXIT's answer stands below the window's {size[1]} CSS pixels")
    wait_frames(page, EXIT_NOTE_FRAMES)
    check(page.evaluate(NOTE_SHOWN), "EXIT's answer went before its time")
    page.wait_for("!" + NOTE_SHOWN, timeout=20)
    print(f"  EXIT's answer on the canvas at CSS row {top + NOTE_ROW * scale:.0f} of {size[1]},"
          " for its time")


def check_exit_and_back(page, captures):
    """EXIT leads back to the menu, the table kept, says so on the canvas, and the game goes on."""
    before = kept_table(page)
    page.click(*EXIT_AT)
    page.wait_for("document.getElementById('exitNote').textContent.includes('EXIT')", timeout=5)
    wait_frames(page, 10)
    captures.take("menu-after-exit", compare=False)
    check_exit_answer(page, DESKTOP)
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
    check_steady_page(page, DESKTOP)
    check_button_keys(page)
    check_quiet_console(browser)
    return captures.figures


# A row's mark of a replay to watch, left of its name, in game pixels; the rows' first top and
# their height.
MARK_X = 40
FIRST_ROW_Y = 120
ROW_HEIGHT = 40
WATCH_NAME = "REPLAYED"
# The band of the canvas where the game-over screen and the end of a replay show the score.
SCORE_BAND = (120, 175)
WATCH_TIMEOUT_S = 120


def score_band_hash(page):
    top, bottom = SCORE_BAND
    return page.evaluate("(() => { const c = document.getElementById('canvas');"
                         f" const d = c.getContext('2d').getImageData(0, {top}, c.width,"
                         f" {bottom - top}).data; let h = 2166136261;"
                         " for (let i = 0; i < d.length; i++) { h = Math.imul(h ^ d[i], 16777619); }"
                         " return h >>> 0; })()")


def kept_replays(page):
    return page.evaluate("(() => { try { return FS.readdir('/kept/replays').filter((n) =>"
                         " n.endsWith('.nblr')); } catch (e) { return []; } })()")


def run_watch(browser, address, shots):
    """A game played with keys, its name entered; after a reload its replay is still kept, the
    table's mark of its row is clicked, and the replay, four times as fast, ends on the score the
    game-over screen showed."""
    page = open_page(browser, address)
    captures = Captures(page, shots)
    page.click(*START_AT)
    wait_frames(page, 5)
    page.click(*ONE_PLAYER_AT)
    wait_frames(page, 30)
    play_to_game_over(page, lambda d, held: page.key(d, down=held, up=not held))
    wait_frames(page, 20)  # the name screen takes keys after its first half second
    over = score_band_hash(page)
    page.type_text(WATCH_NAME)
    page.key("Enter")
    wait_kept(page, WATCH_NAME)
    page.wait_for("screenShown === 'high-scores'", timeout=10)
    check(len(kept_replays(page)) == 1, f"no replay kept beside the table: {kept_replays(page)}")
    time.sleep(1)  # IndexedDB writes after the file
    page.reload()
    wait_running(page)
    check(len(kept_replays(page)) == 1, "the replay was not kept across the reload")
    rows = [line.rsplit("#", 1)[0] for line in kept_table(page).splitlines()]
    row = rows.index(WATCH_NAME)
    page.key("h")
    page.wait_for("screenShown === 'high-scores'", timeout=30)
    wait_frames(page, 5)
    captures.take("high-scores-replay", compare=False)
    page.click(MARK_X, FIRST_ROW_Y + ROW_HEIGHT * row + ROW_HEIGHT // 2)
    page.wait_for("screenShown === 'watch'", timeout=10)
    wait_frames(page, 20)
    captures.take("watch", compare=False)
    page.key("f")
    deadline = time.monotonic() + WATCH_TIMEOUT_S
    while score_band_hash(page) != over:
        check(time.monotonic() < deadline, "the replay did not end on the game's score")
        time.sleep(0.25)
    captures.take("watch-over", compare=False)
    print(f"  {WATCH_NAME}'s replay, kept across a reload, ended on the score its game ended on")
    page.key("Enter")
    page.wait_for("screenShown === 'high-scores'", timeout=10)
    page.key("Escape")
    page.wait_for("screenShown === 'menu'", timeout=10)
    check_quiet_console(browser)


def check_button_keys(page):
    """Enter and Space both press each of the page's buttons that shows."""
    presses = page.evaluate(
        "(() => { window.buttonPresses = {}; const shown = [...document.querySelectorAll("
        "'button')].filter((b) => b.offsetParent !== null); for (const b of shown) {"
        " buttonPresses[b.id] = 0; b.addEventListener('click', () => buttonPresses[b.id]++); }"
        " return shown.map((b) => b.id); })()")
    check(presses, "the page shows no button")
    for button in presses:
        for key in ("Enter", "Space"):
            page.evaluate(f"document.getElementById('{button}').focus(); 0")
            page.key(key)
            if button == "fullscreen":
                # The page's header stays out of a fullscreen game: back before the next key.
                page.wait_for("!!document.fullscreenElement", timeout=5)
                page.evaluate("document.exitFullscreen()", await_promise=True)
                page.wait_for("!document.fullscreenElement", timeout=5)
    counts = page.evaluate("buttonPresses")
    check(all(n == 2 for n in counts.values()), f"Enter and Space did not each press: {counts}")
    print(f"  Enter and Space pressed {', '.join(presses)}")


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
        if size is PHONE_LANDSCAPE:
            check_phone_menu(page, size)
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


TWO_PLAYERS_AT = (480, 320)


def check_phone_menu(page, size):
    """Touch alone: 2P says it needs keys and starts nothing, the page's Scores button leads to
    the table and a tap back, EXIT's answer shows in the short window, and no focus frame rings
    the game."""
    check(page.evaluate("Module.playedByTouch === true"), "the game was not told of the touch "
          "screen without a keyboard")
    outline = page.evaluate("(() => { const c = document.getElementById('canvas'); c.focus();"
                            " return getComputedStyle(c).outlineStyle; })()")
    check(outline == "none", f"the focused canvas has a focus frame ({outline}) on a phone")
    page.tap(*TWO_PLAYERS_AT)
    page.wait_for(NOTE_SHOWN, timeout=5)
    wait_frames(page, 10)
    check(page.evaluate("screenShown") == "menu", "2P started a game on a phone")
    page.tap_element("#scores")
    page.wait_for("screenShown === 'high-scores'", timeout=5)
    wait_frames(page, 20)  # the table takes its click after its first frames
    page.tap(320, 240)
    page.wait_for("screenShown === 'menu'", timeout=5)
    wait_frames(page, 5)
    page.tap(*EXIT_AT)
    check_exit_answer(page, size)
    check_steady_page(page, size)
    wait_frames(page, 5)
    page.tap(*START_AT)
    wait_frames(page, 5)
    print("  on a phone 2P said it needs a keyboard, Scores opened the table and a tap closed it")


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


def run_hosting(browser, dist):
    """What serve.py sends a host's way: every text reply zipped, with Vary and Last-Modified, an
    unchanged page answered 304; and a .wasm under the wrong type still starts the game, quietly."""
    with Served(dist) as address:
        for path, zipped in (("", True), ("index.html", True), ("sw.js", True),
                             ("manifest.webmanifest", True)) + tuple(
                (name, not name.endswith((".webp", ".png", ".mp3", ".ogg")))
                for name in sorted(os.listdir(dist)) if name.startswith(("nubelora.", "title."))):
            request = urllib.request.Request(address + path, headers={"Accept-Encoding": "gzip"})
            with urllib.request.urlopen(request) as reply:
                headers = reply.headers
            check((headers.get("Content-Encoding") == "gzip") == zipped,
                  f"/{path} went out {'un' if zipped else ''}zipped")
            check(headers.get("Last-Modified"), f"/{path} has no Last-Modified")
            check(not zipped or "Accept-Encoding" in headers.get("Vary", ""),
                  f"/{path} is zipped without Vary: Accept-Encoding")
        with urllib.request.urlopen(address) as reply:
            modified = reply.headers["Last-Modified"]
        request = urllib.request.Request(address, headers={"Accept-Encoding": "gzip",
                                                           "If-Modified-Since": modified})
        try:
            urllib.request.urlopen(request)
            check(False, "an unchanged page was sent again, not answered 304")
        except urllib.error.HTTPError as answer:
            check(answer.code == 304, f"an unchanged page was answered {answer.code}")
        print("  every text reply zipped with Vary and Last-Modified; an unchanged page is a 304")
        page = browser.new_page()
        page.send("Log.enable")
        page.send("Fetch.enable", {"patterns": [{"urlPattern": "*.wasm",
                                                 "requestStage": "Response"}]})
        page.navigate(address)
        deadline = time.monotonic() + 30
        handled = set()
        while not page.evaluate("!!(window.Module && Module.frameTimes && "
                                "Module.frameTimes.length > 5)"):
            check(time.monotonic() < deadline, "no first frame with the .wasm's type wrong")
            for event in list(browser.events):
                if event.get("method") != "Fetch.requestPaused":
                    continue
                paused = event["params"]
                if paused["requestId"] in handled:
                    continue
                handled.add(paused["requestId"])
                headers = [h for h in paused.get("responseHeaders", [])
                           if h["name"].lower() != "content-type"]
                headers.append({"name": "Content-Type", "value": "application/octet-stream"})
                page.send("Fetch.continueResponse", {"requestId": paused["requestId"],
                                                     "responseCode": paused["responseStatusCode"],
                                                     "responseHeaders": headers})
            time.sleep(0.05)
        check(handled, "the .wasm was never asked for")
        check_quiet_console(browser)
        print("  the .wasm sent as application/octet-stream: the game started, the console quiet")


# What a visit that left early never had: the sounds and the song (they come last).
LEFT_BEHIND = ("interface_sound", "ouch.", "ambience.", "background_song.")
KEPT_FIRST = ("nubelora.", "background.", "title.", "buttonSheet.", "object.", "menu_background.",
              "character.", "character1.", "heart.", "coin.", "ourface.")


def run_offline_early(browser, dist):
    """A visit that left before the sounds and the song had come still starts offline: the
    worker kept the game and its pictures as they came."""
    with tempfile.TemporaryDirectory(prefix="nubelora-early-") as scratch:
        folder = os.path.join(scratch, "dist")
        shutil.copytree(dist, folder)
        for name in os.listdir(folder):
            if name.startswith(LEFT_BEHIND):
                os.remove(os.path.join(folder, name))
        with Served(folder) as address:
            page = open_page(browser, address)
            kept = ("caches.keys().then((k) => k.length ? caches.open(k[0]).then((c) => c.keys())"
                    ".then((r) => r.map((q) => q.url.split('/').pop())) : [])")
            wanted = " && ".join(f"names.some((n) => n.startsWith('{n}'))" for n in KEPT_FIRST)
            page.wait_for(f"{kept}.then((names) => {wanted})", timeout=30)
            page.send("Page.close")
        page = browser.new_page()
        page.send("Network.enable")
        page.send("Network.emulateNetworkConditions", {"offline": True, "latency": 0,
                                                        "downloadThroughput": -1,
                                                        "uploadThroughput": -1})
        page.navigate(address)
        wait_running(page)
        page.click(*START_AT)
        wait_frames(page, 5)
        page.click(*ONE_PLAYER_AT)
        page.wait_for("screenShown === 'play'", timeout=10)
        check(page.evaluate("!document.getElementById('notice-stopped')"),
              "offline after an early leave, the page said the game stopped")
        print("  offline after a visit that left before the sounds: the game started and flies")


# The world table: the page's whole flow against the real server on loopback, replaying each
# game with the desktop build's verifier; on an SQLite file of its own, and on a PostgreSQL the
# test starts itself, as the stateless servers behind a load balancer share one.
WORLD_NAME = "WEBWORLD"
LATER_NAME = "LATER"
WORLD_SENT_TIMEOUT_S = 60
# A game played offline goes once its fresh token is as old as the game was long.
WORLD_LATER_TIMEOUT_S = 240

POSTGRES_BIN = "/usr/lib/postgresql/15/bin"
# Root may not run PostgreSQL: the test's own cluster belongs to nobody.
NOBODY, NOGROUP = 65534, 65534
POSTGRES_START_TIMEOUT_S = 60


def free_port():
    with socket.socket() as s:
        s.bind(("127.0.0.1", 0))
        return s.getsockname()[1]


def as_postgres_user(argv):
    """As nobody when the tests run as root, as the tests' own user otherwise."""
    if os.geteuid() != 0:
        return argv
    return ["/usr/bin/setpriv", f"--reuid={NOBODY}", f"--regid={NOGROUP}",
            "--clear-groups"] + argv


class ScratchPostgres:
    """A PostgreSQL of the test's own in a scratch folder: trusted, on a Unix socket in that
    folder alone (no TCP), stopped and removed on the way out, however the test ends."""

    def __enter__(self):
        # Under /tmp itself, which nobody can reach whatever TMPDIR says.
        self.folder = tempfile.mkdtemp(prefix="nubelora-postgres-", dir="/tmp")
        self.data = os.path.join(self.folder, "data")
        try:
            os.chmod(self.folder, 0o755)
            if os.geteuid() == 0:
                os.chown(self.folder, NOBODY, NOGROUP)
            self.run("initdb", "-D", self.data, "-U", "postgres", "-A", "trust", "--no-sync",
                     "-E", "UTF8")
            self.run("pg_ctl", "-D", self.data, "-o",
                     f"-k {self.folder} -c listen_addresses='' -p 5432",
                     "-l", os.path.join(self.folder, "log"), "-w",
                     "-t", str(POSTGRES_START_TIMEOUT_S), "-s", "start")
        except BaseException:
            self.__exit__()
            raise
        return f"postgresql:///postgres?host={self.folder}&port=5432&user=postgres"

    def run(self, program, *args):
        done = subprocess.run(as_postgres_user([os.path.join(POSTGRES_BIN, program)] + list(args)),
                              stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, text=True)
        log = os.path.join(self.folder, "log")
        said = open(log, encoding="utf-8", errors="replace").read() if os.path.exists(log) else ""
        check(done.returncode == 0, f"{program} failed: {done.stderr.strip()}\n{said[-2000:]}")

    def __exit__(self, *exc):
        # At once, since the folder goes with it; a cluster that never started just says so.
        stopped = subprocess.run(as_postgres_user([os.path.join(POSTGRES_BIN, "pg_ctl"), "-D",
                                                   self.data, "-m", "immediate", "-s", "stop"]),
                                 stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, text=True)
        pid_file = os.path.join(self.data, "postmaster.pid")
        if stopped.returncode != 0 and os.path.exists(pid_file):
            # pg_ctl could not stop the postmaster it started: it goes all the same, not left
            # running on a folder that is about to be removed.
            print("  pg_ctl stop: " + stopped.stderr.strip(), flush=True)
            with open(pid_file, encoding="utf-8") as f:
                postmaster = int(f.readline())
            try:
                os.kill(postmaster, signal.SIGKILL)
            except ProcessLookupError:
                pass
        shutil.rmtree(self.folder, ignore_errors=True)


class WorldTableServer:
    """nubelora-world-table on 127.0.0.1 on the store db, taking calls from the page's origin
    alone."""

    def __init__(self, binary, verifier, data, db, scratch, port, origin):
        self.address = f"http://127.0.0.1:{port}"
        self.log = open(os.path.join(scratch, "world-table.log"), "a")
        self.server = subprocess.Popen(
            [binary, "--db", db, "--listen", f"127.0.0.1:{port}", "--verifier", verifier,
             "--data", data, "--origin", origin], stdout=self.log, stderr=self.log)
        deadline = time.monotonic() + 20
        while self.top() is None:
            if time.monotonic() >= deadline or self.server.poll() is not None:
                self.stop()
                raise Failure("the world table server did not start; see " + self.log.name)
            time.sleep(0.1)

    def top(self):
        try:
            with urllib.request.urlopen(self.address + "/api/top?n=10", timeout=5) as reply:
                return json.loads(reply.read())["rows"]
        except (urllib.error.URLError, ConnectionError, OSError):
            return None

    def wait_for_row(self, name, timeout):
        deadline = time.monotonic() + timeout
        while time.monotonic() < deadline:
            rows = self.top() or []
            for row in rows:
                if row["name"] == name:
                    return row
            time.sleep(0.5)
        raise Failure(f"{name} never reached the world table: {self.top()}")

    def stop(self):
        if self.server.poll() is None:
            self.server.terminate()
        self.server.wait()
        if not self.log.closed:
            self.log.close()


def stored_scores(db, name):
    """The scores the store itself holds under a name of the test's own, read past the server:
    the server answered from the store it was given, not from one of its own."""
    query = f"SELECT score FROM scores WHERE name = '{name}' ORDER BY score"
    if db.startswith("sqlite:"):
        try:
            connection = sqlite3.connect(f"file:{db[len('sqlite:'):]}?mode=ro", uri=True)
            try:
                return [score for (score,) in connection.execute(query)]
            finally:
                connection.close()
        except sqlite3.Error as error:
            raise Failure(f"the world table's SQLite file could not be read: {error}")
    done = subprocess.run(["/usr/bin/psql", "-qAt", "-d", db, "-c", query],
                          capture_output=True, text=True)
    check(done.returncode == 0, "psql could not read the world table: " + done.stderr.strip())
    return [int(line) for line in done.stdout.split()]


def kept_waiting(page):
    return page.evaluate("(() => { try { return FS.readFile('/kept/world_waiting.txt',"
                         " {encoding: 'utf8'}); } catch (e) { return ''; } })()")


def play_one_game(page, name):
    """START, 1P, a game flown to its end, the name typed and entered: the score kept."""
    page.click(*START_AT)
    wait_frames(page, 5)
    page.click(*ONE_PLAYER_AT)
    wait_frames(page, 30)
    play_to_game_over(page, lambda d, held: page.key(d, down=held, up=not held))
    wait_frames(page, 20)  # the name screen takes keys after its first half second
    page.type_text(name)
    page.key("Enter")
    wait_kept(page, name)
    page.wait_for("screenShown === 'high-scores'", timeout=10)
    for line in kept_table(page).splitlines():
        if line.startswith(name + "#"):
            return int(line.split("#")[1])
    raise Failure(f"{name} is not in the kept table")


def check_world_console(browser, *worlds):
    """Nothing in the console but the browser's own word on a world table it could not reach."""
    said = [line for line in console_messages(browser) if not any(w in line for w in worlds)]
    check(not said, "the console was not empty:\n  " + "\n  ".join(said))


def world_rows_shown(page, since, timeout=20):
    """The rows the World view asked for after event number since, as the page got them."""
    browser = page.browser
    deadline = time.monotonic() + timeout
    asked = None
    while time.monotonic() < deadline:
        for event in browser.events[since:]:
            params = event.get("params", {})
            if event.get("sessionId") != page.session:
                continue
            if (event.get("method") == "Network.requestWillBeSent"
                    and "/api/top" in params["request"]["url"]):
                asked = params["requestId"]
            elif event.get("method") == "Network.loadingFinished" and \
                    params.get("requestId") == asked:
                body = page.send("Network.getResponseBody", {"requestId": asked})
                return json.loads(body["body"])["rows"]
        wait_frames(page, 5)
    raise Failure("the World view never had the world table's rows")


class WorldPage:
    """The page built with a world table on loopback, served from a folder of its own, and the
    real server on the store db answering it."""

    def __init__(self, browser, dist, args, scratch, db):
        self.args, self.scratch, self.db = args, scratch, db
        folder = os.path.join(scratch, "dist")
        shutil.copytree(dist, folder)
        self.port = free_port()
        self.world = f"http://127.0.0.1:{self.port}"
        page_file = os.path.join(folder, "index.html")
        with open(page_file, encoding="utf-8") as f:
            text = f.read()
        check('const WORLD_TABLE = "";' in text, "the page names no place for the world table")
        with open(page_file, "w", encoding="utf-8") as f:
            f.write(text.replace('const WORLD_TABLE = "";',
                                 f'const WORLD_TABLE = "{self.world}";', 1))
        self.served = Served(folder)
        self.browser = browser
        self.server = None

    def __enter__(self):
        address = self.served.__enter__()
        try:
            self.origin = address.rstrip("/")
            self.start_server()
            self.page = open_page(self.browser, address)
            self.page.send("Network.enable")
        except BaseException:
            self.__exit__()
            raise
        return self

    def start_server(self):
        self.server = WorldTableServer(self.args.world_table_server, self.args.verifier,
                                       self.args.data, self.db, self.scratch, self.port,
                                       self.origin)

    def __exit__(self, *exc):
        try:
            if self.server:
                self.server.stop()
        finally:
            self.served.__exit__(*exc)


def land_in_world_table(world, captures, store):
    """A game whose score the server replays into the world table, and the World view showing
    it beside this browser's table."""
    page = world.page
    score = play_one_game(page, WORLD_NAME)
    row = world.server.wait_for_row(WORLD_NAME, WORLD_SENT_TIMEOUT_S)
    check(row["score"] == score, f"the world table on {store} holds {row}, the game {score}")
    stored = stored_scores(world.db, WORLD_NAME)
    check(stored == [score], f"{store} itself holds {stored} for {WORLD_NAME}, the game {score}")
    print(f"  on {store}: {WORLD_NAME} with {score} landed in the world table as number "
          f"{row['rank']}")
    wait_frames(page, 5)
    captures.take("world-line", compare=False)
    since = len(world.browser.events)
    page.key("Right")
    shown = world_rows_shown(page, since)
    check(any(r["name"] == WORLD_NAME and r["score"] == score for r in shown),
          f"the World view on {store} shows {shown}, not {WORLD_NAME} with {score}")
    wait_frames(page, 30)
    captures.take("world-table", compare=False)
    print(f"  on {store}: the World view shows {WORLD_NAME} with {score}")
    page.key("Left")
    wait_frames(page, 5)
    page.key("Enter")
    wait_frames(page, 10)


def send_later(world, captures):
    """The server gone, a game kept in IndexedDB, a reload, and the score sent once the server
    is back."""
    page = world.page
    world.server.stop()
    later = play_one_game(page, LATER_NAME)
    page.wait_for(f"(() => {{ try {{ return FS.readFile('/kept/world_waiting.txt',"
                  f" {{encoding: 'utf8'}}).includes('{LATER_NAME}'); }}"
                  f" catch (e) {{ return false; }} }})()", timeout=20)
    wait_frames(page, 10)
    captures.take("world-offline", compare=False)
    print(f"  offline, {LATER_NAME} with {later} waits in IndexedDB")
    time.sleep(1)  # IndexedDB writes after the file
    page.reload()
    wait_running(page)
    check(LATER_NAME in kept_waiting(page), "the waiting score was lost in the reload")
    world.start_server()
    row = world.server.wait_for_row(LATER_NAME, WORLD_LATER_TIMEOUT_S)
    check(row["score"] == later, f"the world table holds {row}, the game {later}")
    page.wait_for(f"(() => {{ try {{ return !FS.readFile('/kept/world_waiting.txt',"
                  f" {{encoding: 'utf8'}}).includes('{LATER_NAME}'); }}"
                  f" catch (e) {{ return true; }} }})()", timeout=20)
    print(f"  back online after a reload, {LATER_NAME} was sent and no longer waits")


def run_world_table(browser, dist, args, shots):
    """On SQLite: a game landing in the world table and shown in the World view, then one played
    offline and sent after a reload. On PostgreSQL: the game landing and shown (the way back from
    offline is the page's, whichever store the server keeps)."""
    with tempfile.TemporaryDirectory(prefix="nubelora-world-") as scratch:
        sqlite = "sqlite:" + os.path.join(scratch, "world.db")
        with WorldPage(browser, dist, args, scratch, sqlite) as world:
            captures = Captures(world.page, shots)
            land_in_world_table(world, captures, "SQLite")
            send_later(world, captures)
            world.page.send("Page.close")
            first = world.world
    with tempfile.TemporaryDirectory(prefix="nubelora-world-") as scratch, \
            ScratchPostgres() as postgres, \
            WorldPage(browser, dist, args, scratch, postgres) as world:
        land_in_world_table(world, Captures(world.page, os.path.join(shots, "postgresql")),
                            "PostgreSQL")
        check_world_console(browser, first, world.world)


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
# read them from the catalogue (late-pictures.txt, the list it wrote into the page), each sent as
# WebP; set by main().
LATE_FILES_CHECKED = [("background_song.", "mp3")]


def late_pictures(build):
    """The pictures the page fetches after the first frame, as the build wrote them."""
    with open(os.path.join(build, "late-pictures.txt"), encoding="utf-8") as listing:
        names = [line.strip() for line in listing if line.strip()]
    if not names:
        sys.exit(f"webTests.py: {build}/late-pictures.txt names no picture")
    return [(name.rsplit(".", 1)[0] + ".", "webp") for name in names]
# When one of the build's files was asked for or came, by its name's start and extension.
RESOURCE_TIME = ("performance.getEntriesByType('resource').find((e) => {{ const file = "
                 "e.name.split('/').pop(); return file.startsWith('{name}') && "
                 "file.endsWith('.{ext}'); }}).{key}")
# The bar as the page shows it: -1 while it has no value (a spinning bar), else its share.
BAR = "(() => { const p = document.getElementById('progress'); return p ? p.position : null; })()"


def slow_load(browser, address):
    """A page over the slow link from an empty cache, up to its first frame; the bar's shares
    on the way, as they were seen."""
    page = browser.new_page()
    page.send("Log.enable")
    page.send("Network.enable")
    page.send("Network.setCacheDisabled", {"cacheDisabled": True})
    page.send("Network.emulateNetworkConditions", SLOW_LINK)
    page.navigate(address)
    bars = []
    deadline = time.monotonic() + 120
    while not page.evaluate("!!(window.Module && Module.frameTimes && Module.frameTimes.length)"):
        check(time.monotonic() < deadline, "no first frame over the slow link")
        bar = page.evaluate(BAR)
        if bar is not None:
            bars.append(bar)
        time.sleep(0.05)
    return page, bars, page.evaluate("Module.frameTimes[0]")


def run_slow_link(browser, address):
    """The first frame over 1.6 Mbit/s from an empty cache, a bar with a value all the way, and a
    START and 1P clicked before the late pictures came: the game comes when they do."""
    page, bars, first = slow_load(browser, address)
    check(bars and min(bars) >= 0, f"the bar had no value while the game loaded ({bars[:5]})")
    check(max(bars) > 0, "the bar never moved before the first frame")
    page.click(*START_AT)
    wait_frames(page, 2)
    page.click(*ONE_PLAYER_AT)
    check(not page.evaluate("!!Module.picturesHere"), "the late pictures came before the click "
          "meant to come before them")
    page.wait_for(NOTE_SHOWN + " || !!Module.picturesHere", timeout=30)
    check(page.evaluate(NOTE_SHOWN), "no sign that the game is coming")
    page.wait_for("document.body.classList.contains('playing')", timeout=60)
    came = page.evaluate("performance.now()")
    print(f"  over 1.6 Mbit/s the first frame came {first / 1000:.2f} s after the page was "
          f"asked for; START and 1P clicked at once started the game at {came / 1000:.2f} s, "
          f"when the pictures came")
    before = page.evaluate(f"performance.getEntriesByType('resource').filter((e) => "
                           f"e.responseEnd <= {first}).reduce((sum, e) => sum + e.transferSize, 0)"
                           f" + performance.getEntriesByType('navigation')[0].transferSize")
    print(f"  {before / 1e6:.3f} MB came before the first frame")
    page.wait_for("FS.analyzePath('/data/background_song.mp3').exists", timeout=120, poll=0.25)
    # Neither the song nor the pictures the menu does not draw share the link with the menu's.
    for name, ext in LATE_FILES_CHECKED:
        asked = page.evaluate(RESOURCE_TIME.format(name=name, ext=ext, key="startTime"))
        check(asked >= first, f"{name}{ext} was fetched before the menu was drawn")
    # The script and the font come in the page, and what else the first frame needs is asked for
    # while the page is still coming (by the page's head), so that its round trip runs beside the
    # page's.
    check(page.evaluate("[...document.scripts].some((s) => !s.src && "
                        "s.textContent.includes('typeof Module'))") and
          page.evaluate("!performance.getEntriesByType('resource').some((e) => "
                        "/\\.(js|ttf)$/.test(e.name))") and page.evaluate("'font.ttf' in IN_PAGE"),
          "the game's script or its font did not come in the page")
    page_came = page.evaluate("performance.getEntriesByType('navigation')[0].responseEnd")
    for name, ext in (("nubelora.", "wasm"), ("background.", "webp"), ("title.", "webp")):
        asked = page.evaluate(RESOURCE_TIME.format(name=name, ext=ext, key="startTime"))
        check(asked < page_came, f"{name}{ext} was asked for only after the page had come")
    check_quiet_console(browser)


def run_plain_host(browser, address):
    """The first frame over the slow link from a host that compresses nothing; H pressed at once,
    before the table's picture has come, shows the sign and opens the table when it has."""
    page, _, first = slow_load(browser, address)
    page.key("h")
    check(not page.evaluate("!!Module.picturesHere"), "the late pictures came before the key "
          "meant to come before them")
    page.wait_for(NOTE_SHOWN + " || !!Module.picturesHere", timeout=30)
    check(page.evaluate(NOTE_SHOWN), "no sign that the table is coming")
    page.wait_for("screenShown === 'high-scores'", timeout=60)
    before = page.evaluate(f"performance.getEntriesByType('resource').filter((e) => "
                           f"e.responseEnd <= {first}).reduce((sum, e) => sum + e.transferSize, 0)"
                           f" + performance.getEntriesByType('navigation')[0].transferSize")
    print(f"  from a host without compression the first frame came {first / 1000:.2f} s after "
          f"the page was asked for, {before / 1e6:.3f} MB before it; H pressed at once opened "
          f"the table when its picture came")
    check_quiet_console(browser)


def run_pictures(browser, address, data):
    """Each picture the browser decodes from its WebP is its PNG, pixel for pixel."""
    page = open_page(browser, address)
    for name in sorted(n for n in os.listdir(data) if n.endswith(".png")):
        picture = Image.open(os.path.join(data, name)).convert("RGBA")
        expected = fnv(picture.tobytes())
        decoded = page.evaluate(
            f"fetchPicture('{name}', false).then(({{picture}}) => {{"
            " const c = document.createElement('canvas'); c.width = picture.width;"
            " c.height = picture.height; const g = c.getContext('2d'); g.drawImage(picture, 0, 0);"
            " const d = g.getImageData(0, 0, c.width, c.height).data; let h = 2166136261;"
            " for (let i = 0; i < d.length; i++) { h = Math.imul(h ^ d[i], 16777619); }"
            " return h >>> 0; })", await_promise=True)
        check(decoded == expected, f"{name} decodes in the browser to other pixels than its PNG")
    print("  every picture decodes in the browser to its PNG's pixels")
    check_quiet_console(browser)


def fnv(data):
    h = 2166136261
    for byte in data:
        h = ((h ^ byte) * 16777619) & 0xFFFFFFFF
    return h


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
    parser.add_argument("--world-table-server",
                        default=os.path.join(ROOT, "build", "server", "nubelora-world-table"))
    parser.add_argument("--verifier", default=os.path.join(ROOT, "build", "nubelora-verify"))
    parser.add_argument("--data", default=os.path.join(ROOT, "build", "data"))
    args = parser.parse_args()
    # A stage stopped with SIGTERM leaves the way a failure does: every browser, server and
    # scratch PostgreSQL the tests started is stopped and its folder removed.
    signal.signal(signal.SIGTERM, lambda *_: sys.exit(128 + signal.SIGTERM))
    LATE_FILES_CHECKED.extend(late_pictures(args.build))
    dist = os.path.join(args.build, "dist")
    phone_shots = os.path.join(args.shots, "phone")
    replay = os.path.join(args.build, "replay")
    data = os.path.join(args.build, "data")
    tests = (("replay in the browser", lambda b: run_with(replay, lambda a: run_replay(b, a))),
             ("sound unlock", lambda b: run_with(dist, lambda a: run_sound_unlock(b, a))),
             ("a whole game in the browser",
              lambda b: run_with(dist, lambda a: run_game(b, a, args.shots))),
             ("watching a replay of the browser's table",
              lambda b: run_with(dist, lambda a: run_watch(b, a, args.shots))),
             ("a whole game on a phone",
              lambda b: run_with(dist, lambda a: run_phone(b, a, phone_shots))),
             ("notices", lambda b: run_with(dist, lambda a: run_notices(b, a, dist))),
             ("offline start", lambda b: run_offline(b, dist)),
             ("offline after an early leave", lambda b: run_offline_early(b, dist)),
             ("hosting", lambda b: run_hosting(b, dist)),
             ("slow link", lambda b: run_with(dist, lambda a: run_slow_link(b, a))),
             ("slow link from a host without compression",
              lambda b: run_with(dist, lambda a: run_plain_host(b, a), plain=True)),
             ("pictures decoded by the browser",
              lambda b: run_with(dist, lambda a: run_pictures(b, a, data))),
             ("a whole game with a gamepad",
              lambda b: run_with(dist, lambda a: run_pad_game(b, a))),
             ("the world table", lambda b: run_world_table(b, dist, args,
                                                           os.path.join(args.shots, "world"))))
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


def run_with(folder, test, plain=False):
    with Served(folder, plain=plain) as address:
        return test(address)


if __name__ == "__main__":
    sys.exit(main())
