#!/usr/bin/python3
"""Builds a spoken "song" whose true line starts are known: espeak-ng voices joined with gaps of
0.5-3 s, clean, over noise or over a synthetic music bed. Writes OUT.wav and OUT.json
({"lines": [...], "starts": [...]}, a start being the first sample above the speech threshold)."""
import argparse
import array
import json
import math
import os
import random
import subprocess
import tempfile
import wave

LINES = [
    "the morning light is falling on the river",
    "we were dancing in the summer rain",
    "hold me closer till the night is over",
    "every road will lead me back to you",
    "shadows on the water call my name",
    "i will carry all your letters home",
    "the city sleeps beneath a silver moon",
    "we never said goodbye at the station",
    "your voice is ringing in the empty hall",
    "tomorrow we will sail across the sea",
    "the candle burns until the morning comes",
    "remember how we ran along the shore",
]
VOICES = ["en-us", "en-gb", "en-us+f3", "en-gb-x-rp", "en-us+m3", "en-gb-scotland"]
RATE = 22050


def speak(text, voice, speed):
    with tempfile.NamedTemporaryFile(suffix=".wav", delete=False) as f:
        path = f.name
    try:
        subprocess.run(["espeak-ng", "-v", voice, "-s", str(speed), "-w", path, text], check=True)
        with wave.open(path) as w:
            assert w.getframerate() == RATE and w.getnchannels() == 1
            return array.array("h", w.readframes(w.getnframes()))
    finally:
        os.unlink(path)


def bed(n, kind, rng):
    out = [0.0] * n
    if kind == "noise":
        return [rng.gauss(0.0, 1500.0) for _ in range(n)]
    if kind == "music":
        chords = [(220.0, 277.18, 329.63), (196.0, 246.94, 293.66), (174.61, 220.0, 261.63)]
        for i in range(n):
            t = i / RATE
            chord = chords[int(t / 2.0) % len(chords)]
            v = sum(math.sin(2 * math.pi * f * t) for f in chord) * 900.0
            beat = t % 0.5
            v += math.sin(2 * math.pi * 55.0 * t) * 5000.0 * math.exp(-beat * 18.0)
            out[i] = v
    return out


def main():
    p = argparse.ArgumentParser()
    p.add_argument("out")
    p.add_argument("--lines", type=int, default=6)
    p.add_argument("--mode", choices=["clean", "noise", "music"], default="clean")
    p.add_argument("--seed", type=int, default=1)
    p.add_argument("--lead", type=float, default=1.0)
    a = p.parse_args()
    rng = random.Random(a.seed)
    texts = [LINES[(a.seed * 5 + i) % len(LINES)] for i in range(a.lines)]
    pcm = array.array("h", [0] * int(a.lead * RATE))
    starts = []
    for i, text in enumerate(texts):
        clip = speak(text, VOICES[(a.seed + i) % len(VOICES)], rng.randint(140, 175))
        first = next(k for k, v in enumerate(clip) if abs(v) > 300)
        starts.append(round((len(pcm) + first) / RATE, 4))
        pcm.extend(clip)
        pcm.extend([0] * int(rng.uniform(0.5, 3.0) * RATE))
    if a.mode != "clean":
        noise = bed(len(pcm), a.mode, rng)
        pcm = array.array("h", (max(-32768, min(32767, int(v + n))) for v, n in zip(pcm, noise)))
    with wave.open(a.out + ".wav", "wb") as w:
        w.setnchannels(1)
        w.setsampwidth(2)
        w.setframerate(RATE)
        w.writeframes(pcm.tobytes())
    with open(a.out + ".json", "w") as f:
        json.dump({"lines": texts, "starts": starts, "duration": len(pcm) / RATE}, f)


if __name__ == "__main__":
    main()
