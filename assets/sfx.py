"""Nubelora's sound effects and the wind that blows under play."""

import numpy as np

import synth as sy
from synth import RATE

BELL = [(1.0, 1.0, 0.0), (2.0, 0.22, 18.0), (3.0, 0.08, 30.0)]          # round and soft
GLASS = [(1.0, 1.0, 0.0), (2.76, 0.18, 22.0), (5.4, 0.05, 40.0)]        # a little brighter
COIN = [(1.0, 1.0, 0.0), (2.0, 0.35, 8.0), (3.0, 0.28, 14.0), (4.0, 0.12, 20.0), (6.0, 0.05, 30.0)]


def chime_note(freq, start, duration, total, spectrum, decay):
    n = int(duration * RATE)
    tone = sy.partials(freq, n, spectrum) * sy.decay_env(n, 0.003, decay)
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


def blip():
    """A tiny soft pop for every hover and click: short, low and never tiring."""
    n = int(0.045 * RATE)
    f = sy.glide(740.0, 990.0, 0.045)
    x = sy.partials(f, n, [(1.0, 1.0, 0.0), (2.0, 0.12, 40.0)]) * sy.decay_env(n, 0.002, 0.012)
    return sy.fade(sy.pan(sy.normalise(x, -12.0), 0.0), 0.002, 0.012)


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
    wobble = 1.0 + 0.06 * np.sin(2 * np.pi * 14.0 * t) * np.clip(t / 0.08, 0, 1)
    f = 560.0 * (150.0 / 560.0) ** (t / total) * wobble
    boing = sy.partials(f, n, [(1.0, 1.0, 0.0), (2.0, 0.3, 10.0), (3.0, 0.12, 16.0)])
    boing *= sy.decay_env(n, 0.004, 0.16)
    knock = sy.partials(820.0, n, [(1.0, 1.0, 60.0), (1.58, 0.6, 80.0), (2.4, 0.3, 110.0)])
    thud = sy.spectral_filter(sy.noise(n, 9), sy.lowpass(900.0)) * np.exp(-t / 0.012)
    x = boing + 0.7 * knock * np.exp(-t / 0.03) + 0.5 * thud / np.max(np.abs(thud))
    return sy.fade(sy.pan(sy.normalise(x, -2.0), 0.0), 0.001, 0.05)


# --- wind ---

WIND_SECONDS = 8.5       # the loop is decoded whole into memory: kept near the short end
# (low Hz, high Hz, level, gust cycles per loop, phase): each band of the wind
# breathes at its own pace; whole cycles per loop make the loop seamless.
WIND_BANDS = [(120, 420, 1.0, 2, 0.0), (300, 900, 0.7, 3, 1.3), (700, 1900, 0.35, 5, 2.1),
              (1600, 4200, 0.12, 7, 0.6)]
WIND_LULL = 0.3          # the quietest the wind gets, at the loop seam
# A soft whistle: narrow bands whose loudness follows a slowly wandering pitch.
WHISTLE_BANDS = np.geomspace(420.0, 1150.0, 12)
WHISTLE_LEVEL = 0.22
WHISTLE_CYCLES = 2       # times the whistle rises and falls per loop


def looping_noise(n, low, high, seed):
    """Band-limited noise that is exactly periodic over n samples."""
    return sy.spectral_filter(sy.noise(n, seed), sy.bandpass(low, high))


def gusts(n, cycles, phase):
    """A slow swell that repeats a whole number of times per loop."""
    u = np.arange(n) / n
    s = 0.5 - 0.5 * np.cos(2 * np.pi * cycles * u + phase)
    return 0.55 + 0.45 * s


def whistle(n, seed):
    """Wind singing past the hero's ears: a resonance that drifts up and down."""
    u = np.arange(n) / n
    centre = np.log(700.0) + 0.42 * np.sin(2 * np.pi * WHISTLE_CYCLES * u + 0.8)
    out = np.zeros(n)
    for k, fc in enumerate(WHISTLE_BANDS):
        band = looping_noise(n, fc * 0.96, fc * 1.04, seed + k)
        out += band * np.exp(-((np.log(fc) - centre) / 0.12) ** 2)
    return out / np.max(np.abs(out))


def wind():
    """Airy wind: a few bands of noise swelling at different rates, wide in stereo."""
    n = int(WIND_SECONDS * RATE)
    u = np.arange(n) / n
    # the whole wind dips to a lull at the seam so the loop point and the fades hide there
    swell = WIND_LULL + (1 - WIND_LULL) * (0.5 - 0.5 * np.cos(2 * np.pi * u)) ** 0.7
    out = np.zeros((n, 2))
    for k, (low, high, level, cycles, phase) in enumerate(WIND_BANDS):
        for ch in range(2):
            band = looping_noise(n, low, high, 100 + 10 * k + ch)
            out[:, ch] += level * band * gusts(n, cycles, phase + ch * 0.9)
    peak = np.max(np.abs(out))
    for ch in range(2):
        out[:, ch] += WHISTLE_LEVEL * peak * whistle(n, 300 + 20 * ch)
    out *= swell[:, None]
    out = sy.normalise(out, -9.0)
    return sy.fade(out, 0.05, 0.05)


def effects():
    return {"interface_sound1.wav": pause_chime(), "interface_sound2.wav": blip(),
            "interface_sound3.wav": coin_ding(), "ouch.wav": ouch()}
