#!/usr/bin/python3
"""Speaks the twelve voice clips and encodes them as Ogg Vorbis.

    make_voice.py [OUT_DIR]        (default: the assets' voice directory)

Needs Debian's festival with festvox-us-slt-hts, sox, vorbis-tools and
python3-numpy. Each line is synthesised, then time-warped so that its
syllables land where the program opens and closes her mouth, pitched up
into a younger voice, levelled, and cut to the exact length the program
expects.
"""
import os
import subprocess
import sys
import tempfile
import wave

import numpy as np

HERE = os.path.dirname(os.path.abspath(__file__))
RATE = 44100

# sound: (line, samples per channel, pitch in cents, warp knots)
# A knot (t, ms) puts the synthesiser's time t (seconds, from its phone
# timings) at ms into the clip. For sounds 1, 2, 4 and 5 the knots are the
# mouth's open/closed boundaries of the program's lip-sync rows, so each
# open stretch carries a syllable and each closed one a consonant; for the
# others the speech simply spans the talk time.
CLIPS = {
    0: ("Good morning!", 30720, 400, [("g", 5), ("ng", 680)]),
    # open 340, closed 40, open 185, closed 20, open 120, closed 45, open 179
    1: ("Good afternoon!", 40960, 400, [("g", 5), ("ae", 340), ("f", 380), ("er", 565), (0.035, 585),
                                        ("uw", 705), (0.06, 750), (0.12, 925)]),
    # open 364, closed 25, open 331, closed 40, open 240
    2: ("Good evening!", 45056, 380, [("g", 5), ("v", 364), (0.02, 389), (0.215, 720), (0.04, 760),
                                      (0.16, 1000)]),
    # open 630, closed 20, open 112, closed 30, open 358
    4: ("Hey, welcome back!", 53248, 420, [("hh", 5), ("ax", 630), (0.02, 650), (0.085, 762),
                                           ("b", 792), ("k", 1150)]),
    # open 450, closed 25, open 325
    5: ("Take that!", 34816, 430, [("t", 5), (0.285, 450), (0.025, 475), (0.295, 780)]),
    6: ("I'm so sleepy...", 51200, 300, [("ay", 5), (0.97, 1100)]),
    7: ("Time's up!", 32768, 400, [("t", 5), ("p", 720)]),
    8: ("Wake up!", 28672, 420, [("w", 5), ("p", 620)]),
    9: ("Hey, it's time!", 36864, 400, [("hh", 5), ("m", 820)]),
    10: ("Yay!", 18432, 450, [("y", 5), ("ey", 290)]),
    11: ("He he!", 26624, 430, [("hh", 5), (0.415, 340)]),
    12: ("Let's go!", 22528, 420, [("l", 5), ("ow", 505)]),
}

SCHEME = """(voice_cmu_us_slt_arctic_hts)
(let ((utt (utt.synth (eval (list 'Utterance 'Text "%s")))))
  (utt.save.wave utt "%s" 'riff)
  (mapcar (lambda (s) (format t "%%s %%.4f\\n" (item.name s) (item.feat s "end")))
          (utt.relation.items utt 'Segment)))
"""


def synthesise(text, tmp):
    wav = os.path.join(tmp, "tts.wav")
    script = os.path.join(tmp, "say.scm")
    with open(script, "w") as f:
        f.write(SCHEME % (text, wav))
    out = subprocess.run(["festival", "-b", script], check=True, capture_output=True, text=True).stdout
    phones, start = [], 0.0
    tokens = out.split()
    for name, end in zip(tokens[0::2], tokens[1::2]):
        phones.append((name, start, float(end)))
        start = float(end)
    return read_wav(wav), phones


def read_wav(path):
    with wave.open(path) as w:
        rate, n, ch = w.getframerate(), w.getnframes(), w.getnchannels()
        data = np.frombuffer(w.readframes(n), dtype="<i2").astype(np.float64) / 32768.0
    return data.reshape(-1, ch)[:, 0], rate


def write_wav(path, samples, rate, channels=1):
    pcm = np.clip(np.round(samples * 32767.0), -32768, 32767).astype("<i2")
    with wave.open(path, "wb") as w:
        w.setnchannels(channels)
        w.setsampwidth(2)
        w.setframerate(rate)
        w.writeframes(pcm.tobytes())


def resolve(knots, phones):
    """Knot names -> synthesiser times. A phone name means its start for the
    first knot and otherwise its end (the first such phone ending after the
    previous knot); a number is an offset from the previous knot."""
    times, last = [], 0.0
    for i, (key, ms) in enumerate(knots):
        if isinstance(key, str):
            if i == 0:
                t = next(p[1] for p in phones if p[0] == key)
            else:
                t = next(p[2] for p in phones if p[0] == key and p[2] > last + 1e-6)
        else:
            t = last + key
        times.append((t, ms / 1000.0))
        last = t
    return times


