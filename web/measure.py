#!/usr/bin/python3
"""The browser build's cost, beside floor pages making the same canvas updates in plain JS.

Prints: what a player downloads (gzip), the first frame after navigation (over this machine's
loopback, and over a 1.6 Mbit/s link with 562.5 ms round trips from a host that gzips and from
one that does not, with the waterfall of the last such load: when each file was asked for and
came, its bytes on the wire, and the page's own steps), the CPU of the page's renderer process at the menu and in two-player play
held at a speed level, each beside its floor's renderer in the same round (and Chromium's whole
process tree beside it), in rounds (medians, lowest and highest), and the frame rate and
longest gap between frames over a minute of that play. A measurement, not a test: figures go to docs/performance.md. Each
figure is judged by its goal in tools/goals.txt, and the run ends with status 1 when one is not
met.

The player's game (build-web/page/) gives the download, the first frame and the menu; the slow
link loads the folder a host serves (build-web/dist/, whose page carries the game's script); the held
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
         "web.play_cpu_menu_floor", "web.frame_rate", "web.longest_gap_ms",
         "web.slow_first_frame_ms", "web.plain_first_frame_ms")
# DevTools' "Fast 3G", as the browser tests load the page over it (web/tests/webTests.py).
SLOW_LINK = {"offline": False, "latency": 562.5, "downloadThroughput": 1.6e6 / 8 * 0.9,
             "uploadThroughput": 750e3 / 8 * 0.9}


def process_tree(root_pid):
    """A process and all its descendants."""
    found = []
    pending = [root_pid]
    while pending:
        pid = pending.pop()
        try:
            with open(f"/proc/{pid}/task/{pid}/children") as f:
                pending += [int(p) for p in f.read().split()]
            found.append(pid)
        except (FileNotFoundError, ProcessLookupError):
            continue
    return found


def is_renderer(pid):
    """Chromium's renderer processes: the pages' own (the page's script, its canvas, its layout)."""
    try:
        with open(f"/proc/{pid}/cmdline", "rb") as f:
            return b"--type=renderer" in f.read()
    except (FileNotFoundError, ProcessLookupError):
        return False


def cpu_seconds(pids):
    """User and system time of the processes, every thread included, in seconds."""
    total = 0.0
    for pid in pids:
        try:
            with open(f"/proc/{pid}/stat") as f:
                fields = f.read().rsplit(")", 1)[1].split()
            total += (int(fields[11]) + int(fields[12])) / CLOCK_TICKS
        except (FileNotFoundError, ProcessLookupError):
            continue
    return total


def cpu_share(browser, seconds):
    """The renderers' share of a core over the seconds (a tab that stays on about:blank idles in
    its own and adds nothing), and the whole process tree's."""
    tree = process_tree(browser.process.pid)
    renderers = [pid for pid in tree if is_renderer(pid)]
    before = cpu_seconds(renderers), cpu_seconds(tree)
    time.sleep(seconds)
    after = cpu_seconds(renderers), cpu_seconds(tree)
    return tuple((a - b) / seconds * 100 for a, b in zip(after, before))


def gaps(times):
    steps = [b - a for a, b in zip(times, times[1:])]
    return len(steps) / ((times[-1] - times[0]) / 1000), max(steps)


def serve(directory, plain=False):
    """A local server of one directory, and its address; plain, it compresses nothing."""
    server = subprocess.Popen([sys.executable, os.path.join(ROOT, "web", "serve.py"),
                               "--dir", directory, "--port", "0"] + (["--plain"] if plain else []),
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


# Each file the page asked for, and each step it marked, up to the first frame.
WATERFALL = ("[performance.getEntriesByType('navigation')[0],"
             " ...performance.getEntriesByType('resource')].filter((e) => e.startTime <= {first})"
             ".map((e) => [e.name.split('/').pop() || '(the page)', e.startTime, e.responseEnd,"
             " e.transferSize]).concat(performance.getEntriesByType('mark')"
             ".map((e) => [e.name, e.startTime]))")


def slow_first_frame(address):
    """The first frame over the slow link from an empty cache, in ms after navigation, and the
    load's waterfall."""
    with devtools.Chromium() as browser:
        page = browser.new_page()
        page.send("Network.enable")
        page.send("Network.setCacheDisabled", {"cacheDisabled": True})
        page.send("Network.emulateNetworkConditions", SLOW_LINK)
        page.navigate(address)
        page.wait_for("window.Module && Module.frameTimes && Module.frameTimes.length > 0",
                      timeout=120, poll=0.05)
        first = page.evaluate("Module.frameTimes[0]")
        return first, page.evaluate(WATERFALL.format(first=first))


def print_waterfall(name, steps):
    print(f"{name}, the last load's waterfall (ms after navigation):")
    for step in sorted(steps, key=lambda s: s[1]):
        if len(step) == 4:
            print(f"  {step[0][:44]:44} asked {step[1]:6.0f}  came {step[2]:6.0f}  "
                  f"{step[3] / 1000:6.1f} KB")
        else:
            print(f"  {step[0][:44]:44} at    {step[1]:6.0f}")


def spread(values, unit=""):
    return (f"{statistics.median(values):.2f}{unit} "
            f"({min(values):.2f}-{max(values):.2f})")


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--build", default="build-web/page")
    parser.add_argument("--dist", default="build-web/dist", help="the folder a host serves")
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
    dist_server, dist = serve(args.dist)
    plain_server, plain = serve(args.dist, plain=True)
    measure_server, measured = serve(args.measure_build)
    figures = {"menu floor": [], "menu": [], "play floor": [], "play": [], "first frame": [],
               "slow first frame": [], "plain first frame": []}
    trees = {"menu floor": [], "menu": [], "play floor": [], "play": []}
    frames = []
    waterfalls = {}
    try:
        for round_ in range(args.rounds):
            steps = [("menu floor", lambda: floor_cpu(measured + "floor/", args.seconds)),
                     ("menu", lambda: menu_cpu(game, args.seconds)),
                     ("play floor", lambda: floor_cpu(
                         measured + f"floor/?players=2&level={args.level}", args.seconds)),
                     ("play", lambda: held_play(measured, args.level, args.seconds,
                                                0 if frames else args.play_seconds)),
                     ("slow first frame", lambda: slow_first_frame(dist)),
                     ("plain first frame", lambda: slow_first_frame(plain))]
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
                elif name in ("slow first frame", "plain first frame"):
                    value, waterfalls[name] = value
                if name in trees:
                    value, tree = value
                    trees[name].append(tree)
                figures[name].append(value)
            print(f"round {round_ + 1} ({', '.join(name for name, _ in order)}): menu "
                  f"{figures['menu'][-1]:.1f} % / floor {figures['menu floor'][-1]:.1f} %, "
                  f"two players at level {args.level} {figures['play'][-1]:.1f} % / play floor "
                  f"{figures['play floor'][-1]:.1f} % (renderers; whole trees: menu "
                  f"{trees['menu'][-1]:.1f} / {trees['menu floor'][-1]:.1f} %, play "
                  f"{trees['play'][-1]:.1f} / {trees['play floor'][-1]:.1f} %); first frame over "
                  f"the slow link {figures['slow first frame'][-1]:.0f} ms, from a host without "
                  f"compression {figures['plain first frame'][-1]:.0f} ms", flush=True)
    finally:
        for server in (game_server, dist_server, plain_server, measure_server):
            server.terminate()
            server.wait()
    print_waterfall("over the slow link", waterfalls["slow first frame"])
    print_waterfall("from a host without compression", waterfalls["plain first frame"])
    report(judge, figures, frames, args)
    return judge.exit_status()


def judged(judge, key, value, unit=""):
    return f"goal {judge[key].bound(unit)}: {judge.verdict(key, value)}"


def report(judge, figures, frames, args):
    ratio = lambda a, b: [x / y for x, y in zip(figures[a], figures[b])]  # noqa: E731
    median = lambda a, b: statistics.median(ratio(a, b))  # noqa: E731
    print(f"first frame: {spread(figures['first frame'], ' ms')} after navigation "
          f"({judged(judge, 'web.first_frame_ms', statistics.median(figures['first frame']))})")
    for key, name in (("web.slow_first_frame_ms", "slow first frame"),
                      ("web.plain_first_frame_ms", "plain first frame")):
        print(f"{name} (1.6 Mbit/s, 562.5 ms round trips, empty cache): "
              f"{spread(figures[name], ' ms')} after navigation "
              f"({judged(judge, key, statistics.median(figures[name]))})")
    print(f"CPU at the menu (the page's renderer): game {spread(figures['menu'], ' %')}, floor "
          f"{spread(figures['menu floor'], ' %')}, ratio {spread(ratio('menu', 'menu floor'))} "
          f"({judged(judge, 'web.menu_cpu', median('menu', 'menu floor'))})")
    print(f"CPU, two players at level {args.level}, field full (the renderer): game "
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
