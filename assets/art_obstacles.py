"""The obstacle sheet: everything else that flies, one sprite per rectangle, all facing the hero."""

import numpy as np

import exact
import shapes as sh
from palette import (BLUE, BROWN, CLOUD_SHADE, GREEN, INK, OFF_WHITE, PINK, PURPLE, RED, SKY_MATTE,
                     STORM, TEAL, WHITE, WOOD, YELLOW)

SHEET_SIZE = (710, 523)
BIG_SHADE = (5.0, 5.0)      # bigger sprites get a broader shaded crescent
GLASS = (150, 214, 250)
STEEL = (168, 176, 200)
FLAME_OUT = (255, 120, 40)
FLAME_IN = (255, 226, 90)
RAIN = (96, 160, 240)
PAPER = (255, 226, 112)


def highlight(cv, shape, colour, k=0.55):
    """A sunny gleam, clipped to the part it lies on."""
    cv.fill(shape, sh.lighter(colour, k))


def sectors(cx, cy, period_deg, width_deg, offset_deg=0.0):
    """Wedges fanning out from (cx, cy), for umbrella and parachute panels."""
    period, width, off = exact.radians(period_deg), exact.radians(width_deg), exact.radians(offset_deg)

    def f(X, Y):
        dx, dy = X - cx, Y - cy
        a = (exact.arctan2(dy, dx) - off) % period
        return (np.abs(a - period / 2) - width / 2) * exact.hypot(dx, dy)
    return f


def gores(cx, halfwidth, count, offset=0.0):
    """Bands that follow a round envelope's curve: u is the angle round its vertical axis."""
    def f(X, Y):
        hw = np.maximum(halfwidth(Y), 1.0)
        u = exact.arcsin(np.clip((X - cx) / hw, -1, 1)) / np.pi * count + offset
        band = np.abs((u % 1.0) - 0.5) - 0.25
        return band * hw * np.pi / count * exact.cos(np.clip((X - cx) / hw, -1, 1) * 1.2)
    return f


def scallops(x0, x1, y, r, count):
    """A row of bites along a canopy's hem."""
    xs = np.linspace(x0, x1, count + 1)
    return sh.union(*[sh.circle(x, y, r) for x in xs])


# --- balloons ---

def balloon_shape(cx, cy, rx, ry):
    return sh.blob(sh.ellipse(cx, cy, rx, ry), sh.ellipse(cx, cy + ry * 0.55, rx * 0.5, ry * 0.5), k=ry * 0.3)


def balloon(cv, colour, cx, cy, rx, ry, string_to=None, knot=True):
    body = balloon_shape(cx, cy, rx, ry)
    bottom = cy + ry + 1.0
    if string_to is not None:
        sx, sy = string_to
        mid = ((cx + sx) / 2 + 3.0, (bottom + sy) / 2)
        cv.stroke(sh.bezier((cx, bottom + 2), mid, (sx, sy), 10), 1.6)
    if knot:
        cv.part(sh.polygon([(cx - 3.2, bottom + 3.5), (cx + 3.2, bottom + 3.5), (cx, bottom - 1)]),
                sh.darker(colour, 0.85), outline=1.6, shade=0)
    cv.part(body, colour, shade=0.8, shade_shift=(rx * 0.2, ry * 0.2))
    highlight(cv, sh.ellipse(cx - rx * 0.42, cy - ry * 0.42, rx * 0.2, ry * 0.32, angle=35), colour, 0.6)
    highlight(cv, sh.circle(cx - rx * 0.62, cy - ry * 0.02, rx * 0.07), colour, 0.6)


def red_balloon(cv):
    balloon(cv, RED, 30, 29, 26, 26.5)
    cv.stroke(sh.bezier((30, 62), (35, 68), (28, 76), 10), 1.7)


def blue_balloon(cv):
    balloon(cv, BLUE, 30, 29, 26, 26.5)
    cv.stroke(sh.bezier((30, 62), (24, 69), (31, 76), 10), 1.7)


