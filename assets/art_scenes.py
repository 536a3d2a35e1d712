"""The skies: the scrolling play background and the calm menu background."""

import numpy as np

import art_hero
import exact
import shapes as sh
from palette import CLOUD, CLOUD_SHADE, HERO1, HERO2, SKY_LOW, SKY_MID, SKY_TOP

SCREEN = (640, 480)
BACKGROUND_WIDTH = 1280       # two screens of sky before it repeats
CLOUD_RIM = (186, 208, 238)   # clouds get a soft blue rim instead of the sprites' dark ink
FAR_CLOUD = (222, 236, 251)
FAR_CLOUD_SHADE = (208, 226, 247)


def sky(cv, stops):
    cv.paint_cov(np.ones((cv.h, cv.w)), cv.vgrad(stops))


def puffs_on_base(rng, cx, cy, w, h, heights, base_share=0.34):
    """A flat-bottomed cloud w wide and h tall, centred on (cx, cy): puffs standing on a low base,
    their sizes following `heights` (one share of h per puff, left to right). The base stops
    under the end puffs, so no flat end juts out of the cloud."""
    bottom = cy + h / 2
    base_h = h * base_share
    inset = h * 0.3
    parts = [sh.box(cx, bottom - base_h / 2, w / 2 - inset, base_h / 2, r=base_h / 2)]
    for x, share in zip(np.linspace(cx - w / 2 + inset, cx + w / 2 - inset, len(heights)), heights):
        r = h * share * rng.uniform(0.85, 1.0)
        y = bottom - base_h * 0.5 - r * 0.45
        parts.append(sh.circle(x + rng.uniform(-0.08, 0.08) * h, max(y, cy - h / 2 + r), r))
    return sh.blob(*parts, k=h * 0.08)


def puff_count(w, h, spacing):
    return max(3, int(round(w / (h * spacing))))


# The shapes clouds come in, each as the share of the height of every puff from left to right.
def cumulus(n):
    """Tallest in the middle."""
    return [0.26 + 0.31 * (1.0 - abs(t)) for t in np.linspace(-1, 1, n)]


def tower(n):
    """Piling up towards one end, as a cloud building in the afternoon."""
    return [0.22 + 0.36 * t * t for t in np.linspace(0.15, 1, n)]


def twin(n):
    """Two humps with a dip between them."""
    return [0.25 + 0.3 * abs(exact.sin(np.pi * t)) for t in np.linspace(0.1, 1.9, n)]


def streak(n):
    """A long low drift of small puffs."""
    return [0.28 + 0.1 * (i % 2) for i in range(n)]


CLOUD_KINDS = {"cumulus": (cumulus, 0.55), "tower": (tower, 0.5), "twin": (twin, 0.5), "streak": (streak, 0.38)}


def cloud_shape(rng, cx, cy, w, h, kind="cumulus"):
    heights, spacing = CLOUD_KINDS[kind]
    base = 0.42 if kind == "streak" else 0.34
    profile = heights(puff_count(w, h, spacing))
    if kind == "tower" and rng.uniform() < 0.5:
        profile = profile[::-1]
    return puffs_on_base(rng, cx, cy, w, h, profile, base)


def paint_cloud(cv, shape, bbox, fill, shade, rim=None, rim_width=1.4, shade_depth=0.2, opacity=1.0):
    x0, y0, x1, y1 = bbox
    v = cv.window(x0 - 4, y0 - 4, x1 + 4, y1 + 4)
    if v.w <= 0 or v.h <= 0:
        return
    d = v.distance(shape)
    if rim is not None:
        v.paint_cov(np.clip(0.5 - (d - rim_width), 0, 1), rim, opacity)
    inside = np.clip(0.5 - d, 0, 1)
    v.paint_cov(inside, fill, opacity)
    depth = (y1 - y0) * shade_depth
    lifted = v.distance(sh.shifted(shape, 0, -depth))
    v.paint_cov(inside * np.clip(0.5 + lifted / 3.0, 0, 1), shade, opacity)


def tiled(period, x0, x1):
    """The horizontal offsets at which something spanning x0..x1 must be drawn so the tile wraps."""
    return [o for o in (-period, 0, period) if x1 + o > 0 and x0 + o < period]


def cloud(cv, rng, cx, cy, w, h, style, period=None, kind="cumulus"):
    seed = int(rng.integers(1 << 30))
    offsets = tiled(period, cx - w / 2 - h * 0.3, cx + w / 2 + h * 0.3) if period else [0]
    for o in offsets:
        shape = cloud_shape(np.random.default_rng(seed), cx + o, cy, w, h, kind)
        reach = w / 2 + h * 0.3      # end puffs may stand a little past the base
        paint_cloud(cv, shape, (cx + o - reach, cy - h / 2, cx + o + reach, cy + h / 2), **style)


