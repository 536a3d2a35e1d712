#!/usr/bin/python3
# Runs Nubelora and three Debian arcade games under one private Xvfb: start-up, CPU use, peak RSS.
"""Nubelora beside lbreakout2, ltris and circuslinux, all in the same run, on both SDL 1.2s.

For each game: the time from exec to its first drawn frame (median of a few launches), then CPU
use (time on a CPU over wall time, from the scheduler's per-thread schedstat) for a stretch at the menu and a stretch in
play, and the peak resident set (VmHWM). Then, on the same display, the paced-frame benchmark:
Nubelora's menu with decorations and a two-player game held at speed level 6, each frame's work
beside the floor of the same SDL calls, and the CPU use of those frames. All run on the same cores
of the same X server with SDL's dummy audio driver and a fresh HOME, so the ratios compare like
with like. Nubelora runs twice, on the classic SDL 1.2 and on sdl12-compat (SDL 1.2 on SDL 2,
which most distributions now ship), and the paced benchmark runs on both too. Both are measured
once more at the menu in fullscreen, on a 1920 x 1080 screen under openbox.

Every figure is judged by its goal in tools/goals.txt; the run ends with status 1 when one is not
met (or a game it measures ended early), after printing every figure.
"""

import argparse
import ctypes
import json
import os
import shutil
import signal
import statistics
import subprocess
import sys
import tempfile
import threading
import time

import goals

SCREEN_W, SCREEN_H = 640, 480
SETTLE_S = 2.0  # after a screen change, before CPU is sampled
FRAME_POLL_S = 0.001
START_TIMEOUT_S = 30.0
PACED_TIMEOUT_S = 300.0
REPO = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
SDL12_COMPAT_DIR = "/usr/lib/x86_64-linux-gnu/sdl12-compat"
COMPAT_ENV = {"LD_LIBRARY_PATH": SDL12_COMPAT_DIR}


class XImage(ctypes.Structure):
    _fields_ = [("width", ctypes.c_int), ("height", ctypes.c_int), ("xoffset", ctypes.c_int),
                ("format", ctypes.c_int), ("data", ctypes.c_void_p),
                ("byte_order", ctypes.c_int), ("bitmap_unit", ctypes.c_int),
                ("bitmap_bit_order", ctypes.c_int), ("bitmap_pad", ctypes.c_int),
                ("depth", ctypes.c_int), ("bytes_per_line", ctypes.c_int),
                ("bits_per_pixel", ctypes.c_int)]


class Screen:
    """Reads the X server's screen straight through Xlib: a grab takes about a millisecond."""

    ALL_PLANES = 0xFFFFFFFF
    Z_PIXMAP = 2

    def __init__(self, display):
        self.xlib = ctypes.cdll.LoadLibrary("libX11.so.6")
        self.xlib.XOpenDisplay.restype = ctypes.c_void_p
        self.xlib.XOpenDisplay.argtypes = [ctypes.c_char_p]
        self.xlib.XDefaultRootWindow.restype = ctypes.c_ulong
        self.xlib.XDefaultRootWindow.argtypes = [ctypes.c_void_p]
        self.xlib.XGetImage.restype = ctypes.POINTER(XImage)
        self.xlib.XGetImage.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int,
                                        ctypes.c_int, ctypes.c_uint, ctypes.c_uint,
                                        ctypes.c_ulong, ctypes.c_int]
        self.xlib.XDestroyImage.argtypes = [ctypes.POINTER(XImage)]
        self.xlib.XCloseDisplay.argtypes = [ctypes.c_void_p]
        self.handle = self.xlib.XOpenDisplay(display.encode())
        if not self.handle:
            raise RuntimeError("cannot open display " + display)
        self.root = self.xlib.XDefaultRootWindow(self.handle)

    def grab(self):
        image = self.xlib.XGetImage(self.handle, self.root, 0, 0, SCREEN_W, SCREEN_H,
                                    self.ALL_PLANES, self.Z_PIXMAP)
        size = image.contents.bytes_per_line * image.contents.height
        pixels = ctypes.string_at(image.contents.data, size)
        self.xlib.XDestroyImage(image)
        return pixels

    def close(self):
        self.xlib.XCloseDisplay(self.handle)


