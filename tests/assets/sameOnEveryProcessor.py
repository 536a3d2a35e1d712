#!/usr/bin/env python3
"""The asset build gives the same bytes on every processor tier numpy and the C library may pick
on this machine, down to their baselines; and assets/ calls no maths that a processor rounds its
own way.

    sameOnEveryProcessor.py ASSETS_DIR WORK_DIR       build on every tier, compare byte for byte
    sameOnEveryProcessor.py --calls-only ASSETS_DIR   only look for such calls

numpy reports the features it dispatches to and which of them this processor has; a tier is the
machine with every feature from one step up turned off (NPY_DISABLE_CPU_FEATURES), and the C
library's own FMA and AVX versions turned off with it (GLIBC_TUNABLES), so an AVX-512 machine also
builds as an AVX2 one, an AVX one, an SSE4 one and a baseline one would.
"""

import io
import json
import os
import re
import shutil
import subprocess
import sys
import time
import tokenize
from concurrent.futures import ThreadPoolExecutor
from pathlib import Path

PYTHON = "/usr/bin/python3"
WORKERS = 2                 # two builds at a time: the suite must pass on two cores
# The steps numpy's x86-64 kernels are built for, highest first: each tier turns off its step
# and everything numpy dispatches to after it.
STEPS = ["AVX512_SKX", "AVX512F", "AVX2", "FMA3", "AVX", "SSE41"]
# The C library's names for the features whose versions of cos, exp, log, pow and atan it picks.
GLIBC_NAMES = {"AVX512F": ["AVX512F"], "AVX2": ["AVX2"], "FMA3": ["FMA", "FMA4"], "AVX": ["AVX"]}
# OpenBLAS picks its kernels by processor too; the assets never call it, but a tier says which.
OPENBLAS_CORES = [("AVX512F", "Haswell"), ("AVX2", "SandyBridge"), ("AVX", "Prescott")]
# Variables that would hold the "machine as it is" build to some tier of its own.
HOLDING = ("NPY_DISABLE_CPU_FEATURES", "NPY_ENABLE_CPU_FEATURES", "GLIBC_TUNABLES", "OPENBLAS_CORETYPE")

# Calls whose results a processor may round its own way, with what to use instead.
FORBIDDEN = [
    (re.compile(r"\bnp\.(sin|cos|tan|arcsin|arccos|arctan2?|sinh|cosh|tanh|arcsinh|arccosh|arctanh|"
                r"exp2?|expm1|log|log2|log10|log1p|logaddexp2?|power|float_power|hypot|cbrt|sinc|i0|"
                r"geomspace|logspace)\b"), "numpy's kernel is picked by processor: use exact.{0}"),
    (re.compile(r"\bnp\.(dot|vdot|inner|outer|matmul|tensordot|convolve|correlate|einsum|polyval|linalg)\b"),
     "BLAS adds up in an order picked by processor: write the sum out with + and *"),
    (re.compile(r"[\w)\]]\s*@\s*[\w(\[]"), "BLAS adds up in an order picked by processor"),
    (re.compile(r"\bmath\.(?!(pi|tau|inf|floor|ceil|isfinite)\b)\w+|\bfrom math import\b"),
     "the C library's maths has FMA and plain versions: use the exact module"),
    (re.compile(r"(?<!exact)\.(standard_normal|normal|exponential|standard_exponential|gamma|standard_gamma|"
                r"lognormal|poisson|beta|vonmises|rayleigh|weibull|pareto|laplace|logistic)\("),
     "numpy draws these with the C library's log and exp: use exact.normal or the generator's .random()"),
    (re.compile(r"[\w)\]]\s*\*\*\s*(?!(2|0\.5)\b)[\w(.\-]"),
     "** calls pow, picked by processor: use exact.power or exact.integer_power"),
]
# The module that does the maths, and the checks that only read what the build made.
NOT_MAKING_OUTPUTS = {"exact.py", "check_assets.py", "game_decoders.py"}


def code_lines(path):
    """Each line of the file with its strings and comments blanked, as (line number, text)."""
    text = path.read_text()
    lines = [list(line) for line in text.splitlines()]
    for tok in tokenize.generate_tokens(io.StringIO(text).readline):
        if tok.type not in (tokenize.STRING, tokenize.COMMENT):
            continue
        (row, col), (end_row, end_col) = tok.start, tok.end
        for r in range(row, end_row + 1):
            line = lines[r - 1]
            first = col if r == row else 0
            last = end_col if r == end_row else len(line)
            line[first:last] = " " * (last - first)
    return [(i + 1, "".join(line)) for i, line in enumerate(lines)]


