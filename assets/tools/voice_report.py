#!/usr/bin/python3
"""The figures of assets/README.md's voice table, for one set of clips or
for two side by side ("before / after").

    voice_report.py VOICE_DIR [BEFORE_DIR]

Every column is a measure of voice_measure.py, as the checker takes it,
except the two that compare her with the speaker she is made from: her
median pitch and her spectral envelope over the speaker's reading of the
same line (festival's own rendering; this needs the generator's Debian
packages). The envelope's scale is the frequency factor that best lays the
speaker's average LPC envelope (250 Hz to 5 kHz) over hers: 1.00 is the
speaker's vocal tract, a helium voice is as far above 1 as its pitch.
"""
import os
import subprocess
import sys
import tempfile
import wave

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
import check_assets as C  # noqa: E402
import vorbis  # noqa: E402
import voice_measure as V  # noqa: E402

LINES = {0: "Good morning!", 1: "Good afternoon!", 2: "Good evening!", 4: "Hey, welcome back!",
         5: "Take that!", 6: "I'm so sleepy...", 7: "Time's up!", 8: "Wake up!", 9: "Hey, it's time!",
         10: "Yay!", 11: "He he!", 12: "Let's go!"}


def measures(voice_dir, sound, speaker):
    with open(os.path.join(voice_dir, "clip%02d.ogg" % sound), "rb") as f:
        _, pcm = vorbis.decode(f.read())
    x = V.mono(pcm)
    t = V.Track(x)
    talk, lips = C.CLIP_TABLE[sound]
    stretches = V.open_stretches(talk, lips)
    end = stretches[-1][1]
    levels = V.stretch_levels(x, stretches) if lips else None
    f0 = V.median_pitch(t)
    row = {
        "spread": "%.1f" % V.pitch_spread(t),
        "f0": "%.0f" % f0,
        "silent": "%.0f" % max(V.longest_silence(t, a, b) for a, b in stretches),
        "after": "%.0f" % V.sound_after(t, end),
        "fade": "%.0f" % V.final_fade(t),
        "rise": "%.0f" % V.onset_rise(x, t.speech),
        "peak": "%.2f" % V.peak_db(pcm),
        "level": "%.1f" % t.speech,
        "side": "%.0f" % V.side_db(pcm) if V.side_db(pcm) > -100 else "none",
        "syllables": "%.1f" % (max(levels) - min(levels)) if levels else "-",
        "band": "%+.1f" % V.band_dip(x, t),
        "ruler": "%.0f" % V.straight_ms(t),
        "breath": "%.0f" % (100 * V.breath_share(t)),
        "bursts": ", ".join("%.0f+%.0f ms %.0f dB %.0f Hz" % (a, n, lv - t.speech, f) for a, n, lv, f in V.bursts(t)),
    }
    if speaker:
        ref_f0, ref_env = speaker[sound]
        row["pitch"] = "%+.1f" % (V.semitones(f0) - V.semitones(ref_f0))
        row["envelope"] = "%.2f" % envelope_scale(ref_env, lpc_envelope(x))
    return row


# ---------------------------------------------------------------- the speaker
SPEAKER_SCHEME = """(voice_cmu_us_slt_arctic_hts)
(utt.save.wave (utt.synth (eval (list 'Utterance 'Text "%s"))) "%s" 'riff)
"""