class Game:
    """One game: how to start it and how a player gets it from its menu into play."""

    def __init__(self, name, command, to_play, workdir=None, click_every_s=None, env=None):
        self.name = name
        self.env = env or {}  # added to the environment it starts with
        self.command = command
        self.to_play = to_play  # list of ("move", x, y) / ("click",) / ("wait", s)
        self.workdir = workdir
        self.click_every_s = click_every_s  # a game that needs clicks to stay in play


def nubelora(binary, data_dir, scratch, name="nubelora", env=None):
    game_dir = os.path.join(scratch, name)
    os.makedirs(os.path.join(game_dir, "data"))
    for entry in os.listdir(data_dir):
        if not entry.startswith("."):
            os.symlink(os.path.join(data_dir, entry), os.path.join(game_dir, "data", entry))
    # START, then 2P: two characters keep a game going well past the stretch measured.
    to_play = [("move", 320, 215), ("wait", 0.3), ("click",), ("wait", 0.5),
               ("move", 480, 320), ("wait", 0.3), ("click",)]
    return Game(name, [binary], to_play, game_dir, env=env)


def lbreakout2():
    # Local Game, Start Original Set, a click past the level's title, a click to serve the ball.
    to_play = [("move", 181, 270), ("wait", 0.3), ("click",), ("wait", 0.8),
               ("move", 181, 279), ("wait", 0.3), ("click",), ("wait", 1.5), ("click",),
               ("wait", 0.5), ("click",)]
    return Game("lbreakout2", ["/usr/games/lbreakout2"], to_play)


def ltris():
    # New Game, Start Game: the default game is the demo, where the computer plays on.
    to_play = [("move", 160, 267), ("wait", 0.3), ("click",), ("wait", 0.8),
               ("move", 160, 225), ("wait", 0.3), ("click",)]
    return Game("ltris", ["/usr/games/ltris"], to_play)


def circuslinux():
    # TWO PLAYERS: the players take turns, ten clowns in all. A click launches the next clown
    # whenever one is lost, which keeps the game going for some forty seconds.
    to_play = [("move", 145, 323), ("wait", 0.3), ("click",), ("wait", 1.0),
               ("move", 320, 400), ("click",)]
    return Game("circuslinux", ["/usr/games/circuslinux"], to_play, click_every_s=1.0)


def start_xvfb(cores, size=(SCREEN_W, SCREEN_H)):
    read_end, write_end = os.pipe()
    command = taskset(cores) + ["Xvfb", "-displayfd", str(write_end), "-screen", "0",
                                "%dx%dx24" % size, "-br", "-nolisten", "tcp"]
    server = subprocess.Popen(command, pass_fds=(write_end,), stdout=subprocess.DEVNULL,
                              stderr=subprocess.DEVNULL)
    os.close(write_end)
    with os.fdopen(read_end) as announced:
        number = announced.readline().strip()
    if not number:
        server.kill()
        raise RuntimeError("Xvfb did not start")
    return server, ":" + number


def taskset(cores):
    return ["taskset", "-c", cores] if cores else []


def cpu_seconds(pid):
    """Time on a CPU of every thread of the process, in nanoseconds from the scheduler: at some
    1% of a core, the 10 ms clock ticks of /proc/<pid>/stat would count only a few dozen ticks
    in a stretch."""
    total = 0
    for task in os.listdir("/proc/%d/task" % pid):
        try:
            with open("/proc/%d/task/%s/schedstat" % (pid, task)) as schedstat:
                total += int(schedstat.read().split()[0])
        except FileNotFoundError:
            pass  # a thread that ended between the listing and the read
    return total / 1e9


def peak_rss_kib(pid):
    with open("/proc/%d/status" % pid) as status:
        for line in status:
            if line.startswith("VmHWM:"):
                return int(line.split()[1])
    return 0


