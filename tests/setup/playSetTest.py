"""Shows that the play set alone builds and starts the game: playSetTest.py SOURCE_DIR SCRATCH_DIR.

No machine here has only the play set installed, so the test watches instead: it runs `make
build-play` into a fresh build tree and then the game in a real X window, both under strace, and
looks up the Debian package of every file they executed or opened. Each must come with the play
set: from one of its packages, from what those depend on, or from the base system every Debian
machine has (Essential and required packages). Besides, `make play` must only ever ask the
installer for the play set.

What the test judges is the build and the game, not the machine it runs on. What the build's
tools read merely by starting here (Python, cmake, the compiler on an empty file, a bare SDL
program: the site's Python hooks and what they import, the TLS library's settings) is watched the
same way in the same run and belongs to the machine; so does a file under /etc that no package
ships, which its administrator wrote.
"""

import os
import re
import shutil
import signal
import subprocess
import sys
import time
from pathlib import Path

# Where a player's machine keeps what packages install; the rest (the source tree, the scratch
# build, /proc, /tmp) belongs to no package.
PACKAGED_ROOTS = ("/usr/", "/etc/", "/bin/", "/sbin/", "/lib/", "/lib64/", "/opt/")
# Made on the machine, not shipped by a package: the loader's cache, the alternatives' links
# (followed to their targets), the locale archive, the accounts and the host's own settings.
MADE_ON_THE_MACHINE = re.compile(
    r"^/etc/(ld\.so\.cache|alternatives/.*|passwd|group|nsswitch\.conf|localtime|timezone|"
    r"machine-id|hosts|resolv\.conf|host\.conf|gai\.conf|mtab|ld\.so\.preload)$"
    r"|^/usr/lib/locale/locale-archive$")
# Read only because another package left them there: every loader setting, every linker plugin
# (ld loads them all, and LLVM's pulls in libLLVM), Python's start-up hooks and the module
# setuptools' hook imports, OpenSSL's settings and glibc's locale aliases. A machine with only
# the play set does without them.
READ_WHEN_PRESENT = re.compile(
    r"^/etc/ld\.so\.conf\.d/|^/usr/lib/bfd-plugins/|/libLLVM-[0-9.]+\.so|/dist-packages/[^/]+\.pth$"
    r"|/dist-packages/_distutils_hack/|^/usr/lib/ssl/openssl\.cnf$|^/usr/share/locale/locale\.alias$")
# Python compiles its modules on installation; each cache belongs with its module.
PYTHON_CACHE = re.compile(r"^(.*)/__pycache__/([^/.]+)\.[^/]*\.pyc$")
TRACED_CALLS = "trace=execve,open,openat,openat2"
TRACED_PATH = re.compile(r'^\d+ +(execve|open|openat|openat2)\((?:AT_FDCWD, )?"([^"]+)"')
WINDOW_TIMEOUT_S = 60
# Long enough for a few frames of the menu after the window shows.
PLAYING_S = 2
GAME_EXIT_TIMEOUT_S = 30
XVFB_DISPLAYS = range(800, 900)
SHARED_LIBRARY = re.compile(r"\.so(\.[0-9]+)*$")
PYTHON_MODULES = re.compile(r"/(?:dist|site)-packages/")
# The build's tools started with nothing to do: what they read then, this machine makes them read.
# What they run and the libraries they load are the tools themselves, which the play set brings.
# Python's hashing (the asset build's) starts OpenSSL, which reads its settings.
TOOLS_STARTING = (["/usr/bin/python3", "-c", "pass"], ["python3", "-c", "pass"],
                  ["/usr/bin/python3", "-c", "import hashlib"], ["cmake", "--version"],
                  ["make", "--version"], ["pkg-config", "--version"])
# The smallest SDL program: the library, its video on the X server and its dummy sound, and out.
BARE_SDL_PROGRAM = r"""
#include <SDL.h>
int main(int, char**) {
    if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_AUDIO) != 0 || !SDL_SetVideoMode(64, 64, 0, SDL_SWSURFACE))
        return 1;
    SDL_Quit();
    return 0;
}
"""


def installed_packages():
    """Package name -> (base system?, [[dependency alternatives]], [virtual names it provides])."""
    fmt = "${Package}\t${Essential}\t${Priority}\t${Pre-Depends}, ${Depends}\t${Provides}\t${db:Status-Abbrev}\n"
    out = subprocess.run(["dpkg-query", "-W", "-f=" + fmt], check=True, capture_output=True, text=True).stdout
    packages = {}
    for line in out.splitlines():
        name, essential, priority, depends, provides, status = line.split("\t")
        if not status.startswith("ii"):
            continue
        groups = [[bare_name(alt) for alt in group.split("|")] for group in depends.split(",") if group.strip()]
        packages[name] = (essential == "yes" or priority == "required", groups,
                          [bare_name(p) for p in provides.split(",") if p.strip()])
    return packages


