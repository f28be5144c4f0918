#!/usr/bin/env python3
"""Writes the station's two sounds (sounds/confirmado.wav, sounds/erro.wav): 16-bit mono PCM.

confirmado: two quick rising tones, bright, heard over the line's noise without startling.
erro: three low buzzing pulses with many harmonics, impossible to take for the other one.
Run again only to change them; the files are kept in the tree and installed with the package.
"""
import math
import os
import struct
import sys
import wave

RATE = 44100


def tone(freq, seconds, harmonics, volume):
    n = int(RATE * seconds)
    fade = int(RATE * 0.008)  # short fades: no clicks at the edges
    out = []
    for i in range(n):
        t = i / RATE
        v = sum(math.sin(2 * math.pi * freq * k * t) / k for k in harmonics)
        edge = min(1.0, i / fade, (n - 1 - i) / fade)
        out.append(volume * edge * v / sum(1 / k for k in harmonics))
    return out


def silence(seconds):
    return [0.0] * int(RATE * seconds)


def write(path, samples):
    with wave.open(path, "wb") as w:
        w.setnchannels(1)
        w.setsampwidth(2)
        w.setframerate(RATE)
        w.writeframes(b"".join(struct.pack("<h", int(max(-1.0, min(1.0, s)) * 32767)) for s in samples))


def main():
    folder = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), "..", "sounds")
    write(os.path.join(folder, "confirmado.wav"),
          tone(1046.5, 0.09, [1, 2], 0.8) + silence(0.02) + tone(1568.0, 0.16, [1, 2], 0.8))
    buzz = tone(220.0, 0.15, [1, 3, 5, 7, 9], 0.9)
    write(os.path.join(folder, "erro.wav"), buzz + silence(0.06) + buzz + silence(0.06) + buzz)


if __name__ == "__main__":
    main()