def balloon_bunch(cv):
    tie = (31.0, 69.0)
    balloon(cv, YELLOW, 46, 19, 13, 15.5, string_to=tie)
    balloon(cv, GREEN, 16, 21, 13, 15.5, string_to=tie)
    balloon(cv, PINK, 31, 33, 14, 16, string_to=tie)
    bow = sh.union(sh.polygon([(31, 69), (23, 64), (24, 74)]), sh.polygon([(31, 69), (39, 64), (38, 74)]))
    cv.stroke(sh.bezier((31, 70), (34, 74), (30, 78), 8), 1.6)
    cv.part(bow, PURPLE, outline=1.6, shade=0)
    cv.part(sh.circle(31, 69, 2.2), sh.darker(PURPLE, 0.85), outline=1.4, shade=0)


# --- kite ---

def kite(cv):
    top, right, bottom, left = (30, 3), (57, 25), (30, 60), (3, 25)
    diamond = sh.polygon([top, right, bottom, left])
    cv.stroke(sh.bezier((30, 60), (40, 70), (28, 82), 12), 1.7)
    for y, x in ((68, 34.0), (77, 30.5)):
        bow = sh.union(sh.polygon([(x, y), (x - 6, y - 4), (x - 6, y + 4)]),
                       sh.polygon([(x, y), (x + 6, y - 4), (x + 6, y + 4)]))
        cv.part(bow, YELLOW, outline=1.5, shade=0)
    cv.part(diamond, TEAL, shade=0)
    # four panels in two colours, split along the spars
    vertical = sh.half_plane(-1, 0, 30, 0)
    across = sh.half_plane(0, 1, 0, 25)
    cv.fill(sh.intersect(diamond, vertical, across), OFF_WHITE)
    cv.fill(sh.intersect(diamond, lambda X, Y: -vertical(X, Y), lambda X, Y: -across(X, Y)), OFF_WHITE)
    cv.fill(sh.intersect(diamond, sh.half_plane(-1, -1.2, 38, 30), sh.half_plane(1, -1.2, 22, 30)),
            sh.darker(TEAL, 0.8), opacity=0.35)
    cv.stroke([top, bottom], 1.6)
    cv.stroke([left, right], 1.6)
    cv.part(sh.circle(30, 25, 2.6), WOOD, outline=1.4, shade=0)


# --- birds ---

# A raised bird wing: shoulder, leading edge, then feather tips and notches back to the root.
WING_UP = [(33, 31), (35, 17), (41, 4), (46, 11), (52, 4), (55, 13), (62, 9), (60, 19),
           (66, 21), (55, 33)]
WING_FLAP_AXIS = 33.0      # the down-stroke wing is the raised one folded about this line


def bird_wing(wings_up, dx=0.0, squash=1.0):
    if wings_up:
        pts = [(x + dx, WING_FLAP_AXIS + (y - WING_FLAP_AXIS) * squash) for x, y in WING_UP]
    else:
        pts = [(x + dx, WING_FLAP_AXIS + (WING_FLAP_AXIS - y) * 0.76 * squash) for x, y in WING_UP]
    return sh.grow(sh.polygon(pts), 1.2)


def bird(cv, wings_up):
    colour, belly = RED, (255, 196, 150)
    wing_colour = sh.darker(RED, 0.82)
    body = sh.blob(sh.ellipse(44, 35, 22, 16), sh.circle(24, 30, 14), k=6)
    tail = sh.polygon([(60, 31), (74, 23), (75, 34), (71, 43), (60, 41)])
    cv.part(bird_wing(wings_up, 8.0, 0.8), sh.darker(wing_colour, 0.85), shade=0)
    cv.part(tail, wing_colour, shade=0.85)
    cv.stroke([(63, 35), (71, 30)], 1.3)
    cv.part(body, colour, shade=0.82, shade_shift=(4, 4))
    cv.fill(sh.intersect(body, sh.ellipse(34, 45, 14, 9)), belly)
    # a jaunty crest and a cross little face
    cv.part(sh.polygon([(21, 18), (26, 6), (30, 17)]), colour, outline=1.8, shade=0)
    cv.part(sh.polygon([(13, 26), (3, 32), (13, 36)]), (255, 178, 40), outline=1.8, shade=0.8)
    cv.fill(sh.circle(19.5, 26, 4.0), OFF_WHITE)
    cv.fill(sh.circle(18.2, 26.6, 2.3), INK)
    cv.stroke([(14, 20), (24, 23)], 2.0)
    wing = bird_wing(wings_up)
    cv.part(wing, wing_colour, shade=0.85, shade_shift=(2.5, 2.5))
    root = (44, 32)
    for x, y in WING_UP[4:7:2]:
        tip_y = y if wings_up else WING_FLAP_AXIS + (WING_FLAP_AXIS - y) * 0.76
        cv.stroke([root, (x - 2, tip_y + (5 if wings_up else -5))], 1.2, colour=sh.darker(RED, 0.55))


