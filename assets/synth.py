"""Sound-making building blocks for Nubelora: oscillators, envelopes, filters, mixing and file writing."""

import subprocess
import wave

import numpy as np

import exact

RATE = 22050             # the game's mixer runs at 22050 Hz, 16-bit, stereo
FULL_SCALE = 32767
EDGE_FADE = 0.004        # seconds of fade at each end so nothing clicks


def times(duration):
    return np.arange(int(round(duration * RATE))) / RATE


def db(value):
    return exact.power(10.0, value / 20.0)


def note_hz(midi):
    return 440.0 * exact.power(2.0, (midi - 69) / 12.0)


def phase_of(freq, n):
    """Running phase for a frequency that may change every sample."""
    f = np.broadcast_to(np.asarray(freq, dtype=float), (n,))
    return 2.0 * np.pi * np.cumsum(f) / RATE


def glide(f0, f1, duration, curve="exp"):
    """A pitch sweep from f0 to f1 Hz."""
    t = np.linspace(0.0, 1.0, int(round(duration * RATE)))
    if curve == "exp":
        return f0 * exact.power(f1 / f0, t)
    return f0 + (f1 - f0) * t


def partials(freq, n, spectrum):
    """Sum of sines at multiples of freq: spectrum is [(multiple, amplitude, decay per second)]."""
    ph = phase_of(freq, n)
    t = np.arange(n) / RATE
    out = np.zeros(n)
    for mult, amp, decay in spectrum:
        out += amp * exact.sin(ph * mult) * exact.exp(-decay * t)
    return out


def decay_env(n, attack, decay):
    """Quick rise, then exponential fall with time constant `decay` seconds."""
    t = np.arange(n) / RATE
    rise = np.clip(t / max(attack, 1e-4), 0.0, 1.0)
    return rise * exact.exp(-np.maximum(t - attack, 0.0) / decay)


def fade(x, fade_in=EDGE_FADE, fade_out=EDGE_FADE):
    """Raised-cosine fades so a sound starts and stops at exactly zero."""
    x = x.copy()
    for length, sl in ((fade_in, slice(None)), (fade_out, slice(None, None, -1))):
        k = max(int(length * RATE), 2)
        ramp = 0.5 - 0.5 * exact.cos(np.linspace(0.0, np.pi, k))
        view = x[sl]
        view[:k] = view[:k] * (ramp[:, None] if x.ndim == 2 else ramp)
    return x


def spectral_filter(x, response):
    """Filter by shaping the spectrum: response(freqs) gives the gain per frequency.

    The FFT treats the signal as one period of a loop, which is exactly right for loops."""
    spectrum = np.fft.rfft(x, axis=0)
    freqs = np.fft.rfftfreq(x.shape[0], 1.0 / RATE)
    gain = response(freqs)
    return np.fft.irfft(spectrum * (gain[:, None] if x.ndim == 2 else gain), n=x.shape[0], axis=0)


def lowpass(cutoff, order=2):
    return lambda f: 1.0 / np.sqrt(1.0 + exact.integer_power(f / cutoff, 2 * order))


def bandpass(low, high, order=2):
    return lambda f: lowpass(high, order)(f) * (1.0 - lowpass(low, order)(f) ** 2) ** 0.5


def noise(n, seed):
    return exact.normal(np.random.default_rng(seed), n)


def pan(mono, position):
    """Place a mono sound between left (-1) and right (+1), keeping its loudness."""
    a = (position + 1.0) * np.pi / 4.0
    return np.stack([mono * exact.cos(a), mono * exact.sin(a)], axis=1) * np.sqrt(2.0)


def room(x, length=1.2, decay=0.35, seed=1, wrap=False):
    """A soft reverb tail: the dry sound convolved with fading noise.

    With wrap=True the tail that runs past the end comes back in at the start,
    so a looping piece reverberates across its own seam."""
    n_ir = int(length * RATE)
    t = np.arange(n_ir) / RATE
    ir = np.stack([noise(n_ir, seed), noise(n_ir, seed + 1)], axis=1) * exact.exp(-t / decay)[:, None]
    ir = spectral_filter(ir, lowpass(4500.0, 1))
    ir /= np.sqrt((ir ** 2).sum(axis=0))
    n = x.shape[0] if wrap else x.shape[0] + n_ir
    size = max(n, n_ir) if wrap else n
    X = np.fft.rfft(x, n=size, axis=0)
    H = np.fft.rfft(ir, n=size, axis=0)
    return np.fft.irfft(X * H, n=size, axis=0)[:n]


def normalise(x, peak_db):
    return x * (db(peak_db) / max(np.max(np.abs(x)), 1e-9))


def to_pcm(x):
    stereo = x if x.ndim == 2 else np.stack([x, x], axis=1)
    return np.clip(np.round(stereo * FULL_SCALE), -FULL_SCALE, FULL_SCALE).astype("<i2")


def write_wav(path, x):
    pcm = to_pcm(x)
    with wave.open(str(path), "wb") as f:
        f.setnchannels(2)
        f.setsampwidth(2)
        f.setframerate(RATE)
        f.writeframes(pcm.tobytes())


def write_ogg(path, x, wav_path, quality=5, serial=4242):
    """Vorbis through oggenc; a fixed stream serial keeps the build repeatable."""
    write_wav(wav_path, x)
    subprocess.run(["oggenc", "-Q", "-q", str(quality), "-s", str(serial), "-o", str(path), str(wav_path)],
                   check=True)
