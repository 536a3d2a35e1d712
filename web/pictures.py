#!/usr/bin/python3
"""Writes each of the game's PNG pictures as a lossless WebP beside the page, for the browser.

Usage: pictures.py DATA_DIR OUT_DIR PAGE. The browser decodes WebP itself, and lossless WebP carries
the same pixels in about two thirds of the bytes of the PNGs, which is what the first frame waits
for over a slow link. The dithered skies go further: their dither is noise, which no lossless
encoding can shrink, so they travel as their smooth colours before it (the play's sky: 47 KB rather
than 189) and the page adds the same dither back (PAGE, copied into OUT_DIR, is told how). Every
picture is read back and compared with its PNG pixel for pixel; one that differs fails the build.
"""
import io
import json
import os
import sys

import numpy as np
from PIL import Image

sys.dont_write_bytecode = True  # keep the source folder free of compiled leftovers
sys.path.insert(0, os.path.join(os.path.dirname(os.path.dirname(os.path.abspath(__file__))),
                                "assets"))
import art_scenes  # noqa: E402
import shapes  # noqa: E402

# Where the page learns which pictures come dithered, and how to dither them.
DITHERED_MARKER = "{/*DITHERED*/}"
# The dither's draws are numpy's PCG64: each colour value takes one draw, whose top byte the page
# needs.
DRAW_TOP_SHIFT = np.uint64(56)


def webp_bytes(pixels):
    encoded = io.BytesIO()
    pixels.save(encoded, "WEBP", lossless=True, quality=100, method=6, exact=True)
    return encoded.getvalue()


def lossless_webp(picture, name):
    encoded = webp_bytes(picture)
    mode = "RGBA" if "A" in picture.getbands() else "RGB"
    back = Image.open(io.BytesIO(encoded)).convert(mode)
    if back.tobytes() != picture.convert(mode).tobytes():
        sys.exit(f"pictures.py: {name} does not come back from WebP pixel for pixel")
    return encoded


def dithered_scenes():
    """Each dithered background the assets paint, by name: its pixels, its colours before the
    dither and the dither's seed."""
    found = []
    plain_opaque = shapes.Canvas.opaque

    def recording(canvas, dither_seed=None):
        made = plain_opaque(canvas, dither_seed)
        if dither_seed is not None:
            found.append((made, canvas.undithered(), dither_seed))
        return made

    shapes.Canvas.opaque = recording
    try:
        scenes = art_scenes.scenes()
    finally:
        shapes.Canvas.opaque = plain_opaque
    return {name: (made, smooth, seed) for name, pixels in scenes.items()
            for made, smooth, seed in found if made is pixels}


def split_dithered(pixels, smooth, seed):
    """The picture as two halves, whole parts above and 256ths below, from which the page gets
    every value back as (256 whole + fine + top byte of its draw) >> 8; and the draws' start.
    None where that cannot give these pixels."""
    draws = np.random.default_rng(seed).bit_generator
    start = draws.state["state"]
    top = (draws.random_raw(pixels.size).reshape(pixels.shape) >> DRAW_TOP_SHIFT).astype(np.int64)
    # The 256 sums (256 whole + fine) that give each value run from here up.
    lowest = 256 * pixels.astype(np.int64) - top
    fine = np.rint(smooth * 256).astype(np.int64) & 255
    # Where the colour changes from pixel to pixel along a row (a cloud's soft rim) its 256ths
    # cost more than they save: the left neighbour's stand, and the whole part takes the rest.
    alike = (smooth[:, 1:] == smooth[:, :-1]).all(axis=2)
    even = np.zeros(pixels.shape[:2], bool)
    even[:, 1:] |= alike
    even[:, :-1] |= alike
    for x in range(1, pixels.shape[1]):
        uneven = ~even[:, x]
        fine[uneven, x] = fine[uneven, x - 1]
    total = lowest + (fine - lowest) % 256
    whole = total >> 8
    if whole.min() < 0 or whole.max() > 255 or not np.array_equal(
            (256 * whole + fine + top) >> 8, pixels):
        return None
    halves = np.concatenate([whole, fine]).astype(np.uint8)
    return halves, {"state": f"{start['state']:032x}", "inc": f"{start['inc']:032x}",
                    "size": [pixels.shape[1], pixels.shape[0]]}


def main():
    if len(sys.argv) != 4:
        sys.exit(__doc__.strip().splitlines()[2])
    data, out, page = sys.argv[1:]
    os.makedirs(out, exist_ok=True)
    scenes = dithered_scenes()
    dithered = {}
    for name in sorted(os.listdir(data)):
        if not name.endswith(".png"):
            continue
        picture = Image.open(os.path.join(data, name))
        picture.load()
        sent = picture
        if name in scenes and np.array_equal(np.asarray(picture.convert("RGB")), scenes[name][0]):
            split = split_dithered(*scenes[name])
            if split is None:
                print(f"pictures.py: {name} cannot be sent without its dither; sent whole")
            else:
                sent = Image.fromarray(split[0])
                dithered[name] = split[1]
        with open(os.path.join(out, name[:-len(".png")] + ".webp"), "wb") as f:
            f.write(lossless_webp(sent, name))
    with open(page, encoding="utf-8") as f:
        text = f.read()
    if DITHERED_MARKER not in text:
        sys.exit(f"pictures.py: {page} has no {DITHERED_MARKER} to fill in")
    with open(os.path.join(out, "index.html"), "w", encoding="utf-8") as f:
        f.write(text.replace(DITHERED_MARKER, json.dumps(dithered)))


if __name__ == "__main__":
    main()
