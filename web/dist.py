#!/usr/bin/python3
"""Makes the folder to upload: build-web/dist/ and build-web/nubelora-web.zip.

Usage: dist.py [--page build-web/page] [--out build-web]. Only what a player downloads goes in: the
page with the game's script and the font written into it, the WebAssembly, the font, the pictures, the sounds,
the song, the icons, the manifest and the service worker. Every file the page names carries its
content's hash in its name, so a host may let browsers keep it for a year; the page, the manifest
and the service worker keep their names and are never cached.
"""
import argparse
import base64
import hashlib
import json
import os
import shutil
import sys
import zipfile

HERE = os.path.dirname(os.path.abspath(__file__))
HASH_DIGITS = 12
PAGE = "index.html"
# Beside the page in the build: the build's own leftovers, never downloaded (the packed data an
# older build left, which the page no longer asks for, among them).
NOT_SHIPPED = (".zip", ".data")
# The game's script travels inside the page: it then comes in the round trip that brings the page,
# while the link would otherwise wait for the first bytes of the files the page asks for.
SCRIPT = "nubelora.js"
SCRIPT_PRELOAD = '<link rel="preload" href="nubelora.js" as="script">\n'
# So does the font, in base64 (the page's IN_PAGE).
IN_PAGE = ("font.ttf",)
MANIFEST = "manifest.webmanifest"
WORKER = "sw.js"
ZIP_NAME = "nubelora-web.zip"


def hashed_name(path, name):
    with open(path, "rb") as f:
        digest = hashlib.sha256(f.read()).hexdigest()[:HASH_DIGITS]
    stem, ext = os.path.splitext(name)
    return f"{stem}.{digest}{ext}"


def fill(text, marker, value, path):
    if marker not in text:
        sys.exit(f"dist.py: {path} has no {marker} to fill in")
    return text.replace(marker, value)


def write(path, text):
    with open(path, "w", encoding="utf-8") as f:
        f.write(text)


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--page", default="build-web/page", help="the built page and its files")
    parser.add_argument("--out", default="build-web", help="where dist/ and the zip go")
    args = parser.parse_args()
    dist = os.path.join(args.out, "dist")
    shutil.rmtree(dist, ignore_errors=True)
    os.makedirs(dist)

    # Every file beside the page is one the page or the manifest names: each is copied under a
    # name with its hash.
    names = {}
    for name in sorted(os.listdir(args.page)):
        source = os.path.join(args.page, name)
        if (name in (PAGE, SCRIPT) + IN_PAGE or name.endswith(NOT_SHIPPED)
                or not os.path.isfile(source)):
            continue
        names[name] = hashed_name(source, name)
        shutil.copyfile(source, os.path.join(dist, names[name]))
    script_path = os.path.join(args.page, SCRIPT)
    if not os.path.isfile(script_path):
        sys.exit(f"dist.py: no game in {args.page}/ (make web builds it)")
    with open(script_path, encoding="utf-8") as f:
        script = f.read()
    # Either would end or change the page's script element early.
    for ending in ("</script", "<!--"):
        if ending in script.lower():
            sys.exit(f"dist.py: {SCRIPT} holds {ending} and cannot go into the page")

    with open(os.path.join(HERE, MANIFEST), encoding="utf-8") as f:
        manifest = json.load(f)
    icons = [icon["src"] for icon in manifest["icons"]]
    for icon in manifest["icons"]:
        icon["src"] = names[icon["src"]]
    write(os.path.join(dist, MANIFEST), json.dumps(manifest, indent=2) + "\n")

    with open(os.path.join(args.page, PAGE), encoding="utf-8") as f:
        page = f.read()
    sizes = {name: os.path.getsize(os.path.join(args.page, name)) for name in names}
    page = fill(page, "{/*FILES*/}", json.dumps(names), PAGE)
    page = fill(page, "{/*SIZES*/}", json.dumps(sizes), PAGE)
    page = fill(page, "const OFFLINE = false;", "const OFFLINE = true;", PAGE)
    # The head's links (the icon, the files the first frame needs) by their hashed names.
    for name, hashed in names.items():
        page = page.replace(f'href="{name}"', f'href="{hashed}"')
    page = fill(page, SCRIPT_PRELOAD, "", PAGE)
    in_page = {}
    for name in IN_PAGE:
        with open(os.path.join(args.page, name), "rb") as f:
            in_page[name] = base64.b64encode(f.read()).decode("ascii")
        page = fill(page, f'<link rel="preload" href="{name}" as="fetch" crossorigin>\n', "", PAGE)
    page = fill(page, "{/*IN_PAGE*/}", json.dumps(in_page), PAGE)
    page = fill(page, "const SCRIPT_IN_PAGE = false;", "const SCRIPT_IN_PAGE = true;", PAGE)
    page = fill(page, "</body>", f"<script>\n{script}\n</script>\n</body>", PAGE)
    write(os.path.join(dist, PAGE), page)

    # The build's name is the hash of everything in it: any change makes a new worker. The worker
    # keeps the page, the manifest and the icons at once; the page hands it each other file as it
    # comes.
    everything = hashlib.sha256(page.encode() + "".join(sorted(names.values())).encode())
    kept = ["./", PAGE, MANIFEST] + sorted({names[icon] for icon in icons + ["favicon.png"]})
    with open(os.path.join(HERE, WORKER), encoding="utf-8") as f:
        worker = f.read()
    worker = fill(worker, "/*BUILD*/", everything.hexdigest()[:HASH_DIGITS], WORKER)
    worker = fill(worker, "/*FILES*/", ", ".join(json.dumps(n) for n in kept), WORKER)
    write(os.path.join(dist, WORKER), worker)

    archive = os.path.join(args.out, ZIP_NAME)
    with zipfile.ZipFile(archive, "w", zipfile.ZIP_DEFLATED, compresslevel=9) as z:
        for name in sorted(os.listdir(dist)):
            z.write(os.path.join(dist, name), name)
    total = sum(os.path.getsize(os.path.join(dist, n)) for n in os.listdir(dist))
    print(f"dist.py: {dist}/ holds {len(os.listdir(dist))} files, {total / 1e6:.2f} MB; "
          f"{archive} {os.path.getsize(archive) / 1e6:.2f} MB")


if __name__ == "__main__":
    main()
