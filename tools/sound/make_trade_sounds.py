#!/usr/bin/env python3
"""Writes the five sounds of the trade windows into a folder (the program plays them from sound/ of its folder):
deal_build.wav (a position opened: two notes rising), pending_order.wav (a pending order placed or changed: one
note), deal_close.wav (a position closed: two notes falling), pl_set.wav (stop-loss or take-profit set: three
short ticks) and margin_warn.wav (the equity fell to the warning line: a low note twice, longer). Short sine tones of our own, 16-bit mono PCM at 22,050 Hz, each note faded in and out so that it
does not click. The output is the same on every run.

Usage: make_trade_sounds.py FOLDER"""

import math
import os
import struct
import sys
import wave

RATE = 22050
VOLUME = 0.45
FADE = 0.008  # seconds of fade at each end of a note

# Each sound: (frequency in Hz, or 0 for a rest; length in seconds) in order.
SOUNDS = {
    "deal_build.wav": [(660, 0.09), (0, 0.02), (880, 0.14)],
    "pending_order.wav": [(740, 0.16)],
    "deal_close.wav": [(880, 0.09), (0, 0.02), (587, 0.14)],
    "pl_set.wav": [(1175, 0.035), (0, 0.03), (1175, 0.035), (0, 0.03), (1175, 0.035)],
    "margin_warn.wav": [(440, 0.22), (0, 0.08), (440, 0.22), (0, 0.08), (330, 0.35)],
}


def note(freq, seconds):
    count = int(RATE * seconds)
    fade = max(1, int(RATE * FADE))
    samples = []
    for i in range(count):
        if freq == 0:
            samples.append(0)
            continue
        envelope = min(1.0, i / fade, (count - 1 - i) / fade)
        value = VOLUME * envelope * math.sin(2 * math.pi * freq * i / RATE)
        samples.append(int(round(value * 32767)))
    return samples


def write(path, notes):
    samples = []
    for freq, seconds in notes:
        samples.extend(note(freq, seconds))
    with wave.open(path, "wb") as out:
        out.setnchannels(1)
        out.setsampwidth(2)
        out.setframerate(RATE)
        out.writeframes(struct.pack("<%dh" % len(samples), *samples))


def main():
    if len(sys.argv) != 2:
        sys.exit(__doc__)
    folder = sys.argv[1]
    os.makedirs(folder, exist_ok=True)
    for name, notes in SOUNDS.items():
        write(os.path.join(folder, name), notes)


if __name__ == "__main__":
    main()
