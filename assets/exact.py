"""Elementwise maths with the same bits on every processor, for all that reaches a pixel or a sample.

How art and sound code computes (new code too):
- Anything transcendental goes through this module: exact.cos, sin, exp, log, power, integer_power,
  arctan2, arcsin, hypot, radians, degrees, geomspace, normal. They take scalars or arrays; arrays
  are computed only with + - * / sqrt rint frexp ldexp and comparisons, which IEEE double rounds
  correctly in every numpy kernel, and scalars with decimal's integer arithmetic.
- Never numpy's or Python's own: np.cos, np.exp, np.power, np.arctan2, np.hypot, np.geomspace,
  math.sin, math.exp, and any `**` but a numpy array's `** 2` or `** 0.5` (numpy makes those a
  product and a square root; on a Python float they too call pow). numpy sends these to AVX-512 or
  AVX2 code when it can, and the C library behind math and numpy's other loops has FMA and plain
  versions; they differ in the last bits, and a pixel centre on an edge or a sample on a rounding
  step then comes out one level apart. Write `x * x` for a scalar square, exact.power or
  exact.integer_power for any other power.
- Free to use: + - * / % sqrt abs floor ceil rint clip min max where, comparisons, np.interp,
  np.linspace, np.cumsum, np.sum/np.max along an axis (numpy's own fixed order), np.fft (numpy's
  pocketfft is one plain kernel with its own twiddles), and a seeded np.random.Generator's
  .random(), .uniform() and .integers() (its .normal() and the like use the C library's log).
- Never let BLAS add things up: np.dot, @, np.matmul, np.convolve, np.correlate, np.einsum,
  np.linalg. Their kernels are picked by processor (OPENBLAS_CORETYPE), and so is their order of
  summation.
tests/assets/sameOnEveryProcessor.py builds the assets on every tier this machine has and compares
them byte for byte; it also refuses the calls named above anywhere in assets/.

A scalar (an angle, a pitch, a level) is computed to 60 digits with decimal's integer arithmetic and
rounded once, so it is the correctly rounded double: the value the C library gives on most
processors, which kept every picture drawn before this module as it was. An array goes through
fdlibm's kernels (Sun's freely distributable maths library), its reductions and polynomials in
numpy's exact arithmetic: within a unit in the last place, usually correctly rounded, and fast.
The two may differ in the last bit for the same number; each is the same on every processor.

The array kernels' reductions, polynomial coefficients and constants are those of fdlibm, ported
to numpy; fdlibm carries this notice, kept here as it asks:

    Copyright (C) 1993 by Sun Microsystems, Inc. All rights reserved.

    Developed at SunSoft, a Sun Microsystems, Inc. business.
    Permission to use, copy, modify, and distribute this
    software is freely granted, provided that this notice
    is preserved.
"""

import ctypes
import ctypes.util
import decimal
import struct
import sysconfig

import numpy as np

# --- the processor's own rounding: one rounding to double for every + - * / and sqrt ---
# A 32-bit x86 Python and the scalar loops of its numpy compute on the x87 unit, which by default
# rounds each result to a 64-bit mantissa and then, on storing it, again to double's 53: a sum on
# a tie of the second rounding ends one unit apart from the SSE2 result every other processor
# gives, and a sound that adds up its phase sample by sample drifts apart from its first tie. With
# the x87 precision control at 53 bits each result is rounded once, as IEEE double rounds it.
X87_MULTIARCH = "i386-linux-gnu"
X87_PRECISION_BITS = 0x0300     # the control word's precision field
X87_PRECISION_DOUBLE = 0x0200   # its value for a 53-bit mantissa


class X87Environment(ctypes.Structure):
    """fenv_t of 32-bit x86: the processor's 28-byte FNSTENV image, its control word first."""
    _fields_ = [("control_word", ctypes.c_uint16), ("rest", ctypes.c_uint16 * 13)]


def round_to_double_on_x87():
    """Sets this thread's x87 unit, where Python computes on it, to round each result once."""
    if sysconfig.get_config_var("MULTIARCH") != X87_MULTIARCH or struct.calcsize("P") != 4:
        return
    libm = ctypes.CDLL(ctypes.util.find_library("m") or "libm.so.6")
    env = X87Environment()
    if libm.fegetenv(ctypes.byref(env)) != 0:
        raise OSError("exact: fegetenv failed")
    env.control_word = (env.control_word & ~X87_PRECISION_BITS) | X87_PRECISION_DOUBLE
    if libm.fesetenv(ctypes.byref(env)) != 0:
        raise OSError("exact: fesetenv failed")


