#!/usr/bin/env python3
"""The assets' check lays out libmad's records as the C compiler does: madLayoutTest.py HELPER.

HELPER prints each field's offset and each record's size as mad.h gives them on this platform."""

import ctypes
import subprocess
import sys
from pathlib import Path

sys.dont_write_bytecode = True
sys.path.insert(0, str(Path(__file__).resolve().parents[2] / "assets"))

import game_decoders  # noqa: E402

RECORDS = {"mad_stream": game_decoders.MadStream, "mad_frame": game_decoders.MadFrame,
           "mad_synth": game_decoders.MadSynth, "mad_pcm": game_decoders.MadPcm}


def ctypes_layout(name):
    record, _, field = name.partition(".")
    layout = RECORDS[record]
    return getattr(layout, field).offset if field else ctypes.sizeof(layout)


def main(argv):
    if len(argv) != 2:
        sys.exit("usage: madLayoutTest.py HELPER")
    printed = subprocess.run([argv[1]], check=True, capture_output=True, text=True).stdout.split("\n")
    wrong = []
    for line in filter(None, printed):
        name, c_value = line.split()
        if ctypes_layout(name) != int(c_value):
            wrong.append(f"  {name}: C says {c_value}, ctypes {ctypes_layout(name)}")
    if wrong:
        sys.exit("madLayoutTest: game_decoders.py lays libmad's records out otherwise than mad.h:\n"
                 + "\n".join(wrong))
    print(f"madLayoutTest: {len(printed) - 1} offsets and sizes agree with mad.h")


if __name__ == "__main__":
    main(sys.argv)
