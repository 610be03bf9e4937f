#!/usr/bin/python3
"""Speaks the twelve voice clips and encodes them as Ogg Vorbis.

    make_voice.py [OUT_DIR [SOUND...]]   (default: the assets' voice
                                          directory, every clip)

NOPI_KEEP_WAV=DIR keeps each clip as it went to the encoder (clipNN.wav)
and the pitch the synthesiser generated for it (clipNN.f0: ms, Hz).

Needs Debian's festival with festvox-us-slt-hts (the text's phones and
their contexts), libhtsengine-dev and a C compiler (hts_perform.c speaks
them with the voice's own models), vorbis-tools, python3-numpy and
python3-scipy.

Her voice is made inside the synthesiser rather than bent afterwards: the
model's pitch is raised (its half-tone shift), her vocal tract is shortened
a little (the all-pass constant) and her intonation widened (the global
variance weight of the pitch), each on its own, so her formants rise far
less than her pitch, as a young girl's do. Every phone is given the
duration its line needs, so syllables land in the mouth's open stretches
without stretching the sound afterwards, and each line carries a pitch
contour of its own on top of the voice's intonation: the performance.
"""
import os
import subprocess
import sys
import tempfile
import wave

import numpy as np
from scipy import ndimage, signal

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
import vorbis  # noqa: E402
import voice_measure  # noqa: E402

RATE = 44100
VOICE = "/usr/share/festival/voices/us/cmu_us_slt_arctic_hts/hts/cmu_us_slt_arctic_hts.htsvoice"
HTS_RATE = 32000

# Her voice: the middle of her pitch (the median of each line's voiced
# frames, around which its tune moves) at 260 Hz, a girl's and not a woman
# pitched up; the all-pass constant lowered from the voice's 0.45 to 0.36,
# which lifts the formants by about a fifth, the shorter vocal tract of a
# child; the pitch's global variance weighted 1.6 for livelier accents.
PITCH_HZ = 260.0
# The model's pitch shift in semitones the search for her middle starts
# from (the speaker reads at about 165 Hz).
HALF_TONES = 8.0
ALPHA = 0.36
GV_PITCH = 1.6
# How much of the voice's own accents (its pitch around the read
# sentence's phrase line) stays under each line's tune.
ACCENTS = 0.4
POSTFILTER = 0.1  # a little firmer formants
# No note of hers is held on a ruler: her pitch sways slowly around the
# tune, a swing of WOBBLE_ST semitones whose rate wanders about
# WOBBLE_HZ, never quite the same twice (seeded per line).
WOBBLE_ST = 0.3
WOBBLE_HZ = 4.5
# And under it a faint flutter, smoothed noise of this many semitones
# (root mean square) with nothing faster than about 10 Hz in it: where the
# tune happens to cancel the sway for a moment, the note still lives.
FLUTTER_ST = 0.1
FLUTTER_MS = 8
# Above a few kHz a voice is more breath than buzz: a whispered rendering
# of the same line (every frame unvoiced, same timing, a smoother vocal
# tract) takes over from the pulse-excited one across this band, in
# power, as in a mixed-excitation vocoder. Handed over at one edge, the
# two layers would leave a hole in her timbre there.
BREATH_BAND = (3500.0, 7500.0)
# The breath layer's envelope: the mel-cepstrum past this order tapers off
# (the fine peaks and troughs are the voice's, not the breath's).
BREATH_LIFTER = 16
# A voiced run shorter than this (in 5 ms frames) is spoken as breath: a
# pulse or two inside an "h" clicks.
SHORTEST_VOICING = 4
# The whisper gets this much more silence before the line, so that its
# noise is its own and never the voiced rendering's over again.
BREATH_LEAD_MS = 50
# Speech level every clip is set to (voice_measure.level), and the
# ceiling for its highest sample before encoding.
LEVEL_DB = -14.0
CEILING_DBFS = -1.6

ONSET_MS = 40  # her first sound swells in over this long, with no click
LEAD_MS = 100  # silence the synthesiser gets before the first phone
TAIL_MS = 150

