"""The round flying hero: both players' pose sheets and the window icon."""

import numpy as np

import shapes as sh
from palette import HERO1, HERO2, INK, OFF_WHITE, SKY_MATTE, WHITE, WING, WING_SHADE

BODY_R = 18.0          # the hero is a ball this big (drawing units = pixels at 1:1)
SHEET_SIZE = (440, 130)
KNOT = (-16.0, -7.5)     # where the headband is tied, at the back of the head
WING_ROOT = (-10.0, 4.0)
TAIL_LAG = 0.85        # how far the tails swing back towards level in a dive or climb
EYES_X = (6.0, 14.5)
EYES_Y = -2.0
HERO_CENTRE = (29.5, 24.0)   # inside each pose, so the body sits in the 52 x 45 hit box

# Where each pose sits on the sheet (x, y, w, h), and how the hero holds itself.
# angle: degrees clockwise (nose down is positive); look: pupils' shift;
# wing: flap angle; face: expression; mirror: facing left.
POSES = [
    ("level",        (5, 10, 60, 60),   dict(angle=0,   look=(1, 0),   wing=-20, face="happy")),
    ("forward_down", (68, 10, 60, 60),  dict(angle=28,  look=(1, 1),   wing=-45, face="happy")),
    ("down",         (136, 10, 59, 60), dict(centre=(29.0, 26.0), angle=50, look=(0.5, 1.2), wing=-60, face="wide")),
    ("forward_up",   (196, 10, 59, 60), dict(centre=(30.5, 24.0), angle=-28, look=(1, -1),  wing=10,  face="happy")),
    ("up",           (260, 4, 60, 60),  dict(centre=(30.5, 24.5), angle=-55, look=(0.5, -1.2), wing=25, face="wide")),
    ("backward",     (5, 70, 60, 60),   dict(angle=-12, look=(1, 0),   wing=20,  face="worried",
                                             mirror=True)),
    ("hit",          (380, 10, 53, 60), dict(centre=(27.0, 26.5), angle=18,  look=(0, 0),   wing=35,  face="dizzy")),
]


def ribbon(centre, widths):
    """A strip of cloth along a centreline, for the scarf's fluttering tails."""
    pts = np.asarray(centre, dtype=float)
    left, right = [], []
    for i, (p, w) in enumerate(zip(pts, widths)):
        a = pts[max(i - 1, 0)]
        b = pts[min(i + 1, len(pts) - 1)]
        t = b - a
        n = np.array([-t[1], t[0]]) / max(np.hypot(*t), 1e-6)
        left.append(tuple(p + n * w / 2))
        right.append(tuple(p - n * w / 2))
    return sh.polygon(left + right[::-1])


def scarf_tails(cv, col, flutter, bend):
    """The headband's two tails, streaming out behind the knot and waving with the flight.

    bend (degrees) swings them back towards the horizontal when the hero dives or climbs,
    the way cloth lags behind a turn."""
    c, s_ = np.cos(np.radians(bend)), np.sin(np.radians(bend))
    for k, (dy, length, phase, width) in enumerate([(-1.2, 8.0, 0.0, 4.6), (2.0, 6.5, 1.9, 3.8)]):
        n = 6
        s = np.linspace(0.0, 1.0, n)
        xs = KNOT[0] - 1.0 - length * s
        ys = KNOT[1] + dy + s * dy * 0.8 + 1.8 * np.sin(s * 3.0 + phase + flutter) * s
        xs, ys = (KNOT[0] + (xs - KNOT[0]) * c - (ys - KNOT[1]) * s_,
                  KNOT[1] + (xs - KNOT[0]) * s_ + (ys - KNOT[1]) * c)
        colour = col["scarf"] if k == 0 else sh.darker(col["scarf"], 0.85)
        cv.part(ribbon(list(zip(xs, ys)), np.linspace(width, width * 0.7, n)), colour, shade=0.82)


def feather_wing(cx, cy, flap, size=1.0):
    """Three rounded feathers fanning back from (cx, cy); flap tilts them up (negative) or down."""
    feathers = []
    for length, spread in ((10.5, -30.0), (9.0, 0.0), (7.0, 28.0)):
        a = np.radians(180.0 + flap + spread)
        L = length * size
        ex, ey = cx + np.cos(a) * L * 0.55, cy + np.sin(a) * L * 0.55
        feathers.append(sh.ellipse(ex, ey, L * 0.62, 2.7 * size, angle=np.degrees(a)))
    return sh.blob(*feathers, k=2.0)


def ball():
    return sh.circle(0.0, 0.0, BODY_R)


def headband():
    """A band round the top of the head, bowed by the ball's curve."""
    return sh.intersect(ball(), sh.subtract(sh.circle(2.0, 46.0, 64.0), sh.circle(2.0, 46.0, 58.5)))


def body(col, cv, knot=True):
    cv.part(ball(), col["body"], shade=0.84, shade_shift=(3.5, 3.5))
    cv.fill(sh.intersect(ball(), sh.ellipse(6.0, 11.0, 13.0, 8.5)), col["belly"])
    # a soft glint where the sun catches the ball
    cv.fill(sh.ellipse(-8.5, -5.0, 4.0, 2.4, angle=-55.0), sh.lighter(col["body"], 0.6))
    cv.fill(sh.circle(-11.6, 0.2, 1.2), sh.lighter(col["body"], 0.6))
    cv.part(headband(), col["scarf"], outline=1.5, shade=0.8, shade_shift=(0.0, -1.8))
    if knot:
        cv.part(sh.ellipse(KNOT[0], KNOT[1], 3.0, 3.4), sh.darker(col["scarf"], 0.9), outline=1.5, shade=0)