def speaker_clips():
    """The speaker's own reading of each line: (median pitch, envelope)."""
    out = {}
    with tempfile.TemporaryDirectory() as tmp:
        for sound, line in LINES.items():
            wav = os.path.join(tmp, "%02d.wav" % sound)
            script = os.path.join(tmp, "say.scm")
            with open(script, "w") as f:
                f.write(SPEAKER_SCHEME % (line, wav))
            subprocess.run(["festival", "-b", script], check=True, capture_output=True)
            with wave.open(wav) as w:
                rate = w.getframerate()
                raw = w.readframes(w.getnframes())
            import numpy as np
            from scipy import signal
            x = np.frombuffer(raw, dtype="<i2").astype(float) / 32768
            x = list(signal.resample_poly(x, 441, rate // 100))
            out[sound] = (V.median_pitch(V.Track(x)), lpc_envelope(x))
    return out


def lpc_envelope(x, order=20):
    import numpy as np
    from scipy import linalg, signal
    y = signal.resample_poly(np.array(x), 160, 441)
    y = np.append(y[0], y[1:] - 0.9 * y[:-1])
    n, hop = 480, 160
    grid = np.exp(np.linspace(np.log(250), np.log(6000), 400))
    energy = np.array([np.sum(y[i:i + n] ** 2) for i in range(0, len(y) - n, hop)])
    envs = []
    for k, i in enumerate(range(0, len(y) - n, hop)):
        if energy[k] < energy.max() * 0.03:
            continue
        f = y[i:i + n] * np.hamming(n)
        r = np.correlate(f, f, "full")[n - 1:n + order]
        r[0] *= 1.0001
        a = np.concatenate([[1], linalg.solve_toeplitz(r[:order], -r[1:order + 1])])
        _, h = signal.freqz([1], a, worN=grid, fs=16000)
        envs.append(20 * np.log10(np.abs(h) + 1e-9))
    return grid, np.mean(envs, axis=0)


def envelope_scale(ref, test):
    import numpy as np
    grid, e1 = ref
    _, e2 = test
    lg = np.log(grid)
    best = (-2.0, 0.0)
    for s in np.linspace(-0.1, 0.4, 251):
        r = np.interp(lg - s, lg, e1, left=np.nan, right=np.nan)
        m = ~np.isnan(r) & (lg > np.log(400)) & (lg < np.log(5000))
        a, b = r[m] - r[m].mean(), e2[m] - e2[m].mean()
        c = np.dot(a, b) / np.sqrt(np.dot(a, a) * np.dot(b, b))
        best = max(best, (c, s))
    return float(np.exp(best[1]))


COLUMNS = [("pitch", "pitch over the speaker (st)"), ("f0", "median pitch (Hz)"),
           ("spread", "pitch spread (st)"), ("envelope", "envelope scale"),
           ("silent", "longest silence, mouth open (ms)"), ("after", "sound after the mouth closes (ms)"),
           ("fade", "last voiced fade (ms)"), ("rise", "onset rise (ms)"), ("peak", "peak (dBFS)"),
           ("level", "speech level (dB)"), ("side", "channels differ (dB)"),
           ("syllables", "open stretches' levels apart (dB)"),
           ("band", "5.0 to 5.5 kHz under its neighbours, voiced (dB)"),
           ("ruler", "longest note on a ruler (ms)"),
           ("breath", "breath in her sound (%)")]
# The figures the voice's last round is judged by, one table of their own.
VOICE_COLUMNS = ["f0", "spread", "envelope", "band", "ruler", "breath"]


def table(rows, cols):
    print("| Clip | " + " | ".join(name for _, name in cols) + " |")
    print("|---|" + "---|" * len(cols))
    for s, got in rows.items():
        cells = [" / ".join(g[key] for g in got) for key, _ in cols]
        print("| %d \"%s\" | %s |" % (s, LINES[s], " | ".join(cells)))


def main():
    """voice_report.py [--voice] VOICE_DIR [BEFORE_DIR]: every column, or
    with --voice the voice's own figures and the giggle's bursts."""
    args = sys.argv[1:]
    voice = "--voice" in args
    dirs = [a for a in args if a != "--voice"][::-1]  # before first
    try:
        speaker = speaker_clips()
    except (OSError, subprocess.CalledProcessError, ImportError):
        speaker = None
    rows = {s: [measures(d, s, speaker) for d in dirs] for s in sorted(C.CLIPS)}
    cols = [c for c in COLUMNS if c[0] in rows[0][0] and (not voice or c[0] in VOICE_COLUMNS)]
    if not voice:
        cols = [c for c in cols if c[0] not in VOICE_COLUMNS[3:]]
    table(rows, cols)
    if voice:
        print()
        for d, got in zip(dirs, rows[11]):
            print("- %s: %s" % (d, got["bursts"]))


if __name__ == "__main__":
    main()