# Every module that makes a pixel or a sample imports this one, before it computes anything.
round_to_double_on_x87()

# --- sine and cosine: x = n * pi/2 + r, |r| <= pi/4, r carried as r_hi + r_lo ---
INV_PIO2 = 6.36619772367581382433e-01
PIO2_1 = 1.57079632673412561417e+00    # the first 33 bits of pi/2: n * PIO2_1 is exact for |n| < 2**20
PIO2_2 = 6.07710050630396597660e-11    # the next 33 bits
PIO2_2T = 2.02226624879595063154e-21   # pi/2 - PIO2_1 - PIO2_2
TRIG_LIMIT = 2.0 ** 19 * 1.5707963267948966   # beyond this the three-part reduction is no longer exact
S1, S2, S3 = -1.66666666666666324348e-01, 8.33333333332248946124e-03, -1.98412698298579493134e-04
S4, S5, S6 = 2.75573137070700676789e-06, -2.50507602534068634195e-08, 1.58969099521155010221e-10
C1, C2, C3 = 4.16666666666666019037e-02, -1.38888888888741095749e-03, 2.48015872894767294178e-05
C4, C5, C6 = -2.75573143513906633035e-07, 2.08757232129817482790e-09, -1.13596475577881948265e-11

# --- exp: x = k * ln 2 + r ---
LN2_HI, LN2_LO = 6.93147180369123816490e-01, 1.90821492927058770002e-10
INV_LN2 = 1.44269504088896338700e+00
P1, P2, P3 = 1.66666666666666019037e-01, -2.77777777770155933842e-03, 6.61375632143793436117e-05
P4, P5 = -1.65339022054652515390e-06, 4.13813679705723846039e-08
EXP_LOW, EXP_HIGH = -745.0, 709.0      # below, the result is 0; above, it would overflow

# --- log: x = 2**k * (1 + f), sqrt(1/2) <= 1 + f < sqrt(2) ---
LG1, LG2, LG3 = 6.666666666666735130e-01, 3.999999999940941908e-01, 2.857142874366239149e-01
LG4, LG5, LG6 = 2.222219843214978396e-01, 1.818357216161805012e-01, 1.531383769920937332e-01
LG7 = 1.479819860511658591e-01
SQRT_HALF = 7.07106781186547524401e-01
# fdlibm's window of f where the other form of the last step is the more accurate
LOG_HFSQ_LOW, LOG_HFSQ_HIGH = 0x6147a / 2.0 ** 20, 0x6b852 / 2.0 ** 20

# --- arctangent: reduced about 0, 1/2, 1, 3/2 and infinity ---
ATAN_HI = (4.63647609000806093515e-01, 7.85398163397448278999e-01, 9.82793723247329054082e-01,
           1.57079632679489655800e+00)
ATAN_LO = (2.26987774529616870924e-17, 3.06161699786838301793e-17, 1.39033110312309984516e-17,
           6.12323399573676603587e-17)
AT = (3.33333333333329318027e-01, -1.99999999998764832476e-01, 1.42857142725034663711e-01,
      -1.11111104054623557880e-01, 9.09088713343650656196e-02, -7.69187620504482999495e-02,
      6.66107313738753120669e-02, -5.83357013379057348645e-02, 4.97687799461593236017e-02,
      -3.65315727442169155270e-02, 1.62858201153657823623e-02)
PI, PI_LO = 3.1415926535897931160e+00, 1.2246467991473531772e-16
PI_HALF = 1.5707963267948966192e+00

ATAN_BOUNDS = np.array([0.4375, 0.6875, 1.1875, 2.4375])
ATAN_HI_ARRAY, ATAN_LO_ARRAY = np.array(ATAN_HI), np.array(ATAN_LO)

SPLITTER = 134217729.0    # 2**27 + 1: Dekker's split of a double into two 26-bit halves
BLOCK = 16384             # elements an array kernel works on at once
DEG = np.pi / 180.0       # the same constants np.radians and np.degrees multiply by
RAD = 180.0 / np.pi


