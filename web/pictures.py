#!/usr/bin/python3
"""Writes each of the game's PNG pictures as a lossless WebP beside the page, for the browser.

Usage: pictures.py DATA_DIR OUT_DIR. The browser decodes WebP itself, and lossless WebP carries the
same pixels in about two thirds of the bytes of the PNGs (the play's background: 290 KB as PNG,
189 KB as WebP), which is what the first frame waits for over a slow link. Every picture is read
back and compared with its PNG pixel for pixel; one that differs fails the build.
"""
import io
import os
import sys

from PIL import Image


def lossless_webp(png_path):
    picture = Image.open(png_path)
    picture.load()
    encoded = io.BytesIO()
    picture.save(encoded, "WEBP", lossless=True, quality=100, method=6, exact=True)
    mode = "RGBA" if "A" in picture.getbands() else "RGB"
    back = Image.open(io.BytesIO(encoded.getvalue())).convert(mode)
    if back.tobytes() != picture.convert(mode).tobytes():
        sys.exit(f"pictures.py: {png_path} does not come back from WebP pixel for pixel")
    return encoded.getvalue()


def main():
    if len(sys.argv) != 3:
        sys.exit(__doc__.strip().splitlines()[2])
    data, out = sys.argv[1], sys.argv[2]
    os.makedirs(out, exist_ok=True)
    for name in sorted(os.listdir(data)):
        if not name.endswith(".png"):
            continue
        webp = lossless_webp(os.path.join(data, name))
        with open(os.path.join(out, name[:-len(".png")] + ".webp"), "wb") as f:
            f.write(webp)


if __name__ == "__main__":
    main()
