#!/usr/bin/env python3
"""The include graph of the game's floors: prints each arrow with its count, and fails on any
include of a floor above the one that includes it.

The floors, lowest first: system (the machine: platform seam, window, present, clock, safe files),
media (the catalogue, runs, masks, clips, captions, the mixer), scores (the table and its file),
play (the game itself and its state), screens (the widgets and every screen), app (the entry point,
the main loop and its table of screens). A file may include its own floor and those below it,
with no exception.

Usage: includeGraph.py [SRC_DIR]   (default: src beside this script's folder)
"""
import collections
import pathlib
import re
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


def main():
    src = pathlib.Path(sys.argv[1] if len(sys.argv) > 1 else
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
    if upwards:
        print("\nIncludes that run back up:", *upwards, sep="\n  ")
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