def eyes(cv, look, face, fx=0.0):
    lx, ly = look
    for ex in (EYES_X[0] + fx, EYES_X[1] + fx):
        x, y = ex + lx * 0.9, EYES_Y + ly * 1.0
        if face == "sleepy":
            cv.stroke(sh.bezier((x - 2.8, y + 0.5), (x, y + 3.0), (x + 2.8, y + 0.5), 8), 1.5)
            continue
        if face == "dizzy":
            spiral = [(x + np.cos(t) * t * 0.5, y + np.sin(t) * t * 0.5)
                      for t in np.linspace(0.0, 4.2 * np.pi, 30)]
            cv.stroke(spiral, 1.3)
            continue
        ry = 4.8 if face == "wide" else 4.2
        cv.fill(sh.ellipse(x, y, 2.9, ry), INK)
        cv.fill(sh.circle(x + 0.9, y - 1.7, 1.25), OFF_WHITE)
    if face == "worried":
        for ex, tilt in ((EYES_X[0] + fx, 1.2), (EYES_X[1] + fx, -1.2)):
            cv.stroke([(ex - 2.6, -9.0 - tilt), (ex + 2.6, -9.0 + tilt)], 1.4)


def mouth(cv, col, face, fx=0.0, front=False):
    mx = (EYES_X[0] + EYES_X[1]) / 2 + fx
    if front:
        for side in (-1, 1):
            cv.fill(sh.ellipse(mx + side * 8.2, 4.0, 2.6, 1.8), col["cheek"], opacity=0.85)
    else:
        cv.fill(sh.ellipse(mx - 8.75, 4.2, 2.8, 1.8), col["cheek"], opacity=0.85)
        cv.fill(sh.ellipse(mx + 7.35, 3.6, 1.6, 1.7), col["cheek"], opacity=0.85)
    if face == "happy":
        cv.stroke(sh.bezier((mx - 3.5, 5.0), (mx, 9.2), (mx + 3.5, 5.0), 9), 1.7)
    elif face == "wide":
        cv.fill(sh.ellipse(mx, 6.6, 2.8, 2.2), INK)
        cv.fill(sh.ellipse(mx, 7.7, 1.6, 0.9), col["cheek"])
    elif face == "sleepy":
        cv.fill(sh.ellipse(mx, 7.0, 1.6, 1.3), INK)
    elif face == "worried":
        cv.stroke(sh.bezier((mx - 3.4, 7.8), (mx, 4.4), (mx + 3.4, 7.8), 9), 1.7)
    else:  # dizzy: a dazed little "o" with the tongue out
        cv.fill(sh.ellipse(mx, 6.8, 2.5, 2.7), INK)
        cv.fill(sh.ellipse(mx + 0.8, 8.5, 1.5, 1.2), col["cheek"])


def dizzy_stars(cv):
    for x, y, r in ((-15.0, -17.0, 4.2), (2.0, -21.0, 3.4), (19.5, -17.5, 4.0)):
        cv.part(sh.star(x, y, r, r * 0.48), (255, 214, 60), outline=1.4, shade=0)


def hero(cv, col, angle=0.0, look=(1, 0), wing=-20.0, face="happy", mirror=False, flutter=0.0):
    """Paint the hero into a view whose origin is the centre of its body."""
    v = cv.view(angle=angle, mirror=mirror)
    scarf_tails(v, col, flutter + angle * 0.03, -angle * TAIL_LAG)
    body(col, v)
    mouth(v, col, face)
    eyes(v, look, face)
    w = feather_wing(WING_ROOT[0], WING_ROOT[1], wing, 0.95)
    v.part(w, WING, shade=0.0)
    v.fill(sh.intersect(w, lambda X, Y: -sh.shifted(w, -1.4, -2.0)(X, Y)), WING_SHADE)
    if face == "dizzy":
        dizzy_stars(cv.view())


def pose_pixels(col, rect, pose):
    x, y, w, h = rect
    pose = dict(pose)
    centre = pose.pop("centre", HERO_CENTRE)
    cv = sh.Canvas(w, h)
    hero(cv.view(*centre), col, **pose)
    return cv.sprite(SKY_MATTE)


def sheet(col):
    img = np.full((SHEET_SIZE[1], SHEET_SIZE[0], 3), WHITE, dtype=np.uint8)
    for _, rect, pose in POSES:
        x, y, w, h = rect
        img[y:y + h, x:x + w] = pose_pixels(col, rect, pose)
    return img


def face_on(cv, col, face="happy"):
    """The hero looking straight at us, for the icon and the team portrait."""
    body(col, cv, knot=False)
    fx = -(EYES_X[0] + EYES_X[1]) / 2
    mouth(cv, col, face, fx, front=True)
    eyes(cv, (0, 0), face, fx)


def icon(size=32):
    """The window icon: the hero's face filling a 32 x 32 square."""
    cv = sh.Canvas(size, size)
    face_on(cv.view(size / 2, size / 2, scale=(size - 3.0) / (2 * BODY_R + 4.0)), HERO1)
    return cv.sprite(SKY_MATTE)


def hero_sheets():
    return {"character.png": sheet(HERO1), "character1.png": sheet(HERO2)}