def bird_up(cv):
    bird(cv, True)


def bird_down(cv):
    bird(cv, False)


# --- paper plane ---

def paper_plane(cv):
    nose = (3, 33)
    far_wing = sh.polygon([nose, (74, 3), (56, 34)])
    keel = sh.polygon([nose, (56, 34), (66, 57), (44, 46)])
    near_wing = sh.polygon([nose, (75, 24), (58, 40)])
    cv.part(far_wing, sh.mix(PAPER, (200, 170, 120), 0.45), shade=0)
    cv.part(keel, sh.darker(PAPER, 0.72), shade=0)
    cv.part(near_wing, PAPER, shade=0)
    cv.fill(sh.polygon([(40, 22), (62, 14), (64, 18), (44, 26)]), RED)
    cv.stroke([nose, (58, 40)], 1.3)
    cv.fill(sh.intersect(keel, sh.polyline([(28, 42), (44, 46)], 0.55)), sh.mix(PAPER, INK, 0.5))


# --- umbrella and parachute ---

UMBRELLA_RIBS = 6          # ribs fan out from the tip to the points of the hem


def umbrella(cv):
    cx, cy, r = 32.0, 38.0, 29.0
    tip = (cx, cy - r)
    dome = sh.intersect(sh.circle(cx, cy, r), sh.half_plane(0, 1, 0, cy))
    canopy = sh.subtract(dome, scallops(cx - r, cx + r, cy + 3.5, 6.0, 4))
    cv.stroke([(cx, 12), (cx, 71)], 4.4)
    cv.fill(sh.polyline([(cx, 12), (cx, 71)], 0.9), BROWN)
    cv.stroke(sh.bezier((cx, 70), (cx, 79), (cx + 8, 77), 8) + [(cx + 8.5, 72)], 2.8)
    cv.part(sh.circle(cx, 7.5, 2.6), YELLOW, outline=1.6, shade=0)
    cv.part(canopy, BLUE, shade=0.82)
    # panels between the ribs, every other one white, each a wedge from the tip to the hem's points
    points = [(x, cy) for x in np.linspace(cx - r, cx + r, UMBRELLA_RIBS - 1)]
    reach = 3.0
    for k in range(0, len(points) - 1, 2):
        (x0, y0), (x1, y1) = points[k], points[k + 1]
        wedge = sh.polygon([tip, (tip[0] + (x0 - tip[0]) * reach, tip[1] + (y0 - tip[1]) * reach),
                            (tip[0] + (x1 - tip[0]) * reach, tip[1] + (y1 - tip[1]) * reach)])
        panel = sh.intersect(canopy, wedge)
        cv.fill(panel, OFF_WHITE)
        cv.fill(sh.intersect(panel, lambda X, Y: -sh.shifted(canopy, -3, -3)(X, Y)), CLOUD_SHADE)
    inside = sh.grow(canopy, -0.6)
    for x, y in points[1:-1]:
        cv.fill(sh.intersect(inside, sh.segment(tip[0], tip[1], x, y + 4, 0.55)), sh.mix(BLUE, INK, 0.55))
    highlight(cv, sh.intersect(canopy, sh.ellipse(cx - 12, cy - 20, 6, 3, angle=-35)), BLUE, 0.5)