def bare_name(relation):
    return relation.strip().split(" ")[0].split(":")[0]


def reachable(start, packages):
    """What apt installs for these packages: each dependency's first choice, unless another choice is
    already there."""
    providers = {}
    for name, (_, _, provides) in packages.items():
        for virtual in provides:
            providers.setdefault(virtual, []).append(name)
    have = set()
    todo = list(start)
    while todo:
        name = todo.pop()
        if name in have or name not in packages:
            continue
        have.add(name)
        for group in packages[name][1]:
            real = [[a] if a in packages else providers.get(a, []) for a in group]
            chosen = next((r for r in real if any(p in have for p in r)), None) or next((r for r in real if r), [])
            todo.extend(chosen)
    return have


def trace(command, log, env, cwd=None, **kwargs):
    # The play set plays on Debian's own SDL; another library picked for a test run is no part of it.
    env = {k: v for k, v in env.items() if k != "LD_LIBRARY_PATH"}
    return subprocess.Popen(["strace", "-f", "-qq", "-z", "-e", TRACED_CALLS, "-o", str(log)] + command,
                            env=env, cwd=cwd, **kwargs)


def traced_paths(log, calls=("execve", "open", "openat", "openat2")):
    paths = set()
    for line in Path(log).read_text(errors="replace").splitlines():
        match = TRACED_PATH.match(line)
        if match and match.group(1) in calls and match.group(2).startswith("/"):
            paths.add(os.path.normpath(match.group(2)))
    return paths


