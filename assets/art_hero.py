"""The round flying hero: both players' pose sheets and the window icon."""

import numpy as np

import exact
import shapes as sh
from palette import HERO1, HERO2, INK, OFF_WHITE, SKY_MATTE, WHITE, WING, WING_SHADE

BODY_R = 18.0          # the hero is a ball this big (drawing units = pixels at 1:1)
SHEET_SIZE = (440, 130)
KNOT = (-16.0, -7.5)     # where the headband is tied, at the back of the head
WING_ROOT = (-10.0, 4.0)
TAIL_LAG = 0.85        # how far the tails swing back towards level in a dive or climb
EYES_X = (5.0, 12.5)     # the front eye stays clear of the outline even when it looks forward
EYES_Y = -2.0
DIZZY_EYES_X = (2.0, 12.0)   # spirals need more room than eyes: set wider apart and further back
SPIRAL_WIDTH = 2.0       # pixels: a thinner line blurs into a smudge at this size
SPIRAL_RADII = (0.5, 3.8)
SPIRAL_TURNS = 1.15
FACE_INSET = 1.0         # face features stop this far inside the body's edge
# One sun for every pose, from the upper left of the sheet: the shade falls this way (in sheet
# pixels) whatever the pose's tilt or facing.
LIGHT_SHIFT = (3.0, 3.0)
GLINT = (-8.0, -7.5)     # where the sun catches the ball, in sheet directions from its centre
GLINT_OPACITY = 0.7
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
        n = np.array([-t[1], t[0]]) / max(exact.hypot(*t), 1e-6)
        left.append(tuple(p + n * w / 2))
        right.append(tuple(p - n * w / 2))
    return sh.polygon(left + right[::-1])


def sheet_light(angle, mirror, shift=LIGHT_SHIFT):
    """A shift given in sheet directions, as seen from inside a pose's rotated (and mirrored) view,
    so that shading stays on the same side of the sheet in every pose."""
    c, s = exact.cos(exact.radians(angle)), exact.sin(exact.radians(angle))
    sx, sy = shift
    vx, vy = sx * c + sy * s, -sx * s + sy * c
    return (-vx if mirror else vx), vy


def scarf_tails(cv, col, flutter, bend, light=LIGHT_SHIFT):
    """The headband's two tails, streaming out behind the knot and waving with the flight.

    bend (degrees) swings them back towards the horizontal when the hero dives or climbs,
    the way cloth lags behind a turn."""
    c, s_ = exact.cos(exact.radians(bend)), exact.sin(exact.radians(bend))
    for k, (dy, length, phase, width) in enumerate([(-1.2, 8.0, 0.0, 4.6), (2.0, 6.5, 1.9, 3.8)]):
        n = 6
        s = np.linspace(0.0, 1.0, n)
        xs = KNOT[0] - 1.0 - length * s
        ys = KNOT[1] + dy + s * dy * 0.8 + 1.8 * exact.sin(s * 3.0 + phase + flutter) * s
        xs, ys = (KNOT[0] + (xs - KNOT[0]) * c - (ys - KNOT[1]) * s_,
                  KNOT[1] + (xs - KNOT[0]) * s_ + (ys - KNOT[1]) * c)
        colour = col["scarf"] if k == 0 else sh.darker(col["scarf"], 0.85)
        cv.part(ribbon(list(zip(xs, ys)), np.linspace(width, width * 0.7, n)), colour, shade=0.82,
                shade_shift=light)


def feather_wing(cx, cy, flap, size=1.0):
    """Three rounded feathers fanning back from (cx, cy); flap tilts them up (negative) or down."""
    feathers = []
    for length, spread in ((10.5, -30.0), (9.0, 0.0), (7.0, 28.0)):
        a = exact.radians(180.0 + flap + spread)
        L = length * size
        ex, ey = cx + exact.cos(a) * L * 0.55, cy + exact.sin(a) * L * 0.55
        feathers.append(sh.ellipse(ex, ey, L * 0.62, 2.7 * size, angle=exact.degrees(a)))
    return sh.blob(*feathers, k=2.0)


def ball():
    return sh.circle(0.0, 0.0, BODY_R)


def headband():
    """A band round the top of the head, bowed by the ball's curve."""
    return sh.intersect(ball(), sh.subtract(sh.circle(2.0, 46.0, 64.0), sh.circle(2.0, 46.0, 58.5)))


def body(col, cv, knot=True, light=LIGHT_SHIFT):
    cv.part(ball(), col["body"], shade=0.84, shade_shift=tuple(1.15 * v for v in light))
    cv.fill(sh.intersect(ball(), sh.ellipse(6.0, 11.0, 13.0, 8.5)), col["belly"])
    cv.part(headband(), col["scarf"], outline=1.5, shade=0.8, shade_shift=tuple(0.6 * v for v in light))
    if knot:
        cv.part(sh.ellipse(KNOT[0], KNOT[1], 3.0, 3.4), sh.darker(col["scarf"], 0.9), outline=1.5, shade=0)


