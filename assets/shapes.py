"""Signed-distance shapes and an anti-aliased canvas that all of Nubelora's pictures are painted with."""

import numpy as np

import exact
from palette import INK, WHITE

# Everything the game loads is colour-keyed on pure white; sprite pixels
# covered less than this become that key, the rest are matted on the sky.
MATTE_THRESHOLD = 0.5
# Default outline thickness in pixels: thick enough to read on any sky.
OUTLINE = 2.0
# Visible sprite pixels are clamped below this so none turns see-through.
MAX_VISIBLE = 252
# Where a shape is shaded: moved this far towards the light (up-left).
SHADE_SHIFT = (3.0, 3.0)


# --- primitive shapes: each is f(X, Y) -> signed distance (negative inside) ---

def circle(cx, cy, r):
    return lambda X, Y: exact.hypot(X - cx, Y - cy) - r


def ellipse(cx, cy, rx, ry, angle=0.0):
    """Close approximation of the distance to an ellipse, good for shading and outlines."""
    c, s = exact.cos(exact.radians(angle)), exact.sin(exact.radians(angle))

    def f(X, Y):
        dx, dy = X - cx, Y - cy
        px, py = dx * c + dy * s, -dx * s + dy * c
        k0 = exact.hypot(px / rx, py / ry)
        k1 = exact.hypot(px / (rx * rx), py / (ry * ry))
        return k0 * (k0 - 1.0) / np.maximum(k1, 1e-6)
    return f


def box(cx, cy, hw, hh, r=0.0, angle=0.0):
    """Rectangle with half sizes hw, hh and corner radius r, optionally rotated."""
    c, s = exact.cos(exact.radians(angle)), exact.sin(exact.radians(angle))

    def f(X, Y):
        dx, dy = X - cx, Y - cy
        px, py = np.abs(dx * c + dy * s), np.abs(-dx * s + dy * c)
        qx, qy = px - (hw - r), py - (hh - r)
        outside = exact.hypot(np.maximum(qx, 0), np.maximum(qy, 0))
        inside = np.minimum(np.maximum(qx, qy), 0)
        return outside + inside - r
    return f


def segment(x0, y0, x1, y1, r0, r1=None):
    """A stroke from (x0, y0) to (x1, y1), radius r0 tapering to r1."""
    r1 = r0 if r1 is None else r1
    ex, ey = x1 - x0, y1 - y0
    ll = max(ex * ex + ey * ey, 1e-9)

    def f(X, Y):
        wx, wy = X - x0, Y - y0
        t = np.clip((wx * ex + wy * ey) / ll, 0.0, 1.0)
        return exact.hypot(wx - ex * t, wy - ey * t) - (r0 + (r1 - r0) * t)
    return f


def polyline(points, r0, r1=None):
    """Connected strokes through the points, radius tapering from r0 to r1."""
    r1 = r0 if r1 is None else r1
    n = len(points) - 1
    parts = []
    for i in range(n):
        (ax, ay), (bx, by) = points[i], points[i + 1]
        ra = r0 + (r1 - r0) * i / n
        rb = r0 + (r1 - r0) * (i + 1) / n
        parts.append(segment(ax, ay, bx, by, ra, rb))
    return union(*parts)


def polygon(points):
    pts = np.asarray(points, dtype=float)

    def f(X, Y):
        d = np.full(X.shape, np.inf)
        sign = np.ones(X.shape)
        for i in range(len(pts)):
            ax, ay = pts[i]
            bx, by = pts[i - 1]
            ex, ey = bx - ax, by - ay
            wx, wy = X - ax, Y - ay
            t = np.clip((wx * ex + wy * ey) / max(ex * ex + ey * ey, 1e-9), 0, 1)
            d = np.minimum(d, (wx - ex * t) ** 2 + (wy - ey * t) ** 2)
            c1, c2, c3 = Y >= ay, Y < by, ex * wy > ey * wx
            flip = (c1 & c2 & c3) | (~c1 & ~c2 & ~c3)
            sign = np.where(flip, -sign, sign)
        return sign * np.sqrt(d)
    return f


