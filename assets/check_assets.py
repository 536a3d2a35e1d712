"""Checks a built data/ folder against the rules the game relies on: check_assets.py OUTDIR."""

import colorsys
import sys
import wave
from pathlib import Path

import numpy as np
from PIL import Image, ImageFont

sys.dont_write_bytecode = True   # keep the source folder free of compiled leftovers
sys.path.insert(0, str(Path(__file__).resolve().parent))

import art_scenes  # noqa: E402
import game_decoders  # noqa: E402
import music  # noqa: E402

WHITE = 255
NEAR_WHITE = 215          # a visible pixel this pale on every channel would read as a halo
RATE = 22050
PEAK_LIMIT_DB = -1.0
EDGE_SAMPLE_LIMIT = 0.01  # first and last samples, as a fraction of full scale
EDGE_WINDOW = 11          # samples (0.5 ms) at each end that must still be fading
EDGE_WINDOW_SHARE = 0.3   # ...staying under this share of the sound's peak
# Clicks: a note cut while it rings sprays energy up to the top of the band, where none of our
# tones reach. Measured in short windows after each sound's own attack.
CLICK_BAND_HZ = 9000.0
CLICK_WINDOW = 44         # samples (2 ms)
CLICK_ONSET = 0.03        # seconds: a knock or a pluck may be bright while it starts
CLICK_LIMIT_DB = -66.0    # relative to the sound's peak
# Hover blip: it must sit above the menu song's tune and bells and carry over them.
HOVER_SOUND = "interface_sound2.wav"
HOVER_BAND_HZ = (1500.0, 2200.0)
HOVER_BAND_SHARE = 0.8
HOVER_PEAK_DB = (-7.5, -5.0)
# Loop seams, judged on what the game's decoder gives back.
SEAM_WINDOW = 0.05        # seconds: the window centred on the seam and each reference window
SEAM_HIGH_BAND_HZ = 4000.0
SEAM_MARGIN_DB = 1.5      # how far outside the loop's own range the seam window may fall
GAP_LEVEL = 10 ** (-60 / 20)
GAP_LONGEST = 0.005       # seconds below -60 dBFS allowed anywhere in a loop
SWELL_WINDOW = 0.25       # seconds per level reading when looking for a once-per-loop swell
SWELL_LIMIT_DB = 2.0      # the largest once-per-loop rise and fall the ambience may have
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
# The hearts are drawn at this per-surface alpha over the top rows of the sky.
HEART_ALPHA = 100 / 255
HEART_ROWS = 30
HEART_INK_LUMA = 90       # heart pixels darker than this are its outline; the rest is its body
HEART_HUES = (315.0, 15.0)   # degrees: from rose round through red, nothing lilac, nothing orange
HEART_SATURATION = 0.25
ICON_FACE_RADIUS = 16.5   # pixels from the icon's centre: the face, the rest is the colour key

KEYED = ["title.png", "character.png", "character1.png", "heart.png", "object.png", "coin.png",
         "buttonSheet.png", "ourface.png", "icon.bmp"]
BACKGROUNDS = ["background.png", "menu_background.png"]
# (name, shortest seconds, longest seconds, loops)
SOUNDS = [("interface_sound1.wav", 0.12, 0.35, False), ("interface_sound2.wav", 0.02, 0.12, False),
          ("interface_sound3.wav", 0.2, 0.45, False), ("ouch.wav", 0.25, 0.5, False),
          ("ambience.ogg", 12.0, 15.0, True), ("background_song.mp3", 90.0, 120.0, True)]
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
    check_coin_spin(name, rgb)