def forbidden_calls(assets):
    found = []
    for path in sorted(assets.glob("*.py")):
        if path.name in NOT_MAKING_OUTPUTS:
            continue
        for row, text in code_lines(path):
            for pattern, advice in FORBIDDEN:
                match = pattern.search(text)
                if match:
                    name = match.group(1) if match.lastindex else ""
                    found.append(f"{path.name}:{row}: {match.group(0).strip()}: {advice.format(name)}")
    return found


def machine_features():
    """numpy's dispatched features in its order, and those this processor has."""
    probe = ("import json\n"
             "from numpy.core._multiarray_umath import __cpu_dispatch__ as d, __cpu_features__ as f\n"
             "print(json.dumps([list(d), [x for x in d if f.get(x)]]))")
    out = subprocess.run([PYTHON, "-c", probe], env=plain_environment(), check=True, capture_output=True,
                         text=True).stdout
    dispatch, present = json.loads(out)
    return dispatch, [f for f in dispatch if f in present]


def plain_environment():
    return {k: v for k, v in os.environ.items() if k not in HOLDING}


def tiers(dispatch, present):
    """(name, environment) of the machine as it is and of every tier below it, highest first."""
    out = [("as this machine builds", plain_environment())]
    steps = [s for s in STEPS if s in present]
    if present and present[0] not in steps:
        steps.append(present[0])           # the baseline: every dispatched feature off
    for step in steps:
        off = present[present.index(step):]
        env = plain_environment()
        env["NPY_DISABLE_CPU_FEATURES"] = " ".join(off)
        glibc = [name for feature in off for name in GLIBC_NAMES.get(feature, [])]
        if glibc:
            env["GLIBC_TUNABLES"] = "glibc.cpu.hwcaps=" + ",".join("-" + g for g in glibc)
        for feature, core in OPENBLAS_CORES:
            if feature in off:
                env["OPENBLAS_CORETYPE"] = core
        below = present[present.index(step) - 1] if present.index(step) > 0 else "numpy's baseline"
        out.append((f"up to {below} ({step} and after off)", env))
    return out


def build(assets, outdir, env):
    shutil.rmtree(outdir, ignore_errors=True)
    began = time.monotonic()
    run = subprocess.run([PYTHON, str(assets / "build_assets.py"), str(outdir)], env=env,
                         capture_output=True, text=True)
    if run.returncode != 0:
        raise RuntimeError(f"the asset build failed in {outdir}:\n{run.stdout}{run.stderr}")
    return time.monotonic() - began


def differing_files(reference, other):
    names = sorted({p.name for p in reference.iterdir()} | {p.name for p in other.iterdir()})
    out = []
    for name in names:
        a, b = reference / name, other / name
        if not (a.exists() and b.exists()):
            out.append(f"{name} (made in one build only)")
        elif a.read_bytes() != b.read_bytes():
            out.append(name)
    return out


def main(argv):
    if len(argv) == 3 and argv[1] == "--calls-only":
        found = forbidden_calls(Path(argv[2]))
        print("\n".join(found) if found else "sameOnEveryProcessor: assets/ calls only exact maths")
        return 1 if found else 0
    if len(argv) != 3:
        sys.exit(__doc__)
    assets, work = Path(argv[1]).resolve(), Path(argv[2])
    work.mkdir(parents=True, exist_ok=True)
    dispatch, present = machine_features()
    print(f"numpy dispatches to {' '.join(dispatch) or 'nothing'}")
    print(f"this processor has {' '.join(present) or 'none of them'}")
    builds = tiers(dispatch, present)
    if len(builds) == 1:
        print("sameOnEveryProcessor: numpy has no tier below this machine to compare with")
        return 0
    dirs = [work / f"tier{i}" for i in range(len(builds))]
    with ThreadPoolExecutor(max_workers=WORKERS) as pool:
        seconds = list(pool.map(lambda i: build(assets, dirs[i], builds[i][1]), range(len(builds))))
    failed = False
    for i, (name, env) in enumerate(builds):
        held = " ".join(f"{k}={env[k]!r}" for k in HOLDING if k in env)
        print(f"tier {i}: {name}, built in {seconds[i]:.1f} s{': ' + held if held else ''}")
        if i == 0:
            continue
        differ = differing_files(dirs[0], dirs[i])
        if differ:
            failed = True
            print(f"  differs from the machine's own build in {len(differ)} file(s): {', '.join(differ)}")
    found = forbidden_calls(assets)
    if found:
        failed = True
        print("maths a processor may round its own way:\n  " + "\n  ".join(found))
    if failed:
        print("The assets must be the same bytes on every processor: compute what reaches a pixel or a"
              " sample with assets/exact.py (its opening comment says how).")
        return 1
    shutil.rmtree(work, ignore_errors=True)
    print(f"sameOnEveryProcessor: all {len(builds)} builds are the same bytes")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
