"""Makes the desktop theme's icons: icon_png.py WINDOW_ICON_BMP ASSETS_DIR OUT_DIR.

The 32 pixel icon is the game's own window icon, so the desktop shows what the window does; the
bigger ones are drawn afresh from the hero's art, since a 32 pixel picture scaled up is blurred.
Each lands in OUT_DIR/NxN/apps/nubelora.png, the hicolor theme's layout.
"""

import sys
from pathlib import Path

from PIL import Image

# The game keys out pure white; in the theme's PNGs that white becomes see-through.
KEYED_OUT = (255, 255, 255)
WINDOW_ICON_SIZE = 32
DRAWN_SIZES = (48, 64, 128)
# The art's keyed edge is all or nothing; drawing four times as big and shrinking gives the
# theme's icons the soft edges a desktop blends over any background.
SUPERSAMPLE = 4
ICON_NAME = "nubelora.png"


def keyed_to_rgba(picture):
    rgba = picture.convert("RGB").convert("RGBA")
    rgba.putdata([(r, g, b, 0) if (r, g, b) == KEYED_OUT else (r, g, b, 255)
                  for r, g, b, _ in rgba.getdata()])
    return rgba


def save(rgba, out_dir):
    size = rgba.size[0]
    folder = out_dir / f"{size}x{size}" / "apps"
    folder.mkdir(parents=True, exist_ok=True)
    rgba.save(folder / ICON_NAME, format="PNG")


def window_icon(bmp_path):
    picture = Image.open(bmp_path)
    if picture.size != (WINDOW_ICON_SIZE, WINDOW_ICON_SIZE):
        sys.exit(f"icon_png: {bmp_path} is {picture.size}, the theme's folder is for "
                 f"{WINDOW_ICON_SIZE} x {WINDOW_ICON_SIZE}")
    return keyed_to_rgba(picture)


def drawn_icons(assets_dir):
    sys.path.insert(0, str(assets_dir))
    sys.dont_write_bytecode = True  # keep the source folder free of compiled leftovers
    import art_hero  # noqa: E402  (found only once the assets' folder is on the path)
    return [keyed_to_rgba(Image.fromarray(art_hero.icon(size * SUPERSAMPLE), "RGB"))
            .resize((size, size), Image.Resampling.BOX) for size in DRAWN_SIZES]


def main(argv):
    if len(argv) != 4:
        sys.exit("usage: icon_png.py WINDOW_ICON_BMP ASSETS_DIR OUT_DIR")
    out_dir = Path(argv[3])
    for rgba in [window_icon(argv[1])] + drawn_icons(Path(argv[2])):
        save(rgba, out_dir)


if __name__ == "__main__":
    main(sys.argv)