def frame_rows(rgb, i):
    x, y = COIN_FRAME * (i // 4), COIN_FRAME * (i % 4)
    return ~white_mask(rgb[y:y + COIN_FRAME, x:x + COIN_FRAME])


def check_coin_spin(name, rgb):
    """A spin whose frames change height pops; an edge-on frame with square ends looks cut off."""
    heights = []
    for i in range(16):
        rows = np.flatnonzero(frame_rows(rgb, i).any(axis=1))
        heights.append(0 if len(rows) == 0 else rows[-1] - rows[0] + 1)
    if len(set(heights)) > 1:
        problem(name, f"frame heights {heights} differ: the spin pops")
    for i in (4, 12):
        seen = frame_rows(rgb, i)
        rows = np.flatnonzero(seen.any(axis=1))
        if len(rows) == 0:
            continue
        widest = seen.sum(axis=1).max()
        if seen[rows[0]].sum() > widest // 2 or seen[rows[-1]].sum() > widest // 2:
            problem(name, f"edge-on frame {i} has square ends; they should be round")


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


def hue_degrees(rgb):
    h, sat, _ = colorsys.rgb_to_hsv(*(np.asarray(rgb, dtype=float) / 255.0))
    return 360.0 * h, sat


def sky_under_hearts(outdir):
    """Every colour of the sky the hearts are drawn over, and the sky's darkest and lightest."""
    sky = load(outdir, "background.png")
    if sky is None:
        return []
    pixels = sky.reshape(-1, 3).astype(float)
    luma = pixels @ np.array([0.299, 0.587, 0.114])
    under = np.unique(sky[:HEART_ROWS].reshape(-1, 3), axis=0).astype(float)
    return list(under) + [pixels[luma.argmin()], pixels[luma.argmax()]]


def check_heart(outdir):
    """The heart is judged as it is drawn: at alpha 100 over the sky it must still read red."""
    name = "heart.png"
    rgb = load(outdir, name)
    if rgb is None:
        return
    seen = rgb[~white_mask(rgb)].astype(float)
    body = seen[seen @ np.array([0.299, 0.587, 0.114]) >= HEART_INK_LUMA]
    if len(body) == 0:
        problem(name, "has no body inside its outline")
        return
    low, high = HEART_HUES
    for sky in sky_under_hearts(outdir):
        drawn = np.median(HEART_ALPHA * body + (1 - HEART_ALPHA) * sky, axis=0)
        hue, sat = hue_degrees(drawn)
        if not (hue >= low or hue <= high) or sat < HEART_SATURATION or drawn.argmax() != 0:
            problem(name, f"at alpha 100 over the sky {tuple(int(v) for v in sky)} it shows as "
                          f"{tuple(int(v) for v in drawn)} (hue {hue:.0f}, saturation {sat:.2f}): not a red heart")
            return


def check_icon(outdir):
    name = "icon.bmp"
    rgb = load(outdir, name)
    if rgb is None:
        return
    h, w = rgb.shape[:2]
    yy, xx = np.mgrid[0:h, 0:w]
    outside = np.hypot(xx + 0.5 - w / 2, yy + 0.5 - h / 2) > ICON_FACE_RADIUS
    if not white_mask(rgb)[outside].all():
        problem(name, "has pixels outside the face; everything round it must be the white colour key")


CLOUD_LEAST_KINDS = 3     # the play sky's clouds come in at least this many shapes


def check_cloud_kinds(outdir):
    """A sky of one cloud over and over reads as a pattern; its clouds are drawn from several shapes."""
    kinds = {entry[5] if len(entry) > 5 else "the one template" for entry in art_scenes.PLAY_CLOUDS}
    if len(kinds) < CLOUD_LEAST_KINDS:
        problem("background.png", f"its clouds come in {len(kinds)} shape(s); at least {CLOUD_LEAST_KINDS}")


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


# --- one look: the heroes against their world, the obstacles' spread, one light, clean edges ---

INK = (34, 30, 58)                 # the one outline colour every sprite is rimmed with
# CIE 1976 distance in Lab under which two main colours read as the same at a glance in play
HERO_DELTA_E = 40.0
MAIN_COLOUR_LUMA = 70              # darker pixels are outline, not the picture's own colour
SKY_ROWS = range(0, 480, 24)       # the sky's colour is read from these rows of the play sky
# Hue families, by their start in degrees; a pale or grey colour is the neutral family.
FAMILIES = [(0, "red"), (18, "orange"), (45, "yellow"), (72, "green"), (165, "teal"), (195, "blue"),
            (255, "purple"), (290, "pink"), (340, "red")]
NEUTRAL_SATURATION = 0.3
FAMILY_SHARE = 0.25                # no family may hold more than this share of the obstacles
# Shading: a darker copy of a fill (every channel by one factor in this range) is its shade.
SHADE_FACTORS = (0.7, 0.92)
SHADE_TOLERANCE = 1.6              # per channel, for rounding
SHADE_LEAST_PIXELS = 20           # a colour in fewer pixels is an edge's blend, not a fill
LIGHT_SLACK = 1.5                  # a shade may border its fill on the lit side this much more often
LIGHT_LEAST_BORDER = 12            # ...and this many pixels besides
LIGHT_REACH = 4                    # pixels across the blended border between a fill and its shade
# Edges: a pixel on a sprite's silhouette must be its outline ink, or ink matted on the sky.
EDGE_INK_SHARE = 0.62              # at most this far from the ink towards the sky matte
EDGE_INK_OFF_LINE = 34.0           # and this close (RGB) to the line between them
SKY_MATTE = (150, 204, 245)
WINDOW_HEIGHT = 480
BACK_BUTTON_Y = 360                # the pause screen's wide button sits this low
LABEL_POINTS = 28
LABELS = ("START", "BACK TO MAIN MENU")   # the narrowest and the widest label on the wide highlight
LABEL_REACH = 24                   # pixels: the highlight comes at least this close to either label


def srgb_to_lab(rgb):
    c = np.asarray(rgb, dtype=float) / 255.0
    lin = np.where(c <= 0.04045, c / 12.92, ((c + 0.055) / 1.055) ** 2.4)
    xyz = lin @ np.array([[0.4124, 0.3576, 0.1805], [0.2126, 0.7152, 0.0722], [0.0193, 0.1192, 0.9505]]).T
    xyz = xyz / np.array([0.95047, 1.0, 1.08883])
    f = np.where(xyz > 0.008856, np.cbrt(xyz), 7.787 * xyz + 16 / 116)
    return np.stack([116 * f[..., 1] - 16, 500 * (f[..., 0] - f[..., 1]), 200 * (f[..., 1] - f[..., 2])], -1)


def delta_e(a, b):
    return float(np.linalg.norm(srgb_to_lab(a) - srgb_to_lab(b)))


def main_colour(pixels):
    """The colour a picture is seen as: its most common colour that is not outline."""
    seen = pixels[~np.all(pixels == WHITE, axis=-1)].reshape(-1, 3)
    seen = seen[seen @ np.array([0.299, 0.587, 0.114]) >= MAIN_COLOUR_LUMA]
    colours, counts = np.unique(seen, axis=0, return_counts=True)
    return tuple(int(v) for v in colours[counts.argmax()])


def family(rgb):
    hue, sat = hue_degrees(rgb)
    if sat < NEUTRAL_SATURATION or max(rgb) < 80:
        return "neutral"
    return [name for start, name in FAMILIES if hue >= start][-1]


def clip_pixels(rgb, rect):
    x, y, w, h = rect
    return rgb[y:y + h, x:x + w]


def check_colours(outdir):
    """Each hero far from every obstacle, the coin and the sky; the obstacles spread over the palette."""
    sheet, coin, sky = load(outdir, "object.png"), load(outdir, "coin.png"), load(outdir, "background.png")
    if sheet is None or coin is None or sky is None:
        return
    others = [(f"obstacle {i}", main_colour(clip_pixels(sheet, r))) for i, r in enumerate(OBSTACLES)]
    others.append(("the coin", main_colour(coin)))
    others += [(f"the sky at row {y}", tuple(int(v) for v in np.median(sky[y], axis=0))) for y in SKY_ROWS]
    for name in ("character.png", "character1.png"):
        rgb = load(outdir, name)
        if rgb is None:
            continue
        hero = main_colour(rgb)
        for what, colour in others:
            d = delta_e(hero, colour)
            if d < HERO_DELTA_E:
                problem(name, f"the hero's {hero} is only dE {d:.0f} from {what}'s {colour} "
                              f"(at least {HERO_DELTA_E:.0f})")
    families = {}
    for what, colour in others[:len(OBSTACLES)]:
        families.setdefault(family(colour), []).append(what)
    for fam, members in families.items():
        if len(members) > FAMILY_SHARE * len(OBSTACLES):
            problem("object.png", f"{len(members)} of {len(OBSTACLES)} obstacles are mainly {fam}: "
                                  f"{', '.join(members)}")


def shade_pairs(pixels):
    """(fill, shade) colour pairs in a picture: a shade is the fill darkened by one factor on every channel."""
    seen = pixels[~np.all(pixels == WHITE, axis=-1)].reshape(-1, 3)
    colours, counts = np.unique(seen, axis=0, return_counts=True)
    common = colours[counts >= SHADE_LEAST_PIXELS].astype(float)
    low, high = SHADE_FACTORS
    pairs = []
    for fill in common:
        if fill @ np.array([0.299, 0.587, 0.114]) < MAIN_COLOUR_LUMA:
            continue
        for shade in common:
            k = shade.sum() / fill.sum()
            if low <= k <= high and np.all(np.abs(fill * k - shade) <= SHADE_TOLERANCE + 0.02 * fill):
                pairs.append((fill, shade))
    return pairs


def light_problems(pixels):
    """Where a part's shade lies towards the light instead of away from it. Judged on the border
    between each fill and its shade (a few pixels across, where edges blend): lit from the upper
    left, the fill lies above and left of its shade there, so borders with the shade on the upper
    or left side must stay the few."""
    out = []
    for fill, shade in shade_pairs(pixels):
        lit, dark = np.all(pixels == fill, axis=-1), np.all(pixels == shade, axis=-1)
        for axis, side in ((0, "above"), (1, "left of")):
            towards = away = 0
            for k in range(1, LIGHT_REACH + 1):
                a, b = [slice(None)] * 2, [slice(None)] * 2
                a[axis], b[axis] = slice(None, -k), slice(k, None)
                towards += int((lit[tuple(a)] & dark[tuple(b)]).sum())
                away += int((dark[tuple(a)] & lit[tuple(b)]).sum())
            if away > LIGHT_SLACK * towards + LIGHT_LEAST_BORDER:
                out.append(f"the shade {tuple(int(v) for v in shade)} of {tuple(int(v) for v in fill)} lies "
                           f"{side} it along {away} px of their border ({towards} px the other way): "
                           f"lit from the wrong side")
    return out


def edge_problems(pixels, ink=INK):
    """Visible pixels on the silhouette that are neither outline ink nor ink matted on the sky."""
    seen = ~np.all(pixels == WHITE, axis=-1)
    padded = np.pad(~seen, 1, constant_values=True)
    h, w = seen.shape
    rim = seen & (padded[:-2, 1:-1] | padded[2:, 1:-1] | padded[1:-1, :-2] | padded[1:-1, 2:])
    ink, matte = np.asarray(ink, float), np.asarray(SKY_MATTE, float)
    p = pixels.astype(float) - ink
    axis = matte - ink
    t = (p @ axis) / (axis @ axis)
    off = np.linalg.norm(p - t[..., None] * axis, axis=-1)
    bad = rim & ((t > EDGE_INK_SHARE) | (off > EDGE_INK_OFF_LINE))
    return bad


def clips(outdir):
    """Every clip the game draws with a rimmed sprite: (picture, clip name, pixels, ink)."""
    out = []
    for name in ("character.png", "character1.png"):
        rgb = load(outdir, name)
        if rgb is not None:
            out += [(name, f"pose {i}", clip_pixels(rgb, r), INK) for i, r in enumerate(POSES)]
    rgb = load(outdir, "object.png")
    if rgb is not None:
        out += [("object.png", f"obstacle {i}", clip_pixels(rgb, r), INK) for i, r in enumerate(OBSTACLES)]
    rgb = load(outdir, "coin.png")
    if rgb is not None:
        out += [("coin.png", f"frame {i}", clip_pixels(rgb, (COIN_FRAME * (i // 4), COIN_FRAME * (i % 4),
                                                                COIN_FRAME, COIN_FRAME)), INK) for i in range(16)]
    rgb = load(outdir, "heart.png")
    if rgb is not None:
        seen = rgb[~white_mask(rgb)]
        darkest = seen[np.argmin(seen.astype(int).sum(axis=1))]
        out.append(("heart.png", "the heart", rgb, tuple(int(v) for v in darkest)))
    rgb = load(outdir, "buttonSheet.png")
    if rgb is not None:
        out += [("buttonSheet.png", "wide", clip_pixels(rgb, WIDE_BUTTON), INK),
                ("buttonSheet.png", "small", clip_pixels(rgb, SMALL_BUTTON), INK)]
    return out


def check_light_and_edges(outdir):
    for name, clip, pixels, ink in clips(outdir):
        for message in light_problems(pixels):
            problem(name, f"{clip}: {message}")
        bad = edge_problems(pixels, ink)
        if bad.any():
            y, x = np.argwhere(bad)[0]
            problem(name, f"{clip}: {bad.sum()} pixels drawn outside the outline, first at ({x}, {y})")


def check_wide_highlight(outdir):
    """One wide highlight for a short and a long label: close to both, over neither, and whole on
    the pause screen, where the box reaches below the window."""
    rgb, font_path = load(outdir, "buttonSheet.png"), outdir / FONT
    if rgb is None or not font_path.exists():
        return
    seen = ~white_mask(clip_pixels(rgb, WIDE_BUTTON))
    _, _, w, h = WIDE_BUTTON
    rows = np.flatnonzero(seen.any(axis=1))
    if len(rows) and rows[-1] >= WINDOW_HEIGHT - BACK_BUTTON_Y:
        problem("buttonSheet.png", f"the wide highlight reaches row {rows[-1]}: at y {BACK_BUTTON_Y} the window "
                                   f"cuts it off below row {WINDOW_HEIGHT - BACK_BUTTON_Y}")
    font = ImageFont.truetype(str(font_path), LABEL_POINTS)
    ys, xs = np.nonzero(seen)
    for label in LABELS:
        x0, _, x1, _ = font.getbbox(label)
        ascent, descent = font.getmetrics()
        lw, lh = x1 - x0, ascent + descent
        lx, ly = (w - lw) // 2, (h - lh) // 2
        inside = (xs >= lx) & (xs < lx + lw) & (ys >= ly) & (ys < ly + lh)
        if inside.any():
            problem("buttonSheet.png", f"the wide highlight covers {inside.sum()} pixels of {label!r}")
        gap_x = np.maximum(np.maximum(lx - xs, xs - (lx + lw - 1)), 0)
        gap_y = np.maximum(np.maximum(ly - ys, ys - (ly + lh - 1)), 0)
        nearest = np.hypot(gap_x, gap_y).min() if len(xs) else np.inf
        if nearest > LABEL_REACH:
            problem("buttonSheet.png", f"the wide highlight keeps {nearest:.0f} px from {label!r}: "
                                       f"it frames it loosely (at most {LABEL_REACH})")


# --- sounds ---

def read_wav(path):
    with wave.open(str(path), "rb") as f:
        info = (f.getnchannels(), f.getsampwidth(), f.getframerate(), f.getcomptype())
        data = np.frombuffer(f.readframes(f.getnframes()), dtype="<i2")
    return info, data.reshape(-1, info[0]) / 32768.0


def decoded(path):
    """Samples of a sound file as the game gets them: WAVs read plainly, the ambience through
    libvorbisfile, the music through libmad. `played` is three rounds of the loop back to back,
    as the mixer repeats it (the music's decoder keeps its state across the seam)."""
    if path.suffix == ".wav":
        info, x = read_wav(path)
        return info, x, x
    if path.suffix == ".ogg":
        rate, x = game_decoders.vorbis_decode(path)
        played = np.concatenate([x] * 3)
    else:
        rate, played = game_decoders.mad_decode(path.read_bytes(), passes=3)
        n = len(played) // 3
        x = played[n:2 * n]     # the middle round, with the decoder's state carried in as in play
    return (x.shape[1], 2, rate, "NONE"), x, played


def band(x, low, high):
    spectrum = np.fft.rfft(x, axis=0)
    f = np.fft.rfftfreq(len(x), 1.0 / RATE)
    spectrum[(f < low) | (f >= high)] = 0
    return np.fft.irfft(spectrum, n=len(x), axis=0)


def level_db(x):
    return 10 * np.log10(np.mean(x ** 2) + 1e-20)


def check_format(name, info, x, shortest, longest):
    channels, width, rate, comp = info
    if name.endswith(".wav") and (channels, width, rate, comp) != (2, 2, RATE, "NONE"):
        problem(name, f"is {channels} ch, {8 * width}-bit, {rate} Hz ({comp}); expected 16-bit PCM 22050 Hz stereo")
    elif rate != RATE or channels != 2:
        problem(name, f"decodes to {channels} ch at {rate} Hz; expected stereo 22050 Hz")
    seconds = len(x) / rate
    if not shortest <= seconds <= longest:
        problem(name, f"lasts {seconds:.3f} s, expected {shortest}..{longest} s")
    peak_db = 20 * np.log10(max(np.max(np.abs(x)), 1e-9))
    if peak_db > PEAK_LIMIT_DB:
        problem(name, f"peaks at {peak_db:.2f} dBFS, above {PEAK_LIMIT_DB} dBFS")


def check_edges(name, x):
    peak = np.max(np.abs(x))
    for end, edge in (("start", x[:EDGE_WINDOW]), ("end", x[-EDGE_WINDOW:][::-1])):
        if np.max(np.abs(edge[0])) > EDGE_SAMPLE_LIMIT or np.max(np.abs(edge)) > EDGE_WINDOW_SHARE * peak:
            problem(name, f"clicks at the {end}: no fade")


def check_clicks(name, x):
    """Every note's tail must end at zero: no burst at the top of the band once the sound is going."""
    high = band(x, CLICK_BAND_HZ, RATE)
    start = int(CLICK_ONSET * RATE)
    count = (len(x) - start) // CLICK_WINDOW
    if count <= 0:
        return
    windows = high[start:start + count * CLICK_WINDOW].reshape(count, CLICK_WINDOW, -1)
    rms = np.sqrt(np.mean(windows ** 2, axis=(1, 2)))
    worst = 20 * np.log10(max(rms.max(), 1e-12) / np.max(np.abs(x)))
    if worst > CLICK_LIMIT_DB:
        at = (start + rms.argmax() * CLICK_WINDOW) / RATE * 1000
        problem(name, f"clicks at {at:.0f} ms ({worst:.1f} dB above {CLICK_BAND_HZ / 1000:.0f} kHz, "
                      f"limit {CLICK_LIMIT_DB}): a note is cut without a fade")


def check_hover(name, x):
    power = np.abs(np.fft.rfft(x, axis=0)) ** 2
    f = np.fft.rfftfreq(len(x), 1.0 / RATE)
    low, high = HOVER_BAND_HZ
    share = power[(f >= low) & (f <= high)].sum() / power.sum()
    peak_db = 20 * np.log10(np.max(np.abs(x)))
    if share < HOVER_BAND_SHARE:
        problem(name, f"only {share:.0%} of it lies in {low:.0f}-{high:.0f} Hz, above the menu song's melody")
    if not HOVER_PEAK_DB[0] <= peak_db <= HOVER_PEAK_DB[1]:
        problem(name, f"peaks at {peak_db:.1f} dBFS; it needs about -6 dBFS to carry over the music")


def longest_gap(x):
    quiet = np.concatenate([[False], np.max(np.abs(x), axis=1) < GAP_LEVEL, [False]])
    edges = np.flatnonzero(np.diff(quiet.astype(int)))
    return 0 if len(edges) == 0 else int(np.max(edges[1::2] - edges[::2]))


def seam_readings(played, n, references):
    """Level and high-band level of the window on the seam between the first and the second
    round, and of the windows centred on the reference positions inside the second round."""
    high = band(played, SEAM_HIGH_BAND_HZ, RATE)
    half = int(SEAM_WINDOW * RATE) // 2

    def readings(centre):
        return level_db(played[centre - half:centre + half]), level_db(high[centre - half:centre + half])
    return readings(n), np.array([readings(n + p) for p in references])


def check_seam(name, x, played, references):
    n = len(x)
    seam, others = seam_readings(played, n, references)
    for column, what in enumerate(("level", f"level above {SEAM_HIGH_BAND_HZ / 1000:.0f} kHz")):
        low, top = others[:, column].min(), others[:, column].max()
        if not low - SEAM_MARGIN_DB <= seam[column] <= top + SEAM_MARGIN_DB:
            problem(name, f"the loop seam shows: its {what} is {seam[column]:.1f} dB, the loop's own range "
                          f"{low:.1f}..{top:.1f} dB")
    gap = longest_gap(played[n // 2:5 * n // 2])
    if gap > GAP_LONGEST * RATE:
        problem(name, f"the loop as decoded has {1000 * gap / RATE:.0f} ms of silence in it")


def check_swell(name, x):
    """A loop that rises and falls once per round makes a pulse the player hears every round."""
    w = int(SWELL_WINDOW * RATE)
    levels = np.array([level_db(x[i:i + w]) for i in range(0, len(x) - w + 1, w)])
    once = 2 * np.abs(np.fft.rfft(levels - levels.mean())[1]) / len(levels)
    if once > SWELL_LIMIT_DB:
        problem(name, f"swells once per loop by +-{once:.1f} dB, more than +-{SWELL_LIMIT_DB} dB")


def check_loop(name, x, played):
    if name.endswith(".mp3"):
        bar = int(round(music.BAR * RATE))
        if len(x) % bar:
            problem(name, f"decodes to {len(x)} samples, {len(x) / bar:.3f} bars: the loop is not whole bars")
        references = range(bar, len(x) - bar // 2, bar)   # the seam is a downbeat: judge it among the others
    else:
        width = int(SEAM_WINDOW * RATE)
        references = range(width, len(x) - width, width)
        check_swell(name, x)
    check_seam(name, x, played, references)


def check_sounds(outdir):
    for name, shortest, longest, loops in SOUNDS:
        path = outdir / name
        if not path.exists():
            problem(name, "missing")
            continue
        info, x, played = decoded(path)
        check_format(name, info, x, shortest, longest)
        if loops:
            check_loop(name, x, played)
        else:
            check_edges(name, x)
            check_clicks(name, x)
        if name == HOVER_SOUND:
            check_hover(name, x)


# --- the song and the wind, as the game decodes them ---

SONG, WIND = "background_song.mp3", "ambience.ogg"
SONG_LEAST_BARS = 48
SONG_COPY_LIKENESS = 0.97         # bars whose sound correlates this closely are one bar played again
SONG_MOST_COPIES = 2              # no bar may sound more than this many times in a round
SONG_TUNE_BAND_HZ = (400.0, 1500.0)   # where the tune and its chords sound
SONG_SPARSE_DB = 5.0              # a bar this far under the median bar there has dropped back to an intro
SONG_HIGH_HZ = 2000.0
SONG_HIGH_SHARE = 0.012           # at least this share of the song's energy lies above SONG_HIGH_HZ
SONG_MOST_BYTES = 1_100_000       # half of the browser's download: kept small
WIND_UNDER_SONG_DB = 8.0          # the wind sits at least this far under the song in loudness
GUST_WINDOW = 0.5                 # seconds per level reading of the wind
GUST_SMOOTH = 3                   # readings averaged, so a gust is a swell and not a flutter
GUST_LEAST_DB = 4.0               # a gust rises at least this far over the lull before it
GUST_LEAST_COUNT = 3
GUST_IRREGULARITY = 0.15          # spread of the times between gusts, as a share of their mean


def k_weighted_loudness(x):
    """Loudness in LUFS, ungated (both sounds are continuous): BS.1770's K curve applied in the
    frequency domain, a high-pass at 38 Hz and a shelf of +4 dB above about 1.7 kHz."""
    spectrum = np.fft.rfft(x, axis=0)
    f = np.fft.rfftfreq(len(x), 1.0 / RATE)
    high_pass = (f / 38.0) ** 4 / (1 + (f / 38.0) ** 4)
    shelf = 1 + (10 ** 0.4 - 1) * (f / 1681.0) ** 2 / (1 + (f / 1681.0) ** 2)
    weighted = np.abs(spectrum) ** 2 * (high_pass * shelf)[:, None]
    power = 2 * weighted.sum(axis=0) / len(x) ** 2
    return -0.691 + 10 * np.log10(power.sum() + 1e-20)


def centroid_hz(x):
    power = (np.abs(np.fft.rfft(x.mean(axis=1))) ** 2)
    f = np.fft.rfftfreq(len(x), 1.0 / RATE)
    return float((power * f).sum() / power.sum())


def high_share(x, hz):
    power = (np.abs(np.fft.rfft(x.mean(axis=1))) ** 2)
    f = np.fft.rfftfreq(len(x), 1.0 / RATE)
    return float(power[f >= hz].sum() / power.sum())


def check_song_form(name, x):
    bar = int(round(music.BAR * RATE))
    count = len(x) // bar
    if count < SONG_LEAST_BARS:
        problem(name, f"is {count} bars long; a song heard for minutes needs at least {SONG_LEAST_BARS}")
    bars = x[:count * bar].mean(axis=1).reshape(count, bar)
    tune = band(x, *SONG_TUNE_BAND_HZ)[:count * bar].mean(axis=1).reshape(count, bar)
    levels = np.array([level_db(b) for b in tune])
    sparse = np.flatnonzero(levels < np.median(levels) - SONG_SPARSE_DB)
    if len(sparse):
        problem(name, f"bars {list(sparse + 1)} drop {np.median(levels) - levels.min():.1f} dB under the median bar "
                      f"in the tune's band: it falls back to a sparse intro every round")
    centred = bars - bars.mean(axis=1, keepdims=True)
    unit = centred / np.maximum(np.sqrt((centred ** 2).sum(axis=1, keepdims=True)), 1e-12)
    likeness = unit @ unit.T
    copies = (likeness >= SONG_COPY_LIKENESS).sum(axis=1)
    if copies.max() > SONG_MOST_COPIES:
        worst = int(copies.argmax())
        again = list(np.flatnonzero(likeness[worst] >= SONG_COPY_LIKENESS) + 1)
        problem(name, f"bar {worst + 1} is played {copies.max()} times over (bars {again}); "
                      f"at most {SONG_MOST_COPIES}")
    share = high_share(x, SONG_HIGH_HZ)
    if share < SONG_HIGH_SHARE:
        problem(name, f"only {share:.1%} of its energy lies above {SONG_HIGH_HZ / 1000:.0f} kHz: the brushes "
                      f"and shaker are buried (at least {SONG_HIGH_SHARE:.1%})")


def gust_times(x):
    """Times (s) of the wind's gusts: peaks of its smoothed level that rise far enough over the lull before."""
    w = int(GUST_WINDOW * RATE)
    levels = np.array([level_db(x[i:i + w]) for i in range(0, len(x) - w + 1, w)])
    round_trip = np.concatenate([levels, levels, levels])     # the loop repeats: judge it going round
    smooth = np.convolve(round_trip, np.ones(GUST_SMOOTH) / GUST_SMOOTH, mode="same")[len(levels):2 * len(levels)]
    times, lull = [], smooth.min()
    start = int(smooth.argmin())
    order = [(start + i) % len(smooth) for i in range(len(smooth))]
    for k, i in enumerate(order):
        before, after = smooth[order[k - 1]], smooth[order[(k + 1) % len(order)]]
        lull = min(lull, smooth[i])
        if smooth[i] >= before and smooth[i] > after and smooth[i] - lull >= GUST_LEAST_DB:
            times.append(i * GUST_WINDOW)
            lull = smooth[i]
    return times


def check_wind_weather(song, wind):
    under = k_weighted_loudness(song) - k_weighted_loudness(wind)
    if under < WIND_UNDER_SONG_DB:
        problem(WIND, f"is only {under:.1f} dB under the song in loudness (at least {WIND_UNDER_SONG_DB:.0f})")
    if centroid_hz(wind) >= centroid_hz(song):
        problem(WIND, f"is brighter than the song (centroid {centroid_hz(wind):.0f} Hz against "
                      f"{centroid_hz(song):.0f} Hz): it hisses over it")
    times = gust_times(wind)
    gaps = np.diff(times + [times[0] + len(wind) / RATE]) if times else np.array([])
    if len(times) < GUST_LEAST_COUNT:
        problem(WIND, f"has {len(times)} gusts of {GUST_LEAST_DB:.0f} dB or more a round; at least {GUST_LEAST_COUNT}")
    elif gaps.std() < GUST_IRREGULARITY * gaps.mean():
        problem(WIND, f"gusts at regular times ({', '.join(f'{t:.1f}' for t in times)} s): the weather ticks")


def check_song_and_wind(outdir):
    song_path, wind_path = outdir / SONG, outdir / WIND
    if not song_path.exists() or not wind_path.exists():
        return
    if song_path.stat().st_size > SONG_MOST_BYTES:
        problem(SONG, f"is {song_path.stat().st_size} bytes, more than {SONG_MOST_BYTES}")
    _, song, _ = decoded(song_path)
    _, wind, _ = decoded(wind_path)
    check_song_form(SONG, song)
    check_wind_weather(song, wind)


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
                  check_keyed_pictures, check_heart, check_icon, check_colours, check_light_and_edges,
                  check_wide_highlight, check_cloud_kinds, check_sounds, check_song_and_wind, check_font):
        check(outdir)
    if problems:
        for p in problems:
            print(f"check_assets: {p}", file=sys.stderr)
        sys.exit(1)
    print(f"check_assets: {outdir} is fine")


if __name__ == "__main__":
    main(sys.argv)
