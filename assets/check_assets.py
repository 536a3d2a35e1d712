"""Checks a built data/ folder against the rules the game relies on: check_assets.py OUTDIR."""

import subprocess
import sys
import tempfile
import wave
from pathlib import Path

import numpy as np
from PIL import Image, ImageFont

WHITE = 255
NEAR_WHITE = 215          # a visible pixel this pale on every channel would read as a halo
RATE = 22050
PEAK_LIMIT_DB = -1.0
EDGE_SAMPLE_LIMIT = 0.01  # first and last samples, as a fraction of full scale
EDGE_WINDOW = 11          # samples (0.5 ms) at each end that must still be fading
EDGE_WINDOW_SHARE = 0.3   # ...staying under this share of the sound's peak
SEAM_QUIET_DB = -15.0     # a looping song's last half second, relative to its average level
HIT_BOX = (52, 45)
HIT_BOX_SHARE = 0.85      # at least this much of a pose lies inside its hit box
FILL_SHARE = 0.85         # an obstacle spans at least this much of its rectangle each way

POSES = [(5, 10, 60, 60), (68, 10, 60, 60), (136, 10, 60, 60), (195, 10, 60, 60), (260, 4, 60, 60),
         (5, 70, 60, 60), (380, 10, 53, 60)]
SHARED_COLUMN = 195
OBSTACLES = [(7, 6, 60, 78), (80, 6, 60, 78), (156, 7, 62, 80), (236, 0, 60, 84), (14, 99, 78, 60),
             (13, 168, 78, 60), (114, 102, 78, 60), (305, 7, 64, 80), (383, 7, 64, 80), (465, 8, 50, 34),
             (523, 8, 50, 34), (465, 47, 50, 37), (523, 54, 50, 29), (590, 15, 120, 15),
             (211, 104, 67, 120), (297, 115, 280, 82), (350, 393, 250, 130), (14, 244, 50, 230)]
WIDE_BUTTON = (0, 0, 280, 140)
WIDE_LABEL_BAND = (40, 100)          # rows where a wide button's label sits
SMALL_BUTTON = (390, 0, 180, 160)
SMALL_LABEL_RADIUS = 50
COIN_FRAME = 32

KEYED = ["title.png", "character.png", "character1.png", "heart.png", "object.png", "coin.png",
         "buttonSheet.png", "ourface.png", "icon.bmp"]
BACKGROUNDS = ["background.png", "menu_background.png"]
# (name, shortest seconds, longest seconds, loops)
SOUNDS = [("interface_sound1.wav", 0.12, 0.35, False), ("interface_sound2.wav", 0.02, 0.12, False),
          ("interface_sound3.wav", 0.2, 0.45, False), ("ouch.wav", 0.25, 0.5, False),
          ("ambience.ogg", 8.0, 15.0, True), ("background_song.mp3", 30.0, 60.0, True)]
FONT = "Funny Pages.ttf"
FONT_CHARS = "AZaz09 !:"

problems = []


def problem(name, message):
    problems.append(f"{name}: {message}")


# --- pictures ---

def load(outdir, name):
    path = outdir / name
    if not path.exists():
        problem(name, "missing")
        return None
    img = Image.open(path)
    if img.mode != "RGB":
        problem(name, f"is {img.mode}, expected plain RGB (the game drops alpha)")
    return np.asarray(img.convert("RGB"))


def white_mask(rgb):
    return np.all(rgb == WHITE, axis=2)


def check_size(name, rgb, min_w, min_h, max_w=None, max_h=None):
    h, w = rgb.shape[:2]
    if w < min_w or h < min_h or (max_w and w > max_w) or (max_h and h > max_h):
        problem(name, f"is {w} x {h}, expected {min_w}..{max_w or 'any'} x {min_h}..{max_h or 'any'}")
        return False
    return True


def check_halo(name, rgb):
    """No pale fringe: every visible pixel touching the colour key must be clearly not white."""
    white = white_mask(rgb)
    pale = np.all(rgb >= NEAR_WHITE, axis=2) & ~white
    padded = np.pad(white, 1, constant_values=True)
    touches = np.zeros_like(white)
    h, w = white.shape
    for dy in (-1, 0, 1):
        for dx in (-1, 0, 1):
            touches |= padded[1 + dy:1 + dy + h, 1 + dx:1 + dx + w]
    bad = pale & touches
    if bad.any():
        y, x = np.argwhere(bad)[0]
        problem(name, f"{bad.sum()} near-white pixels next to the transparent white, first at ({x}, {y})")