def glint(sheet_view):
    """Where the sun catches the ball: painted in sheet directions, so it sits in the same place
    on every pose, brightening whatever part of the hero turns towards it."""
    gx, gy = GLINT
    spot = sh.intersect(ball(), sh.ellipse(gx, gy, 4.0, 2.4, angle=-45.0))
    sheet_view.fill(spot, OFF_WHITE, opacity=GLINT_OPACITY)
    sheet_view.fill(sh.intersect(ball(), sh.circle(gx - 3.6, gy + 5.2, 1.2)), OFF_WHITE, opacity=GLINT_OPACITY)


def face_area():
    return sh.grow(ball(), -FACE_INSET)


def eyes(cv, look, face, fx=0.0):
    lx, ly = look
    for ex in (EYES_X[0] + fx, EYES_X[1] + fx):
        x, y = ex + lx * 0.9, EYES_Y + ly * 1.0
        if face == "sleepy":
            cv.stroke(sh.bezier((x - 2.8, y + 0.5), (x, y + 3.0), (x + 2.8, y + 0.5), 8), 1.5)
            continue
        ry = 4.8 if face == "wide" else 4.2
        cv.fill(sh.ellipse(x, y, 2.9, ry), INK)
        cv.fill(sh.circle(x + 0.9, y - 1.7, 1.25), OFF_WHITE)
    if face == "worried":
        for ex, tilt in ((EYES_X[0] + fx, 1.2), (EYES_X[1] + fx, -1.2)):
            cv.stroke([(ex - 2.6, -9.0 - tilt), (ex + 2.6, -9.0 + tilt)], 1.4)


def spiral_eye(cv, x, y):
    """A dazed eye: one clean spiral of 2 px line, centred on where the eye would be."""
    t = np.linspace(0.0, 2 * np.pi * SPIRAL_TURNS, 48)
    r = SPIRAL_RADII[0] + (SPIRAL_RADII[1] - SPIRAL_RADII[0]) * t / t[-1]
    px, py = exact.cos(t) * r, exact.sin(t) * r
    px += x - (px.max() + px.min()) / 2
    py += y - (py.max() + py.min()) / 2
    cv.stroke(list(zip(px, py)), SPIRAL_WIDTH)


def dizzy_eyes(cv, fx=0.0):
    for ex in DIZZY_EYES_X:
        spiral_eye(cv, ex + fx, EYES_Y)


def mouth(cv, col, face, fx=0.0, front=False):
    mx = (EYES_X[0] + EYES_X[1]) / 2 + fx
    if front:
        for side in (-1, 1):
            cv.fill(sh.ellipse(mx + side * 8.2, 4.0, 2.6, 1.8), col["cheek"], opacity=0.85)
    else:
        cv.fill(sh.ellipse(mx - 8.75, 4.2, 2.8, 1.8), col["cheek"], opacity=0.85)
        cv.fill(sh.ellipse(mx + 6.0, 3.6, 1.6, 1.7), col["cheek"], opacity=0.85)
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


def features(v, col, look, face, fx=0.0, front=False):
    """Mouth, cheeks and eyes, painted on their own and laid on the body only inside its outline."""
    layer = v.layer()
    mouth(layer, col, face, fx, front)
    if face == "dizzy":
        dizzy_eyes(layer, fx)
    else:
        eyes(layer, look, face, fx)
    v.lay(layer, face_area())


def hero(cv, col, angle=0.0, look=(1, 0), wing=-20.0, face="happy", mirror=False, flutter=0.0):
    """Paint the hero into a view whose origin is the centre of its body."""
    v = cv.view(angle=angle, mirror=mirror)
    light = sheet_light(angle, mirror)
    scarf_tails(v, col, flutter + angle * 0.03, -angle * TAIL_LAG, light)
    body(col, v, light=light)
    glint(cv)
    features(v, col, look, face)
    w = feather_wing(WING_ROOT[0], WING_ROOT[1], wing, 0.95)
    v.part(w, WING, shade=0.0)
    wx, wy = sheet_light(angle, mirror, (1.4, 2.0))
    v.fill(sh.intersect(w, lambda X, Y: -sh.shifted(w, -wx, -wy)(X, Y)), WING_SHADE)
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
    glint(cv)
    features(cv, col, (0, 0), face, -(EYES_X[0] + EYES_X[1]) / 2, front=True)


def icon(size=32):
    """The window icon: the hero's face filling a 32 x 32 square."""
    cv = sh.Canvas(size, size)
    face_on(cv.view(size / 2, size / 2, scale=(size - 3.0) / (2 * BODY_R + 4.0)), HERO1)
    # the icon sits on title bars and task bars of any colour: its rim is matted into the ink
    # outline rather than onto the sky, so no pale blue fringe rings the face
    return cv.sprite(INK)


def hero_sheets():
    return {"character.png": sheet(HERO1), "character1.png": sheet(HERO2)}
