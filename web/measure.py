#!/usr/bin/python3
"""The browser build's cost, beside a floor page making the menu's canvas updates in plain JS.

Prints: what a player downloads (gzip), the first frame after navigation, CPU of Chromium's
processes over 20 s at the menu (game and floor) and in two-player play, and the frame rate and
longest gap between frames over a minute of play. A measurement, not a test: figures go to the
README's Performance section.
"""
import argparse
import gzip
import os
import subprocess
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import devtools  # noqa: E402

CLOCK_TICKS = os.sysconf("SC_CLK_TCK")
GAME_FILES = ("index.html", "nubelora.js", "nubelora.wasm", "nubelora.data")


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


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--build", default="build-web")
    parser.add_argument("--seconds", type=float, default=20)
    parser.add_argument("--play-seconds", type=float, default=60)
    args = parser.parse_args()
    transferred = sum(len(gzip.compress(open(os.path.join(args.build, f), "rb").read(), 9))
                      for f in GAME_FILES)
    print(f"transferred (gzip): {transferred / 1e6:.2f} MB")
    root = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
    server = subprocess.Popen([sys.executable, os.path.join(root, "web", "serve.py"),
                               "--dir", args.build, "--port", "0"],
                              stdout=subprocess.PIPE, text=True)
    address = server.stdout.readline().split()[-1]
    os.makedirs(os.path.join(args.build, "floor"), exist_ok=True)
    with open(os.path.join(root, "web", "tests", "floor.html"), "rb") as src, \
            open(os.path.join(args.build, "floor", "index.html"), "wb") as dst:
        dst.write(src.read())
    try:
        with devtools.Chromium() as browser:
            page = browser.new_page()
            page.navigate(address + "floor/")
            page.wait_for("window.frameTimes && frameTimes.length > 30")
            floor = cpu_share(browser, args.seconds)
        with devtools.Chromium() as browser:
            page = browser.new_page()
            page.navigate(address)
            page.wait_for("window.Module && Module.frameTimes && Module.frameTimes.length > 30")
            print(f"first frame: {page.evaluate('Module.frameTimes[0]'):.0f} ms after navigation")
            menu = cpu_share(browser, args.seconds)
            page.click(344, 229)
            time.sleep(0.3)
            page.click(480, 320)  # 2P
            time.sleep(1)
            start = page.evaluate("Module.frameTimes.length")
            play = cpu_share(browser, args.seconds)
            time.sleep(max(0, args.play_seconds - args.seconds))
            times = page.evaluate(f"Module.frameTimes.slice({start})")
        fps, longest = gaps(times)
        print(f"CPU at the menu: game {menu:.1f} %, floor {floor:.1f} %, "
              f"ratio {menu / floor:.2f}")
        print(f"CPU in two-player play (first {args.seconds:.0f} s): {play:.1f} %, "
              f"ratio {play / floor:.2f}")
        print(f"frames over {args.play_seconds:.0f} s of play: {fps:.1f} a second, "
              f"longest gap {longest:.1f} ms")
    finally:
        server.terminate()
        server.wait()


if __name__ == "__main__":
    main()
