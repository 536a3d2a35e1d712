"""The menu song: a sunny tune for bell, music box, bass and brushes, six sections long, that loops forever."""

import numpy as np

import exact
import synth as sy
from synth import RATE

# 112.5 beats per minute makes a beat exactly 11760 samples, and every six bars exactly 490 MP3
# frames: the loop libmad decodes is then whole bars with nothing left over.
TEMPO = 112.5
BEAT = 60.0 / TEMPO
BAR = 4 * BEAT
TRANSPOSE = -7                # written in C, played in the F below: mellow enough for an hour

# Chords, one list per bar; a bar with two chords splits them half and half.
VERSE = [["C"], ["Am"], ["F"], ["G"], ["C"], ["Am"], ["F", "G"], ["C"]]
BRIDGE = [["F"], ["G"], ["Em"], ["Am"], ["F"], ["G"], ["C", "F"], ["G"]]
BREEZE = [["Am"], ["F"], ["C"], ["G"], ["Dm"], ["Em"], ["F"], ["G7"]]
ENDING = [["Dm"], ["G7"]]     # the last bar hangs on the dominant and falls into the first

ROOTS = {"C": 0, "D": 2, "E": 4, "F": 5, "G": 7, "A": 9, "B": 11}

# The tune, bar by bar, as (MIDI note or None for a rest, beats).
VERSE_TUNE = [
    [(76, 1), (79, .5), (84, .5), (83, 1), (79, 1)],
    [(81, 1.5), (79, .5), (76, 1), (72, 1)],
    [(77, 1), (81, .5), (84, .5), (86, 1), (84, 1)],
    [(83, 1.5), (81, .5), (79, 2)],
    [(76, 1), (79, .5), (84, .5), (83, 1), (79, 1)],
    [(81, 1), (84, 1), (88, 1.5), (86, .5)],
    [(84, 1), (81, 1), (83, 1), (86, 1)],
    [(84, 3), (None, 1)],
]
BRIDGE_TUNE = [
    [(77, .5), (81, .5), (84, 1), (81, 1), (77, 1)],
    [(79, .5), (83, .5), (86, 1), (83, 1), (79, 1)],
    [(76, 1), (79, 1), (83, 1.5), (81, .5)],
    [(81, 2), (None, 1), (76, .5), (79, .5)],
    [(81, 1), (77, .5), (81, .5), (84, 1), (86, 1)],
    [(86, 1.5), (84, .5), (83, 1), (79, 1)],
    [(84, 1), (88, 1), (86, 1), (84, 1)],
    [(83, 1), (81, .5), (83, .5), (86, 2)],
]
ENDING_TUNE = [
    [(81, 1), (84, 1), (86, 1.5), (84, .5)],
    [(83, 1.5), (86, .5), (79, 1), (77, .5), (74, .5)],
]
# The second verse answers the first: its last four bars climb instead of settling.
VERSE_ANSWER = [
    [(79, 1), (76, .5), (79, .5), (84, 1), (88, 1)],
    [(86, 1.5), (84, .5), (81, 2)],
    [(81, 1), (77, 1), (79, 1), (83, 1)],
    [(84, 2), (79, 1), (76, 1)],
]
# A breezier middle in the relative minor, before the tune comes home.
BREEZE_TUNE = [
    [(81, 1.5), (79, .5), (76, 1), (77, 1)],
    [(77, 1), (81, 1), (84, 1.5), (81, .5)],
    [(79, 2), (76, 1), (72, 1)],
    [(74, 1), (76, .5), (79, .5), (83, 2)],
    [(77, 1), (74, 1), (81, 1), (77, 1)],
    [(79, 1.5), (76, .5), (83, 1), (79, 1)],
    [(81, 1), (84, 1), (86, 1), (84, .5), (81, .5)],
    [(83, 1), (86, 1), (89, 1), (86, 1)],
]


class Section:
    """Eight bars of the song and how the band plays them: no two sections sound the same."""

    def __init__(self, chords, tune, box, drums, bass, harmony=False):
        self.chords, self.tune, self.box, self.drums, self.bass, self.harmony = chords, tune, box, drums, bass, harmony