def check_outside_white(name, rgb, rects):
    outside = np.ones(rgb.shape[:2], dtype=bool)
    for x, y, w, h in rects:
        outside[y:y + h, x:x + w] = False
    stray = outside & ~white_mask(rgb)
    if stray.any():
        y, x = np.argwhere(stray)[0]
        problem(name, f"{stray.sum()} non-white pixels outside the sprite rectangles, first at ({x}, {y})")


def content_box(rgb, rect):
    x, y, w, h = rect
    ys, xs = np.nonzero(~white_mask(rgb[y:y + h, x:x + w]))
    if len(xs) == 0:
        return None
    return xs.min(), ys.min(), xs.max() + 1, ys.max() + 1


def check_backgrounds(outdir):
    for name in BACKGROUNDS:
        rgb = load(outdir, name)
        if rgb is None:
            continue
        if name == "background.png":
            check_size(name, rgb, 640, 480, None, 480)
            seam = np.abs(rgb[:, 0].astype(int) - rgb[:, -1].astype(int)).mean()
            step = np.abs(np.diff(rgb.astype(int), axis=1)).mean()
            if seam > 2 * step + 1:
                problem(name, f"does not tile: right edge differs from left edge by {seam:.1f} on average")
        else:
            check_size(name, rgb, 640, 480, 640, 480)
        if white_mask(rgb).any():
            problem(name, f"{white_mask(rgb).sum()} pure white pixels would show the previous frame")


def check_characters(outdir):
    for name in ("character.png", "character1.png"):
        rgb = load(outdir, name)
        if rgb is None or not check_size(name, rgb, 440, 130):
            continue
        check_outside_white(name, rgb, POSES)
        if not white_mask(rgb[:, SHARED_COLUMN:SHARED_COLUMN + 1]).all():
            problem(name, f"column {SHARED_COLUMN} is shared by two poses and must stay white")
        for i, (x, y, w, h) in enumerate(POSES):
            seen = ~white_mask(rgb[y:y + h, x:x + w])
            inside = seen[:HIT_BOX[1], :HIT_BOX[0]].sum()
            if seen.sum() == 0:
                problem(name, f"pose {i} is empty")
            elif inside < HIT_BOX_SHARE * seen.sum():
                problem(name, f"pose {i}: only {inside / seen.sum():.0%} of it is inside the 52 x 45 hit box")


def check_obstacles(outdir):
    name = "object.png"
    rgb = load(outdir, name)
    if rgb is None or not check_size(name, rgb, 710, 523):
        return
    check_outside_white(name, rgb, OBSTACLES)
    for i, rect in enumerate(OBSTACLES):
        box = content_box(rgb, rect)
        if box is None:
            problem(name, f"obstacle {i} is empty")
            continue
        bw, bh = box[2] - box[0], box[3] - box[1]
        if bw < FILL_SHARE * rect[2] or bh < FILL_SHARE * rect[3]:
            problem(name, f"obstacle {i} spans {bw} x {bh} of its {rect[2]} x {rect[3]} rectangle")


