"""Nubelora's sound effects and the wind that blows under play."""

import numpy as np

import exact
import synth as sy
from synth import RATE

BELL = [(1.0, 1.0, 0.0), (2.0, 0.22, 18.0), (3.0, 0.08, 30.0)]          # round and soft
GLASS = [(1.0, 1.0, 0.0), (2.76, 0.18, 22.0), (5.4, 0.05, 40.0)]        # a little brighter
COIN = [(1.0, 1.0, 0.0), (2.0, 0.35, 8.0), (3.0, 0.28, 14.0), (4.0, 0.12, 20.0), (6.0, 0.05, 30.0)]
NOTE_TAIL = 0.008        # seconds over which every note is faded out where it is cut short


def chime_note(freq, start, duration, total, spectrum, decay):
    n = int(duration * RATE)
    # a note cut while it still rings would click: its last milliseconds fade to silence
    tone = sy.fade(sy.partials(freq, n, spectrum) * sy.decay_env(n, 0.003, decay), 0.0, NOTE_TAIL)
    out = np.zeros(int(total * RATE))
    i = int(start * RATE)
    out[i:i + n] += tone[:len(out) - i]
    return out


def pause_chime():
    """Two soft notes stepping down, like a music box settling: the game holds its breath."""
    total = 0.22
    hi = chime_note(sy.note_hz(84), 0.0, 0.2, total, BELL, 0.06)     # C6
    lo = chime_note(sy.note_hz(79), 0.075, 0.145, total, BELL, 0.05)  # G5
    x = sy.pan(hi, -0.2) + sy.pan(lo, 0.2)
    x = x + 0.25 * sy.room(x, 0.3, 0.08, seed=3)[:len(x)]
    return sy.fade(sy.normalise(x, -6.0), 0.002, 0.03)


BLIP_SECONDS = 0.05
BLIP_GLIDE = (1600.0, 2100.0)   # Hz: above the menu song's bells and tune, where it carries
BLIP_PEAK_DB = -6.0


def blip():
    """A tiny bright tick for every hover and click: short enough never to tire."""
    n = int(BLIP_SECONDS * RATE)
    f = sy.glide(*BLIP_GLIDE, BLIP_SECONDS)
    x = sy.partials(f, n, [(1.0, 1.0, 0.0), (2.0, 0.08, 60.0)]) * sy.decay_env(n, 0.002, 0.014)
    return sy.fade(sy.pan(sy.normalise(x, BLIP_PEAK_DB), 0.0), 0.002, NOTE_TAIL)


def coin_ding():
    """The bright two-step 'ding' of a caught coin, rising a fourth."""
    total = 0.32
    first = chime_note(sy.note_hz(83), 0.0, 0.07, total, COIN, 0.05)    # B5
    second = chime_note(sy.note_hz(88), 0.06, 0.26, total, COIN, 0.09)  # E6
    x = first * 0.8 + second
    x = sy.pan(x, 0.0) + 0.18 * sy.room(sy.pan(x, 0.0), 0.3, 0.07, seed=5)[:len(x)]
    return sy.fade(sy.normalise(x, -3.0), 0.002, 0.04)


def ouch():
    """A cartoon bonk: a knock on the head, then a wobbly note that droops away."""
    total = 0.36
    n = int(total * RATE)
    t = np.arange(n) / RATE
    wobble = 1.0 + 0.06 * exact.sin(2 * np.pi * 14.0 * t) * np.clip(t / 0.08, 0, 1)
    f = 560.0 * exact.power(150.0 / 560.0, t / total) * wobble
    boing = sy.partials(f, n, [(1.0, 1.0, 0.0), (2.0, 0.3, 10.0), (3.0, 0.12, 16.0)])
    boing *= sy.decay_env(n, 0.004, 0.16)
    knock = sy.partials(820.0, n, [(1.0, 1.0, 60.0), (1.58, 0.6, 80.0), (2.4, 0.3, 110.0)])
    thud = sy.spectral_filter(sy.noise(n, 9), sy.lowpass(900.0)) * exact.exp(-t / 0.012)
    x = boing + 0.7 * knock * exact.exp(-t / 0.03) + 0.5 * thud / np.max(np.abs(thud))
    return sy.fade(sy.pan(sy.normalise(x, -2.0), 0.0), 0.001, 0.05)


# --- wind ---