def parachute(cv):
    cx = 32.0
    dome = sh.intersect(sh.ellipse(cx, 29, 29, 26), sh.half_plane(0, 1, 0, 29))
    canopy = sh.subtract(dome, scallops(cx - 29, cx + 29, 32.5, 5.0, 5))
    crate = sh.box(cx, 66, 11.5, 10, r=1.5)
    for (x0, y0), (x1, y1) in (((5, 29), (21.5, 57)), ((19, 30), (24, 57)),
                               ((45, 30), (40, 57)), ((59, 29), (42.5, 57))):
        cv.stroke([(x0, y0), (x1, y1)], 1.3)
    cv.part(canopy, GREEN, shade=0.82)
    cv.fill(sh.intersect(canopy, sh.stripes(23.2, 7.0, 0, cx - 3.5 - 11.6)), OFF_WHITE)
    highlight(cv, sh.intersect(canopy, sh.ellipse(cx - 11, 13, 6, 3, angle=-25)), GREEN, 0.5)
    cv.part(crate, WOOD, shade=0.82)
    cv.stroke([(cx - 10, 57.5 + 3), (cx + 10, 57.5 + 3)], 1.0, colour=sh.mix(WOOD, INK, 0.45))
    cv.stroke([(cx - 10, 72.5), (cx + 10, 72.5)], 1.0, colour=sh.mix(WOOD, INK, 0.45))
    cv.stroke([(cx - 9, 59.5), (cx + 9, 74)], 2.0, colour=sh.mix(WOOD, INK, 0.35))
    cv.stroke([(cx + 9, 59.5), (cx - 9, 74)], 2.0, colour=sh.mix(WOOD, INK, 0.35))


# --- small fliers ---

def bee(cv, wings_up):
    body = sh.ellipse(28, 21.5, 14.5, 9.5)
    head = sh.circle(13, 21, 8.2)
    wing_colour = (216, 236, 252)
    if wings_up:
        wings = [sh.ellipse(27, 9.5, 6, 7, angle=-15), sh.ellipse(36, 10, 5.5, 6.5, angle=22)]
    else:
        wings = [sh.ellipse(33, 10, 10, 4.5, angle=-28), sh.ellipse(38, 13, 8.5, 4, angle=-8)]
    for w in wings[::-1]:
        cv.part(w, wing_colour, outline=1.6, shade=0)
    cv.part(sh.polygon([(41, 19.5), (49, 23), (41, 26.5)]), INK, outline=0, shade=0)
    cv.part(body, YELLOW, shade=0.82)
    cv.fill(sh.intersect(body, sh.stripes(9.0, 4.2, 0, 24.5)), INK)
    for tip in ((5.5, 4.5), (10.5, 3.0)):
        cv.stroke([(11, 14), tip], 1.5)
        cv.fill(sh.circle(tip[0], tip[1], 1.9), INK)
    cv.part(head, YELLOW, shade=0.85)
    cv.fill(sh.circle(10, 20, 3.2), INK)
    cv.fill(sh.circle(10.8, 18.9, 1.1), OFF_WHITE)
    cv.stroke(sh.bezier((8, 25.5), (10.5, 27.5), (13.5, 25.5), 6), 1.3)
    highlight(cv, sh.ellipse(24, 15.5, 5, 2, angle=-8), YELLOW, 0.6)


def bee_a(cv):
    bee(cv, True)


def bee_b(cv):
    bee(cv, False)


def bat(cv, wings_up):
    w = cv.w
    colour = PURPLE
    cx = w / 2
    if wings_up:
        body_y = 24.0
        wing_l = [(cx - 4, body_y - 4), (4, 4), (3.5, 18), (8, 16), (11, 24), (17, 21), (cx - 3, body_y + 4)]
    else:
        body_y = 15.0
        wing_l = [(cx - 4, body_y - 3), (3.5, 7), (4, 19), (9, 15), (12, 22), (18, 18), (cx - 3, body_y + 4)]
    wing_r = [(w - x, y) for x, y in wing_l]
    membrane = sh.darker(colour, 0.8)
    cv.part(sh.polygon(wing_l), membrane, outline=1.8, shade=0)
    cv.part(sh.polygon(wing_r[::-1]), membrane, outline=1.8, shade=0)
    for pts in (wing_l, wing_r):
        cv.stroke([pts[0], pts[3]], 1.0, colour=sh.darker(colour, 0.55))
        cv.stroke([pts[0], pts[5]], 1.0, colour=sh.darker(colour, 0.55))
    ears = sh.union(sh.polygon([(cx - 7, body_y - 4), (cx - 6, body_y - 12), (cx - 1, body_y - 6)]),
                    sh.polygon([(cx + 7, body_y - 4), (cx + 6, body_y - 12), (cx + 1, body_y - 6)]))
    body = sh.blob(sh.ellipse(cx, body_y + 1, 7.5, 8.5), ears, k=2)
    cv.part(body, colour, shade=0.82)
    cv.fill(sh.circle(cx - 3, body_y - 0.5, 2.4), YELLOW)
    cv.fill(sh.circle(cx + 3, body_y - 0.5, 2.4), YELLOW)
    cv.fill(sh.circle(cx - 2.6, body_y - 0.2, 1.2), INK)
    cv.fill(sh.circle(cx + 2.6, body_y - 0.2, 1.2), INK)
    cv.fill(sh.polygon([(cx - 2.5, body_y + 3.5), (cx - 0.8, body_y + 3.5), (cx - 1.6, body_y + 6)]), OFF_WHITE)
    cv.fill(sh.polygon([(cx + 2.5, body_y + 3.5), (cx + 0.8, body_y + 3.5), (cx + 1.6, body_y + 6)]), OFF_WHITE)


