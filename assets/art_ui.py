"""Small interface pictures: the life heart, the spinning coin, button highlights and the team portrait."""

import numpy as np

import art_hero
import exact
import shapes as sh
from palette import (BROWN, GOLD, GOLD_DARK, GREEN, HERO1, HERO2, INK, PINK, PURPLE, RED, SKY_LOW,
                     SKY_MATTE, SKY_MID, WHITE, YELLOW)

HEART_SIZE = (32, 30)
COIN_FRAME = 32
COIN_FRAMES = 16
COIN_RADIUS = 13.0
COIN_THICKNESS = 3.6
COIN_FACE = (255, 204, 48)
COIN_RIM = (222, 150, 24)
EDGE_ON_RX = 1.2             # a face narrower than this is not drawn: the coin shows its rim
BUTTON_SHEET = (570, 160)
WIDE = (0, 0, 280, 140)      # highlight for the wide menu buttons
SMALL = (390, 0, 180, 160)   # highlight for the 1P / 2P buttons
SPARKLE = (255, 244, 170)


# The game draws the hearts at alpha 100 of 255 over the sky, so six tenths of every heart pixel
# is sky blue. A crimson would come out lilac: the fill is the purest red leaning a touch to
# orange, which the blend turns into a rose red over the darkest sky and a red over clouds.
HEART_FILL = (255, 24, 0)
HEART_INK = (90, 0, 24)          # a deep crimson rim: the strongest outline the blend allows
HEART_GLEAM = (255, 226, 200)
HEART_OUTLINE = 2.4


def heart():
    w, h = HEART_SIZE
    cv = sh.Canvas(w, h)
    shape = sh.blob(sh.circle(10.5, 11.0, 7.4), sh.circle(21.5, 11.0, 7.4),
                    sh.polygon([(4.4, 14.5), (27.6, 14.5), (16.0, 26.0)]), k=2.5)
    cv.fill(sh.grow(shape, HEART_OUTLINE), HEART_INK)
    cv.fill(shape, HEART_FILL)
    # no darker shading: any darker red turns violet in the blend; a bold gleam gives the shape
    cv.fill(sh.ellipse(9.5, 9.2, 3.4, 2.2, angle=-35), HEART_GLEAM)
    cv.fill(sh.circle(6.0, 13.6, 1.1), HEART_GLEAM)
    return cv.sprite(SKY_MATTE)


# --- the coin ---

def coin_frame(i):
    """The coin turned by i/16 of a revolution about its upright axis; frame 0 is face-on."""
    theta = 2.0 * np.pi * i / COIN_FRAMES
    c, s = exact.cos(theta), exact.sin(theta)
    cv = sh.Canvas(COIN_FRAME, COIN_FRAME)
    cx = cy = COIN_FRAME / 2.0
    R, half_t = COIN_RADIUS, COIN_THICKNESS / 2.0
    rx = max(R * abs(c), 0.01)
    shift = half_t * s
    if rx < EDGE_ON_RX:
        # seen edge-on the coin is its milled rim: a bar with round ends, as tall as the faces
        half_w = abs(shift) + EDGE_ON_RX / 2
        rim = sh.box(cx, cy, half_w, R, r=half_w)
    else:
        rim = sh.union(sh.ellipse(cx - shift, cy, rx, R), sh.ellipse(cx + shift, cy, rx, R),
                       sh.box(cx, cy, max(abs(shift), 0.3), R))
    cv.part(rim, COIN_RIM, outline=1.6, shade=0)
    # ridges on the milled edge
    cv.fill(sh.intersect(rim, sh.stripes(3.0, 1.0, 90, 0.5)), sh.darker(COIN_RIM, 0.82))
    if rx >= EDGE_ON_RX:
        face_x = cx + (shift if c > 0 else -shift)
        face = sh.ellipse(face_x, cy, rx, R)
        cv.part(face, COIN_FACE, outline=1.4, shade=0.86, shade_shift=(1.5 * abs(c), 1.5))
        if rx > 3.5:
            cv.fill(sh.subtract(sh.ellipse(face_x, cy, rx * 0.78, R * 0.78),
                                sh.ellipse(face_x, cy, max(rx * 0.78 - 1.1, 0.1), R * 0.78 - 1.1)),
                    GOLD_DARK)
            pts = []
            for k in range(10):
                r = (6.2 if k % 2 == 0 else 2.7)
                a = exact.radians(-90 + k * 36)
                pts.append((face_x + r * exact.cos(a) * abs(c), cy + 0.6 + r * exact.sin(a)))
            star = sh.polygon(pts)
            cv.fill(sh.grow(star, 0.6), GOLD_DARK)
            cv.fill(star, (255, 232, 120))
        glint = sh.intersect(face, sh.box(face_x - rx * 0.45, cy - R * 0.45, 1.1, R * 0.5, angle=25))
        cv.fill(glint, (255, 246, 200))
    return cv.sprite(SKY_MATTE)


