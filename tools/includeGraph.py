#!/usr/bin/env python3
"""The include graph of the game's folders: prints each arrow with its count, and fails on any
include of a folder above the one that includes it.

The folders stand in layers, lowest first: shell (window, assets, sound, clock, the event),
scores (the table and its file), play (the game itself), screens (the widgets and every screen
outside play, which show play's state). A file may include its own folder and those below it.
Only the shell's entry point and main loop, which drive every screen, include upwards.

Usage: includeGraph.py [SRC_DIR]   (default: src beside this script's folder)
"""
import collections
import pathlib
import re
import sys

LAYERS = ["shell", "scores", "play", "screens"]
ENTRY_POINT_AND_LOOP = {"shell/main.cpp", "shell/mainLoop.h", "shell/mainLoop.cpp"}
INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"/]+)/[^"]+"')


def arrows(src):
    """Yields (file, including folder, included folder) for every include of a game folder."""
    for path in sorted(src.glob("*/*")):
        if path.suffix not in (".h", ".cpp"):
            continue
        folder = path.parent.name
        for line in path.read_text(encoding="utf-8").splitlines():
            match = INCLUDE.match(line)
            if match and match.group(1) in LAYERS:
                yield f"{folder}/{path.name}", folder, match.group(1), line.strip()


def main():
    src = pathlib.Path(sys.argv[1] if len(sys.argv) > 1 else
                       pathlib.Path(__file__).resolve().parent.parent / "src")
    counts = collections.Counter()
    upwards = []
    for name, folder, included, line in arrows(src):
        if folder not in LAYERS:
            upwards.append(f"{name}: {folder}/ is no folder of the game")
            continue
        counts[(folder, included)] += 1
        if LAYERS.index(included) > LAYERS.index(folder) and name not in ENTRY_POINT_AND_LOOP:
            upwards.append(f"{name}: {line} (up from {folder}/ to {included}/)")
    for (folder, included), count in sorted(counts.items(),
                                            key=lambda arrow: (LAYERS.index(arrow[0][0]),
                                                               LAYERS.index(arrow[0][1]))):
        print(f"{folder:8} -> {included:8} {count:3}")
    if upwards:
        print("\nIncludes that run back up:", *upwards, sep="\n  ")
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