# --- scalars: correctly rounded through decimal's integer arithmetic ---
PRECISION = 60           # decimal digits: far past double's 17, so rounding to double is exact
PI_DIGITS = "3.14159265358979323846264338327950288419716939937510582097494459230781640628620899863"
SERIES_END = decimal.Decimal(10) ** -(PRECISION - 2)


def _context():
    return decimal.Context(prec=PRECISION, rounding=decimal.ROUND_HALF_EVEN)


def _series(r, odd, ctx):
    """The Taylor series of sin (odd) or cos about 0, summed until its terms vanish."""
    term = r if odd else decimal.Decimal(1)
    total, n = term, 1 if odd else 0
    while abs(term) > SERIES_END:
        term = ctx.divide(ctx.multiply(-term, ctx.multiply(r, r)), (n + 1) * (n + 2))
        total, n = ctx.add(total, term), n + 2
    return total


def _sincos_scalar(x, shift):
    ctx = _context()
    with decimal.localcontext(ctx):
        half_pi = decimal.Decimal(PI_DIGITS) / 2
        d = decimal.Decimal(float(x))
        n = (d / half_pi).to_integral_value(rounding=decimal.ROUND_HALF_EVEN)
        r = d - n * half_pi
        q = (int(n) + shift) % 4
        value = _series(r, q % 2 == 0, ctx)
        return float(value if q < 2 else -value)


def _atan_scalar(t):
    """arctan of a Decimal, halving the angle until the series is short."""
    halvings = 0
    while abs(t) > decimal.Decimal("0.1"):
        t = t / (1 + (1 + t * t).sqrt())
        halvings += 1
    total, term, k = t, t, 1
    while abs(term) > SERIES_END:
        term = -term * t * t
        k += 2
        total += term / k
    return total * (2 ** halvings)


def _arctan2_scalar(y, x):
    y, x = float(y), float(x)
    if y == 0.0 or x == 0.0 or not (np.isfinite(y) and np.isfinite(x)):
        return float(_arctan2_array(np.asarray(y), np.asarray(x)))   # the exact special cases
    with decimal.localcontext(_context()):
        pi = decimal.Decimal(PI_DIGITS)
        angle = _atan_scalar(decimal.Decimal(y) / decimal.Decimal(x))
        if x < 0:
            angle += pi if y > 0 else -pi
        return float(angle)


def _exp_scalar(x):
    if not EXP_LOW <= x <= EXP_HIGH:
        return float(_exp_array(np.asarray(float(x))))
    with decimal.localcontext(_context()):
        return float(decimal.Decimal(float(x)).exp())


def _log_scalar(x):
    with decimal.localcontext(_context()):
        return float(decimal.Decimal(float(x)).ln())


def _power_scalar(base, exponent):
    with decimal.localcontext(_context()):
        return float((decimal.Decimal(float(exponent)) * decimal.Decimal(float(base)).ln()).exp())


def _arr(x):
    return np.asarray(x, dtype=float)


def _out(value, like):
    """A Python float for a scalar argument, an array for an array."""
    return float(value) if np.ndim(like) == 0 else value


def _blockwise(kernel, *args):
    """kernel over the broadcast arguments a block at a time, its temporaries kept in the cache."""
    arrays = np.broadcast_arrays(*[_arr(a) for a in args])
    out = np.empty(arrays[0].shape)
    flat, into = [a.reshape(-1) for a in arrays], out.reshape(-1)
    for at in range(0, into.size, BLOCK):
        into[at:at + BLOCK] = kernel(*[a[at:at + BLOCK] for a in flat])
    return out


def radians(degrees):
    return _out(_arr(degrees) * DEG, degrees)


def degrees(rad):
    return _out(_arr(rad) * RAD, rad)


def _reduce(x):
    """n and r_hi + r_lo with x = n * pi/2 + r: three exact steps, as fdlibm's medium case."""
    if np.any(np.abs(x) > TRIG_LIMIT):
        raise ValueError(f"exact trigonometry takes |x| up to {TRIG_LIMIT:.0f}")
    n = np.rint(x * INV_PIO2)
    t = x - n * PIO2_1                 # exact: n * PIO2_1 is, and lies within a factor 2 of x
    w = n * PIO2_2
    r = t - w
    w = n * PIO2_2T - ((t - r) - w)    # what r = t - w lost, with the last part of pi/2
    hi = r - w
    lo = (r - hi) - w
    return n, hi, lo


