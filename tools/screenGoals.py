#!/usr/bin/python3
# Judges every screen's pass by its floor, from screenBench's JSON reports, one per SDL library.
"""Each benchmark of bench/screenBench times a screen's main-loop pass beside its floor, the bare
SDL calls the pass must make. The goal `screens.floor` of tools/goals.txt holds each screen's
median over its floor's, on every library measured: the status is 1 when one is not met.

    screenGoals.py LIBRARY=REPORT.json [LIBRARY=REPORT.json ...]
"""
import json
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import goals  # noqa: E402

GOAL = "screens.floor"


def ratios(report):
    """(screen, game p50 over floor p50) for each benchmark of one report."""
    with open(report, encoding="utf-8") as listing:
        benchmarks = json.load(listing)["benchmarks"]
    return [(b["name"].split("/iterations")[0], goals.ratio(b["game_p50_us"], b["floor_p50_us"]))
            for b in benchmarks if "floor_p50_us" in b]


def main(arguments):
    if not arguments or any("=" not in a for a in arguments):
        sys.exit(__doc__)
    judge = goals.Judge("screen goals", [GOAL])
    print("\n%-14s %-28s %8s %10s  %s" % ("library", "screen", "ratio", "goal", "verdict"))
    for argument in arguments:
        library, report = argument.split("=", 1)
        measured = ratios(report)
        if not measured:
            judge.fail("%s: no screen measured in %s" % (library, report))
        for screen, ratio in measured:
            print("%-14s %-28s %8.3f %10s  %s" % (library, screen, ratio, judge[GOAL].bound("x"),
                                                 judge.verdict(GOAL, ratio)))
    return judge.exit_status()


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