# sound: line as the synthesiser reads it, samples per channel, phones with
# their durations in ms, "|" between words (the first "pau" is the silence
# before her first sound; the phones must be the synthesiser's own), her tune
# as (ms, semitones) knots above her pitch, and how she ends: (ms, dB)
# knots of a loudness envelope, linear in dB, silent after the last (a
# final stop's release may follow the fade of its vowel), and how long her
# first sound swells in (ONSET_MS unless said; from where it comes out of
# silence with swell_at="sound", else from the first phone). Times are from
# the clip's start. For sounds 1, 2, 4 and 5 the phones are placed on the
# program's lip-sync rows: the open stretches carry the voiced syllables,
# the closed ones a closure or a consonant.
CLIPS = {
    # A bright greeting: up on "mor-", down to a friendly "-ning".
    0: dict(line="Good morning!", samples=30720,
            phones="pau:5 | g:45 uh:70 d:35 | m:65 ao:130 r:70 n:55 ih:100 ng:110",
            tune=[(0, 1), (120, 2), (200, 8), (330, 8), (430, 3), (560, 0), (680, -2)],
            ending=[(585, 0), (685, -45)]),
    # open 340 "Good a-", closed 40 "f", open 185 "-ter", closed 20 "n",
    # open 120 "-noo-", closed 45 (the lips rounding), open 179 "-oon".
    1: dict(line="Good afternoon!", samples=40960,
            phones="pau:5 | g:45 uh:70 d:35 | ae:185 f:50 t:45 er:130 n:45 uw:225 n:80",
            tune=[(0, -0.5), (100, 0.5), (200, 6.5), (330, 6.5), (420, 1.5), (560, 0.5), (640, 7.5), (760, 6.5), (915, -2.5)],
            ending=[(810, 0), (915, -45)]),
    # open 364 "Good eve-", closed 25 "v", open 331 "-ni-", closed 40 (the
    # tune steps down), open 240 "-ing", sung out.
    2: dict(line="Good evening!", samples=45056,
            phones="pau:5 | g:50 uh:110 d:40 | iy:125 v:65 n:60 ih:385 ng:150",
            tune=[(0, -1), (150, 0), (250, 4), (400, 7), (700, 7), (760, 1), (990, -3)],
            ending=[(885, 0), (990, -45)]),
    # open 630 "Hey, wel-", closed 20 (the "k" closure), open 112 "-co-",
    # closed 30 ("m" and "b"), open 358 "-ack".
    4: dict(line="Hey, welcome back!", samples=53248,
            phones="pau:5 | hh:60 ey:255 | w:70 eh:100 l:80 k:70 ax:80 m:50 | b:30 ae:265 k:75",
            tune=[(0, 4), (100, 7), (250, 6), (330, 3), (450, 2), (600, 0), (720, -2), (820, 6), (900, 8), (1050, 0)],
            ending=[(1000, 0), (1065, -45), (1067, 0), (1140, 0), (1148, -50)]),
    # open 450 "Tay-", closed 25 (the "k" closure), open 325 "that!".
    5: dict(line="Take that!", samples=34816,
            phones="pau:5 | t:60 ey:345 k:70 | dh:50 ae:190 t:65",
            tune=[(0, -1), (60, 0), (380, 2), (500, 9), (600, 8), (720, 0)],
            ending=[(655, 0), (720, -45), (722, -4), (782, -4), (789, -50)]),
    # Yawning: up into "I'm", then a long slide down through "so sleepy".
    6: dict(line="I'm so sleepy...", samples=51200,
            phones="pau:5 | ay:210 m:70 | s:100 ow:210 | s:100 l:60 iy:150 p:60 iy:175",
            tune=[(0, 2), (150, 6), (280, 3), (400, 2), (600, -1), (800, -2), (1140, -7)],
            ending=[(980, 0), (1140, -45)], breath=(1800.0, 4500.0)),
    7: dict(line="Time's up!", samples=32768,
            phones="pau:5 | t:65 ay:210 m:70 z:80 | ah:220 p:70",
            tune=[(0, 4), (100, 8), (250, 5), (380, 0), (450, 0), (520, 9), (600, 7), (700, -1)],
            ending=[(585, 0), (650, -45), (652, 0), (732, 0), (740, -50)]),
    # A two-note call.
    8: dict(line="Wake up!", samples=28672,
            phones="pau:5 | w:65 ey:210 k:75 | ah:210 p:70",
            tune=[(0, 5), (60, 6), (260, 6), (340, -1), (600, -3)],
            ending=[(500, 0), (565, -45), (567, 0), (635, 0), (645, -50)], swell_ms=100),
    9: dict(line="Hey, it's time!", samples=36864,
            phones="pau:5 | hh:55 ey:180 | ih:60 t:45 s:70 | t:50 ay:235 m:115",
            tune=[(0, 3.5), (100, 6.5), (220, 5.5), (300, 0.5), (420, 0.5), (520, 6.5), (620, 5.5), (810, -3.5)],
            ending=[(700, 0), (815, -45)]),
    # Rising.
    10: dict(line="Yay!", samples=18432,
             phones="pau:5 | y:45 ey:300",
             tune=[(0, -3), (60, -3), (230, 7), (260, 7)],
             ending=[(205, 0), (275, -45)], swell_ms=100),
    # A giggle, breathy and uneven: a long "hee" falling from high, a
    # short softer one above it, a last one sliding down as she runs out
    # of breath, with audible breath between. The loudness knots shape the
    # whole laugh, and the leveller barely evens it. Breath carries all of
    # it above 2.5 kHz and a share of it right down.
    11: dict(line="heehee!", samples=26624,
             phones="pau:20 | hh:20 iy:80 hh:50 iy:55 hh:40 iy:85",
             tune=[(0, 8), (40, 8), (120, 4.5), (170, 12), (225, 9), (265, 6), (345, -4)],
             ending=[(165, 0), (175, -3), (225, -3), (255, 0), (275, 0), (345, -45)],
             swell_at="sound", swell_ms=60, breath=(700.0, 2500.0), aspirate=0.25, level_ratio=0.3, breaths=("hh",)),
    12: dict(line="Let's go!", samples=22528,
             phones="pau:5 | l:55 eh:85 t:40 s:70 | g:55 ow:195",
             tune=[(0, 0), (150, 2), (260, 9), (360, 9), (505, 2)],
             ending=[(410, 0), (505, -45)], swell_ms=70),
}

