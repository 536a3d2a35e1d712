#!/usr/bin/env python3
"""The map of docs/design.md ("Each module and its tests") against the tree: fails when a module
under src/ or a test file under tests/ is missing from it, or when it names one that is not there.

A module is a floor's .h/.cpp pair, named floor/name (a name may end in * for several), or one of
the world table server's under server/, named server/name. A test
file is a unit test (tests/unit/*Test.cpp, named by its name alone) or another suite's test
(tests/<suite>/*Test.cpp, *Fuzzer.cpp, named suite/name, or suite/* for all of a suite's).

Usage: designMap.py [REPOSITORY]   (default: the folder above this script's)
"""
import fnmatch
import pathlib
import re
import sys

HEADING = "## Each module and its tests"
TICKED = re.compile(r"`([^`]+)`")


def map_rows(design):
    """(modules cell, tests cell) of every row of the map's table."""
    text = design.read_text(encoding="utf-8")
    if HEADING not in text:
        sys.exit(f"designMap.py: {design} has no section '{HEADING}'")
    section = text.split(HEADING, 1)[1].split("\n## ", 1)[0]
    rows = []
    for line in section.splitlines():
        cells = [c.strip() for c in line.strip().strip("|").split("|")]
        if line.startswith("|") and len(cells) >= 2 and not set(cells[0]) <= set("-: "):
            rows.append((cells[0], cells[1]))
    return rows[1:]  # the first is the heading row


def modules(repository):
    sources = list((repository / "src").glob("*/*")) + list((repository / "server").glob("*"))
    return sorted({f"{p.parent.name}/{p.stem}" for p in sources if p.suffix in (".h", ".cpp")})


def test_files(repository):
    tests = repository / "tests"
    names = {p.stem for p in (tests / "unit").glob("*Test.cpp")}
    for suite in sorted(p for p in tests.iterdir() if p.is_dir() and p.name != "unit"):
        for pattern in ("*Test.cpp", "*Fuzzer.cpp"):
            names |= {f"{suite.name}/{p.stem}" for p in suite.glob(pattern)}
    return sorted(names)


def is_test_name(name):
    return name.endswith(("Test", "Fuzzer", "/*")) or re.fullmatch(r"\w+/\w+", name) is not None


def problems(repository):
    rows = map_rows(repository / "docs" / "design.md")
    named_modules = [n for cell, _ in rows for n in TICKED.findall(cell) if "/" in n]
    named_tests = [n for _, cell in rows for n in TICKED.findall(cell) if is_test_name(n)]
    found = []
    every_module, every_test = modules(repository), test_files(repository)
    for module in every_module:
        if not any(fnmatch.fnmatch(module, n) for n in named_modules):
            found.append(f"the module {module} is missing from the map")
    for test in every_test:
        if not any(fnmatch.fnmatch(test, n) for n in named_tests):
            found.append(f"the test file {test} is missing from the map")
    for name in named_modules:
        if not fnmatch.filter(every_module, name):
            found.append(f"the map names {name}, which is no module under src/ or server/")
    for name in named_tests:
        if not fnmatch.filter(every_test, name):
            found.append(f"the map names {name}, which is no test file under tests/")
    return found


def main():
    repository = pathlib.Path(sys.argv[1] if len(sys.argv) > 1 else
                              pathlib.Path(__file__).resolve().parent.parent)
    found = problems(repository)
    for problem in found:
        print(f"docs/design.md: {problem}")
    return 1 if found else 0


if __name__ == "__main__":
    sys.exit(main())
