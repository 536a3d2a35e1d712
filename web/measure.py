#!/usr/bin/python3
"""The browser build's cost, beside floor pages making the same canvas updates in plain JS.

Prints: what a player downloads (gzip), the first frame after navigation, CPU of Chromium's
processes at the menu and in two-player play held at a speed level, each beside its floor and
in rounds (medians, lowest and highest), and the frame rate and longest gap between frames over
a minute of that play. A measurement, not a test: figures go to the README's Performance section.

The player's game (build-web/) gives the download, the first frame and the menu; the held game
comes from the measurement build (build-web-measure/, `make -f web/Makefile measure`), whose
hooks no page of the player's build has. The floors are served from the measurement build too.
"""
import argparse
import gzip
import os
import shutil
import statistics
import subprocess
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import devtools  # noqa: E402

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
CLOCK_TICKS = os.sysconf("SC_CLK_TCK")
GAME_FILES = ("index.html", "nubelora.js", "nubelora.wasm", "nubelora.data")
FLOOR_PICTURES = ("background.png", "title.png", "coin.png", "character.png", "character1.png",
                  "object.png", "heart.png")
# Where a player clicks START, then 2P, in game pixels.
START_AT = (344, 229)
TWO_PLAYERS_AT = (480, 320)
# The game's frames are under way once a second of them has run.
FRAMES_UNDER_WAY = "window.Module && Module.frameTimes && Module.frameTimes.length > 30"
# A held game's field fills within seconds; one that never does is no measurement.
FIELD_FILL_SECONDS = 60


def tree_cpu_seconds(root_pid):
    """User and system time of a process and all its descendants, in seconds."""
    total = 0.0
    pending = [root_pid]
    while pending:
        pid = pending.pop()
        try:
            with open(f"/proc/{pid}/stat") as f:
                fields = f.read().rsplit(")", 1)[1].split()
            total += (int(fields[11]) + int(fields[12])) / CLOCK_TICKS
            with open(f"/proc/{pid}/task/{pid}/children") as f:
                pending += [int(p) for p in f.read().split()]
        except (FileNotFoundError, ProcessLookupError):
            continue
    return total


def cpu_share(browser, seconds):
    before = tree_cpu_seconds(browser.process.pid)
    time.sleep(seconds)
    return (tree_cpu_seconds(browser.process.pid) - before) / seconds * 100


def gaps(times):
    steps = [b - a for a, b in zip(times, times[1:])]
    return len(steps) / ((times[-1] - times[0]) / 1000), max(steps)


def serve(directory):
    """A local server of one directory, and its address."""
    server = subprocess.Popen([sys.executable, os.path.join(ROOT, "web", "serve.py"),
                               "--dir", directory, "--port", "0"],
                              stdout=subprocess.PIPE, text=True)
    return server, server.stdout.readline().split()[-1]


def place_floor(build, measure_build):
    """The floor page and the pictures it draws, in the measurement build's tree."""
    os.makedirs(os.path.join(measure_build, "floor"), exist_ok=True)
    os.makedirs(os.path.join(measure_build, "assets"), exist_ok=True)
    shutil.copyfile(os.path.join(ROOT, "web", "tests", "floor.html"),
                    os.path.join(measure_build, "floor", "index.html"))
    for name in FLOOR_PICTURES:
        shutil.copyfile(os.path.join(build, "assets", name),
                        os.path.join(measure_build, "assets", name))


def floor_cpu(url, seconds):
    with devtools.Chromium() as browser:
        page = browser.new_page()
        page.navigate(url)
        page.wait_for("window.frameTimes && frameTimes.length > 30")
        return cpu_share(browser, seconds)


def menu_cpu(address, seconds):
    """CPU at the menu, and the first frame's time after navigation in ms."""
    with devtools.Chromium() as browser:
        page = browser.new_page()
        page.navigate(address)
        page.wait_for(FRAMES_UNDER_WAY)
        first = page.evaluate("Module.frameTimes[0]")
        return cpu_share(browser, seconds), first