SCHEME = """(voice_cmu_us_slt_arctic_hts)
(lex.add.entry '("heehee" n (((hh iy) 1) ((hh iy) 0) ((hh iy) 0))))
(let ((utt (utt.synth (eval (list 'Utterance 'Text "%s")))))
  (hts_dump_feats utt hts_feats_list "%s"))
"""


def labels(text, tmp):
    """The synthesiser's full-context labels for the line, and each phone's
    own duration in ms (the voice's duration model)."""
    script = os.path.join(tmp, "say.scm")
    lab = os.path.join(tmp, "line.lab")
    with open(script, "w") as f:
        f.write(SCHEME % (text, lab))
    subprocess.run(["festival", "-b", script], check=True, capture_output=True)
    with open(lab) as f:
        rows = [line.split() for line in f if line.strip()]
    return [r[2] for r in rows], [(int(r[1]) - int(r[0])) / 10000.0 for r in rows]


def phone_of(context):
    return context.split("-")[1].split("+")[0]


def timed_labels(contexts, phones, lead=LEAD_MS):
    """Label lines with the durations of `phones` (leading pause `lead`
    ms), in the synthesiser's units of 100 ns, on its 5 ms frames."""
    want = [(p.split(":")[0], float(p.split(":")[1])) for p in phones.split() if p != "|"]
    names = [phone_of(c) for c in contexts]
    spoken = [n for n in names if n != "pau"]
    if [n for n, _ in want[1:]] != spoken:
        raise SystemExit("phones %s do not match the synthesiser's %s" % ([n for n, _ in want[1:]], spoken))
    durations = [lead] + [ms for _, ms in want[1:]] + [TAIL_MS]
    lines, t = [], 0.0
    for c, ms in zip(contexts, durations):
        start = round(t / 5) * 50000
        t += ms
        lines.append("%d %d %s" % (start, round(t / 5) * 50000, c))
    return lines, want[0][1]


def phone_spans(phones):
    """[(phone, start ms, end ms)] on the clip's own time axis."""
    out, t = [], 0.0
    for p in phones.split():
        if p == "|":
            continue
        name, ms = p.split(":")
        out.append((name, t, t + float(ms)))
        t += float(ms)
    return out[1:]