def coin_sheet():
    img = np.full((4 * COIN_FRAME, 4 * COIN_FRAME, 3), WHITE, dtype=np.uint8)
    for i in range(COIN_FRAMES):
        x, y = COIN_FRAME * (i // 4), COIN_FRAME * (i % 4)   # down each column, then across
        img[y:y + COIN_FRAME, x:x + COIN_FRAME] = coin_frame(i)
    return img


# --- button highlights ---

def twinkle(cv, x, y, r, colour=SPARKLE):
    cv.part(sh.star(x, y, r, r * 0.34, points=4, angle=-90), colour, outline=1.6, shade=0)


# The wide highlight frames labels from 75 px ("START") to 265 px ("BACK TO MAIN MENU") wide, all
# centred in its 280 x 140 clip, and on the pause screen the window ends 120 px down the clip:
# so it is two gold rules just above and below the label's rows, tapering to points, each with a
# twinkle at its middle, and nothing below row 120.
RULES_Y = (30.0, 109.0)
RULE_HALF = (104.0, 4.4)         # half length and half thickness at the middle
RULE_TWINKLE = 7.0
LIGHT = (1.2, 1.2)               # thin parts get a thin shade, away from the upper-left sun


def wide_highlight():
    _, _, w, h = WIDE
    cv = sh.Canvas(w, h)
    cx = w / 2
    length, thick = RULE_HALF
    bend = (length * length + thick * thick) / (2 * thick)   # the radius of the rule's two arcs
    for y in RULES_Y:
        rule = sh.intersect(sh.circle(cx, y + bend - thick, bend), sh.circle(cx, y - bend + thick, bend))
        cv.part(rule, GOLD, shade=0.8, shade_shift=LIGHT)
        for x in (cx - length - 9, cx + length + 9):
            cv.part(sh.circle(x, y, 2.2), YELLOW, outline=1.4, shade=0)
        twinkle(cv, cx, y, RULE_TWINKLE)
    return cv.sprite(SKY_MATTE)


def small_highlight():
    _, _, w, h = SMALL
    cv = sh.Canvas(w, h)
    cx, cy = w / 2, h / 2
    ring = sh.subtract(sh.circle(cx, cy, 68), sh.circle(cx, cy, 63))
    cv.part(ring, GOLD, shade=0.8, shade_shift=(1.5, 1.5))
    for k in range(12):
        a = exact.radians(k * 30 + 15)
        cv.part(sh.circle(cx + 65.5 * exact.cos(a), cy + 65.5 * exact.sin(a), 2.0), YELLOW, outline=1.2, shade=0)
    for a, r in ((-135, 8.0), (45, 8.0), (-45, 5.5), (135, 5.5)):
        ra = exact.radians(a)
        twinkle(cv, cx + 66 * exact.cos(ra), cy + 66 * exact.sin(ra), r)
    return cv.sprite(SKY_MATTE)


def button_sheet():
    img = np.full((BUTTON_SHEET[1], BUTTON_SHEET[0], 3), WHITE, dtype=np.uint8)
    for (x, y, w, h), pixels in ((WIDE, wide_highlight()), (SMALL, small_highlight())):
        img[y:y + h, x:x + w] = pixels
    return img


# --- the team ---

def team_member(cv, x, y, skin, hair, shirt, glasses=False, bun=False):
    v = cv.view(x, y)
    v.part(sh.ellipse(0, 30, 17, 12), shirt, shade=0.85)
    if bun:
        v.part(sh.circle(0, -17, 6), hair, shade=0)
    v.part(sh.circle(0, 0, 15), skin, shade=0.88)
    v.part(sh.intersect(sh.circle(0, 0, 15), sh.half_plane(-0.25, 1, 0, -5)), hair, outline=0, shade=0)
    for ex in (-5.5, 5.5):
        v.fill(sh.ellipse(ex, 1, 1.8, 2.4), INK)
        if glasses:
            v.fill(sh.subtract(sh.circle(ex, 1, 4.6), sh.circle(ex, 1, 3.5)), INK)
    if glasses:
        v.stroke([(-1.2, 0.5), (1.2, 0.5)], 1.2)
    v.stroke(sh.bezier((-4.5, 7), (0, 11), (4.5, 7), 8), 1.5)
    v.fill(sh.ellipse(-9, 6, 2.4, 1.5), PINK, opacity=0.7)
    v.fill(sh.ellipse(9, 6, 2.4, 1.5), PINK, opacity=0.7)


def team_portrait():
    """Three of us and both heroes in a little framed snapshot."""
    w, h = 160, 120
    cv = sh.Canvas(w, h)
    frame = sh.box(w / 2, h / 2, w / 2 - 4, h / 2 - 4, r=8)
    cv.part(frame, (250, 210, 120), shade=0)
    photo = sh.box(w / 2, h / 2, w / 2 - 12, h / 2 - 12, r=4)
    cv.fill(photo, SKY_MID)
    cv.fill(sh.intersect(photo, sh.half_plane(0, -1, 0, 82)), SKY_LOW)
    inside = sh.Canvas(w, h)
    team_member(inside, 44, 64, (250, 206, 170), BROWN, RED, bun=True)
    team_member(inside, 80, 60, (214, 160, 118), INK, GREEN, glasses=True)
    team_member(inside, 116, 64, (255, 220, 190), (236, 150, 60), PURPLE)
    art_hero.hero(inside.view(30, 28, scale=0.55), HERO1, look=(1, 0))
    art_hero.hero(inside.view(132, 28, scale=0.55), HERO2, look=(1, 0), mirror=True)
    clip = inside.coverage(photo)
    cv.paint_cov(inside.alpha * clip, inside.rgb / np.maximum(inside.alpha[..., None], 1e-6))
    return cv.sprite(SKY_MATTE)


def ui_pictures():
    return {"heart.png": heart(), "coin.png": coin_sheet(), "buttonSheet.png": button_sheet(),
            "ourface.png": team_portrait()}
