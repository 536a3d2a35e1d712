"""Encodes a looping piece as an MP3 that libmad, and so SDL_mixer, decodes as exactly one period.

A plain LAME file does not loop cleanly under libmad: LAME's Info frame decodes as a frame of
silence, the encoder's delay and the decoder's delay put about 50 ms of silence in front, and
the last frame is padded with more. So the piece is encoded three times over, without the bit
reservoir (every frame then carries all of its own data) and without the Info frame, and the
frames of the middle round are kept. Those frames are preceded in the stream by the same music
they follow in the loop, so the decoder's overlap carries across the seam as it did when encoding.
"""

import subprocess

import numpy as np

import synth as sy

FRAME_SAMPLES = 576        # one MPEG-2 Layer III frame at 22050 Hz
# Samples between the encoder's input and libmad's output: LAME's own delay (576) plus the
# synthesis filterbank's (529). The input is turned by this much so the kept frames start on
# the first beat.
CODEC_DELAY = 576 + 529
ROUNDS = 3
KEPT_ROUND = 1
BITRATE = 64               # kbps: a hundred seconds of song in 820 kB, half of the browser's download
MPEG2_BITRATES = [0, 8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160]
MPEG2_RATES = [22050, 24000, 16000]


def frames(data):
    """(offset, length, main_data_begin) of every MPEG-2 Layer III frame in a tagless stream."""
    out, pos = [], 0
    while pos + 4 <= len(data):
        h = int.from_bytes(data[pos:pos + 4], "big")
        if h >> 21 != 0x7FF or (h >> 19) & 3 != 2 or (h >> 17) & 3 != 1:
            raise ValueError(f"no MPEG-2 Layer III frame at byte {pos}")
        kbps = MPEG2_BITRATES[(h >> 12) & 15]
        rate = MPEG2_RATES[(h >> 10) & 3]
        length = 72000 * kbps // rate + ((h >> 9) & 1)
        side = pos + 4 + (0 if (h >> 16) & 1 else 2)   # a CRC word sits before the side info
        out.append((pos, length, data[side]))
        pos += length
    return out


def write_looping_mp3(path, loop, wav_path):
    """Write `loop` (a whole number of frames long) so that it decodes and repeats seamlessly."""
    n = len(loop)
    if n % FRAME_SAMPLES:
        raise ValueError(f"a loop of {n} samples is not a whole number of {FRAME_SAMPLES}-sample frames")
    turned = np.roll(loop, -CODEC_DELAY, axis=0)
    sy.write_wav(wav_path, np.concatenate([turned] * ROUNDS))
    encoded = subprocess.run(["lame", "--quiet", "-b", str(BITRATE), "-m", "j", "--resample", "22.05",
                              "--nores", "-t", str(wav_path), "-"], check=True, capture_output=True).stdout
    per_round = n // FRAME_SAMPLES
    kept = frames(encoded)[KEPT_ROUND * per_round:(KEPT_ROUND + 1) * per_round]
    if len(kept) != per_round or any(begin for _, _, begin in kept):
        raise ValueError("LAME did not give self-contained frames for a whole round")
    path.write_bytes(b"".join(encoded[pos:pos + length] for pos, length, _ in kept))