def _kernel_sin(x, y):
    z = x * x
    v = z * x
    r = S2 + z * (S3 + z * (S4 + z * (S5 + z * S6)))
    return x - ((z * (0.5 * y - v * r) - y) - v * S1)


def _kernel_cos(x, y):
    z = x * x
    r = z * (C1 + z * (C2 + z * (C3 + z * (C4 + z * (C5 + z * C6)))))
    ax = np.abs(x)
    # above 0.3, a quarter of x's square is taken out first so the sum loses no bits
    quarter = (ax * 0.25).view(np.uint64) & np.uint64(0xFFFFFFFF00000000)
    qx = np.where(ax > 0.78125, 0.28125, quarter.view(np.float64))
    qx = np.where(ax < 0.3, 0.0, qx)
    return (1.0 - qx) - ((0.5 * z - qx) - (z * r - x * y))


def _sincos_array(x, shift):
    """sin(x) for shift 0, cos(x) for shift 1: the quadrant picks the kernel and the sign."""
    n, hi, lo = _reduce(x)
    q = (n.astype(np.int64) + shift) & 3
    s, c = _kernel_sin(hi, lo), _kernel_cos(hi, lo)
    return np.where(q == 0, s, np.where(q == 1, c, np.where(q == 2, -s, -c)))


def sin(x):
    return _sincos_scalar(x, 0) if np.ndim(x) == 0 else _blockwise(lambda b: _sincos_array(b, 0), x)


def cos(x):
    return _sincos_scalar(x, 1) if np.ndim(x) == 0 else _blockwise(lambda b: _sincos_array(b, 1), x)


def exp(x):
    return _exp_scalar(x) if np.ndim(x) == 0 else _blockwise(_exp_array, x)


def _exp_array(x):
    clipped = np.clip(x, EXP_LOW, EXP_HIGH)
    k = np.rint(clipped * INV_LN2)
    hi = clipped - k * LN2_HI
    lo = k * LN2_LO
    r = hi - lo
    t = r * r
    c = r - t * (P1 + t * (P2 + t * (P3 + t * (P4 + t * P5))))
    near = 1.0 - ((r * c) / (c - 2.0) - r)
    far = 1.0 - ((lo - (r * c) / (2.0 - c)) - hi)
    y = np.ldexp(np.where(k == 0, near, far), k.astype(np.int32))
    return np.where(x < EXP_LOW, 0.0, y)


def log(x):
    x = _arr(x)
    if np.any(~(x > 0)) or np.any(~np.isfinite(x)):
        raise ValueError("exact.log takes positive finite numbers")
    return _log_scalar(x) if x.ndim == 0 else _blockwise(_log_array, x)


def _log_array(x):
    m, e = np.frexp(x)                 # x = m * 2**e, 1/2 <= m < 1
    low = m < SQRT_HALF                # then x = 2m * 2**(e - 1), 1 <= 2m < sqrt 2
    f = np.where(low, 2.0 * m, m) - 1.0
    k = (e - low).astype(float)
    s = f / (2.0 + f)
    z = s * s
    w = z * z
    t1 = w * (LG2 + w * (LG4 + w * LG6))
    t2 = z * (LG1 + w * (LG3 + w * (LG5 + w * LG7)))
    big_r = t2 + t1
    hfsq = 0.5 * f * f
    with_hfsq = k * LN2_HI - ((hfsq - (s * (hfsq + big_r) + k * LN2_LO)) - f)
    plain = k * LN2_HI - ((s * (f - big_r) - k * LN2_LO) - f)
    use_hfsq = (f >= LOG_HFSQ_LOW) & (f < LOG_HFSQ_HIGH)
    return np.where(use_hfsq, with_hfsq, plain)


def power(base, exponent):
    """base ** exponent for a positive base, as exp(exponent * log(base))."""
    if np.ndim(base) == 0 and np.ndim(exponent) == 0:
        return _power_scalar(base, exponent)
    return exp(_arr(exponent) * log(base))


def integer_power(x, n):
    """x ** n for a whole n >= 1, multiplied out in a fixed order (numpy's ** sends 3, 4, ... to pow)."""
    x = _arr(x)
    out = x
    for _ in range(n - 1):
        out = out * x
    return _out(out, x)