def bank(cv, rng, y, count, r_range, style, period):
    """A long bank of puffs along the horizon, wrapping round the tile."""
    xs = (np.arange(count) + rng.uniform(-0.3, 0.3, count)) * period / count
    puffs = [(x, y + rng.uniform(-6, 6), rng.uniform(*r_range)) for x in xs]
    top = min(py - r for _, py, r in puffs)
    # melted together over a base that fills their notches, so no notch is thin enough to show
    # a sliver of rim
    shape = sh.blob(*[sh.circle(x + o, py, r) for x, py, r in puffs for o in (-period, 0, period)],
                    sh.box(period / 2, y + 48, period, 60), k=14.0)
    paint_cloud(cv, shape, (0, top, period, cv.h + 4), **style)


NEAR = dict(fill=CLOUD, shade=CLOUD_SHADE, rim=CLOUD_RIM)
FAR = dict(fill=FAR_CLOUD, shade=FAR_CLOUD_SHADE, shade_depth=0.25)
BANK_NEAR = dict(fill=CLOUD, shade=CLOUD_SHADE, rim=CLOUD_RIM, shade_depth=0.0)
BANK_FAR = dict(fill=FAR_CLOUD, shade=FAR_CLOUD_SHADE, shade_depth=0.0)

# Play sky clouds: (x, y, width, height, style, kind). Kept light and spread out so the
# obstacles and the menu text stay easy to read on top.
PLAY_CLOUDS = [
    (150, 80, 190, 70, FAR, "twin"), (520, 130, 150, 52, FAR, "cumulus"), (880, 70, 240, 60, FAR, "streak"),
    (1150, 170, 140, 48, FAR, "tower"), (330, 250, 120, 40, FAR, "cumulus"), (760, 290, 190, 50, FAR, "streak"),
    (40, 330, 90, 32, FAR, "cumulus"), (1240, 250, 100, 36, FAR, "twin"), (610, 40, 80, 28, FAR, "cumulus"),
    (60, 190, 170, 66, NEAR, "tower"), (420, 60, 130, 50, NEAR, "cumulus"), (690, 180, 220, 80, NEAR, "twin"),
    (1000, 300, 180, 66, NEAR, "cumulus"), (1210, 60, 150, 56, NEAR, "tower"), (300, 350, 170, 48, NEAR, "streak"),
]


def background():
    w, h = BACKGROUND_WIDTH, SCREEN[1]
    cv = sh.Canvas(w, h)
    rng = np.random.default_rng(7)
    sky(cv, [(0, SKY_TOP), (250, SKY_MID), (h, SKY_LOW)])
    bank(cv, rng, 420, 22, (34, 58), BANK_FAR, w)
    for x, y, cw, ch, style, kind in PLAY_CLOUDS:
        cloud(cv, rng, x, y, cw, ch, style, period=w, kind=kind)
    bank(cv, rng, 466, 26, (22, 40), BANK_NEAR, w)
    return cv.opaque(dither_seed=3)


def menu_background():
    w, h = SCREEN
    cv = sh.Canvas(w, h)
    rng = np.random.default_rng(11)
    sky(cv, [(0, (168, 212, 247)), (240, (192, 226, 250)), (h, (214, 236, 251))])
    # a soft glow from the sun above the screen
    cv.fill(sh.circle(w / 2, -140, 330), (214, 236, 252), opacity=0.45, soft=140.0)
    for x, y, cw, ch, style, kind in ((40, 70, 150, 56, FAR, "twin"), (610, 110, 170, 60, FAR, "tower"),
                                      (30, 300, 120, 44, FAR, "cumulus"), (620, 330, 150, 44, FAR, "streak")):
        cloud(cv, rng, x, y, cw, ch, style, kind=kind)
    bank(cv, rng, 440, 12, (30, 52), BANK_FAR, w)
    napping_heroes(cv)
    bank(cv, rng, 474, 14, (20, 34), BANK_NEAR, w)
    return cv.opaque(dither_seed=5)


def napping_heroes(cv):
    """Both heroes dozing on the cloud bank below the text."""
    for x, col, mirror in ((548, HERO1, False), (598, HERO2, True)):
        art_hero.hero(cv.view(x, 428), col, look=(0, 0), wing=30, face="sleepy", mirror=mirror, angle=8)
    for x, y, s in ((612, 394, 5.0), (622, 380, 6.5), (633, 362, 8.0)):
        zz = [(x - s / 2, y - s / 2), (x + s / 2, y - s / 2), (x - s / 2, y + s / 2), (x + s / 2, y + s / 2)]
        cv.stroke(zz, 1.8, colour=(96, 120, 170))


def scenes():
    return {"background.png": background(), "menu_background.png": menu_background()}