def bat_up(cv):
    bat(cv, True)


def bat_spread(cv):
    bat(cv, False)


# --- long and big things ---

def toy_arrow(cv):
    y = 7.5
    for s in (-1, 1):
        feather = sh.polygon([(95, y), (103, y + s * 5.0), (116.5, y + s * 5.2), (110, y)])
        cv.part(feather, GREEN, outline=1.6, shade=0)
    cv.part(sh.box(58, y, 48, 1.9, r=1.0), WOOD, outline=1.6, shade=0)
    cv.fill(sh.intersect(sh.box(58, y, 48, 1.9, r=1.0), sh.stripes(12, 5, 0, 0)), RED)
    cv.part(sh.box(11.5, y, 2.5, 2.6, r=0.8), RED, outline=1.6, shade=0)
    cup = sh.intersect(sh.ellipse(10.5, y, 7.5, 5.2), sh.half_plane(1, 0, 9.5, 0))
    cv.part(cup, RED, outline=1.6, shade=0.8, shade_shift=(0, 2))


def hot_air_balloon(cv):
    cx, cy, r = 33.5, 36.0, 30.0
    throat_y = 86.0

    def halfwidth(Y):
        round_part = np.sqrt(np.clip(r * r - (Y - cy) ** 2, 0, None))
        taper = np.interp(Y, [cy, cy + 26, throat_y], [r, 22.0, 8.0])
        return np.where(Y < cy, round_part, np.maximum(np.minimum(taper, round_part + 40 * (Y > cy)), 0))

    envelope = sh.blob(sh.circle(cx, cy, r),
                       sh.polygon([(cx - r * 0.93, cy + 10), (cx + r * 0.93, cy + 10),
                                   (cx + 8, throat_y), (cx - 8, throat_y)]), k=8)
    basket = sh.box(cx, 109.5, 10.5, 7.0, r=2.0)
    for x0, x1 in ((cx - 7, cx - 9.5), (cx + 7, cx + 9.5), (cx - 2.5, cx - 3.5), (cx + 2.5, cx + 3.5)):
        cv.stroke([(x0, throat_y - 1), (x1, 103.5)], 1.3)
    cv.part(sh.ellipse(cx, 96.5, 3.2, 5.5), FLAME_OUT, outline=1.4, shade=0)
    cv.fill(sh.ellipse(cx, 97.5, 1.6, 3.2), FLAME_IN)
    cv.part(envelope, PINK, shade=0.8, shade_shift=BIG_SHADE)
    cv.fill(sh.intersect(envelope, gores(cx, halfwidth, 6, 0.5)), YELLOW)
    cv.fill(sh.intersect(envelope, gores(cx, halfwidth, 6, 0.5), lambda X, Y: -sh.shifted(envelope, -5, -5)(X, Y)),
            sh.darker(YELLOW, 0.82))
    cv.part(sh.intersect(envelope, sh.box(cx, 81.5, 20, 4.5)), BLUE, outline=1.4, shade=0)
    highlight(cv, sh.ellipse(cx - 15, cy - 15, 4.5, 8, angle=40), PINK, 0.6)
    cv.part(basket, WOOD, shade=0.8)
    cv.fill(sh.intersect(basket, sh.stripes(5, 1.2, 90, 0)), sh.darker(WOOD, 0.75))
    cv.part(sh.box(cx, 103.5, 12, 2.0, r=1.0), BROWN, outline=1.5, shade=0)


