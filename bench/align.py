#!/usr/bin/python3
"""Alignment benchmark: wall time per minute of audio and start-time error on spoken songs
(espeak-ng voices joined with gaps of 0.5-3 s), clean, over noise and over a synthetic music bed.
Run by hand: bench/align.py [--songs N] [--lines K]. Needs scripts/setup (espeak-ng, pocketsphinx)."""
import argparse
import json
import os
import statistics
import subprocess
import sys
import tempfile
import time

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
sys.path.insert(0, os.path.join(ROOT, "align-service"))
import align_server  # noqa: E402

align_server.progress = lambda *a: None
align_server.log = lambda *a: None


def main():
    p = argparse.ArgumentParser()
    p.add_argument("--songs", type=int, default=3)
    p.add_argument("--lines", type=int, default=12)
    p.add_argument("--modes", default="clean,noise,music")
    p.add_argument("--separate", choices=["true", "false"], default="true")
    a = p.parse_args()
    recogniser = align_server.Recogniser()
    recogniser.decoder(align_server.BEAMS[0])
    with tempfile.TemporaryDirectory() as tmp:
        for mode in a.modes.split(","):
            errors, missing, seconds, audio = [], 0, 0.0, 0.0
            for seed in range(1, a.songs + 1):
                base = os.path.join(tmp, f"{mode}{seed}")
                subprocess.run([sys.executable, os.path.join(ROOT, "tests/align/make_spoken_song.py"), base,
                                "--lines", str(a.lines), "--mode", mode, "--seed", str(seed)], check=True)
                with open(base + ".json") as f:
                    truth = json.load(f)
                lines = [{"id": str(i), "text": t} for i, t in enumerate(truth["lines"])]
                t0 = time.perf_counter()
                got = align_server.align(recogniser, base + ".wav", lines, "", a.separate == "true")
                seconds += time.perf_counter() - t0
                audio += truth["duration"]
                for i, start in enumerate(truth["starts"]):
                    if str(i) in got:
                        errors.append(abs(got[str(i)] - start))
                    else:
                        missing += 1
            print(f"{mode:6s} songs={a.songs} lines={len(errors) + missing} audio={audio:.0f}s "
                  f"wall/min={seconds / (audio / 60):.2f}s "
                  f"median_err={statistics.median(errors) if errors else float('nan'):.3f}s "
                  f"max_err={max(errors) if errors else float('nan'):.3f}s "
                  f"over_0.3s={sum(e > 0.3 for e in errors)} unplaced={missing}", flush=True)


if __name__ == "__main__":
    main()
