"""Turns the game's window icon into the PNG the desktop's icon theme wants: icon_png.py BMP PNG."""

import sys

from PIL import Image

# The game keys out pure white; in the theme's PNG that white becomes see-through.
KEYED_OUT = (255, 255, 255)
ICON_SIZE = (32, 32)


def convert(bmp_path, png_path):
    picture = Image.open(bmp_path).convert("RGB")
    if picture.size != ICON_SIZE:
        sys.exit(f"icon_png: {bmp_path} is {picture.size}, the theme's folder is for {ICON_SIZE}")
    rgba = picture.convert("RGBA")
    rgba.putdata([(r, g, b, 0) if (r, g, b) == KEYED_OUT else (r, g, b, 255)
                  for r, g, b, _ in rgba.getdata()])
    rgba.save(png_path, format="PNG")


def main(argv):
    if len(argv) != 3:
        sys.exit("usage: icon_png.py BMP PNG")
    convert(argv[1], argv[2])


if __name__ == "__main__":
    main(sys.argv)
