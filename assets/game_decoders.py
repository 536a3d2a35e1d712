"""Decodes the game's music and ambience with the very libraries SDL_mixer plays them through.

SDL_mixer 1.2 plays MP3 music with libmad and loads OGG chunks with libvorbisfile. Both decoders
have their own ideas about where a stream starts and ends (libmad knows nothing of LAME's encoder
delay, padding or Info frame), so a loop is only judged fairly on what these libraries give back."""

import ctypes
import ctypes.util

import numpy as np

MAD_BUFFER_GUARD = 8          # zero bytes libmad needs after the last frame to decode it
MAD_F_ONE = float(1 << 28)    # libmad's fixed-point full scale
MAD_SYNTH_PCM_OFFSET = 4100   # struct mad_synth: 2*2*2*16*8 filter words, a phase, then the pcm
MAD_PCM_MAX = 1152
MAD_STATE_BYTES = 1 << 16     # generous room for struct mad_stream and struct mad_frame
MAD_BUFLEN_ERROR = 0x0001     # MAD_ERROR_BUFLEN: the buffer ran out, the stream is done
VORBIS_FILE_BYTES = 4096      # generous room for an OggVorbis_File
VORBIS_CHUNK = 65536


class MadPcm(ctypes.Structure):
    _fields_ = [("samplerate", ctypes.c_uint), ("channels", ctypes.c_ushort), ("length", ctypes.c_ushort),
                ("samples", (ctypes.c_int32 * MAD_PCM_MAX) * 2)]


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


# struct mad_stream on x86-64: buffer, bufend, skiplen, sync, freerate, this_frame, next_frame,
# two bit pointers, anc_bitlen, main_data, md_len and options come before the error code
MAD_STREAM_ERROR_OFFSET = 112


def _mad_error(stream):
    return ctypes.c_int.from_buffer(stream, MAD_STREAM_ERROR_OFFSET).value


def mad_decode(data, passes=1):
    """Float samples (n, channels) of an MP3 as SDL_mixer's libmad loop gives them.

    With passes > 1 the file is played again straight after itself with the decoder's state
    kept, as SDL_mixer does when the music loops (it rewinds the file, not the decoder)."""
    lib = _mad()
    stream = ctypes.create_string_buffer(MAD_STATE_BYTES)
    frame = ctypes.create_string_buffer(MAD_STATE_BYTES)
    synth = ctypes.create_string_buffer(MAD_SYNTH_PCM_OFFSET + ctypes.sizeof(MadPcm) + 64)
    lib.mad_stream_init(stream)
    lib.mad_frame_init(frame)
    lib.mad_synth_init(synth)
    source = ctypes.create_string_buffer(bytes(data) + bytes(MAD_BUFFER_GUARD), len(data) + MAD_BUFFER_GUARD)
    pcm = MadPcm.from_buffer(synth, MAD_SYNTH_PCM_OFFSET)
    blocks = []
    for _ in range(passes):
        lib.mad_stream_buffer(stream, source, len(data) + MAD_BUFFER_GUARD)
        while True:
            if lib.mad_frame_decode(frame, stream) != 0:
                if _mad_error(stream) == MAD_BUFLEN_ERROR:
                    break
                continue   # a recoverable error: libmad has already skipped past it
            lib.mad_synth_frame(synth, frame)
            n = pcm.length
            block = np.array([pcm.samples[ch][:n] for ch in range(pcm.channels)], dtype=float).T
            blocks.append(block / MAD_F_ONE)
    rate = pcm.samplerate
    lib.mad_frame_finish(frame)
    lib.mad_stream_finish(stream)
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