def stretches(line, phones, natural):
    """[(word, how many times its own length she speaks it)], its own length
    being what the voice's duration model gives (natural, pauses at both
    ends included)."""
    own = natural[1:-1]
    words = line.strip("!.?").replace(",", "").split()
    groups = phones.split("|")[1:]
    out, k = [], 0
    for word, group in zip(words, groups):
        ms = [float(p.split(":")[1]) for p in group.split()]
        out.append((word, sum(ms) / sum(own[k:k + len(ms)])))
        k += len(ms)
    return out


def read_wav(path):
    with wave.open(path) as w:
        data = np.frombuffer(w.readframes(w.getnframes()), dtype="<i2").astype(np.float64) / 32768.0
        return data.reshape(-1, w.getnchannels())[:, 0], w.getframerate()


def write_wav(path, samples, rate, channels):
    pcm = np.clip(np.round(samples * 32767.0), -32768, 32767).astype("<i2")
    with wave.open(path, "wb") as w:
        w.setnchannels(channels)
        w.setsampwidth(2)
        w.setframerate(rate)
        w.writeframes(pcm.tobytes())


def performance(sound, tune, n_ms):
    """Her pitch line, in semitones about her middle, every 5 ms: the
    line's tune, with its slow sway."""
    rng = np.random.default_rng(sound)
    t = np.arange(0, n_ms + 5, 5.0)
    ms = np.array([k[0] for k in tune], dtype=float)
    st = np.interp(t, ms, np.array([k[1] for k in tune], dtype=float))
    # The sway's rate drifts by a fifth either way and its depth by a
    # quarter, each slowly and out of step with the other.
    a, b, c = rng.uniform(0, 2 * np.pi, 3)
    rate = WOBBLE_HZ * (1 + 0.2 * np.sin(2 * np.pi * 0.9 * t / 1000 + a))
    phase = b + 2 * np.pi * np.cumsum(rate) * 5 / 1000
    depth = WOBBLE_ST * (1 + 0.25 * np.sin(2 * np.pi * 1.3 * t / 1000 + c))
    flutter = ndimage.gaussian_filter1d(rng.standard_normal(len(t)), FLUTTER_MS / 5)
    flutter *= FLUTTER_ST / np.sqrt(np.mean(flutter ** 2))
    return list(zip(t, st + depth * np.sin(phase) + flutter))


def perform(tool, contexts, phones, contour, half_tones, tmp, whisper=False, breaths=()):
    """The line spoken (voiced, or whispered for breath) at 32 kHz, from the
    clip's start on, its pitch raised half_tones in the model, and the
    generated log pitch per 5 ms frame. The phones named in `breaths` are
    breathed, never voiced."""
    lead = LEAD_MS + (BREATH_LEAD_MS if whisper else 0)
    lines, onset = timed_labels(contexts, phones, lead)
    lab = os.path.join(tmp, "timed.lab")
    with open(lab, "w") as f:
        f.write("\n".join(lines) + "\n")
    # The clip starts `lead - onset` into the synthesis.
    skip = lead - onset
    ct = os.path.join(tmp, "contour.txt")
    with open(ct, "w") as f:
        for ms, st in contour:
            f.write("%g %g\n" % (ms + skip, st))
    out = os.path.join(tmp, "whisper.wav" if whisper else "voiced.wav")
    lf0 = os.path.join(tmp, "lf0.txt")
    args = [tool, VOICE, lab, out, "-a", str(ALPHA), "-fm", str(half_tones), "-jf", str(GV_PITCH), "-k", str(ACCENTS),
            "-b", str(POSTFILTER), "-c", ct, "-of", lf0, "-v", str(SHORTEST_VOICING)]
    if whisper:
        args += ["-u", "1.0", "-l", str(BREATH_LIFTER)]
    elif breaths:
        spans = os.path.join(tmp, "breaths.txt")
        with open(spans, "w") as f:
            for name, a, b in phone_spans(phones):
                if name in breaths:
                    f.write("%g %g\n" % (a + skip, b + skip))
        args += ["-h", spans]
    subprocess.run(args, check=True)
    x, rate = read_wav(out)
    assert rate == HTS_RATE
    pitch = np.loadtxt(lf0)
    return x[int(skip * HTS_RATE / 1000):], pitch[int(round(skip / 5)):], onset


