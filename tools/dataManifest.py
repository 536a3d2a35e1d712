#!/usr/bin/env python3
"""The recorded SHA-256 of every file the asset build puts in data/: checked before anything reads
the pictures, renewed only on purpose.

    dataManifest.py check DATA_DIR MANIFEST     fails naming each file that differs
    dataManifest.py check --sounds-by-ear DATA_DIR MANIFEST
                                                the same, but for the encoders' files
    dataManifest.py record DATA_DIR MANIFEST    writes the manifest from DATA_DIR

The replay's screen digests were recorded from exactly these pictures, so a replay that differs
on pictures that differ says nothing about the game; this check says which files it is first.
"""

import hashlib
import sys
from pathlib import Path

RENEW = "make assets-manifest"
# The music and the ambience are encoded by lame and oggenc, whose bytes differ between their
# versions and between processors (a 32-bit x86 build rounds on the x87 unit). Everything else in
# data/ is the asset build's own arithmetic, the same bytes everywhere. A distribution's build,
# with its own encoders, checks those two by ear (check_assets.py decodes and judges them).
ENCODED_SUFFIXES = (".mp3", ".ogg")
HEADER = ("# SHA-256 of every file in data/, as the asset build makes it on any processor.\n"
          f"# Renew with `{RENEW}` after an intended change to the pictures or sounds, and commit it\n"
          "# saying why, beside the replay digests that change with it (`make replay-record`).\n")


def built_files(data_dir):
    """Name -> SHA-256 of every file in the data folder; dot files are the build's own stamps."""
    return {p.name: hashlib.sha256(p.read_bytes()).hexdigest()
            for p in sorted(data_dir.iterdir()) if p.is_file() and not p.name.startswith(".")}


def recorded_files(manifest):
    out = {}
    for line in manifest.read_text().splitlines():
        if line.strip() and not line.startswith("#"):
            digest, name = line.split(None, 1)
            out[name.strip()] = digest
    return out


def differences(recorded, built):
    """One line per file that is not as recorded, in name order."""
    lines = []
    for name in sorted(set(recorded) | set(built)):
        if name not in built:
            lines.append(f"  {name}: recorded, but the build made none")
        elif name not in recorded:
            lines.append(f"  {name}: built, but not in the manifest")
        elif recorded[name] != built[name]:
            lines.append(f"  {name}: differs (recorded {recorded[name][:12]}, built {built[name][:12]})")
    return lines


def without_encoded(files):
    return {name: digest for name, digest in files.items() if not name.endswith(ENCODED_SUFFIXES)}


def check(data_dir, manifest, sounds_by_ear=False):
    if not manifest.exists():
        print(f"dataManifest: no manifest at {manifest}; record one with `{RENEW}`")
        return 1
    recorded, built = recorded_files(manifest), built_files(data_dir)
    if sounds_by_ear:
        recorded, built = without_encoded(recorded), without_encoded(built)
    lines = differences(recorded, built)
    if not lines:
        but = " but the encoders' music and ambience" if sounds_by_ear else ""
        print(f"dataManifest: every file in {data_dir}{but} matches {manifest.name}")
        return 0
    print(f"the pictures differ from the manifest {manifest}: {len(lines)} file(s) in {data_dir}")
    print("\n".join(lines))
    print("If the change is intended, renew the manifest with `" + RENEW + "` and commit it saying why,")
    print("then the replay's digests with `make replay-record`. If it is not, this machine's asset")
    print("build gives other bytes: the test assets_same_on_every_processor names the processor tier.")
    return 1


def record(data_dir, manifest):
    built = built_files(data_dir)
    if not built:
        print(f"dataManifest: {data_dir} holds no built files; build the assets first")
        return 1
    old = recorded_files(manifest) if manifest.exists() else {}
    manifest.write_text(HEADER + "".join(f"{digest}  {name}\n" for name, digest in built.items()))
    changed = differences(old, built)
    print(f"dataManifest: recorded {len(built)} files in {manifest}" + (":" if changed else ", none changed"))
    if changed:
        print("\n".join(changed))
    return 0


def main(argv):
    by_ear = argv[1:3] == ["check", "--sounds-by-ear"]
    if by_ear:
        argv = argv[:2] + argv[3:]
    if len(argv) != 4 or argv[1] not in ("check", "record"):
        sys.exit(__doc__)
    data_dir, manifest = Path(argv[2]), Path(argv[3])
    if not data_dir.is_dir():
        print(f"dataManifest: {data_dir} is not a folder; build the assets first")
        return 1
    if argv[1] == "record":
        return record(data_dir, manifest)
    return check(data_dir, manifest, sounds_by_ear=by_ear)


if __name__ == "__main__":
    sys.exit(main(sys.argv))