def geomspace(start, stop, num):
    """num values from start to stop at a fixed ratio, both ends exact."""
    steps = np.arange(num) / (num - 1)
    out = start * power(stop / start, steps)
    out[0], out[-1] = start, stop
    return out


def _atan_positive(x):
    """arctan of x >= 0 by fdlibm's reduction about 0, 1/2, 1, 3/2 and infinity."""
    region = np.searchsorted(ATAN_BOUNDS, x, side="right") - 1
    safe = np.where(x == 0, 1.0, x)
    reduced = np.select([region == 0, region == 1, region == 2, region == 3],
                        [(2.0 * x - 1.0) / (2.0 + x), (x - 1.0) / (x + 1.0),
                         (x - 1.5) / (1.0 + 1.5 * x), -1.0 / safe], default=x)
    z = reduced * reduced
    w = z * z
    s1 = z * (AT[0] + w * (AT[2] + w * (AT[4] + w * (AT[6] + w * (AT[8] + w * AT[10])))))
    s2 = w * (AT[1] + w * (AT[3] + w * (AT[5] + w * (AT[7] + w * AT[9]))))
    near = reduced - reduced * (s1 + s2)
    idx = np.clip(region, 0, 3)
    far = ATAN_HI_ARRAY[idx] - ((reduced * (s1 + s2) - ATAN_LO_ARRAY[idx]) - reduced)
    return np.where(region < 0, near, far)


def arctan2(y, x):
    """The angle of (x, y), as numpy's arctan2."""
    if np.ndim(y) == 0 and np.ndim(x) == 0:
        return _arctan2_scalar(y, x)
    return _blockwise(_arctan2_array, y, x)


def _arctan2_array(y, x):
    """fdlibm's quadrant rules about the arctangent of |y / x|."""
    y, x = np.broadcast_arrays(_arr(y), _arr(x))
    ax, ay = np.abs(x), np.abs(y)
    ratio = np.divide(ay, ax, out=np.full(ax.shape, np.inf), where=ax != 0)
    z = np.where(np.isinf(ratio), PI_HALF, _atan_positive(np.where(np.isinf(ratio), 0.0, ratio)))
    negative_x = np.signbit(x)
    angle = np.where(negative_x, PI - (z - PI_LO), z)
    angle = np.where(ay == 0, np.where(negative_x, PI, 0.0), angle)
    return np.where(np.signbit(y), -angle, angle)


def arcsin(x):
    """arcsin for |x| <= 1, as the angle of (sqrt(1 - x*x), x)."""
    x = _arr(x)
    return _out(arctan2(x, np.sqrt((1.0 - x) * (1.0 + x))), x)


def _square_error(a, square):
    """What a * a lost in rounding to `square`, exactly (Dekker's split into 26-bit halves)."""
    t = SPLITTER * a
    hi = t - (t - a)
    lo = a - hi
    error = hi * hi
    error -= square
    t = hi * lo
    t += t
    error += t
    lo *= lo
    error += lo
    return error


def _hypot_array(x, y):
    ax, ay = np.abs(x), np.abs(y)
    px, py = ax * ax, ay * ay
    s = px + py
    h = np.sqrt(s)
    back = s - px
    rest = px - (s - back)             # Knuth's two-sum: px + py = s + rest exactly
    rest += py - back
    rest += _square_error(ax, px)
    rest += _square_error(ay, py)
    ph = h * h
    rest -= _square_error(h, ph)
    rest += s - ph                     # exact: h * h lies within a few units of s
    twice = h + h
    np.divide(rest, twice, out=rest, where=twice != 0)
    rest[twice == 0] = 0.0
    return h + rest


def hypot(x, y):
    """sqrt(x*x + y*y), correctly rounded but for rare ties (more often than the C library's).

    The square root of the rounded sum is put right by the exact remainder of the sum
    minus its square (Borges' correction, without fused multiply-add)."""
    value = _blockwise(_hypot_array, x, y)
    return float(value) if np.ndim(x) == 0 and np.ndim(y) == 0 else value


def normal(rng, n):
    """n standard normal numbers from a seeded Generator, by Box and Muller's method."""
    half = (n + 1) // 2
    u1 = 1.0 - rng.random(half)        # (0, 1]: its log is finite
    u2 = rng.random(half)
    radius = np.sqrt(-2.0 * log(u1))
    angle = 2.0 * np.pi * u2
    return np.concatenate([radius * cos(angle), radius * sin(angle)])[:n]