def held_play(address, level, seconds, frame_seconds):
    """CPU in a two-player game held at a level with its field full, started as a player starts
    one; with frame_seconds, also the frame times over that long from the start of the count."""
    with devtools.Chromium() as browser:
        page = browser.new_page()
        page.navigate(address)
        page.wait_for(FRAMES_UNDER_WAY)
        page.click(*START_AT)
        time.sleep(0.3)
        page.click(*TWO_PLAYERS_AT)
        page.wait_for("Module._nubeloraHoldTwoPlayerGame !== undefined")
        page.evaluate(f"Module._nubeloraHoldTwoPlayerGame({level})")
        page.wait_for("Module._nubeloraFieldIsFull()", timeout=FIELD_FILL_SECONDS)
        start = page.evaluate("Module.frameTimes.length")
        share = cpu_share(browser, seconds)
        if not frame_seconds:
            return share, None
        time.sleep(max(0, frame_seconds - seconds))
        full = page.evaluate("Module._nubeloraFieldIsFull()")
        return share, (page.evaluate(f"Module.frameTimes.slice({start})"), full)


def spread(values, unit=""):
    return (f"{statistics.median(values):.2f}{unit} "
            f"({min(values):.2f}-{max(values):.2f})")


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--build", default="build-web")
    parser.add_argument("--measure-build", default="build-web-measure")
    parser.add_argument("--seconds", type=float, default=15)
    parser.add_argument("--rounds", type=int, default=3)
    parser.add_argument("--level", type=int, default=6)
    parser.add_argument("--play-seconds", type=float, default=60)
    args = parser.parse_args()
    transferred = sum(len(gzip.compress(open(os.path.join(args.build, f), "rb").read(), 9))
                      for f in GAME_FILES)
    print(f"transferred (gzip): {transferred / 1e6:.2f} MB")
    place_floor(args.build, args.measure_build)
    game_server, game = serve(args.build)
    measure_server, measured = serve(args.measure_build)
    figures = {"menu floor": [], "menu": [], "play floor": [], "play": [], "first frame": []}
    frames = None
    try:
        for round_ in range(args.rounds):
            figures["menu floor"].append(floor_cpu(measured + "floor/", args.seconds))
            menu, first = menu_cpu(game, args.seconds)
            figures["menu"].append(menu)
            figures["first frame"].append(first)
            figures["play floor"].append(
                floor_cpu(measured + f"floor/?players=2&level={args.level}", args.seconds))
            play, timed = held_play(measured, args.level, args.seconds,
                                    args.play_seconds if round_ == 0 else 0)
            figures["play"].append(play)
            frames = frames or timed
            print(f"round {round_ + 1}: menu {menu:.1f} % / floor "
                  f"{figures['menu floor'][-1]:.1f} %, two players at level {args.level} "
                  f"{play:.1f} % / play floor {figures['play floor'][-1]:.1f} %", flush=True)
    finally:
        for server in (game_server, measure_server):
            server.terminate()
            server.wait()
    report(figures, frames, args)


def report(figures, frames, args):
    ratio = lambda a, b: [x / y for x, y in zip(figures[a], figures[b])]  # noqa: E731
    print(f"first frame: {spread(figures['first frame'], ' ms')} after navigation")
    print(f"CPU at the menu: game {spread(figures['menu'], ' %')}, floor "
          f"{spread(figures['menu floor'], ' %')}, ratio {spread(ratio('menu', 'menu floor'))}")
    print(f"CPU, two players at level {args.level}, field full: game "
          f"{spread(figures['play'], ' %')}, play floor {spread(figures['play floor'], ' %')}, "
          f"ratio {spread(ratio('play', 'play floor'))}; against the menu floor "
          f"{spread(ratio('play', 'menu floor'))}")
    times, still_full = frames
    fps, longest = gaps(times)
    print(f"frames over {args.play_seconds:.0f} s of that play: {fps:.1f} a second, "
          f"longest gap {longest:.1f} ms (field {'still full' if still_full else 'NOT full'})")


if __name__ == "__main__":
    main()
