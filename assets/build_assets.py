"""Builds every picture, sound and the font Nubelora reads from data/: build_assets.py OUTDIR."""

import shutil
import sys
import tempfile
from pathlib import Path

sys.dont_write_bytecode = True   # keep the source folder free of compiled leftovers
sys.path.insert(0, str(Path(__file__).resolve().parent))

from PIL import Image  # noqa: E402

import art_hero  # noqa: E402
import art_obstacles  # noqa: E402
import art_scenes  # noqa: E402
import art_title  # noqa: E402
import art_ui  # noqa: E402
import mp3_loop  # noqa: E402
import music  # noqa: E402
import sfx  # noqa: E402
import synth  # noqa: E402

# The comic lettering comes from Debian's fonts-comic-neue; the game opens it by this name.
FONT_SOURCE = Path("/usr/share/fonts/opentype/comic-neue/ComicNeue-Bold.otf")
FONT_NAME = "Funny Pages.ttf"


def pictures():
    out = {}
    for make in (art_scenes.scenes, art_title.title, art_hero.hero_sheets, art_obstacles.obstacle_sheet,
                 art_ui.ui_pictures):
        out.update(make())
    return out


def save_pictures(outdir):
    # Plain RGB: the game keys out pure white and would drop any alpha anyway.
    for name, rgb in pictures().items():
        Image.fromarray(rgb, "RGB").save(outdir / name)
    Image.fromarray(art_hero.icon(), "RGB").save(outdir / "icon.bmp", format="BMP")


def save_sounds(outdir):
    for name, samples in sfx.effects().items():
        synth.write_wav(outdir / name, samples)
    with tempfile.TemporaryDirectory() as tmp:
        synth.write_ogg(outdir / "ambience.ogg", sfx.wind(), Path(tmp) / "wind.wav")
        mp3_loop.write_looping_mp3(outdir / "background_song.mp3", music.song(), Path(tmp) / "song.wav")


def copy_font(outdir):
    if not FONT_SOURCE.exists():
        sys.exit(f"build_assets: {FONT_SOURCE} is missing; install the fonts-comic-neue package")
    shutil.copyfile(FONT_SOURCE, outdir / FONT_NAME)


def main(argv):
    if len(argv) != 2:
        sys.exit("usage: build_assets.py OUTDIR")
    outdir = Path(argv[1])
    outdir.mkdir(parents=True, exist_ok=True)
    copy_font(outdir)
    save_pictures(outdir)
    save_sounds(outdir)


if __name__ == "__main__":
    main(sys.argv)
