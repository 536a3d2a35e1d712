"""Decodes the game's music and ambience with the very libraries SDL_mixer plays them through.

SDL_mixer 1.2 plays MP3 music with libmad and loads OGG chunks with libvorbisfile. Both decoders
have their own ideas about where a stream starts and ends (libmad knows nothing of LAME's encoder
delay, padding or Info frame), so a loop is only judged fairly on what these libraries give back."""

import ctypes
import ctypes.util

import numpy as np

MAD_BUFFER_GUARD = 8          # zero bytes libmad needs after the last frame to decode it
MAD_F_ONE = float(1 << 28)    # libmad's fixed-point full scale
MAD_PCM_MAX = 1152
MAD_BUFLEN_ERROR = 0x0001     # MAD_ERROR_BUFLEN: the buffer ran out, the stream is done
MAD_RECOVERABLE_BITS = 0xff00  # MAD_RECOVERABLE: an error libmad skips past; any other ends the stream
VORBIS_FILE_BYTES = 4096      # generous room for an OggVorbis_File, which only the library reads
VORBIS_CHUNK = 65536

# libmad's records as mad.h declares them, so that ctypes lays them out as the platform's C
# compiler does (pointer, long and padding sizes differ between architectures). mad_fixed_t is a
# signed int wherever an int has 32 bits; an enum is an int.
MadFixed = ctypes.c_int32


class MadBitPtr(ctypes.Structure):
    _fields_ = [("byte", ctypes.c_void_p), ("cache", ctypes.c_ushort), ("left", ctypes.c_ushort)]


class MadStream(ctypes.Structure):
    _fields_ = [("buffer", ctypes.c_void_p), ("bufend", ctypes.c_void_p), ("skiplen", ctypes.c_ulong),
                ("sync", ctypes.c_int), ("freerate", ctypes.c_ulong),
                ("this_frame", ctypes.c_void_p), ("next_frame", ctypes.c_void_p), ("ptr", MadBitPtr),
                ("anc_ptr", MadBitPtr), ("anc_bitlen", ctypes.c_uint),
                ("main_data", ctypes.c_void_p), ("md_len", ctypes.c_uint),
                ("options", ctypes.c_int), ("error", ctypes.c_int)]


class MadTimer(ctypes.Structure):
    _fields_ = [("seconds", ctypes.c_long), ("fraction", ctypes.c_ulong)]


class MadHeader(ctypes.Structure):
    _fields_ = [("layer", ctypes.c_int), ("mode", ctypes.c_int), ("mode_extension", ctypes.c_int),
                ("emphasis", ctypes.c_int), ("bitrate", ctypes.c_ulong), ("samplerate", ctypes.c_uint),
                ("crc_check", ctypes.c_ushort), ("crc_target", ctypes.c_ushort), ("flags", ctypes.c_int),
                ("private_bits", ctypes.c_int), ("duration", MadTimer)]


class MadFrame(ctypes.Structure):
    _fields_ = [("header", MadHeader), ("options", ctypes.c_int),
                ("sbsample", ((MadFixed * 32) * 36) * 2), ("overlap", ctypes.c_void_p)]


class MadPcm(ctypes.Structure):
    _fields_ = [("samplerate", ctypes.c_uint), ("channels", ctypes.c_ushort), ("length", ctypes.c_ushort),
                ("samples", (MadFixed * MAD_PCM_MAX) * 2)]


class MadSynth(ctypes.Structure):
    _fields_ = [("filter", ((((MadFixed * 8) * 16) * 2) * 2) * 2), ("phase", ctypes.c_uint),
                ("pcm", MadPcm)]


class VorbisInfo(ctypes.Structure):
    """The head of struct vorbis_info, all the loader needs of it."""
    _fields_ = [("version", ctypes.c_int), ("channels", ctypes.c_int), ("rate", ctypes.c_long)]


def _library(name, soname):
    path = ctypes.util.find_library(name) or soname
    return ctypes.CDLL(path)