def bezier(p0, p1, p2, steps=12):
    """Points along a quadratic curve, for strokes and ribbon edges."""
    t = np.linspace(0.0, 1.0, steps)[:, None]
    pts = (1 - t) ** 2 * np.array(p0) + 2 * (1 - t) * t * np.array(p1) + t ** 2 * np.array(p2)
    return [tuple(p) for p in pts]


def star(cx, cy, r_out, r_in, points=5, angle=-90.0):
    pts = []
    for i in range(points * 2):
        r = r_out if i % 2 == 0 else r_in
        a = exact.radians(angle + i * 180.0 / points)
        pts.append((cx + r * exact.cos(a), cy + r * exact.sin(a)))
    return polygon(pts)


# --- combining shapes ---

def _combined(pick, shapes):
    def f(X, Y):
        d = shapes[0](X, Y)
        for s in shapes[1:]:
            d = pick(d, s(X, Y))
        return d
    return f


def union(*shapes):
    return _combined(np.minimum, shapes)


def blob(*shapes, k=4.0):
    """Smooth union: puffs melt into one another, as clouds and cushions do."""
    def f(X, Y):
        d = shapes[0](X, Y)
        for s in shapes[1:]:
            e = s(X, Y)
            h = np.clip(0.5 + 0.5 * (e - d) / k, 0, 1)
            d = e * (1 - h) + d * h - k * h * (1 - h)
        return d
    return f


def intersect(*shapes):
    return _combined(np.maximum, shapes)


def subtract(a, b):
    return lambda X, Y: np.maximum(a(X, Y), -b(X, Y))


def grow(shape, amount):
    return lambda X, Y: shape(X, Y) - amount


def shifted(shape, dx, dy):
    return lambda X, Y: shape(X - dx, Y - dy)


def half_plane(nx, ny, px, py):
    """The half of the plane behind the line through (px, py) with normal (nx, ny):
    inside is where the normal points away from."""
    n = exact.hypot(nx, ny)
    return lambda X, Y: ((X - px) * nx + (Y - py) * ny) / n


def stripes(period, width, angle=0.0, offset=0.0):
    """Parallel bands, for balloon gores and candy stripes (clip with intersect)."""
    c, s = exact.cos(exact.radians(angle)), exact.sin(exact.radians(angle))

    def f(X, Y):
        u = (X * c + Y * s - offset) % period
        return np.abs(u - period / 2) - width / 2
    return f


# --- colour helpers ---

def mix(a, b, t):
    return tuple(float(a[i]) * (1 - t) + float(b[i]) * t for i in range(3))


def darker(c, k=0.78):
    return tuple(v * k for v in c)


def lighter(c, k=0.45):
    return mix(c, (255, 255, 255), k)


