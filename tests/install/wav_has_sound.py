#!/usr/bin/env python3
"""Exits 0 when a 16-bit PCM WAV file holds at least a tenth of a second of sound: samples whose
peak reaches 1/100 of full scale. Prints the length and the peak. Usage: wav_has_sound.py <wav>"""

import array
import sys
import wave


def main():
    with wave.open(sys.argv[1], "rb") as wav:
        if wav.getsampwidth() != 2:
            raise SystemExit("%s: %d-byte samples, 16-bit expected" % (sys.argv[1], wav.getsampwidth()))
        rate, channels, frames = wav.getframerate(), wav.getnchannels(), wav.getnframes()
        samples = array.array("h", wav.readframes(frames))
    if sys.byteorder == "big":
        samples.byteswap()
    peak = max((abs(s) for s in samples), default=0)
    seconds = frames / rate if rate else 0
    print("%s: %.2f s, %d Hz, %d channels, peak %d" % (sys.argv[1], seconds, rate, channels, peak))
    if seconds < 0.1 or peak < 328:
        raise SystemExit("%s holds no sound" % sys.argv[1])


if __name__ == "__main__":
    main()
