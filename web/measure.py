#!/usr/bin/python3
"""The browser build's cost, beside floor pages making the same canvas updates in plain JS.

Prints: what a player downloads (gzip), the first frame after navigation, CPU of Chromium's
processes at the menu and in two-player play held at a speed level, each beside its floor and
in rounds (medians, lowest and highest), and the frame rate and longest gap between frames over
a minute of that play. A measurement, not a test: figures go to docs/performance.md. Each
figure is judged by its goal in tools/goals.txt, and the run ends with status 1 when one is not
met.

The player's game (build-web/page/) gives the download, the first frame and the menu; the held
game comes from the measurement build (build-web/measure/, `make web-measure` builds it), whose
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

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
sys.path.insert(0, os.path.join(ROOT, "tools"))
import devtools  # noqa: E402
import goals  # noqa: E402

CLOCK_TICKS = os.sysconf("SC_CLK_TCK")
# What a player downloads: every file of the page's folder (the sounds and the song after the
# first frame).
FLOOR_PICTURES = ("background.png", "title.png", "coin.png", "character.png", "character1.png",
                  "object.png", "heart.png")
# Where a player clicks START, then 2P, in game pixels.
START_AT = (344, 229)
TWO_PLAYERS_AT = (480, 320)
# The game's frames are under way once a second of them has run and the pictures the page fetches
# after the first frame are in (START waits for them).
FRAMES_UNDER_WAY = ("window.Module && Module.frameTimes && Module.frameTimes.length > 30 &&"
                    " Module.picturesHere")
# A held game's field fills within seconds; one that never does is no measurement.
FIELD_FILL_SECONDS = 60
GOALS = ("web.download_mb", "web.first_frame_ms", "web.menu_cpu", "web.play_cpu",
         "web.play_cpu_menu_floor", "web.frame_rate", "web.longest_gap_ms")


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


def place_floor(data, measure_build):
    """The floor page and the pictures it draws, in the measurement build's tree."""
    os.makedirs(os.path.join(measure_build, "floor"), exist_ok=True)
    os.makedirs(os.path.join(measure_build, "assets"), exist_ok=True)
    shutil.copyfile(os.path.join(ROOT, "web", "tests", "floor.html"),
                    os.path.join(measure_build, "floor", "index.html"))
    for name in FLOOR_PICTURES:
        shutil.copyfile(os.path.join(data, name),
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
    parser.add_argument("--build", default="build-web/page")
    parser.add_argument("--measure-build", default="build-web/measure")
    parser.add_argument("--data", default="build-web/data", help="the game's data/, built")
    parser.add_argument("--seconds", type=float, default=15)
    parser.add_argument("--rounds", type=int, default=3)
    parser.add_argument("--level", type=int, default=6)
    parser.add_argument("--play-seconds", type=float, default=60)
    args = parser.parse_args()
    judge = goals.Judge("web-measure", GOALS)
    files = [os.path.join(args.build, f) for f in sorted(os.listdir(args.build))]
    transferred = sum(len(gzip.compress(open(f, "rb").read(), 9))
                      for f in files if os.path.isfile(f))
    print(f"transferred (gzip): {transferred / 1e6:.2f} MB "
          f"({judged(judge, 'web.download_mb', transferred / 1e6)})")
    place_floor(args.data, args.measure_build)
    game_server, game = serve(args.build)
    measure_server, measured = serve(args.measure_build)
    figures = {"menu floor": [], "menu": [], "play floor": [], "play": [], "first frame": []}
    frames = []
    try:
        for round_ in range(args.rounds):
            steps = [("menu floor", lambda: floor_cpu(measured + "floor/", args.seconds)),
                     ("menu", lambda: menu_cpu(game, args.seconds)),
                     ("play floor", lambda: floor_cpu(
                         measured + f"floor/?players=2&level={args.level}", args.seconds)),
                     ("play", lambda: held_play(measured, args.level, args.seconds,
                                                0 if frames else args.play_seconds))]
            # Each round starts with the next step, so neither the game nor a floor always
            # runs first (a cold cache, a core woken from sleep fall on each in turn).
            order = goals.rotated(steps, round_)
            for name, step in order:
                value = step()
                if name == "menu":
                    value, first = value
                    figures["first frame"].append(first)
                elif name == "play":
                    value, timed = value
                    frames = frames or timed
                figures[name].append(value)
            print(f"round {round_ + 1} ({', '.join(name for name, _ in order)}): menu "
                  f"{figures['menu'][-1]:.1f} % / floor {figures['menu floor'][-1]:.1f} %, "
                  f"two players at level {args.level} {figures['play'][-1]:.1f} % / play floor "
                  f"{figures['play floor'][-1]:.1f} %", flush=True)
    finally:
        for server in (game_server, measure_server):
            server.terminate()
            server.wait()
    report(judge, figures, frames, args)
    return judge.exit_status()


def judged(judge, key, value, unit=""):
    return f"goal {judge[key].bound(unit)}: {judge.verdict(key, value)}"


def report(judge, figures, frames, args):
    ratio = lambda a, b: [x / y for x, y in zip(figures[a], figures[b])]  # noqa: E731
    median = lambda a, b: statistics.median(ratio(a, b))  # noqa: E731
    print(f"first frame: {spread(figures['first frame'], ' ms')} after navigation "
          f"({judged(judge, 'web.first_frame_ms', statistics.median(figures['first frame']))})")
    print(f"CPU at the menu: game {spread(figures['menu'], ' %')}, floor "
          f"{spread(figures['menu floor'], ' %')}, ratio {spread(ratio('menu', 'menu floor'))} "
          f"({judged(judge, 'web.menu_cpu', median('menu', 'menu floor'))})")
    print(f"CPU, two players at level {args.level}, field full: game "
          f"{spread(figures['play'], ' %')}, play floor {spread(figures['play floor'], ' %')}, "
          f"ratio {spread(ratio('play', 'play floor'))} "
          f"({judged(judge, 'web.play_cpu', median('play', 'play floor'))}); against the menu "
          f"floor {spread(ratio('play', 'menu floor'))} "
          f"({judged(judge, 'web.play_cpu_menu_floor', median('play', 'menu floor'))})")
    times, still_full = frames
    fps, longest = gaps(times)
    print(f"frames over {args.play_seconds:.0f} s of that play: {fps:.1f} a second "
          f"({judged(judge, 'web.frame_rate', fps)}), longest gap {longest:.1f} ms "
          f"({judged(judge, 'web.longest_gap_ms', longest)}), field "
          f"{'still full' if still_full else 'NOT full'}")
    if not still_full:
        judge.fail("the field emptied during the timed play")


if __name__ == "__main__":
    sys.exit(main())