def start_xvfb():
    for n in XVFB_DISPLAYS:
        if Path(f"/tmp/.X{n}-lock").exists():
            continue
        server = subprocess.Popen(["Xvfb", f":{n}", "-screen", "0", "640x480x24", "-noreset", "-nolisten", "tcp"],
                                  stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        for _ in range(100):
            if Path(f"/tmp/.X11-unix/X{n}").exists() or server.poll() is not None:
                break
            time.sleep(0.1)
        if server.poll() is None and Path(f"/tmp/.X11-unix/X{n}").exists():
            return server, f":{n}"
        server.kill()
        server.wait()
    sys.exit("FAIL: no free X display")


def build_with_play_set(source, scratch):
    build = scratch / "build"
    log = scratch / "build.trace"
    env = dict(os.environ, PLAY_BUILD=str(build))
    with open(scratch / "build.log", "w") as output:
        status = trace(["make", "-C", str(source), "build-play"], log, env=env, stdout=output,
                       stderr=subprocess.STDOUT).wait()
    if status != 0:
        print((scratch / "build.log").read_text()[-4000:])
        sys.exit(f"FAIL: make build-play ended with {status}")
    return build, log


def game_env(display):
    env = dict(os.environ, DISPLAY=display, SDL_AUDIODRIVER="dummy")
    env.pop("SDL_VIDEODRIVER", None)
    return env


def machine_paths(scratch):
    """What the build's tools and SDL read on this machine when they have nothing to do."""
    logs = []
    for n, command in enumerate(TOOLS_STARTING):
        logs.append(scratch / f"starting-{n}.trace")
        trace(command, logs[-1], env=os.environ, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL).wait()
    empty = scratch / "empty.cpp"
    empty.write_text("")
    logs.append(scratch / "compiler.trace")
    trace(["c++", "-c", str(empty), "-o", str(scratch / "empty.o")], logs[-1], env=os.environ).wait()
    source, program = scratch / "bareSdl.cpp", scratch / "bareSdl"
    source.write_text(BARE_SDL_PROGRAM)
    flags = subprocess.run(["sdl-config", "--cflags", "--libs"], check=True, capture_output=True,
                           text=True).stdout.split()
    subprocess.run(["c++", str(source), "-o", str(program)] + flags, check=True)
    logs.append(scratch / "bareSdl.trace")
    server, display = start_xvfb()
    try:
        status = trace([str(program)], logs[-1], env=game_env(display)).wait()
    finally:
        server.terminate()
        server.wait()
    if status != 0:
        sys.exit(f"FAIL: a bare SDL program could not start here ({status})")
    ran = set().union(*(traced_paths(log, ("execve",)) for log in logs))
    read = set().union(*(traced_paths(log) for log in logs)) - ran
    return {p for p in read if not SHARED_LIBRARY.search(p) or PYTHON_MODULES.search(p)}


def play_briefly(build, scratch):
    """Starts the built game as `make play` does, from a directory holding its data, and quits it."""
    log = scratch / "game.trace"
    server, display = start_xvfb()
    try:
        env = game_env(display)
        game = trace([str(build / "nubelora")], log, env=env, cwd=build)
        shown = subprocess.run(["xdotool", "search", "--sync", "--onlyvisible", "--name", "^Nubelora$"],
                               env=env, stdout=subprocess.DEVNULL, timeout=WINDOW_TIMEOUT_S).returncode == 0
        time.sleep(PLAYING_S)
        # The game is strace's child; the end of the window is a quit like any other.
        children = subprocess.run(["pgrep", "-P", str(game.pid)], capture_output=True, text=True).stdout.split()
        for child in children:
            os.kill(int(child), signal.SIGTERM)
        status = game.wait(timeout=GAME_EXIT_TIMEOUT_S)
    finally:
        server.terminate()
        server.wait()
    if not shown or status != 0:
        sys.exit(f"FAIL: the game built with the play set did not show its window and quit cleanly ({status})")
    return log


def owners(paths):
    """Path -> the packages that ship it, as dpkg knows them (merged /usr: under either name)."""
    def names(path):
        real = os.path.realpath(path)
        out = {path, real}
        for p in (path, real):
            m = re.match(r"^/usr(/(?:bin|sbin|lib|lib32|lib64|libx32)/.*)$", p)
            out.add(m.group(1) if m else "/usr" + p)
        return out

    wanted = {p: names(p) for p in paths}
    asked = sorted(set().union(*wanted.values())) if wanted else []
    result = subprocess.run(["dpkg-query", "-S", "--"] + asked, capture_output=True, text=True).stdout
    shipped = {}
    for line in result.splitlines():
        if line.startswith("diversion by"):
            continue
        pkgs, _, path = line.partition(": ")
        shipped.setdefault(path, set()).update(bare_name(p) for p in pkgs.split(","))
    return {p: set().union(*(shipped.get(n, set()) for n in ns)) for p, ns in wanted.items()}


def files_to_check(paths, source, scratch):
    checked = set()
    for path in paths:
        ours = path.startswith((str(source) + "/", str(scratch) + "/"))
        if ours or not path.startswith(PACKAGED_ROOTS):
            continue
        if MADE_ON_THE_MACHINE.match(path) or READ_WHEN_PRESENT.search(path):
            continue
        if os.path.isdir(path) or not os.path.exists(path):
            continue
        cache = PYTHON_CACHE.match(path)
        checked.add(f"{cache.group(1)}/{cache.group(2)}.py" if cache else path)
    return checked


def play_set(source):
    out = subprocess.run([str(source / "tools/install-deps.sh"), "--list", "play"], check=True,
                         capture_output=True, text=True).stdout
    return out.split()


def check_make_play_asks_only_for_the_play_set(source):
    dry = subprocess.run(["make", "-n", "-C", str(source), "play"], check=True, capture_output=True, text=True).stdout
    asked = re.findall(r"install-deps\.sh\s+(\S+)", dry)
    if asked != ["play"]:
        print(f"FAIL: make play asks the installer for {asked}, not only for the play set")
        return 1
    return 0


def main(argv):
    if len(argv) != 3:
        sys.exit("usage: playSetTest.py SOURCE_DIR SCRATCH_DIR")
    source, scratch = Path(argv[1]).resolve(), Path(argv[2]).resolve()
    # A build tree left by an earlier run would hide what a fresh configure looks for.
    shutil.rmtree(scratch, ignore_errors=True)
    scratch.mkdir(parents=True)
    failures = check_make_play_asks_only_for_the_play_set(source)

    packages = installed_packages()
    names = play_set(source)
    failures += sum(print(f"FAIL: the play set names {n}, which is not installed here") or 1
                    for n in names if n not in packages)
    base = [n for n, (is_base, _, _) in packages.items() if is_base]
    allowed = reachable(names + base, packages)

    build, build_log = build_with_play_set(source, scratch)
    game_log = play_briefly(build, scratch)
    machine = files_to_check(machine_paths(scratch), source, scratch)
    touched = files_to_check(traced_paths(build_log) | traced_paths(game_log), source, scratch)
    shipped_by = owners(touched)
    outside, machines_own = {}, []
    for path, by in shipped_by.items():
        if by & allowed:
            continue
        if path in machine or (not by and path.startswith("/etc/")):
            machines_own.append(path)
        else:
            outside.setdefault(", ".join(sorted(by)) or "no package", []).append(path)
    if machines_own:
        print(f"{len(machines_own)} files this machine's own set-up has the tools read, not held against "
              f"the play set, such as {min(machines_own)}")
    for by, paths in sorted(outside.items()):
        print(f"FAIL: {len(paths)} files from {by}, which the play set does not bring, "
              f"such as {min(paths)}")
    failures += len(outside)
    print(f"{len(touched)} files the build and the game used, from "
          f"{len(set().union(*shipped_by.values()) & allowed)} packages; "
          f"the play set names {len(names)} and brings {len(allowed)} with the base system")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