# The music box's rolls through root, third, fifth and octave, one per section's mood.
ROLL = [0, 2, 1, 2, 3, 2, 1, 2]
RISE = [0, 1, 2, 3, 2, 1, 2, 3]
SKIP = [0, 2, 3, 1, 2, 0, 3, 2]
# No sparse intro: the song starts, and comes round, at full band.
SECTIONS = [
    Section(VERSE, VERSE_TUNE, ROLL, "brush", "bounce"),
    Section(VERSE, VERSE_TUNE[:4] + VERSE_ANSWER, RISE, "shuffle", "walk"),
    Section(BRIDGE, BRIDGE_TUNE, SKIP, "brush", "bounce"),
    Section(BREEZE, BREEZE_TUNE, RISE, "open", "long"),
    Section(VERSE, VERSE_TUNE, SKIP, "shuffle", "walk", harmony=True),
    Section(BRIDGE[:6] + ENDING, BRIDGE_TUNE[:6] + ENDING_TUNE, ROLL, "open", "bounce", harmony=True),
]
CHORDS = [bar for section in SECTIONS for bar in section.chords]
TUNE = [bar for section in SECTIONS for bar in section.tune]
SECTION_BARS = 8


def section_of(bar):
    return SECTIONS[bar // SECTION_BARS]


# Mix levels and stereo places.
LEAD = dict(level=0.42, pan=0.12)
BOX = dict(level=0.13, pan=-0.4)
PAD = dict(level=0.07)
BASS = dict(level=0.24)
KICK = dict(level=0.26)
BRUSH = dict(level=0.40, pan=-0.15)
SHAKER = dict(level=0.26, pan=0.35)
HARMONY = dict(level=0.2, pan=-0.25)   # a second bell a third under the tune, in the later sections
BOX_OCTAVES = 2               # the music box sparkles two octaves over the chords, above the tune
REVERB_MIX = 0.22
SOFTEN_HZ = 9500.0            # a gentle top cut keeps the bell from tiring the ear, the shaker still heard
PEAK_DB = -3.0                # headroom so the MP3 stays under -1 dBFS


def chord_notes(name, centre=64):
    """Triad, or seventh chord, for a chord name like 'Am' or 'G7', voiced close to `centre`."""
    root = ROOTS[name[0]]
    third = 3 if name[1:].startswith("m") else 4
    intervals = (0, third, 7, 10) if name.endswith("7") else (0, third, 7)
    notes = []
    for interval in intervals:
        pc = (root + interval) % 12
        octave = round((centre - pc) / 12.0)
        notes.append(pc + 12 * octave)
    return sorted(notes)


def segments():
    """Every chord with its start and length in beats."""
    out = []
    for bar, chords in enumerate(CHORDS):
        each = 4.0 / len(chords)
        for k, name in enumerate(chords):
            out.append((bar * 4.0 + k * each, each, name, bar))
    return out


class Track:
    """A stereo buffer that notes are added into."""

    def __init__(self, beats):
        self.n = int(round(beats * BEAT * RATE))
        self.buf = np.zeros((self.n, 2))

    def add(self, start_beat, mono, pan=0.0, level=1.0):
        self.add_stereo(start_beat, sy.pan(mono, pan) * level)

    def add_stereo(self, start_beat, x):
        """Mix in at a beat; whatever rings past the end comes round to the start, as in the loop."""
        i = int(round(start_beat * BEAT * RATE)) % self.n
        head = min(len(x), self.n - i)
        self.buf[i:i + head] += x[:head]
        if head < len(x):
            self.buf[:len(x) - head] += x[head:]


# --- instruments ---

def bell(freq, beats, velocity=1.0):
    """The lead: a soft FM bell whose brightness fades as it rings."""
    dur = beats * BEAT + 0.6
    n = int(dur * RATE)
    t = np.arange(n) / RATE
    index = 1.6 * exact.exp(-t / 0.18) + 0.25
    tone = exact.sin(2 * np.pi * freq * t + index * exact.sin(2 * np.pi * freq * t))
    tone += 0.15 * exact.sin(2 * np.pi * 2 * freq * t) * exact.exp(-t / 0.3)
    tone += 0.1 * exact.sin(2 * np.pi * 3 * freq * t) * exact.exp(-t / 0.12)   # the strike's glint
    env = sy.decay_env(n, 0.004, 0.55)
    gate = np.clip((beats * BEAT + 0.12 - t) / 0.12, 0, 1)
    return tone * env * gate * velocity


def music_box(freq, beats):
    n = int((beats * BEAT + 0.5) * RATE)
    x = sy.partials(freq, n, [(1.0, 1.0, 0.0), (3.0, 0.3, 8.0), (5.04, 0.1, 14.0)])
    return x * sy.decay_env(n, 0.002, 0.22)


def pad(freqs, beats):
    """Warm held chord: two slightly detuned sines per note, slow in and out."""
    dur = beats * BEAT
    n = int((dur + 0.3) * RATE)
    t = np.arange(n) / RATE
    left, right = np.zeros(n), np.zeros(n)
    for f in freqs:
        left += exact.sin(2 * np.pi * f * 0.998 * t) + 0.2 * exact.sin(4 * np.pi * f * t)
        right += exact.sin(2 * np.pi * f * 1.002 * t) + 0.2 * exact.sin(4 * np.pi * f * t + 1.0)
    env = np.clip(t / 0.08, 0, 1) * np.clip((dur + 0.3 - t) / 0.3, 0, 1)
    return left * env, right * env


def bass(freq, beats):
    n = int((beats * BEAT + 0.05) * RATE)
    t = np.arange(n) / RATE
    # upper harmonics let the bass line be heard on small speakers too
    x = (exact.sin(2 * np.pi * freq * t) + 0.35 * exact.sin(4 * np.pi * freq * t) * exact.exp(-t / 0.15)
         + 0.12 * exact.sin(6 * np.pi * freq * t) * exact.exp(-t / 0.08))
    env = sy.decay_env(n, 0.006, 0.45) * np.clip((beats * BEAT + 0.05 - t) / 0.05, 0, 1)
    return x * env


def kick():
    n = int(0.25 * RATE)
    t = np.arange(n) / RATE
    f = 45.0 + 75.0 * exact.exp(-t / 0.03)
    return exact.sin(sy.phase_of(f, n)) * sy.decay_env(n, 0.002, 0.09)


def brush(seed):
    n = int(0.18 * RATE)
    t = np.arange(n) / RATE
    x = sy.spectral_filter(sy.noise(n, seed), sy.bandpass(2000.0, 8000.0)) * exact.exp(-t / 0.05)
    x += 0.3 * exact.sin(2 * np.pi * 210.0 * t) * exact.exp(-t / 0.03)
    return sy.fade(x / np.max(np.abs(x)), 0.002, 0.02)


def shaker(seed):
    n = int(0.06 * RATE)
    t = np.arange(n) / RATE
    x = sy.spectral_filter(sy.noise(n, seed), sy.bandpass(5000.0, 9500.0))
    env = np.clip(t / 0.008, 0, 1) * exact.exp(-t / 0.018)
    return sy.fade(x * env / np.max(np.abs(x)), 0.001, 0.01)


# --- what each instrument plays ---

SCALE = [0, 2, 4, 5, 7, 9, 11]


def third_below(note):
    """The note a third under `note` in C major, so the second bell stays in the key."""
    pc = note % 12
    step = max(i for i, p in enumerate(SCALE) if p <= pc)
    below = SCALE[(step - 2) % 7] + 12 * (note // 12 - (1 if step < 2 else 0))
    return below


def play_tune(track):
    beat = 0.0
    for bar, notes in enumerate(TUNE):
        for k, (note, length) in enumerate(notes):
            if note is not None:
                accent = 1.0 if beat % 2 == 0 else 0.85
                track.add(beat, bell(sy.note_hz(note + TRANSPOSE), length, accent), **LEAD)
                if section_of(bar).harmony:
                    track.add(beat, bell(sy.note_hz(third_below(note) + TRANSPOSE), length, 0.9 * accent),
                              **HARMONY)
            beat += length


def play_harmony(track):
    for start, length, name, bar in segments():
        notes = chord_notes(name)
        left, right = pad([sy.note_hz(m + TRANSPOSE) for m in notes], length)
        track.add_stereo(start, np.stack([left, right], axis=1) * PAD["level"])
        # the music box rolls up and down the chord in eighth notes
        box = [m + BOX_OCTAVES * 12 for m in notes[:3]] + [notes[0] + (BOX_OCTAVES + 1) * 12]
        pattern = section_of(bar).box
        for k in range(int(length * 2)):
            note = box[pattern[(k + int(start * 2)) % len(pattern)]]
            track.add(start + k * 0.5, music_box(sy.note_hz(note + TRANSPOSE), 0.5), **BOX)


def play_bass(track):
    segs = segments()
    for idx, (start, length, name, bar) in enumerate(segs):
        root = ROOTS[name[0]] + TRANSPOSE
        root = 48 + (root % 12)
        if root > 55:
            root -= 12
        fifth = root + 7
        if idx == len(segs) - 1:
            # the last bar walks up the scale into the first bar's root
            pattern = [(0, root, 1.5), (1.5, fifth, 0.5), (2, root + 2, 1.0), (3, root + 4, 1.0)]
        elif length < 4:
            pattern = [(0, root, 1.0), (1, fifth, 1.0)]
        elif section_of(bar).bass == "walk":
            third = root + (3 if name[1:].startswith("m") else 4)
            pattern = [(0, root, 1.0), (1, third, 1.0), (2, fifth, 1.0), (3, root + 9, 1.0)]
        elif section_of(bar).bass == "long":
            pattern = [(0, root, 2.5), (2.5, fifth, 0.5), (3, root + 12, 1.0)]
        else:
            pattern = [(0, root, 1.5), (1.5, fifth, 0.5), (2, root, 1.0), (3, fifth, 0.5), (3.5, root + 12, 0.5)]
        for offset, note, dur in pattern:
            track.add(start + offset, bass(sy.note_hz(note), dur * 0.9), **BASS)


def play_drums(track):
    bars = len(CHORDS)
    k, br = kick(), [brush(20 + i) for i in range(4)]
    shakes = [shaker(40 + i) for i in range(8)]
    for bar in range(bars):
        b0 = bar * 4.0
        style = section_of(bar).drums
        for beat in ((0, 2) if style != "open" else (0, 1.5, 2)):
            track.add(b0 + beat, k, level=KICK["level"] * (1.0 if beat % 1 == 0 else 0.6))
        hits = {"brush": (1, 3), "shuffle": (1, 2.5, 3), "open": (1, 3, 3.5)}[style]
        for beat in hits:
            track.add(b0 + beat, br[int(bar + 2 * beat) % 4] * (1.0 if beat % 1 == 0 else 0.7), **BRUSH)
        if bar % SECTION_BARS == SECTION_BARS - 1:   # a pickup on the brushes into each next section
            for beat in (2.5, 3.5):
                track.add(b0 + beat, br[int(beat * 2) % 4] * 0.8, **BRUSH)
        steps = 16 if style == "shuffle" else 8
        for e in range(steps):
            accent = (1.0 if e % 2 else 0.55) if steps == 8 else (1.0 if e % 4 == 2 else 0.5)
            track.add(b0 + e * 4.0 / steps, shakes[(bar * 8 + e) % 8] * accent, pan=SHAKER["pan"],
                      level=SHAKER["level"])


def song():
    beats = len(CHORDS) * 4.0
    track = Track(beats)
    play_tune(track)
    play_harmony(track)
    play_bass(track)
    play_drums(track)
    dry = track.buf
    wet = sy.room(dry, length=1.6, decay=0.4, seed=7, wrap=True)
    mix = dry + REVERB_MIX * wet * np.max(np.abs(dry)) / max(np.max(np.abs(wet)), 1e-9)
    # filtered as one period of the loop, so the seam is treated like any other moment
    mix = sy.spectral_filter(mix, sy.lowpass(SOFTEN_HZ, 1))
    return sy.normalise(mix, PEAK_DB)
