#!/usr/bin/python3
"""Melvox's local alignment service: finds where each known lyric line starts in a song.

Forced alignment of English speech and clear vocals over Debian's pocketsphinx recogniser: the
song is decoded to 16 kHz mono with the ffmpeg tool, the lines' words become one linear grammar
(fillers allowed between words), and the first word of each line gives the line's start. Where the
whole-file pass places nothing (music under the voice often does this), each line is aligned alone
in a chunk seeded by energy onsets. There is no separation model and no multilingual model here:
`separate` is a vocal-band emphasis of the centre channel, and other languages get energy onsets.

It speaks plain HTTP on 127.0.0.1 (GET /health, POST /align), prints "@@PROGRESS@@ {json}" lines
while it works and "@@READY@@" once it listens, and refuses every request that does not carry the
per-launch token its parent put into TOVRA_ALIGN_TOKEN.
"""

import argparse
import array
import concurrent.futures
import hmac
import json
import math
import os
import re
import subprocess
import sys
import tempfile
import threading
import warnings
from http.server import BaseHTTPRequestHandler, ThreadingHTTPServer

with warnings.catch_warnings():
    warnings.simplefilter("ignore", DeprecationWarning)
    import audioop

TOKEN_ENV = "TOVRA_ALIGN_TOKEN"
TOKEN_HEADER = "X-Tovra-Align-Token"
MODEL_DIR = "/usr/share/pocketsphinx/model/en-us"
RATE = 16000
FRAMES_PER_SEC = 100  # the recogniser's frame rate
# The default beams prune the forced path away on songs; these were measured on spoken songs.
BEAMS = (1e-80, 1e-150)
SKIP_PROB = 1e-3  # passing over a whole line: rare, but never impossible
FILLERS = {"<s>", "</s>", "<sil>", "[NOISE]", "[SPEECH]", "(NULL)"}

_print_lock = threading.Lock()


def emit(line):
    with _print_lock:
        sys.stdout.write(line + "\n")
        sys.stdout.flush()


def progress(stage, fraction, message):
    payload = {"stage": stage, "fraction": round(max(0.0, min(1.0, fraction)), 4), "message": message}
    emit("@@PROGRESS@@ " + json.dumps(payload, separators=(",", ":")))


def log(message):
    with _print_lock:
        sys.stderr.write(message + "\n")
        sys.stderr.flush()


class AlignError(Exception):
    pass


# ---------------------------------------------------------------- audio


