#!/usr/bin/python3
"""Makes the page's icons from the game's own: the favicon and the web app manifest's icons.

Usage: icons.py ICON.bmp OUT_DIR. White is the icon's transparent colour, as in every picture of
the game; the larger icons are whole-pixel enlargements, so the face stays as sharp as the game's.
"""
import os
import sys

from PIL import Image

# The favicon, and the sizes a manifest's installable app needs.
SIZES = {"favicon.png": 32, "icon-192.png": 192, "icon-512.png": 512}
WHITE = (255, 255, 255)


def clear_white(icon):
    rgba = icon.convert("RGBA")
    rgba.putdata([(r, g, b, 0) if (r, g, b) == WHITE else (r, g, b, a)
                  for r, g, b, a in rgba.getdata()])
    return rgba


def main():
    if len(sys.argv) != 3:
        sys.exit(__doc__.strip().splitlines()[2])
    icon = clear_white(Image.open(sys.argv[1]))
    os.makedirs(sys.argv[2], exist_ok=True)
    for name, size in SIZES.items():
        icon.resize((size, size), Image.NEAREST).save(os.path.join(sys.argv[2], name))


if __name__ == "__main__":
    main()