WIND_SECONDS = 14.0      # decoded whole into memory; long enough that its pattern is not heard
# (low Hz, high Hz, level): a dark wind, most of it in the low bands, a breath of air on top
WIND_BANDS = [(60, 260, 1.0), (120, 420, 0.8), (300, 900, 0.4), (700, 1900, 0.12), (1600, 4200, 0.03),
              (4000, 7000, 0.008)]
# Gusts: one slow swell for the whole wind, a sum of these whole numbers of cycles per loop with
# their own weights, so it repeats exactly at the seam; at least three cycles per loop keeps the
# loop itself from being one big swell. Sharpened, it peaks a few times a round at uneven times.
GUST_CYCLES = [(3, 1.0), (4, 0.6), (5, 0.7), (7, 0.45), (9, 0.25)]
GUST_DB = 10.0           # how far a full gust rises over the calm
GUST_SHARPNESS = 1.6     # above 1, the calm lasts and the gusts swell out of it
GUST_BRIGHTENING = 0.5   # the upper bands rise this much more in a gust: a gust hisses a little
BAND_FLUTTER = 0.25      # each band's own slow wandering, as a share of its strength
# A soft whistle: narrow bands whose loudness follows a slowly wandering pitch.
WHISTLE_BANDS = exact.geomspace(420.0, 1150.0, 12)
WHISTLE_LEVEL = 0.12
WHISTLE_CYCLES = 3       # times the whistle rises and falls per loop
WIND_PEAK_DB = -12.0


def looping_noise(n, low, high, seed):
    """Band-limited noise that is exactly periodic over n samples."""
    return sy.spectral_filter(sy.noise(n, seed), sy.bandpass(low, high))


def swell(n, cycles, seed):
    """A slow wave from 0 to 1 made of whole cycles per loop, so it repeats every n samples."""
    rng = np.random.default_rng(seed)
    u = np.arange(n) / n
    s = np.zeros(n)
    for count, weight in cycles:
        s += weight * exact.cos(2 * np.pi * count * u + rng.uniform(0, 2 * np.pi))
    return (s - s.min()) / (s.max() - s.min())


def gust_gain(n, seed):
    """The wind's level over the loop: calm, with gusts rising GUST_DB over it at uneven times."""
    shape = exact.power(np.maximum(swell(n, GUST_CYCLES, seed), 1e-9), GUST_SHARPNESS)
    return exact.exp(shape * (GUST_DB / 20.0 * exact.log(10.0))), shape


def flutter(n, seed):
    """A band's own small wandering, so the bands do not move in lockstep."""
    return 1.0 - BAND_FLUTTER + BAND_FLUTTER * swell(n, [(c, 1.0 / c) for c in range(3, 9)], seed)


def whistle(n, seed):
    """Wind singing past the hero's ears: a resonance that drifts up and down."""
    u = np.arange(n) / n
    centre = exact.log(700.0) + 0.42 * exact.sin(2 * np.pi * WHISTLE_CYCLES * u + 0.8)
    out = np.zeros(n)
    for k, fc in enumerate(WHISTLE_BANDS):
        band = looping_noise(n, fc * 0.96, fc * 1.04, seed + k)
        out += band * exact.exp(-((exact.log(fc) - centre) / 0.12) ** 2)
    return out / np.max(np.abs(out))


def wind():
    """Dark, airy wind with gusts: a few bands of noise under one slow gusting swell, wide in stereo.

    Every part is exactly periodic over the loop, so the loop needs no fades at its ends."""
    n = int(WIND_SECONDS * RATE)
    gain, shape = gust_gain(n, 200)
    out = np.zeros((n, 2))
    for k, (low, high, level) in enumerate(WIND_BANDS):
        brighter = 1.0 + GUST_BRIGHTENING * shape * k / (len(WIND_BANDS) - 1)
        for ch in range(2):
            band = looping_noise(n, low, high, 100 + 10 * k + ch)
            out[:, ch] += level * band * flutter(n, 200 + 10 * k + ch) * brighter
    peak = np.max(np.abs(out))
    for ch in range(2):
        out[:, ch] += WHISTLE_LEVEL * peak * whistle(n, 300 + 20 * ch) * shape
    return sy.normalise(out * gain[:, None], WIND_PEAK_DB)


def effects():
    return {"interface_sound1.wav": pause_chime(), "interface_sound2.wav": blip(),
            "interface_sound3.wav": coin_ding(), "ouch.wav": ouch()}
