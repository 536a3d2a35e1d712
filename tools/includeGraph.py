#!/usr/bin/env python3
"""The include graph of the game's floors: prints each arrow with its count, and fails on any
include of a floor above the one that includes it, and on any circle of modules.

The floors, lowest first: system (the machine: platform seam, window, present, clock, safe files),
media (the catalogue, runs, masks, clips, captions, the mixer), scores (the table and its file),
play (the game itself and its state), screens (the widgets and every screen), app (the entry point,
the main loop and its table of screens). A file may include its own floor and those below it,
with no exception.

A module is a .h/.cpp pair of one floor (media/sound). A module uses another when one of its files
includes the other's header or, given the game's library, when its object calls a function or
reads a variable the other defines (nm's undefined and defined symbols of each object). No
module may use itself through others: a circle of modules is one concept cut in two, or two
that should meet through a third below them.

Usage: includeGraph.py [SRC_DIR] [--library LIBRARY.a]   (default: src beside this script's folder)
"""
import collections
import pathlib
import re
import subprocess
import sys

FLOORS = ["system", "media", "scores", "play", "screens", "app"]
INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"/]+)/[^"]+"')


def arrows(src):
    """Yields (file, including floor, included floor, line) for every include of a game floor."""
    for path in sorted(src.glob("*/*")):
        if path.suffix not in (".h", ".cpp"):
            continue
        folder = path.parent.name
        for line in path.read_text(encoding="utf-8").splitlines():
            match = INCLUDE.match(line)
            if match and match.group(1) in FLOORS:
                yield f"{folder}/{path.name}", folder, match.group(1), line.strip()


def module_of(path):
    """floor/name of a source file: its pair's name, without .h or .cpp."""
    return f"{path.parent.name}/{path.stem}"


def include_uses(src):
    """module -> the modules whose headers its files include."""
    uses = collections.defaultdict(set)
    for path in sorted(src.glob("*/*")):
        if path.suffix not in (".h", ".cpp"):
            continue
        for line in path.read_text(encoding="utf-8").splitlines():
            match = re.match(r'^\s*#\s*include\s+"([^"]+)\.h"', line)
            if match and (src / (match.group(1) + ".h")).exists():
                used = match.group(1)
                if used != module_of(path):
                    uses[module_of(path)].add(used)
    return uses


def call_uses(src, library):
    """module -> the modules whose functions or variables its object uses, by nm's symbols."""
    modules = {path.stem: module_of(path) for path in src.glob("*/*.cpp")}
    listing = subprocess.run(["nm", "--defined-only", "--extern-only", "-A", "--", library],
                             capture_output=True, text=True, check=True).stdout
    needed = subprocess.run(["nm", "--undefined-only", "-A", "--", library],
                            capture_output=True, text=True, check=True).stdout
    definer = {}
    for line in listing.splitlines():
        place, _, rest = line.rpartition(":")
        fields = rest.split()
        stem = place.rsplit("[", 1)[-1].split(".")[0] if "[" in place else place.rsplit(":", 1)[-1]
        if len(fields) >= 3 and stem.split(".")[0] in modules:
            definer[fields[2]] = modules[stem.split(".")[0]]
    uses = collections.defaultdict(set)
    for line in needed.splitlines():
        place, _, rest = line.rpartition(":")
        fields = rest.split()
        stem = place.rsplit("[", 1)[-1].split(".")[0] if "[" in place else place.rsplit(":", 1)[-1]
        stem = stem.split(".")[0]
        if fields and stem in modules and fields[-1] in definer:
            if definer[fields[-1]] != modules[stem]:
                uses[modules[stem]].add(definer[fields[-1]])
    return uses


def circles(uses):
    """Every set of two or more modules that use one another round a circle (Tarjan's
    strongly connected components), each as a path round it."""
    index, low, stack, on_stack, found = {}, {}, [], set(), []
    counter = [0]

    def visit(module):
        index[module] = low[module] = counter[0]
        counter[0] += 1
        stack.append(module)
        on_stack.add(module)
        for used in sorted(uses.get(module, ())):
            if used not in index:
                visit(used)
                low[module] = min(low[module], low[used])
            elif used in on_stack:
                low[module] = min(low[module], index[used])
        if low[module] == index[module]:
            component = []
            while True:
                member = stack.pop()
                on_stack.discard(member)
                component.append(member)
                if member == module:
                    break
            if len(component) > 1:
                found.append(sorted(component))

    for module in sorted(uses):
        if module not in index:
            visit(module)
    return found


def main():
    arguments = sys.argv[1:]
    library = None
    if "--library" in arguments:
        at = arguments.index("--library")
        library = arguments[at + 1]
        del arguments[at:at + 2]
    src = pathlib.Path(arguments[0] if arguments else
                       pathlib.Path(__file__).resolve().parent.parent / "src")
    counts = collections.Counter()
    upwards = []
    for name, folder, included, line in arrows(src):
        if folder not in FLOORS:
            upwards.append(f"{name}: {folder}/ is no floor of the game")
            continue
        counts[(folder, included)] += 1
        if FLOORS.index(included) > FLOORS.index(folder):
            upwards.append(f"{name}: {line} (up from {folder}/ to {included}/)")
    for (folder, included), count in sorted(counts.items(),
                                            key=lambda arrow: (FLOORS.index(arrow[0][0]),
                                                               FLOORS.index(arrow[0][1]))):
        print(f"{folder:8} -> {included:8} {count:3}")
    uses = include_uses(src)
    if library:
        for module, used in call_uses(src, library).items():
            uses[module] |= used
    rings = circles(uses)
    failed = False
    if upwards:
        print("\nIncludes that run back up:", *upwards, sep="\n  ")
        failed = True
    if rings:
        print("\nModules that use one another round a circle:",
              *(" <-> ".join(ring) for ring in rings), sep="\n  ")
        failed = True
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