def decode_audio(path, separate):
    """The song as 16 kHz mono signed 16-bit samples (bytes)."""
    if separate:
        # Vocals sit in the centre of a stereo mix and in the speech band; mono input is upmixed
        # first so one filter chain serves both.
        chain = ("aformat=channel_layouts=stereo,pan=mono|c0=0.5*c0+0.5*c1,"
                 "highpass=f=300,highpass=f=300,highpass=f=300,lowpass=f=5000,equalizer=f=2000:t=q:w=1:g=4")
        args = ["-af", chain]
    else:
        args = ["-ac", "1"]
    cmd = ["ffmpeg", "-nostdin", "-hide_banner", "-v", "error", "-i", path, *args,
           "-ar", str(RATE), "-f", "s16le", "-acodec", "pcm_s16le", "-"]
    try:
        done = subprocess.run(cmd, capture_output=True)
    except OSError as e:
        raise AlignError(f"cannot run ffmpeg: {e}")
    if done.returncode != 0:
        reason = done.stderr.decode("utf-8", "replace").strip().splitlines()
        raise AlignError("could not decode audio: " + (reason[-1] if reason else f"ffmpeg exit {done.returncode}"))
    pcm = done.stdout
    if len(pcm) < 2 * RATE // 10:
        raise AlignError("audio is empty or shorter than 0.1 s")
    return pcm[: len(pcm) // 2 * 2]


def frame_energies(pcm, hop=RATE // FRAMES_PER_SEC):
    width = 2 * hop
    return [audioop.rms(pcm[i:i + width], 2) for i in range(0, len(pcm) - width + 1, width)]


def energy_onsets(pcm):
    """Candidate line starts: (seconds, strength) where sound rises out of a quieter stretch, in
    time order. Strength favours rises after a long pause, as between sung lines."""
    e = frame_energies(pcm)
    if not e:
        return []
    db = [20.0 * math.log10(max(v, 1.0)) for v in e]
    k = 5  # smooth over 50 ms
    smooth = []
    for i in range(len(db)):
        part = db[max(0, i - k // 2): i + k // 2 + 1]
        smooth.append(sum(part) / len(part))
    ranked = sorted(smooth)
    loud = ranked[int(0.9 * (len(ranked) - 1))]
    quiet = ranked[int(0.1 * (len(ranked) - 1))]
    if loud - quiet < 6.0:
        return []
    threshold = quiet + 0.35 * (loud - quiet)
    onsets = []
    above = False
    fell = -1000  # frame where the sound last fell below the threshold
    for i, v in enumerate(smooth):
        if v >= threshold and not above:
            pause = min(i - fell, 150) / FRAMES_PER_SEC
            j = i  # step back to where the rise began
            while j > 0 and smooth[j - 1] < smooth[j] and smooth[j - 1] > quiet + 0.1 * (loud - quiet):
                j -= 1
            onsets.append((j / FRAMES_PER_SEC, pause * (v - quiet + 1.0)))
            above = True
        elif v < threshold - 3.0 and above:
            above = False
            fell = i
    return onsets


def near_onset(t, onsets, within=0.4):
    return any(abs(t - o) <= within for o, _ in onsets)


# ---------------------------------------------------------------- words

_IPA = {
    "ɑ": "AA", "ɒ": "AA", "a": "AA", "æ": "AE", "ʌ": "AH", "ə": "AH", "ɐ": "AH", "ɔ": "AO",
    "aʊ": "AW", "aɪ": "AY", "b": "B", "tʃ": "CH", "d": "D", "ð": "DH", "ɛ": "EH", "e": "EH",
    "ɜ": "ER", "ɚ": "ER", "ɝ": "ER", "eɪ": "EY", "f": "F", "ɡ": "G", "g": "G", "h": "HH",
    "ɪ": "IH", "ᵻ": "IH", "i": "IY", "dʒ": "JH", "k": "K", "l": "L", "m": "M", "n": "N",
    "ŋ": "NG", "oʊ": "OW", "əʊ": "OW", "o": "OW", "ɔɪ": "OY", "p": "P", "ɹ": "R", "r": "R",
    "s": "S", "ʃ": "SH", "t": "T", "ɾ": "T", "θ": "TH", "ʊ": "UH", "u": "UW", "v": "V",
    "w": "W", "j": "Y", "z": "Z", "ʒ": "ZH", "x": "K", "ç": "HH", "ɬ": "L", "ɣ": "G",
    "y": "UW", "ø": "ER", "œ": "ER", "ɯ": "UW",
}
_IPA_DROP = "ˈˌːˑ‿̩̯͡-"


def ipa_to_phones(ipa):
    phones = []
    for token in re.split(r"[_\s]+", ipa):
        token = "".join(c for c in token if c not in _IPA_DROP)
        i = 0
        while i < len(token):
            for n in (2, 1):
                part = token[i:i + n]
                if len(part) == n and part in _IPA:
                    phones.append(_IPA[part])
                    i += n
                    break
            else:
                i += 1  # a sound the model has no phone for
    return phones


def espeak_phones(words):
    """A pronunciation for each word from espeak-ng's phonemes, mapped to the model's phones."""
    if not words:
        return {}
    try:
        done = subprocess.run(["espeak-ng", "-q", "-v", "en-us", "--ipa", "--sep=_"],
                              input="\n".join(words).encode(), capture_output=True, timeout=60)
    except (OSError, subprocess.TimeoutExpired):
        return {}
    lines = [l for l in done.stdout.decode("utf-8", "replace").splitlines() if l.strip()]
    if len(lines) != len(words):
        # espeak joined or split lines: ask word by word.
        lines = []
        for w in words:
            one = subprocess.run(["espeak-ng", "-q", "-v", "en-us", "--ipa", "--sep=_", w],
                                 capture_output=True, timeout=30)
            lines.append(one.stdout.decode("utf-8", "replace").strip())
    out = {}
    for w, ipa in zip(words, lines):
        phones = ipa_to_phones(ipa)
        if phones:
            out[w] = " ".join(phones)
    return out


def line_words(text):
    words = []
    for raw in re.split(r"[\s\-–—/]+", text.lower()):
        w = re.sub(r"[^a-z0-9']", "", raw).strip("'")
        if w:
            words.append(w)
    return words


# ---------------------------------------------------------------- recogniser


def make_decoder(beam):
    from pocketsphinx.pocketsphinx import Decoder  # Debian's bindings need Debian's /usr/bin/python3

    c = Decoder.default_config()
    c.set_string("-hmm", os.path.join(MODEL_DIR, "en-us"))
    c.set_string("-dict", os.path.join(MODEL_DIR, "cmudict-en-us.dict"))
    c.set_string("-logfn", os.devnull)
    # Silence removal shifts every time early by seconds; exact digital silence breaks the
    # search without dither, and a fixed seed keeps results repeatable.
    c.set_boolean("-remove_silence", False)
    c.set_boolean("-dither", True)
    c.set_int("-seed", 1)
    c.set_float("-beam", beam)
    c.set_float("-wbeam", beam)
    c.set_float("-pbeam", beam)
    c.set_float("-lw", 1.0)
    return Decoder(c)


class Recogniser:
    """One decoder per beam, created on first use, each with the added pronunciations."""

    def __init__(self):
        self._decoders = {}
        self._added = {}
        self.lock = threading.Lock()

    def decoder(self, beam):
        d = self._decoders.get(beam)
        if d is None:
            d = make_decoder(beam)
            for w, p in self._added.items():
                d.add_word(w, p, True)
            self._decoders[beam] = d
        return d

    def known(self, word):
        return self.decoder(BEAMS[0]).lookup_word(word) is not None

    def add_words(self, prons):
        for w, p in prons.items():
            if w in self._added:
                continue
            self._added[w] = p
            for d in self._decoders.values():
                d.add_word(w, p, True)


def align_words(decoder, pcm, words, tag, skips=()):
    """First frame of each word of a linear grammar over `pcm`, or None per word not placed.
    `skips` are (from, to) word positions the search may jump, so a line it cannot hear is
    passed over instead of failing the whole pass."""
    from sphinxbase.sphinxbase import FsgModel

    with tempfile.NamedTemporaryFile("w", suffix=".fsg", delete=False) as f:
        f.write(f"FSG_BEGIN {tag}\nNUM_STATES {len(words) + 1}\nSTART_STATE 0\nFINAL_STATE {len(words)}\n")
        for i, w in enumerate(words):
            f.write(f"TRANSITION {i} {i + 1} 1.0 {w}\n")
        for a, b in skips:
            f.write(f"TRANSITION {a} {b} {SKIP_PROB}\n")
        f.write("FSG_END\n")
        path = f.name
    try:
        fsg = FsgModel(path, decoder.get_logmath(), 1.0)
    finally:
        os.unlink(path)
    decoder.set_fsg(tag, fsg)
    decoder.set_search(tag)
    # One call for the whole utterance: fed in parts, these bindings count frames on across
    # utterances. The call releases the interpreter lock, so /health stays answered meanwhile.
    decoder.start_utt()
    decoder.process_raw(pcm, False, True)
    decoder.end_utt()
    hyp = decoder.hyp()
    starts = [None] * len(words)
    if hyp is None or not hyp.hypstr.strip():
        return starts
    k = 0
    for seg in decoder.seg():
        word = re.sub(r"\(\d+\)$", "", seg.word)
        if word in FILLERS or word.startswith("+"):
            continue
        if k < len(words) and word == words[k]:
            starts[k] = seg.start_frame
            k += 1
    return starts


def align_first_word(recogniser, pcm, words):
    """Start frame of the first word of `words` aligned alone over `pcm`, or None."""
    for beam in BEAMS:
        starts = align_words(recogniser.decoder(beam), pcm, words, "chunk")
        if starts and starts[0] is not None:
            return starts[0]
    return None


# ---------------------------------------------------------------- the alignment


def align(recogniser, audio_path, lines, language, separate):
    if not os.path.isfile(audio_path):
        raise AlignError(f"audio file not found: {audio_path}")
    progress("decode", 0.02, "decoding audio")
    pcm = decode_audio(audio_path, separate)
    duration = len(pcm) / 2 / RATE
    if separate:
        log("separate: no separation model here; using a vocal-band emphasis of the centre channel")
    progress("onsets", 0.08, "finding onsets")
    # Onsets come from the speech band, so a kick drum or a bass line does not seed a line.
    onsets = energy_onsets(pcm if separate else decode_audio(audio_path, True))

    english = language == "" or language.lower() == "en" or language.lower().startswith("en-") \
        or language.lower().startswith("en_")
    words_of = [line_words(l["text"]) for l in lines]
    starts = [None] * len(lines)

    if not english:
        log(f"language {language!r}: no model for it here; lines get energy onsets only")
    else:
        progress("dictionary", 0.1, "looking up words")
        with recogniser.lock:
            vocab = sorted({w for ws in words_of for w in ws})
            missing = [w for w in vocab if not recogniser.known(w)]
            prons = espeak_phones(missing)
            recogniser.add_words(prons)
            unplaceable = set(missing) - set(prons)
        words_of = [[w for w in ws if w not in unplaceable] for ws in words_of]

        flat, owner, skips = [], [], []
        for li, ws in enumerate(words_of):
            if ws:
                skips.append((len(flat), len(flat) + len(ws)))
            for j, w in enumerate(ws):
                flat.append(w)
                owner.append((li, j))
        if flat:
            with recogniser.lock:
                for n, beam in enumerate(BEAMS):
                    progress("align", 0.15 + 0.35 * n, f"aligning the whole song (pass {n + 1})")
                    word_starts = align_words(recogniser.decoder(beam), pcm, flat, "song", skips)
                    per_line = [[] for _ in lines]
                    for (li, j), f in zip(owner, word_starts):
                        per_line[li].append(f)
                    for li, fs in enumerate(per_line):
                        # A start no rise of sound supports is more likely music than a word.
                        if plausible(fs) and (not onsets or near_onset(fs[0] / FRAMES_PER_SEC, onsets)):
                            starts[li] = fs[0] / FRAMES_PER_SEC
                    if any(s is not None for s in starts):
                        break
            if any(s is None and ws for s, ws in zip(starts, words_of)):
                progress("chunks", 0.8, "aligning the remaining lines one by one")
                align_chunks(recogniser, pcm, words_of, onsets, duration, starts)

    # Lines no pass could place keep an energy onset between their placed neighbours.
    fill_from_onsets(starts, onsets, duration)
    progress("done", 1.0, "done")
    return {l["id"]: round(s, 3) for l, s in zip(lines, starts) if s is not None}


def plausible(frames):
    """A line whose words were all placed, in order, within a sung line's length."""
    if not frames or any(f is None for f in frames):
        return False
    span = (frames[-1] - frames[0]) / FRAMES_PER_SEC
    return span <= 0.7 * len(frames) + 1.0


def pick_seeds(onsets, count, lo, hi):
    """`count` onsets inside (lo, hi), the strongest, in time order; fewer when there are fewer."""
    inside = [(t, s) for t, s in onsets if lo < t < hi]
    best = sorted(inside, key=lambda o: -o[1])[:count]
    return sorted(t for t, _ in best)


def align_chunks(recogniser, pcm, words_of, onsets, duration, starts):
    """Each run of unplaced lines between placed ones: seeds from onsets inside the gap, then
    every line aligned alone in its chunk; a line that fails there keeps its onset."""
    jobs, seeds_of = [], {}
    i = 0
    while i < len(starts):
        if starts[i] is not None:
            i += 1
            continue
        j = i
        while j < len(starts) and starts[j] is None:
            j += 1
        lo = starts[i - 1] + 0.5 if i > 0 else -1.0
        hi = starts[j] - 0.2 if j < len(starts) else duration + 1.0
        seeds = pick_seeds(onsets, j - i, lo, hi)
        for k, seed in enumerate(seeds):
            line = i + k
            seeds_of[line] = seed
            if not words_of[line]:
                continue
            begin = max(0.0, seed - 0.75, lo)
            end = seeds[k + 1] - 0.05 if k + 1 < len(seeds) else min(hi, duration)
            end = max(end, seed + 1.0)
            a, b = int(begin * RATE) * 2, int(end * RATE) * 2
            jobs.append((line, begin, (pcm[a:b], words_of[line])))
        i = j
    if not jobs:
        return
    # The decoder releases the interpreter lock while it works: threads, one recogniser each.
    local = threading.local()
    prons = dict(recogniser._added)

    def job(item):
        _, _, (chunk, words) = item
        if not hasattr(local, "recogniser"):
            local.recogniser = Recogniser()
            local.recogniser.add_words(prons)
        return align_first_word(local.recogniser, chunk, words)

    workers = max(1, min(len(jobs), os.cpu_count() or 1, 8))
    with concurrent.futures.ThreadPoolExecutor(workers) as pool:
        for (i, begin, _), frame in zip(jobs, pool.map(job, jobs)):
            placed = begin + frame / FRAMES_PER_SEC if frame is not None else None
            # Alone in its chunk, the line must start near the onset that seeded it.
            starts[i] = placed if placed is not None and abs(placed - seeds_of[i]) <= 0.5 else seeds_of[i]


def fill_from_onsets(starts, onsets, duration):
    i = 0
    while i < len(starts):
        if starts[i] is not None:
            i += 1
            continue
        j = i
        while j < len(starts) and starts[j] is None:
            j += 1
        lo = starts[i - 1] + 0.3 if i > 0 else -1.0
        hi = starts[j] - 0.3 if j < len(starts) else duration + 1.0
        for k, t in enumerate(pick_seeds(onsets, j - i, lo, hi)):
            starts[i + k] = t
        i = j


# ---------------------------------------------------------------- HTTP


def health_body():
    return {"status": "ok", "devices": {"cuda": False, "mps": False, "align_device": "cpu",
                                        "demucs_device": "cpu", "torch": "none"}}


def parse_request(body):
    try:
        req = json.loads(body)
    except (ValueError, UnicodeDecodeError) as e:
        raise AlignError(f"request is not JSON: {e}")
    if not isinstance(req, dict):
        raise AlignError("request must be a JSON object")
    for key, kind in (("audio_path", str), ("device", str), ("language", str), ("lines", list), ("separate", bool)):
        if not isinstance(req.get(key), kind):
            raise AlignError(f"request field {key!r} is missing or has the wrong type")
    for line in req["lines"]:
        if not isinstance(line, dict) or not isinstance(line.get("id"), str) or not isinstance(line.get("text"), str):
            raise AlignError("every line needs a string id and a string text")
    if not req["lines"]:
        raise AlignError("no lines to align")
    return req


class Handler(BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"
    server_version = "melvox-align/1"

    def log_message(self, fmt, *args):
        log("http: " + fmt % args)

    def reply(self, status, obj):
        data = json.dumps(obj).encode()
        self.send_response(status)
        self.send_header("Content-Type", "application/json")
        self.send_header("Content-Length", str(len(data)))
        self.send_header("Connection", "close")
        self.end_headers()
        self.wfile.write(data)
        self.close_connection = True

    def authorised(self):
        given = self.headers.get(TOKEN_HEADER, "")
        if given and hmac.compare_digest(given.encode(), self.server.token.encode()):
            return True
        self.reply(401, {"detail": "missing or wrong alignment token"})
        return False

    def do_GET(self):
        if not self.authorised():
            return
        if self.path == "/health":
            self.reply(200, health_body())
        else:
            self.reply(404, {"detail": "not found"})

    def do_POST(self):
        if not self.authorised():
            return
        if self.path != "/align":
            self.reply(404, {"detail": "not found"})
            return
        try:
            length = int(self.headers.get("Content-Length", "0"))
        except ValueError:
            length = -1
        if length < 0 or length > 16 * 1024 * 1024:
            self.reply(413, {"detail": "request body too large or without length"})
            return
        try:
            req = parse_request(self.rfile.read(length))
            if req["device"] not in ("", "cpu"):
                log(f"device {req['device']!r} asked for; only the cpu exists here")
            starts = align(self.server.recogniser, req["audio_path"], req["lines"], req["language"], req["separate"])
        except AlignError as e:
            self.reply(422, {"detail": str(e)})
            return
        except Exception as e:  # the service must answer, whatever broke inside
            log(f"alignment crashed: {e!r}")
            self.reply(500, {"detail": f"alignment crashed: {e}"})
            return
        self.reply(200, {"starts": starts})


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--port", type=int, required=True)
    args = parser.parse_args()
    token = os.environ.get(TOKEN_ENV, "")
    if not token:
        log(f"{TOKEN_ENV} is not set; refusing to serve without a token")
        return 2
    progress("load", 0.0, "loading the speech model")
    recogniser = Recogniser()
    recogniser.decoder(BEAMS[0])
    server = ThreadingHTTPServer(("127.0.0.1", args.port), Handler)
    server.daemon_threads = True
    server.token = token
    server.recogniser = recogniser
    emit("@@READY@@")
    try:
        server.serve_forever()
    except KeyboardInterrupt:
        pass
    return 0


if __name__ == "__main__":
    sys.exit(main())
