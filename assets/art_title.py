"""The "Nubelora" logo: bouncy candy lettering with a chunky ink outline and the hero zooming past."""

import numpy as np
from PIL import Image, ImageDraw, ImageFont

import art_hero
import exact
import shapes as sh
from palette import HERO1, INK, SKY_MID, SKY_TOP

FONT = "/usr/share/fonts/opentype/comic-neue/ComicNeue-Bold.otf"
WORD = "Nubelora"
SIZE = (500, 150)
SS = 4                    # lettering is drawn this many times larger, then averaged down
FONT_PX = 114             # letter size at 1:1
INNER_LINE = 3.0          # ink line round each letter's face, pixels at 1:1
OUTER_LINE = 3.5          # and round the whole letter with its solid side
DEPTH = 7                 # how far the letters' solid side drops below them
BOUNCE = 7.0              # letters bob up and down along the word...
TILT = 6.0                # ...and lean alternately, as if bouncing on clouds
BASELINE = 116.0
WORD_LEFT = 10.0
TRACKING = -2.0           # letters are tucked a little closer than the font's spacing
MATTE = sh.mix(SKY_TOP, SKY_MID, 0.4)   # the sky at the top of the menu, behind the logo
SIDE = (214, 92, 30)
FILL_STOPS = [(0.0, (255, 244, 150)), (0.47, (255, 218, 74)), (0.53, (255, 178, 50)), (1.0, (248, 118, 34))]


def letter_masks(font, ch, angle):
    """Masks of one letter at SS times size, rotated: its face, then grown by each outline width."""
    widths = [0] + [int(round(w * SS)) for w in (INNER_LINE, INNER_LINE + OUTER_LINE)]
    pad = widths[-1] + 8 * SS
    l, t, r, b = font.getbbox(ch, stroke_width=widths[-1])
    size = (r - l + 2 * pad, b - t + 2 * pad)
    origin = (pad - l, pad - t)
    masks = []
    for sw in widths:
        m = Image.new("L", size, 0)
        ImageDraw.Draw(m).text(origin, ch, font=font, fill=255, stroke_width=sw, stroke_fill=255)
        masks.append(m.rotate(angle, resample=Image.BICUBIC, center=(size[0] / 2, size[1] / 2)))
    return masks, origin


def word_masks():
    """Coverage at 1:1 of the letters' faces, their inner outline and their outer outline."""
    font = ImageFont.truetype(FONT, FONT_PX * SS)
    big = [Image.new("L", (SIZE[0] * SS, SIZE[1] * SS), 0) for _ in range(3)]
    ascent = font.getmetrics()[0]
    x = WORD_LEFT * SS
    for i, ch in enumerate(WORD):
        angle = TILT * (1 if i % 2 else -1)
        dy = BOUNCE * exact.sin(i * 1.15 + 0.4) * SS
        masks, (ox, oy) = letter_masks(font, ch, angle)
        pos = (int(round(x - ox)), int(round(BASELINE * SS - ascent + dy - oy)))
        for dst, m in zip(big, masks):
            dst.paste(255, pos, m)
        x += font.getlength(ch) + TRACKING * SS
    return [downsample(m) for m in big]


def downsample(mask):
    a = np.asarray(mask, dtype=float) / 255.0
    h, w = a.shape[0] // SS, a.shape[1] // SS
    return a.reshape(h, SS, w, SS).mean(axis=(1, 3))


def drop(cov, depth):
    """The coverage swept straight down by `depth` pixels: the letters' solid sides."""
    out = cov.copy()
    for k in range(1, depth + 1):
        out[k:] = np.maximum(out[k:], cov[:-k])
    return out


def face_colours(cv, fill):
    """Candy gradient from each row's top to bottom of the lettering, with a glossy step half way."""
    rows = np.nonzero(fill.max(axis=1) > 0.5)[0]
    top, bottom = rows.min(), rows.max()
    stops = [(top + (bottom - top) * t, c) for t, c in FILL_STOPS]
    return cv.vgrad(stops)


def zooming_hero(cv):
    """The hero shooting up past the end of the word, trailing a few speed lines."""
    x, y = 474.0, 30.0
    for dx, dy, length in ((-30, 18, 16), (-26, 28, 12), (-36, 8, 10)):
        cv.stroke([(x + dx, y + dy), (x + dx - length, y + dy + length * 0.5)], 3.0, colour=INK)
        cv.stroke([(x + dx, y + dy), (x + dx - length, y + dy + length * 0.5)], 1.2, colour=(255, 236, 150))
    art_hero.hero(cv.view(x, y), HERO1, angle=-28, look=(1, -1), wing=10)


def sparkles(cv):
    for x, y, r in ((26, 20, 7.0), (250, 14, 5.0), (440, 128, 6.0)):
        cv.part(sh.star(x, y, r, r * 0.34, points=4), (255, 244, 170), outline=1.6, shade=0)


def title():
    w, h = SIZE
    cv = sh.Canvas(w, h)
    face, inner, outer = word_masks()
    cv.paint_cov(drop(outer, DEPTH), INK)
    cv.paint_cov(drop(inner, DEPTH), SIDE)
    cv.paint_cov(np.clip(outer * (1 - drop(inner, DEPTH)) + inner, 0, 1), INK)
    cv.paint_cov(face, face_colours(cv, face))
    sparkles(cv)
    zooming_hero(cv)
    return {"title.png": cv.sprite(MATTE)}