def airship(cv):
    env = sh.ellipse(128, 31, 122, 28)
    fins = [sh.polygon([(206, 14), (246, 4), (260, 6), (250, 28)]),
            sh.polygon([(206, 48), (246, 58), (260, 56), (250, 34)])]
    side_fin = sh.polygon([(212, 31), (244, 23), (258, 25), (258, 37), (244, 39)])
    gondola = sh.box(116, 70, 34, 8.5, r=6)
    for x in (92, 140):
        cv.stroke([(x, 56), (x + 2, 63)], 2.2)
    for f in fins:
        cv.part(f, sh.darker(PURPLE, 0.9), shade=0.85)
    cv.part(gondola, YELLOW, shade=0.82)
    for x in range(94, 142, 12):
        cv.part(sh.circle(x, 69.5, 3.2), GLASS, outline=1.4, shade=0)
    cv.part(sh.box(155, 70, 4, 2.0, r=1), STEEL, outline=1.4, shade=0)
    cv.part(sh.ellipse(161, 70, 2.4, 10), (200, 210, 230), outline=1.4, shade=0)
    cv.part(env, PURPLE, shade=0.8, shade_shift=(6, 6))
    cv.fill(sh.intersect(env, sh.box(128, 31, 130, 5.0)), YELLOW)
    cv.fill(sh.intersect(env, sh.box(128, 31, 130, 5.0), lambda X, Y: -sh.shifted(env, -6, -6)(X, Y)),
            sh.darker(YELLOW, 0.82))
    for x in (70, 128, 186):
        cv.stroke(sh.bezier((x, 5.5 + abs(x - 128) * 0.06), (x + 6, 31), (x, 56.5 - abs(x - 128) * 0.06), 10),
                  1.1, colour=sh.darker(PURPLE, 0.62))
    cv.part(side_fin, sh.darker(PURPLE, 0.9), shade=0.85)
    # the pusher propeller at the tail, a blur of blades
    cv.part(sh.box(263, 31, 6, 2.2, r=1), STEEL, outline=1.5, shade=0)
    cv.part(sh.ellipse(271, 31, 3.2, 14), (206, 214, 234), outline=1.5, shade=0)
    cv.part(sh.circle(271, 31, 2.2), STEEL, outline=1.2, shade=0)
    cv.part(sh.ellipse(10, 31, 4, 6), YELLOW, outline=1.6, shade=0)
    highlight(cv, sh.ellipse(70, 14, 38, 4.5, angle=-4), PURPLE, 0.5)


def storm_cloud(cv):
    puffs = [sh.circle(38, 60, 31), sh.circle(80, 40, 30), sh.circle(124, 34, 30), sh.circle(168, 38, 28),
             sh.circle(208, 58, 33), sh.circle(104, 58, 30), sh.box(125, 68, 96, 16, r=14)]
    cloud = sh.blob(*puffs, k=8)
    bolts = [[(64, 76), (88, 76), (79, 95), (91, 95), (63, 127), (69, 103), (57, 103)],
             [(168, 76), (192, 76), (184, 93), (196, 93), (170, 124), (176, 102), (162, 102)]]
    for x, y in ((118, 100), (133, 114), (226, 97), (24, 99), (110, 122), (238, 116), (146, 100), (40, 117)):
        drop = sh.blob(sh.circle(x, y, 3.4), sh.polygon([(x - 2.8, y - 1.5), (x, y - 9), (x + 2.8, y - 1.5)]), k=1)
        cv.part(drop, RAIN, outline=1.6, shade=0)
    for pts in bolts:
        cv.part(sh.polygon(pts), YELLOW, outline=2.2, shade=0.85, shade_shift=(2, 2))
    cv.part(cloud, STORM, shade=0.78, shade_shift=(6, 7))
    # light catches the tops of the puffs
    cv.fill(sh.intersect(cloud, lambda X, Y: -sh.shifted(cloud, 0, 6)(X, Y), sh.half_plane(0, 1, 0, 52)),
            sh.lighter(STORM, 0.25))
    # a grumpy face
    for ex, tilt in ((106, 1), (146, -1)):
        cv.fill(sh.ellipse(ex, 55, 7.5, 9), OFF_WHITE)
        cv.fill(sh.circle(ex - 1.5 * tilt, 58, 4.0), INK)
        cv.fill(sh.circle(ex - 1.5 * tilt + 1.2, 56.5, 1.2), OFF_WHITE)
        cv.stroke([(ex - 10, 42 - 5 * tilt), (ex + 10, 42 + 5 * tilt)], 3.4)
    cv.stroke(sh.bezier((113, 78), (126, 69), (139, 78), 10), 2.8)