def _mad():
    lib = _library("mad", "libmad.so.0")
    lib.mad_frame_decode.restype = ctypes.c_int
    lib.mad_frame_decode.argtypes = [ctypes.c_void_p, ctypes.c_void_p]
    for fn in ("mad_stream_init", "mad_frame_init", "mad_synth_init", "mad_stream_finish", "mad_frame_finish"):
        getattr(lib, fn).argtypes = [ctypes.c_void_p]
    lib.mad_stream_buffer.argtypes = [ctypes.c_void_p, ctypes.c_void_p, ctypes.c_ulong]
    lib.mad_synth_frame.argtypes = [ctypes.c_void_p, ctypes.c_void_p]
    return lib


def mad_decode(data, passes=1):
    """Float samples (n, channels) of an MP3 as SDL_mixer's libmad loop gives them.

    With passes > 1 the file is played again straight after itself with the decoder's state
    kept, as SDL_mixer does when the music loops (it rewinds the file, not the decoder)."""
    lib = _mad()
    stream, frame, synth = MadStream(), MadFrame(), MadSynth()
    lib.mad_stream_init(ctypes.byref(stream))
    lib.mad_frame_init(ctypes.byref(frame))
    lib.mad_synth_init(ctypes.byref(synth))
    source = ctypes.create_string_buffer(bytes(data) + bytes(MAD_BUFFER_GUARD), len(data) + MAD_BUFFER_GUARD)
    pcm = synth.pcm
    blocks = []
    for _ in range(passes):
        lib.mad_stream_buffer(ctypes.byref(stream), source, len(data) + MAD_BUFFER_GUARD)
        while True:
            if lib.mad_frame_decode(ctypes.byref(frame), ctypes.byref(stream)) != 0:
                if stream.error == MAD_BUFLEN_ERROR:
                    break
                if not stream.error & MAD_RECOVERABLE_BITS:
                    raise ValueError(f"libmad cannot go on decoding: error 0x{stream.error:04x}")
                continue   # a recoverable error: libmad has already skipped past it
            lib.mad_synth_frame(ctypes.byref(synth), ctypes.byref(frame))
            n = pcm.length
            block = np.array([pcm.samples[ch][:n] for ch in range(pcm.channels)], dtype=float).T
            blocks.append(block / MAD_F_ONE)
    rate = pcm.samplerate
    lib.mad_frame_finish(ctypes.byref(frame))
    lib.mad_stream_finish(ctypes.byref(stream))
    out = np.concatenate(blocks) if blocks else np.zeros((0, 2))
    return rate, np.clip(out, -1.0, 1.0)


def vorbis_decode(path):
    """Float samples (n, channels) of an Ogg Vorbis file through libvorbisfile's ov_read, as
    SDL_mixer's chunk loader reads it (16-bit little-endian signed)."""
    lib = _library("vorbisfile", "libvorbisfile.so.3")
    vf = ctypes.create_string_buffer(VORBIS_FILE_BYTES)
    lib.ov_fopen.argtypes = [ctypes.c_char_p, ctypes.c_void_p]
    lib.ov_read.argtypes = [ctypes.c_void_p, ctypes.c_char_p, ctypes.c_int, ctypes.c_int, ctypes.c_int,
                            ctypes.c_int, ctypes.POINTER(ctypes.c_int)]
    lib.ov_read.restype = ctypes.c_long
    lib.ov_info.argtypes = [ctypes.c_void_p, ctypes.c_int]
    lib.ov_info.restype = ctypes.POINTER(VorbisInfo)
    lib.ov_clear.argtypes = [ctypes.c_void_p]
    if lib.ov_fopen(str(path).encode(), vf) != 0:
        raise ValueError(f"{path}: libvorbisfile cannot open it")
    info = lib.ov_info(vf, -1).contents
    channels, rate = info.channels, info.rate
    chunk = ctypes.create_string_buffer(VORBIS_CHUNK)
    section = ctypes.c_int(0)
    parts = []
    while True:
        got = lib.ov_read(vf, chunk, VORBIS_CHUNK, 0, 2, 1, ctypes.byref(section))
        if got <= 0:
            break
        parts.append(chunk.raw[:got])
    lib.ov_clear(vf)
    samples = np.frombuffer(b"".join(parts), dtype="<i2").reshape(-1, channels) / 32768.0
    return rate, samples