def warp(x, rate, knots, tail):
    """Time-varying stretch by WSOLA: output time follows the knots, each
    frame taken where it best continues the previous one, so the pitch and
    the voice stay intact while the syllables move."""
    tin = np.array([k[0] for k in knots] + [knots[-1][0] + tail])
    tout = np.array([k[1] for k in knots] + [knots[-1][1] + tail])
    frame = int(0.024 * rate)
    hop = frame // 4
    search = int(0.006 * rate)
    win = np.hanning(frame)
    n_out = int(tout[-1] * rate) + frame
    out = np.zeros(n_out + frame)
    norm = np.zeros(n_out + frame)
    pad = np.concatenate([np.zeros(frame + search), x, np.zeros(2 * frame + search)])
    off = frame + search
    prev = None
    for k in range(0, n_out, hop):
        want = int(np.interp(k / rate, tout, tin) * rate) + off
        if prev is not None:
            natural = pad[prev + hop:prev + hop + frame]
            best, best_score = want, -np.inf
            for cand in range(want - search, want + search + 1, 2):
                seg = pad[cand:cand + frame]
                score = np.dot(seg, natural)
                if score > best_score:
                    best, best_score = cand, score
            want = best
        out[k:k + frame] += pad[want:want + frame] * win
        norm[k:k + frame] += win
        prev = want
    out = out / np.maximum(norm, 1e-3)
    start = int(tout[0] * rate)
    # Speech begins at the first knot: anything before it is silence.
    out[:start] = 0
    return out[:n_out]


def sox(args):
    subprocess.run(["sox", "-D", "-V1"] + args, check=True)


def make_clip(sound, out_dir, tmp):
    text, samples, cents, knots = CLIPS[sound]
    (x, rate), phones = synthesise(text, tmp)
    times = resolve(knots, phones)
    # Pitch first, on the untouched synthesis, so the warp sees real periods.
    raw = os.path.join(tmp, "raw.wav")
    pitched = os.path.join(tmp, "pitched.wav")
    write_wav(raw, x, rate)
    sox([raw, pitched, "pitch", str(cents)])
    y, _ = read_wav(pitched)
    y = warp(y, rate, times, 0.05)
    warped = os.path.join(tmp, "warped.wav")
    write_wav(warped, y * 0.8, rate)
    shaped = os.path.join(tmp, "shaped.wav")
    # Warmth and a little air; a small room so the tails decay naturally.
    sox([warped, "-r", str(RATE), "-c", "2", "-b", "16", shaped, "highpass", "90", "equalizer", "250", "1q", "-2",
         "equalizer", "3500", "1.5q", "+3", "reverb", "12", "50", "35", "20", "0", "0",
         "gain", "-n", "-6", "rate", "-v", str(RATE)])
    y2, _ = read_stereo(shaped)
    y2 = level(y2[:samples])
    if len(y2) < samples:
        y2 = np.concatenate([y2, np.zeros((samples - len(y2), 2))])
    fade = np.ones(samples)
    fade[:int(0.003 * RATE)] = np.linspace(0, 1, int(0.003 * RATE))
    n_out = int(0.03 * RATE)
    fade[-n_out:] = np.minimum(fade[-n_out:], np.linspace(1, 0, n_out))
    y2 = y2 * fade[:, None]
    final = os.path.join(tmp, "final.wav")
    write_wav(final, y2.reshape(-1), RATE, 2)
    ogg = os.path.join(out_dir, "clip%02d.ogg" % sound)
    # Fixed serial numbers keep the files identical from run to run.
    subprocess.run(["oggenc", "-Q", "-b", "96", "-s", str(0x4E6F0000 + sound), "-o", ogg, final], check=True)
    return final


def level(y, target_rms=0.2, peak=0.89):
    """Same loudness for every clip, measured over the spoken part only."""
    mono = y.mean(axis=1)
    n = int(0.01 * RATE)
    frames = mono[:len(mono) // n * n].reshape(-1, n)
    rms = np.sqrt((frames ** 2).mean(axis=1))
    spoken = rms[rms > 0.1 * rms.max()]
    gain = min(target_rms / np.sqrt((spoken ** 2).mean()), peak / np.abs(y).max())
    return y * gain


def read_stereo(path):
    with wave.open(path) as w:
        n = w.getnframes()
        data = np.frombuffer(w.readframes(n), dtype="<i2").astype(np.float64) / 32768.0
        return data.reshape(-1, w.getnchannels()), w.getframerate()


def main():
    out_dir = sys.argv[1] if len(sys.argv) > 1 else os.path.join(HERE, "..", "voice")
    keep = os.environ.get("NOPI_KEEP_WAV")
    os.makedirs(out_dir, exist_ok=True)
    for sound in sorted(CLIPS):
        with tempfile.TemporaryDirectory() as tmp:
            final = make_clip(sound, out_dir, tmp)
            if keep:
                os.makedirs(keep, exist_ok=True)
                os.replace(final, os.path.join(keep, "clip%02d.wav" % sound))


if __name__ == "__main__":
    main()