ROCKET_LIGHT = (5, 0)    # the shade's shift: the shadow falls on the side away from the light


def rocket(cv):
    cx = 25.0
    hull = sh.blob(sh.ellipse(cx, 78, 15, 74), sh.box(cx, 132, 12.5, 22, r=4), k=4)
    fins = [sh.polygon([(cx - 10, 112), (3, 146), (3, 160), (cx - 10, 148)]),
            sh.polygon([(cx + 10, 112), (47, 146), (47, 160), (cx + 10, 148)])]
    nozzle = sh.polygon([(cx - 8, 152), (cx + 8, 152), (cx + 11, 163), (cx - 11, 163)])
    flame = sh.blob(sh.ellipse(cx, 184, 14, 22), sh.polygon([(cx - 11, 192), (cx + 11, 192), (cx, 228)]), k=6)
    core = sh.blob(sh.ellipse(cx, 180, 7, 13), sh.polygon([(cx - 5.5, 184), (cx + 5.5, 184), (cx, 212)]), k=3)
    cv.part(flame, FLAME_OUT, shade=0)
    cv.fill(core, FLAME_IN)
    cv.part(nozzle, STEEL, shade=0.8)
    for f in fins:
        cv.part(f, RED, shade=0.8)
    # lit from the left like every sprite: hull and nose share one shadow down the right side
    cv.part(hull, OFF_WHITE, shade=0.86, shade_shift=ROCKET_LIGHT)
    cv.fill(sh.intersect(hull, sh.half_plane(0, 1, 0, 30)), RED)
    cv.fill(sh.intersect(hull, sh.half_plane(0, 1, 0, 30),
                         lambda X, Y: -sh.shifted(hull, -ROCKET_LIGHT[0], -ROCKET_LIGHT[1])(X, Y)),
            sh.darker(RED, 0.8))
    cv.stroke([(cx - 12, 30), (cx + 12, 30)], 1.6)
    cv.part(sh.intersect(hull, sh.box(cx, 104, 20, 4.5)), RED, outline=1.5, shade=0)
    cv.part(sh.circle(cx, 62, 8), STEEL, shade=0)
    cv.part(sh.circle(cx, 62, 5.2), GLASS, outline=1.4, shade=0)
    cv.fill(sh.ellipse(cx - 1.8, 60, 1.6, 2.4, angle=30), OFF_WHITE)
    highlight(cv, sh.ellipse(cx - 6, 12, 2.0, 5, angle=20), RED, 0.5)


# The sheet: each obstacle's rectangle (x, y, w, h) and how to draw it.
OBSTACLES = [
    ((7, 6, 60, 78), red_balloon),
    ((80, 6, 60, 78), blue_balloon),
    ((156, 7, 62, 80), balloon_bunch),
    ((236, 0, 60, 84), kite),
    ((14, 99, 78, 60), bird_up),
    ((13, 168, 78, 60), bird_down),
    ((114, 102, 78, 60), paper_plane),
    ((305, 7, 64, 80), umbrella),
    ((383, 7, 64, 80), parachute),
    ((465, 8, 50, 34), bee_a),
    ((523, 8, 50, 34), bee_b),
    ((465, 47, 50, 37), bat_up),
    ((523, 54, 50, 29), bat_spread),
    ((590, 15, 120, 15), toy_arrow),
    ((211, 104, 67, 120), hot_air_balloon),
    ((297, 115, 280, 82), airship),
    ((350, 393, 250, 130), storm_cloud),
    ((14, 244, 50, 230), rocket),
]


def obstacle_pixels(rect, draw):
    x, y, w, h = rect
    cv = sh.Canvas(w, h)
    draw(cv)
    return cv.sprite(SKY_MATTE)


def obstacle_sheet():
    img = np.full((SHEET_SIZE[1], SHEET_SIZE[0], 3), WHITE, dtype=np.uint8)
    for rect, draw in OBSTACLES:
        x, y, w, h = rect
        img[y:y + h, x:x + w] = obstacle_pixels(rect, draw)
    return {"object.png": img}