def crossfade(voiced, whisper, band, aspirate=0.0):
    """Voiced below the band, breath above it, and across it the one fading
    into the other in power (the two are unrelated signals, so their powers
    add): linear-phase filters whose squared gains sum to one. `aspirate`
    is the breath's share (in amplitude) that stays below the band, for a
    breathy voice."""
    lo, hi = band
    f = np.linspace(0, HTS_RATE / 2, 513)
    s = np.clip((f - lo) / (hi - lo), 0.0, 1.0)
    share = np.sin(np.pi / 2 * (0.5 - 0.5 * np.cos(np.pi * s)))  # breath's amplitude
    share = aspirate + (1 - aspirate) * share
    taps = [signal.firwin2(511, f, g, fs=HTS_RATE, window="blackman") for g in (np.sqrt(1 - share ** 2), share)]
    n = min(len(voiced), len(whisper))
    out = np.zeros(n)
    for x, h in zip((voiced[:n], whisper[:n]), taps):
        out += signal.fftconvolve(x, h)[255:255 + n]
    return out


def level_words(y, ratio=0.7, window_ms=60):
    """Evens out her syllables as a speech leveller does: where she speaks,
    the level over 60 ms is pulled `ratio` of the way to the clip's own
    speech level (at most 6 dB down, 9 dB up), so no word is left several
    dB under its neighbours; pauses, closures and fades are left alone."""
    n = int(window_ms * RATE / 1000)
    win = np.hanning(n)
    power = np.convolve(y * y, win / win.sum(), mode="same")
    lv = 10 * np.log10(np.maximum(power, 1e-12))
    ref = 10 * np.log10(np.percentile(power[power > power.max() * 1e-3], 90))
    change = np.clip(-ratio * (lv - ref), -6.0, 9.0)
    # Fading out of a syllable into a pause is no quiet word: the change
    # tapers off below 12 dB under the speech level and is gone at 25.
    change *= np.clip((lv - (ref - 25)) / 13, 0.0, 1.0)
    change = np.convolve(change, win / win.sum(), mode="same")
    return y * 10 ** (change / 20)


def swell_start(y, onset):
    """ms where her first sound comes up out of silence (50 dB under her
    loudest 2 ms): a line whose first phone is a breath the voice hardly
    sounds swells in from there, not from the phone's start."""
    n = int(0.002 * RATE)
    power = np.convolve(y * y, np.ones(n) / n, mode="same")
    first = np.argmax(power > power.max() * 1e-5)
    return max(onset, first * 1000.0 / RATE - 2)


def fade_in(onset, n, ms):
    t = (np.arange(n) * 1000.0 / RATE - onset) / ms
    return np.sin(np.pi / 2 * np.clip(t, 0.0, 1.0)) ** 2


def envelope(knots, n):
    t = np.arange(n) * 1000.0 / RATE
    ms = np.array([k[0] for k in knots], dtype=float)
    dbs = np.array([k[1] for k in knots], dtype=float)
    g = 10 ** (np.interp(t, ms, dbs) / 20)
    g[t > ms[-1]] = 0.0
    g[t < ms[0]] = 0.0
    return g