def launch(game, display, cores, home):
    env = dict(os.environ, DISPLAY=display, HOME=home, SDL_AUDIODRIVER="dummy")
    env.pop("SDL_VIDEODRIVER", None)
    env.update(game.env)
    return subprocess.Popen(taskset(cores) + game.command, cwd=game.workdir or home, env=env,
                            stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)


def stop(process):
    process.send_signal(signal.SIGTERM)
    try:
        process.wait(timeout=10)
    except subprocess.TimeoutExpired:
        process.kill()
        process.wait()


def wait_black(screen):
    deadline = time.monotonic() + 10
    black = bytes(len(screen.grab()))
    while screen.grab() != black and time.monotonic() < deadline:
        time.sleep(0.05)
    return black


def start_up_seconds(game, display, cores, screen, scratch):
    """Exec to the first frame that differs from the empty black screen."""
    black = wait_black(screen)
    home = tempfile.mkdtemp(dir=scratch)
    began = time.monotonic()
    process = launch(game, display, cores, home)
    try:
        while time.monotonic() - began < START_TIMEOUT_S:
            if screen.grab() != black:
                return time.monotonic() - began
            if process.poll() is not None:
                break
            time.sleep(FRAME_POLL_S)
        return float("nan")
    finally:
        stop(process)


def xdotool(display, *arguments):
    subprocess.run(["xdotool"] + list(arguments), env=dict(os.environ, DISPLAY=display),
                   check=False, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)


def drive(display, steps):
    for step in steps:
        if step[0] == "move":
            xdotool(display, "mousemove", str(step[1]), str(step[2]))
        elif step[0] == "click":
            xdotool(display, "click", "1")
        else:
            time.sleep(step[1])


def cpu_share(pids, seconds):
    """CPU used by each process over a stretch of wall time, as a percentage of one core."""
    before = {pid: cpu_seconds(pid) for pid in pids}
    began = time.monotonic()
    time.sleep(seconds)
    wall = time.monotonic() - began
    return {pid: 100.0 * (cpu_seconds(pid) - before[pid]) / wall for pid in pids}


class Clicker:
    """Clicks every few seconds in the background while a game that needs it is in play."""

    def __init__(self, display, every_s):
        self.display = display
        self.every_s = every_s
        self.done = threading.Event()
        self.thread = threading.Thread(target=self.run, daemon=True)

    def run(self):
        while not self.done.wait(self.every_s):
            xdotool(self.display, "click", "1")

    def __enter__(self):
        if self.every_s:
            self.thread.start()
        return self

    def __exit__(self, *exc):
        self.done.set()
        if self.every_s:
            self.thread.join()


def shoot(display, path):
    if path:
        subprocess.run(["import", "-display", display, "-window", "root", path], check=False,
                       stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)


def measure_running(game, display, cores, server, seconds, scratch, shots):
    home = tempfile.mkdtemp(dir=scratch)
    process = launch(game, display, cores, home)
    figures = {}
    try:
        time.sleep(SETTLE_S + 1.0)
        menu = cpu_share([process.pid, server.pid], seconds)
        figures["menu cpu"] = menu[process.pid]
        figures["menu x cpu"] = menu[server.pid]
        shoot(display, shots and os.path.join(shots, game.name + "-menu.png"))
        drive(display, game.to_play)
        with Clicker(display, game.click_every_s):
            time.sleep(SETTLE_S)
            play = cpu_share([process.pid, server.pid], seconds)
        figures["play cpu"] = play[process.pid]
        figures["play x cpu"] = play[server.pid]
        shoot(display, shots and os.path.join(shots, game.name + "-play.png"))
        figures["peak rss"] = peak_rss_kib(process.pid) / 1024.0
        figures["running"] = process.poll() is None
    finally:
        stop(process)
    return figures


# Fullscreen is measured on a screen larger than the window, as players have it, under a window
# manager (SDL 2 shows fullscreen through it); the menu as it opens, after F11 has settled. A
# full-HD screen is the dearest a scale in software could be, and the commonest one.
FULLSCREEN_SIZE = (1920, 1080)