class Canvas:
    """Premultiplied RGBA painting surface; shapes are painted over in order."""

    def __init__(self, width, height, scale=1.0):
        self.w, self.h = width, height
        self.rgb = np.zeros((height, width, 3))
        self.alpha = np.zeros((height, width))
        ys, xs = np.mgrid[0:height, 0:width].astype(float)
        self.X, self.Y = xs + 0.5, ys + 0.5
        self.px = scale  # canvas pixels per drawing unit

    # --- views with moved coordinates, sharing the same pixels ---

    def view(self, ox=0.0, oy=0.0, angle=0.0, mirror=False, scale=1.0):
        """Draw in a frame whose origin sits at (ox, oy), rotated and/or mirrored."""
        v = object.__new__(Canvas)
        v.w, v.h, v.rgb, v.alpha = self.w, self.h, self.rgb, self.alpha
        c, s = exact.cos(exact.radians(angle)), exact.sin(exact.radians(angle))
        dx, dy = (self.X - ox) / scale, (self.Y - oy) / scale
        v.X = dx * c + dy * s
        v.Y = -dx * s + dy * c
        if mirror:
            v.X = -v.X
        v.px = self.px * scale
        return v

    def window(self, x0, y0, x1, y1):
        """A view of just this rectangle of pixels, so big scenes paint only where needed."""
        x0, y0 = max(int(x0), 0), max(int(y0), 0)
        x1, y1 = min(int(np.ceil(x1)), self.w), min(int(np.ceil(y1)), self.h)
        v = object.__new__(Canvas)
        v.rgb, v.alpha = self.rgb[y0:y1, x0:x1], self.alpha[y0:y1, x0:x1]
        v.X, v.Y = self.X[y0:y1, x0:x1], self.Y[y0:y1, x0:x1]
        v.h, v.w = v.alpha.shape
        v.px = self.px
        return v

    def layer(self):
        """A blank canvas with this view's coordinates, to paint a group of shapes on its own."""
        v = object.__new__(Canvas)
        v.w, v.h, v.X, v.Y, v.px = self.w, self.h, self.X, self.Y, self.px
        v.rgb, v.alpha = np.zeros_like(self.rgb), np.zeros_like(self.alpha)
        return v

    def lay(self, layer, clip):
        """Paint a layer onto this canvas only where it lies inside the clip shape."""
        colour = layer.rgb / np.maximum(layer.alpha[..., None], 1e-6)
        self.paint_cov(layer.alpha * self.coverage(clip), colour)

    # --- painting ---

    def distance(self, shape):
        """Signed distance to the shape in canvas pixels."""
        return shape(self.X, self.Y) * self.px

    def coverage(self, shape, soft=1.0):
        return np.clip(0.5 - self.distance(shape) / soft, 0.0, 1.0)

    def paint_cov(self, cov, colour, opacity=1.0):
        cov = cov * opacity
        col = np.asarray(colour, dtype=float)
        self.rgb *= (1.0 - cov)[..., None]
        self.rgb += col * cov[..., None]
        self.alpha *= 1.0 - cov
        self.alpha += cov

    def fill(self, shape, colour, opacity=1.0, soft=1.0):
        self.paint_cov(self.coverage(shape, soft), colour, opacity)

    def part(self, shape, colour, outline=OUTLINE, shade=0.8, highlight=None,
             shade_shift=SHADE_SHIFT):
        """A cartoon part: dark ink rim, flat fill, a shaded crescent away from the light."""
        if outline:
            self.fill(grow(shape, outline / self.px), INK)
        self.fill(shape, colour)
        if shade:
            sx, sy = shade_shift
            self.fill(intersect(shape, lambda X, Y: -shifted(shape, -sx, -sy)(X, Y)),
                      darker(colour, shade))
        if highlight is not None:
            self.fill(intersect(shape, highlight), lighter(colour, 0.55))

    def stroke(self, points, width, colour=INK, end_width=None):
        r0 = width / 2.0 / self.px
        r1 = r0 if end_width is None else end_width / 2.0 / self.px
        self.fill(polyline(points, r0, r1), colour)

    def vgrad(self, stops):
        """Colour array varying with y through (y, colour) stops."""
        ys = [s[0] for s in stops]
        out = np.zeros(self.Y.shape + (3,))
        for ch in range(3):
            out[..., ch] = np.interp(self.Y, ys, [s[1][ch] for s in stops])
        return out

    # --- results ---

    def sprite(self, matte):
        """RGB pixels for a colour-keyed sprite: see-through exactly white, edges matted on `matte`."""
        a = self.alpha[..., None]
        rgb = self.rgb + np.asarray(matte, dtype=float) * (1.0 - a)
        rgb = np.clip(np.rint(rgb), 0, 255).astype(np.uint8)
        visible = self.alpha >= MATTE_THRESHOLD
        pure = visible & np.all(rgb == 255, axis=2)
        rgb[pure] = MAX_VISIBLE
        rgb[~visible] = WHITE
        return rgb

    def undithered(self):
        """A background's exact colours, before the dither and the rounding to whole values."""
        return self.rgb + (1.0 - self.alpha[..., None]) * 128.0

    def opaque(self, dither_seed=None):
        """RGB pixels for a background: fully painted, never pure white."""
        rgb = self.undithered()
        if dither_seed is not None:
            rng = np.random.default_rng(dither_seed)
            rgb = rgb + rng.uniform(-0.5, 0.5, rgb.shape)
        return np.clip(np.rint(rgb), 0, MAX_VISIBLE).astype(np.uint8)
