"""Helpers shared by the Python module's tests (and the screenshot script): a private root for
the module's files, sound and picture files written in code, and the error number of a failing
call. Imported before zorbel
(private_root must run first), so it imports zorbel only when a call needs it."""

import array
import atexit
import os
import shutil
import struct
import tempfile
import wave


def private_root(prefix):
    """Makes a folder of the test's own, removed at exit, and points the toolkit's root, the
    temporary folder and the home folder at it. Call it before zorbel is imported."""
    root = tempfile.mkdtemp(prefix=prefix)
    atexit.register(shutil.rmtree, root, True)
    for name in ("ZORBEL_ROOT", "TMPDIR", "HOME"):
        os.environ[name] = root
    return root


def error_number(call, *args, **kwargs):
    """The number of the zorbel.Error the call raises; None when it succeeds."""
    import zorbel

    try:
        call(*args, **kwargs)
    except zorbel.Error as e:
        return e.number
    return None


def noise(frames, channels, seed=12345):
    """Loud samples without a 0, so that a lost or changed sample shows."""
    samples = array.array("h")
    state = seed
    for _ in range(frames * channels):
        state = (state * 1664525 + 1013904223) & 0xFFFFFFFF
        value = (state >> 16) - 32768
        samples.append(value or 1)
    return samples


def write_wav(path, samples, channels=2, rate=44100):
    """A 16-bit PCM WAV file of the interleaved samples (an array of "h"); returns the path."""
    with open(path, "wb") as f, wave.open(f, "wb") as w:
        w.setnchannels(channels)
        w.setsampwidth(2)
        w.setframerate(rate)
        w.writeframes(samples.tobytes())
    return path


def write_bmp(path, width, height, colour):
    """A 24-bit bottom-up BMP file whose pixel (x, y) is colour(x, y) as (red, green, blue)."""
    stride = (width * 3 + 3) & ~3
    rows = bytearray()
    for y in reversed(range(height)):
        row = bytearray()
        for x in range(width):
            red, green, blue = colour(x, y)
            row += bytes((blue, green, red))
        rows += row + bytes(stride - len(row))
    header = struct.pack("<2sIHHI", b"BM", 54 + len(rows), 0, 0, 54)
    info = struct.pack("<IiiHHIIiiII", 40, width, height, 1, 24, 0, len(rows), 0, 0, 0, 0)
    with open(path, "wb") as f:
        f.write(header + info + rows)
    return path