def measure_fullscreen(games, cores, seconds, scratch):
    """CPU at the menu of each game started with --fullscreen, on a screen of FULLSCREEN_SIZE."""
    server, display = start_xvfb(cores, FULLSCREEN_SIZE)
    manager = subprocess.Popen(["openbox", "--sm-disable"], env=dict(os.environ, DISPLAY=display),
                               stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    figures = {}
    try:
        time.sleep(1.0)
        for game in games:
            fullscreen = Game(game.name, game.command + ["--fullscreen"], [], game.workdir,
                              env=game.env)
            process = launch(fullscreen, display, cores, tempfile.mkdtemp(dir=scratch))
            try:
                time.sleep(SETTLE_S + 1.0)
                figures[game.name] = cpu_share([process.pid], seconds)[process.pid]
            finally:
                stop(process)
    finally:
        manager.terminate()
        manager.wait()
        server.terminate()
        server.wait()
    return figures


ROWS = [("start-up", "ms", "start", lambda v: v * 1000.0),
        ("CPU at the menu", "% core", "menu cpu", None),
        ("CPU in play", "% core", "play cpu", None),
        ("peak RSS", "MiB", "peak rss", None),
        ("X server CPU, menu", "% core", "menu x cpu", None),
        ("X server CPU, play", "% core", "play x cpu", None)]

# The goal each figure of Nubelora is held to, against the better of lbreakout2 and ltris.
PEER_GOALS = {"start": "peers.start_up", "menu cpu": "peers.menu_cpu",
              "play cpu": "peers.play_cpu", "peak rss": "peers.peak_rss"}
# The peer a figure is held against, where it is not the lighter of the two.
PEER_OF = {"peak rss": ("ltris",)}
CIRCUS_GOALS = ("circus.play_cpu", "paced.play_work_p50_us", "paced.play_work_p99_us",
                "paced.play_work_floor")
LIBRARY_GOALS = ("compat.menu_cpu", "compat.decorations_cpu", "compat.play_cpu",
                 "compat.peak_rss", "compat.fullscreen_cpu")


def run_paced(binary, display, cores, seconds, scratch, library_env=None):
    """The paced-frame benchmark on this display: its figures as it writes them in JSON."""
    report = os.path.join(scratch, "paced.json")
    env = dict(os.environ, DISPLAY=display, HOME=tempfile.mkdtemp(dir=scratch),
               SDL_AUDIODRIVER="dummy")
    env.pop("SDL_VIDEODRIVER", None)
    env.update(library_env or {})
    command = taskset(cores) + [binary, "--seconds", "%g" % seconds, "--json", report]
    finished = subprocess.run(command, env=env, stdout=subprocess.PIPE, stderr=subprocess.STDOUT,
                              text=True, timeout=PACED_TIMEOUT_S + 4 * seconds, check=False)
    if finished.returncode != 0:
        sys.exit("side-by-side: the paced-frame benchmark failed:\n" + finished.stdout)
    with open(report) as figures:
        return json.load(figures), finished.stdout


# The goals against circuslinux: (goal, label, unit, Nubelora's figure, circuslinux's). A peer
# of None holds the figure itself to its goal instead of its ratio; a goal of None shows the
# figure beside circuslinux's and holds it to nothing: circuslinux's menu stands still, where ours
# scrolls the sky every frame, and the frame's cost is judged by its floor instead.
def circus_goals(results, paced):
    ours, circus = results["nubelora"], results["circuslinux"]
    play, menu = paced["play"], paced["menu"]
    return [
        (None, "CPU, menu as it opens", "% core", ours["menu cpu"], circus["menu cpu"]),
        (None, "CPU, menu, decorations", "% core", menu["cpu_percent"], circus["menu cpu"]),
        ("circus.play_cpu", "CPU, 2P play, level 6", "% core", play["cpu_percent"],
         circus["play cpu"]),
        (None, "peak RSS", "MiB", ours["peak rss"], circus["peak rss"]),
        ("paced.play_work_p50_us", "play frame work p50", "us", play["work_p50_us"], None),
        ("paced.play_work_p99_us", "play frame work p99", "us", play["work_p99_us"], None),
        ("paced.play_work_floor", "play work / floor p50", "ratio",
         goals.ratio(play["work_p50_us"], play["floor_p50_us"]), None),
    ]


def print_circus_goals(judge, results, paced):
    print("\ngoals against circuslinux (the paced figures from the benchmark in this same run)")
    print("%-24s %-7s %12s %12s %8s %10s  %s" % ("", "unit", "nubelora", "circuslinux", "ratio",
                                               "goal", "verdict"))
    for key, label, unit, value, peer in circus_goals(results, paced):
        if key is None:
            print("%-24s %-7s %12.2f %12.2f %8.3f %10s  %s" % (label, unit, value, peer,
                                                              goals.ratio(value, peer), "-",
                                                              "(no goal)"))
            continue
        if peer is None:
            held, shown_peer, ratio, bound = value, "", "", judge[key].bound()
        else:
            held = goals.ratio(value, peer)
            shown_peer, ratio, bound = "%.2f" % peer, "%.3f" % held, judge[key].bound("x")
        print("%-24s %-7s %12.2f %12s %8s %10s  %s" % (label, unit, value, shown_peer, ratio,
                                                      bound, judge.verdict(key, held)))


# The goals of sdl12-compat against the classic library: (goal, label, unit, classic's figure,
# compat's); each holds the ratio compat / classic.
def library_goals(results, paced, paced_compat):
    classic, compat = results["nubelora"], results["nubelora-compat"]
    return [
        ("compat.menu_cpu", "CPU, menu as it opens", "% core", classic["menu cpu"],
         compat["menu cpu"]),
        ("compat.decorations_cpu", "CPU, menu, decorations", "% core",
         paced["menu"]["cpu_percent"], paced_compat["menu"]["cpu_percent"]),
        ("compat.play_cpu", "CPU, 2P play, level 6", "% core", paced["play"]["cpu_percent"],
         paced_compat["play"]["cpu_percent"]),
        ("compat.peak_rss", "peak RSS", "MiB", classic["peak rss"], compat["peak rss"]),
        ("compat.fullscreen_cpu", "CPU, fullscreen menu", "% core", classic["fullscreen cpu"],
         compat["fullscreen cpu"]),
    ]


def print_library_goals(judge, results, paced, paced_compat):
    print("\nsdl12-compat against the classic SDL 1.2 (the same binary, the same run)")
    print("%-24s %-7s %12s %12s %8s %10s  %s" % ("", "unit", "classic", "sdl12-compat", "ratio",
                                               "goal", "verdict"))
    for key, label, unit, classic, compat in library_goals(results, paced, paced_compat):
        ratio = goals.ratio(compat, classic)
        print("%-24s %-7s %12.2f %12.2f %8.3f %10s  %s" % (label, unit, classic, compat, ratio,
                                                          judge[key].bound("x"),
                                                          judge.verdict(key, ratio)))


# The peers the goals above name; circuslinux has goals of its own, printed after the table.
TABLE_PEERS = ("lbreakout2", "ltris")


def print_table(judge, results, names):
    header = "%-20s %-7s" % ("", "unit") + "".join("%12s" % n for n in names) + "  "
    print(header + "%19s  %s" % ("vs " + "/".join(TABLE_PEERS), "goal"))
    for label, unit, key, scale in ROWS:
        values = [results[n][key] for n in names]
        if scale:
            values = [scale(v) for v in values]
        line = "%-20s %-7s" % (label, unit) + "".join("%12.1f" % v for v in values)
        peers = [names.index(n) for n in PEER_OF.get(key, TABLE_PEERS)]
        ratio = goals.ratio(values[0], min(values[i] for i in peers))
        verdict = ""
        if key in PEER_GOALS:
            goal = PEER_GOALS[key]
            verdict = "%s: %s" % (judge[goal].bound("x"), judge.verdict(goal, ratio))
        print(line + "%21.2f  %s" % (ratio, verdict))


def spread(values):
    return "%.2f (%.2f-%.2f)" % (statistics.median(values), min(values), max(values))


def note_ended(judge, results):
    """A game that ended while it was measured gave no figures of a running game: a note for a
    peer, a failed run for Nubelora."""
    for name, figures in results.items():
        if not figures["running"]:
            print("note: %s ended during its measurement" % name)
            if name.startswith("nubelora"):
                judge.fail(name + " ended")


def compare_libraries(judge, args, data, paced_binary):
    """Only the goals of sdl12-compat against the classic library, over several rounds of both
    in turn on one X server: medians, then the lowest and highest, of each figure and ratio.
    Each round starts with the other library, the game's stretches and the paced ones alike."""
    scratch = tempfile.mkdtemp(prefix="side-by-side-")
    server, display = start_xvfb(args.cores)
    rows = {}
    orders = []
    try:
        games = [nubelora(os.path.abspath(args.game), data, scratch),
                 nubelora(os.path.abspath(args.game), data, scratch, "nubelora-compat",
                          COMPAT_ENV)]
        libraries = [("classic", None), ("sdl12-compat", COMPAT_ENV)]
        for turn in range(args.rounds):
            orders.append(" then ".join(name for name, _ in goals.rotated(libraries, turn)))
            results = {}
            for game in goals.rotated(games, turn):
                results[game.name] = measure_running(game, display, args.cores, server,
                                                     args.seconds, scratch, None)
            for name, cpu in measure_fullscreen(games, args.cores, args.seconds,
                                                scratch).items():
                results[name]["fullscreen cpu"] = cpu
            note_ended(judge, results)
            paced = {}
            for name, env in goals.rotated(libraries, turn):
                paced[name], _ = run_paced(paced_binary, display, args.cores, args.seconds,
                                           scratch, env)
            for key, label, unit, classic, compat in library_goals(results, paced["classic"],
                                                                   paced["sdl12-compat"]):
                row = rows.setdefault(key, {"label": label, "unit": unit, "classic": [],
                                            "compat": [], "ratio": []})
                row["classic"].append(classic)
                row["compat"].append(compat)
                row["ratio"].append(goals.ratio(compat, classic))
    finally:
        server.terminate()
        server.wait()
        shutil.rmtree(scratch, ignore_errors=True)
    print("sdl12-compat against the classic SDL 1.2: %d round(s) on display %s, cores %s, "
          "%.0f s a stretch; median (lowest-highest)" % (args.rounds, display,
                                                         args.cores or "all", args.seconds))
    for turn, order in enumerate(orders):
        print("round %d: %s" % (turn + 1, order))
    print("%-24s %-7s %20s %20s %20s %8s  %s" % ("", "unit", "classic", "sdl12-compat", "ratio",
                                                 "goal", "verdict"))
    for key, row in rows.items():
        verdict = judge.verdict(key, statistics.median(row["ratio"]))
        print("%-24s %-7s %20s %20s %20s %8s  %s" % (row["label"], row["unit"],
                                                     spread(row["classic"]),
                                                     spread(row["compat"]), spread(row["ratio"]),
                                                     judge[key].bound("x"), verdict))


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--game", default=os.path.join(REPO, "build-bench", "nubelora"),
                        help="the Nubelora binary (default: the benchmark build's)")
    parser.add_argument("--data", default=None, help="its data directory (default: beside it)")
    parser.add_argument("--seconds", type=float, default=20.0, help="each CPU stretch")
    parser.add_argument("--launches", type=int, default=15, help="start-ups timed per game")
    parser.add_argument("--cores", default="0,1",
                        help="cores for every process, as taskset takes them ('' for all)")
    parser.add_argument("--shots", default=None, help="a directory for a picture of each stretch")
    parser.add_argument("--paced", default=None,
                        help="the paced-frame benchmark (default: bench/pacedFrame beside the game)")
    parser.add_argument("--libraries", action="store_true",
                        help="only Nubelora on the two SDL 1.2s, the same figures, no peers")
    parser.add_argument("--rounds", type=int, default=1,
                        help="with --libraries: runs of both, for medians and spread")
    args = parser.parse_args()
    game_dir = os.path.dirname(os.path.abspath(args.game))
    data = args.data or os.path.join(game_dir, "data")
    paced_binary = args.paced or os.path.join(game_dir, "bench", "pacedFrame")
    peers = [] if args.libraries else ["/usr/games/lbreakout2", "/usr/games/ltris",
                                       "/usr/games/circuslinux"]
    tools = ["Xvfb", "xdotool", "openbox", args.game, paced_binary] + peers
    for tool in tools + (["taskset"] if args.cores else []):
        if not shutil.which(tool):
            sys.exit("side-by-side: %s is missing (make setup / make bench)" % tool)
    if not os.path.exists(os.path.join(SDL12_COMPAT_DIR, "libSDL-1.2.so.0")):
        sys.exit("side-by-side: sdl12-compat is missing from %s (make setup)" % SDL12_COMPAT_DIR)
    if args.shots:
        os.makedirs(args.shots, exist_ok=True)

    if args.libraries:
        judge = goals.Judge("side-by-side", LIBRARY_GOALS)
        compare_libraries(judge, args, data, paced_binary)
        return judge.exit_status()
    judge = goals.Judge("side-by-side", list(PEER_GOALS.values()) + list(CIRCUS_GOALS)
                        + list(LIBRARY_GOALS))
    scratch = tempfile.mkdtemp(prefix="side-by-side-")
    server, display = start_xvfb(args.cores)
    screen = None
    try:
        screen = Screen(display)
        games = [nubelora(os.path.abspath(args.game), data, scratch), lbreakout2(), ltris(),
                 circuslinux(),
                 nubelora(os.path.abspath(args.game), data, scratch, "nubelora-compat",
                          COMPAT_ENV)]
        names = [g.name for g in games]
        results = {n: {} for n in names}
        launches = {n: [] for n in names}
        # Launches take turns, each round starting with the next game, so a slow moment of the
        # machine falls on all of them alike.
        for turn in range(args.launches):
            for game in goals.rotated(games, turn):
                launches[game.name].append(
                    start_up_seconds(game, display, args.cores, screen, scratch))
        for game in games:
            results[game.name]["start"] = statistics.median(launches[game.name])
            results[game.name]["launches"] = launches[game.name]
            results[game.name].update(measure_running(game, display, args.cores, server,
                                                      args.seconds, scratch, args.shots))
        ours = [g for g in games if g.name.startswith("nubelora")]
        for name, cpu in measure_fullscreen(ours, args.cores, args.seconds, scratch).items():
            results[name]["fullscreen cpu"] = cpu
        paced, paced_table = run_paced(paced_binary, display, args.cores, args.seconds, scratch)
        paced_compat, paced_compat_table = run_paced(paced_binary, display, args.cores,
                                                     args.seconds, scratch, COMPAT_ENV)
        print("side by side on display %s, cores %s, %.0f s a stretch, start-up median of %d"
              % (display, args.cores or "all", args.seconds, args.launches))
        print_table(judge, results, names)
        print()
        print(paced_table.rstrip())
        print("\nthe same on sdl12-compat")
        print(paced_compat_table.rstrip())
        print_circus_goals(judge, results, paced)
        print_library_goals(judge, results, paced, paced_compat)
        for name in names:
            print("start-ups of %-10s %s ms" % (name, " ".join(
                "%.0f" % (1000 * s) for s in results[name]["launches"])))
        note_ended(judge, results)
    finally:
        if screen:
            screen.close()
        server.terminate()
        server.wait()
        shutil.rmtree(scratch, ignore_errors=True)
    return judge.exit_status()


if __name__ == "__main__":
    sys.exit(main())