def make_clip(sound, out_dir, tool, tmp):
    c = CLIPS[sound]
    contexts, natural = labels(c["line"], tmp)
    n = c["samples"]
    contour = performance(sound, c["tune"], n * 1000.0 / RATE + LEAD_MS)
    whisper, _, _ = perform(tool, contexts, c["phones"], contour, 0.0, tmp, whisper=True)
    # Her middle is set where it is heard: the model's pitch is moved until
    # the clip's median pitch, measured as the checker measures it, is hers.
    want = voice_measure.semitones(c.get("pitch_hz", PITCH_HZ))
    half_tones = HALF_TONES
    for _ in range(4):
        voiced, lf0, onset = perform(tool, contexts, c["phones"], contour, half_tones, tmp,
                                     breaths=c.get("breaths", ()))
        x = crossfade(voiced, whisper, c.get("breath", BREATH_BAND), c.get("aspirate", 0.0))
        y = signal.resample_poly(x, 441, 320)
        y = np.concatenate([y, np.zeros(max(0, n - len(y)))])[:n]
        y = level_words(y, c.get("level_ratio", 0.7))
        y = y * fade_in(swell_start(y, onset) if c.get("swell_at") == "sound" else onset, n,
                        c.get("swell_ms", ONSET_MS)) * envelope([(0, 0)] + c["ending"], n)
        miss = want - voice_measure.semitones(voice_measure.median_pitch(voice_measure.Track(list(y))))
        if abs(miss) < 0.05:
            break
        half_tones += miss
    gain = 10 ** ((LEVEL_DB - voice_measure.level(list(y))) / 20)
    y = y * gain
    ogg = os.path.join(out_dir, "clip%02d.ogg" % sound)
    ceiling = CEILING_DBFS
    while True:
        if np.abs(y).max() > 10 ** (ceiling / 20):
            y = limit(y, 10 ** (ceiling / 20))
        encode(y, ogg, sound, tmp)
        # The encoder may lift a peak a little; the decoded clip is what counts.
        with open(ogg, "rb") as f:
            _, pcm = vorbis.decode(f.read())
        if voice_measure.peak_db(pcm) <= CEILING_DBFS + 0.5:
            break
        ceiling -= 0.25
    keep = os.environ.get("NOPI_KEEP_WAV")
    if keep:
        os.makedirs(keep, exist_ok=True)
        write_wav(os.path.join(keep, "clip%02d.wav" % sound), y, RATE, 1)
        # The generated pitch on the clip's own time axis.
        t = (np.arange(len(lf0)) + 0.5) * 5
        np.savetxt(os.path.join(keep, "clip%02d.f0" % sound),
                   np.column_stack([t, np.where(lf0 > 0, np.exp(np.maximum(lf0, 0)), 0)]), fmt="%.1f")
    return y, lf0, stretches(c["line"], c["phones"], natural)


def limit(y, ceiling):
    """Brings the few peaks above the ceiling down with a smooth gain dip
    (5 ms either side), leaving the rest of the clip untouched."""
    need = np.minimum(1.0, ceiling / np.maximum(np.abs(y), 1e-9))
    width = int(0.005 * RATE)
    # Every sample within `width` of a peak gets at most the peak's gain, so
    # the smoothing below never lifts a peak over the ceiling.
    low = ndimage.minimum_filter1d(need, 2 * width + 1)
    win = np.hanning(2 * width + 3)[1:-1]
    return y * np.convolve(low, win / win.sum(), mode="same")


def encode(y, ogg, sound, tmp):
    wav = os.path.join(tmp, "final.wav")
    write_wav(wav, np.repeat(y[:, None], 2, axis=1).reshape(-1), RATE, 2)
    # Fixed serial numbers keep the files identical from run to run.
    subprocess.run(["oggenc", "-Q", "-b", "96", "-s", str(0x4E6F0000 + sound), "-o", ogg, wav], check=True)


def build_tool(tmp):
    tool = os.path.join(tmp, "hts_perform")
    subprocess.run(["cc", "-O2", "-o", tool, os.path.join(HERE, "hts_perform.c"), "-lHTSEngine", "-lm"], check=True)
    return tool


def main():
    out_dir = sys.argv[1] if len(sys.argv) > 1 else os.path.join(HERE, "..", "voice")
    only = [int(s) for s in sys.argv[2:]] or sorted(CLIPS)
    os.makedirs(out_dir, exist_ok=True)
    with tempfile.TemporaryDirectory() as tools:
        tool = build_tool(tools)
        for sound in only:
            with tempfile.TemporaryDirectory() as tmp:
                _, _, words = make_clip(sound, out_dir, tool, tmp)
                with open(os.path.join(out_dir, "clip%02d.ogg" % sound), "rb") as f:
                    _, pcm = vorbis.decode(f.read())
                print("clip%02d: peak %.2f dBFS, level %.1f dB, words %s" % (
                    sound, voice_measure.peak_db(pcm), voice_measure.level(voice_measure.mono(pcm)),
                    ", ".join("%s %.2fx" % w for w in words)))


if __name__ == "__main__":
    main()