def check_coin(outdir):
    name = "coin.png"
    rgb = load(outdir, name)
    if rgb is None or not check_size(name, rgb, 128, 128, 128, 128):
        return
    widths = []
    for i in range(16):
        box = content_box(rgb, (COIN_FRAME * (i // 4), COIN_FRAME * (i % 4), COIN_FRAME, COIN_FRAME))
        widths.append(0 if box is None else box[2] - box[0])
    if min(widths) == 0:
        problem(name, "a frame is empty")
    elif widths[0] != max(widths) or widths[4] != min(widths):
        problem(name, f"frame widths {widths} do not show a face-on frame 0 and an edge-on frame 4")


def check_buttons(outdir):
    name = "buttonSheet.png"
    rgb = load(outdir, name)
    if rgb is None or not check_size(name, rgb, 570, 160):
        return
    check_outside_white(name, rgb, [WIDE_BUTTON, SMALL_BUTTON])
    x, y, w, h = WIDE_BUTTON
    top, bottom = WIDE_LABEL_BAND
    if not white_mask(rgb[y + top:y + bottom, x:x + w]).all():
        problem(name, "the wide highlight covers the label band in its middle")
    x, y, w, h = SMALL_BUTTON
    yy, xx = np.mgrid[0:h, 0:w]
    middle = np.hypot(xx - w / 2, yy - h / 2) < SMALL_LABEL_RADIUS
    if not white_mask(rgb[y:y + h, x:x + w])[middle].all():
        problem(name, "the small highlight covers the label in its middle")


def check_keyed_pictures(outdir):
    sizes = {"title.png": (450, 120, 560, 180), "heart.png": (26, 24, 40, 36), "icon.bmp": (32, 32, 32, 32),
             "ourface.png": (16, 16, None, None)}
    for name in KEYED:
        rgb = load(outdir, name)
        if rgb is None:
            continue
        if name in sizes:
            check_size(name, rgb, *sizes[name])
        check_halo(name, rgb)
        if white_mask(rgb).all():
            problem(name, "is entirely transparent")
        if name == "title.png" and not (white_mask(rgb[[0, -1]]).all() and white_mask(rgb[:, [0, -1]]).all()):
            problem(name, "the logo must have white all round it")


# --- sounds ---

def read_wav(path):
    with wave.open(str(path), "rb") as f:
        info = (f.getnchannels(), f.getsampwidth(), f.getframerate(), f.getcomptype())
        data = np.frombuffer(f.readframes(f.getnframes()), dtype="<i2")
    return info, data.reshape(-1, info[0]) / 32768.0


def decoded(path, tmp):
    """Samples of any of the game's sound files, decoding compressed ones with the build's own tools."""
    if path.suffix == ".wav":
        return read_wav(path)
    out = Path(tmp) / (path.stem + ".wav")
    if path.suffix == ".ogg":
        cmd = ["oggdec", "-Q", "-o", str(out), str(path)]
    else:
        cmd = ["lame", "--quiet", "--decode", str(path), str(out)]
    subprocess.run(cmd, check=True)
    return read_wav(out)


def check_sound(name, info, x, shortest, longest, loops):
    channels, width, rate, comp = info
    if name.endswith(".wav") and (channels, width, rate, comp) != (2, 2, RATE, "NONE"):
        problem(name, f"is {channels} ch, {8 * width}-bit, {rate} Hz ({comp}); expected 16-bit PCM 22050 Hz stereo")
    elif rate != RATE or channels != 2:
        problem(name, f"decodes to {channels} ch at {rate} Hz; expected stereo 22050 Hz")
    seconds = len(x) / rate
    if not shortest <= seconds <= longest:
        problem(name, f"lasts {seconds:.3f} s, expected {shortest}..{longest} s")
    peak = np.max(np.abs(x))
    peak_db = 20 * np.log10(max(peak, 1e-9))
    if peak_db > PEAK_LIMIT_DB:
        problem(name, f"peaks at {peak_db:.2f} dBFS, above {PEAK_LIMIT_DB} dBFS")
    for end, edge in (("start", x[:EDGE_WINDOW]), ("end", x[-EDGE_WINDOW:][::-1])):
        if np.max(np.abs(edge[0])) > EDGE_SAMPLE_LIMIT or np.max(np.abs(edge)) > EDGE_WINDOW_SHARE * peak:
            problem(name, f"clicks at the {end}: no fade")
    if loops and name.endswith(".mp3"):
        tail = x[-rate // 2:]
        level = 10 * np.log10(np.mean(tail ** 2) / np.mean(x ** 2) + 1e-12)
        if level > SEAM_QUIET_DB:
            problem(name, f"its last half second is only {level:.1f} dB below average: the loop seam will show")


def check_sounds(outdir):
    with tempfile.TemporaryDirectory() as tmp:
        for name, shortest, longest, loops in SOUNDS:
            path = outdir / name
            if not path.exists():
                problem(name, "missing")
                continue
            info, x = decoded(path, tmp)
            check_sound(name, info, x, shortest, longest, loops)


def check_font(outdir):
    path = outdir / FONT
    if not path.exists():
        problem(FONT, "missing")
        return
    if path.read_bytes()[:4] not in (b"OTTO", b"\x00\x01\x00\x00", b"true"):
        problem(FONT, "is not a TrueType or OpenType font")
        return
    for size in (20, 28):
        font = ImageFont.truetype(str(path), size)
        for ch in FONT_CHARS.replace(" ", ""):
            if font.getmask(ch).getbbox() is None:
                problem(FONT, f"has no visible glyph for {ch!r} at {size} pt")


def main(argv):
    if len(argv) != 2:
        sys.exit("usage: check_assets.py OUTDIR")
    outdir = Path(argv[1])
    for check in (check_backgrounds, check_characters, check_obstacles, check_coin, check_buttons,
                  check_keyed_pictures, check_sounds, check_font):
        check(outdir)
    if problems:
        for p in problems:
            print(f"check_assets: {p}", file=sys.stderr)
        sys.exit(1)
    print(f"check_assets: {outdir} is fine")


if __name__ == "__main__":
    main(sys.argv)
