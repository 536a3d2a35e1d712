# Reads tools/goals.txt, the one list of the goals the measuring tools judge their figures by.
"""The measuring tools' goals and verdicts: each goal is kept once, in goals.txt beside this file.

A tool loads the goals it judges (a key missing from the file stops it before it measures), asks
each goal for its verdict on a figure, and ends with `exit_status()`: 1 when any goal was not met
or a figure could not be measured, so a script or `make` sees the failure.
"""
import math
import os
import sys

GOALS_FILE = os.path.join(os.path.dirname(os.path.abspath(__file__)), "goals.txt")
COMPARISONS = {"<=": lambda value, limit: value <= limit,
               ">=": lambda value, limit: value >= limit}


class Goal:
    def __init__(self, key, comparison, limit, text):
        self.key = key
        self.comparison = comparison
        self.limit = limit
        self.text = text

    def bound(self, unit=""):
        return "%s %g%s" % (self.comparison, self.limit, unit)

    def met(self, value):
        # A figure that could not be measured (NaN, a ratio over nothing) meets no goal.
        return not math.isnan(value) and COMPARISONS[self.comparison](value, self.limit)


def read(path=GOALS_FILE):
    goals = {}
    with open(path, encoding="utf-8") as listing:
        for number, line in enumerate(listing, 1):
            fields = line.split(None, 3)
            if not fields or fields[0].startswith("#"):
                continue
            if len(fields) < 4 or fields[1] not in COMPARISONS:
                raise ValueError("%s:%d: expected 'key <=|>= limit what'" % (path, number))
            goals[fields[0]] = Goal(fields[0], fields[1], float(fields[2]), fields[3].strip())
    return goals


class Judge:
    """The goals a tool needs, and every verdict it gave."""

    def __init__(self, tool, keys, path=GOALS_FILE):
        self.tool = tool
        goals = read(path)
        missing = [k for k in keys if k not in goals]
        if missing:
            sys.exit("%s: %s holds no goal %s" % (tool, path, ", ".join(missing)))
        self.goals = {k: goals[k] for k in keys}
        self.failed = []

    def __getitem__(self, key):
        return self.goals[key]

    def verdict(self, key, value):
        """'met' or 'NOT met'; a goal not met is remembered for the exit status."""
        if self.goals[key].met(value):
            return "met"
        self.failed.append(key)
        return "NOT met"

    def fail(self, what):
        """A measurement that went wrong fails the run as a goal not met does."""
        self.failed.append(what)

    def exit_status(self):
        if not self.failed:
            return 0
        print("%s: %d goal(s) not met (%s): see %s" % (
            self.tool, len(self.failed), ", ".join(self.failed), os.path.relpath(GOALS_FILE)),
            file=sys.stderr)
        return 1


def ratio(value, other):
    return value / other if other > 0 else float("inf")


def rotated(items, turn):
    """The items in turn order for this round: each starts a round in its turn, so none is always
    first (a core woken from sleep, a cold cache, a busy moment fall on each alike)."""
    shift = turn % len(items) if items else 0
    return list(items[shift:]) + list(items[:shift])
