#!/usr/bin/python3
"""Pictures of the twelve clips, for people to look at (nobody here can
listen to them in a review).

    voice_sheets.py [ASSETS_DIR] [OUT_DIR] [NAME]
    voice_sheets.py --compare BEFORE_VOICE_DIR [ASSETS_DIR] [OUT_DIR]

NAME.png (default voice-spectrograms.png) shows each clip as a
spectrogram up to 11 kHz, her pitch as the checker tracks it (orange, on a
scale of 150 to 600 Hz), her level (blue, the grey line is where the
checker counts silence), and the program's mouth schedule for the clip
(green: open; the red line ends her talk time). voice.png, from
sheets.py, draws each clip's loudness against the same schedule.

With --compare, voice-band-and-pitch.png sets a set of clips from before
against the assets' own, clip by clip: the average spectrum of her voiced
frames from 3 to 8 kHz (grey before, blue now; the band the checker
watches for a hole is shaded), and her pitch over the clip about its own
slow course, in semitones (grey before, orange now; the bar is one
semitone), where a held note on a ruler is a flat line and her sway a
slow wave.
"""
import os
import sys

import numpy as np
from PIL import Image, ImageDraw

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
import check_assets  # noqa: E402
import sheets  # noqa: E402
import vorbis  # noqa: E402
import voice_measure as V  # noqa: E402
from voice_report import LINES  # noqa: E402

PX_PER_MS = 0.4
TOP_HZ = 11025
SPEC_H, PITCH_H, LEVEL_H = 150, 56, 36
F_LO, F_HI = 150.0, 600.0


def spectrogram(x, width):
    n, hop = 1024, int(V.RATE / 1000 / PX_PER_MS)
    pad = np.concatenate([np.zeros(n // 2), x, np.zeros(n)])
    frames = np.array([pad[i:i + n] * np.hanning(n) for i in range(0, len(x), hop)])
    mag = 20 * np.log10(np.abs(np.fft.rfft(frames, axis=1)) + 1e-9)
    bins = int(TOP_HZ / (V.RATE / n))
    img = np.clip((mag[:, :bins] - mag.max() + 75) / 75, 0, 1).T[::-1]
    grey = (255 * (1 - img) ** 1.2).astype(np.uint8)
    out = Image.fromarray(grey).resize((min(width, grey.shape[1]), SPEC_H), Image.BILINEAR)
    return out.convert("RGB")


def clip_row(assets, sound, width):
    with open(os.path.join(assets, "voice", "clip%02d.ogg" % sound), "rb") as f:
        _, pcm = vorbis.decode(f.read())
    x = V.mono(pcm)
    track = V.Track(x)
    talk, lips = check_assets.CLIP_TABLE[sound]
    left, top = 96, 4
    h = top + SPEC_H + 6 + PITCH_H + LEVEL_H + 6
    row = Image.new("RGB", (width, h), (255, 255, 255))
    d = ImageDraw.Draw(row)
    px = lambda ms: left + ms * PX_PER_MS  # noqa: E731
    row.paste(spectrogram(np.array(x), width - left), (left, top))
    d.text((4, top), "clip%02d" % sound, fill=(0, 0, 0))
    d.text((4, top + 14), LINES[sound], fill=(60, 60, 60))
    spread, f0 = V.pitch_spread(track), V.median_pitch(track)
    d.text((4, top + 42), "%.1f st" % spread, fill=(200, 100, 0))
    if f0:
        d.text((4, top + 56), "%.0f Hz" % f0, fill=(200, 100, 0))
    for khz in (2, 4, 6, 8, 10):
        y = top + SPEC_H * (1 - khz * 1000 / TOP_HZ)
        d.line([left - 4, y, left, y], fill=(0, 0, 0))
        d.text((left - 24, y - 6), "%dk" % khz, fill=(90, 90, 90))
    base = top + SPEC_H + 6
    for a, b in V.open_stretches(talk, lips):
        d.rectangle([px(a), base - 5, px(b), base - 2], fill=(40, 170, 60))
    # Her pitch, on a semitone scale.
    st = lambda f: (V.semitones(f) - V.semitones(F_LO)) / (V.semitones(F_HI) - V.semitones(F_LO))  # noqa: E731
    for f in (200, 300, 400, 500):
        y = base + PITCH_H * (1 - st(f))
        d.line([left, y, width, y], fill=(238, 238, 238))
        d.text((left - 26, y - 6), str(f), fill=(200, 100, 0))
    for t, f in zip(track.times, track.pitch):
        if f:
            y = base + PITCH_H * (1 - min(1.0, max(0.0, st(f))))
            d.rectangle([px(t + 5) - 1, y - 1, px(t + 5) + 1, y + 1], fill=(235, 120, 0))
    # Her level, 50 dB down from 10 dB over her speech level.
    lbase = base + PITCH_H + LEVEL_H
    scale = lambda lv: lbase - LEVEL_H * min(1.0, max(0.0, (lv - track.speech + 40) / 50))  # noqa: E731
    d.line([left, scale(track.floor), width, scale(track.floor)], fill=(200, 200, 200))
    d.line([(px(t + 5), scale(lv)) for t, lv in zip(track.times, track.levels)], fill=(40, 70, 150))
    d.line([px(talk), top, px(talk), lbase], fill=(210, 0, 0))
    end = len(x) * 1000.0 / V.RATE
    d.line([px(end), top + SPEC_H, px(end), lbase], fill=(120, 120, 120))
    return row


def voice_sheet(assets, columns=2):
    width = 96 + int(1260 * PX_PER_MS) + 8
    rows = [clip_row(assets, s, width) for s in sorted(check_assets.CLIPS)]
    per = (len(rows) + columns - 1) // columns
    height = rows[0].height
    sheet = Image.new("RGB", (width * columns, height * per), (255, 255, 255))
    d = ImageDraw.Draw(sheet)
    for i, r in enumerate(rows):
        x, y = width * (i // per), height * (i % per)
        sheet.paste(r, (x, y))
        d.line([x, y + height - 1, x + width, y + height - 1], fill=(200, 200, 200))
        d.line([x + width - 1, y, x + width - 1, y + height], fill=(200, 200, 200))
    return sheet


BAND_LO, BAND_HI, BAND_DB = 3000.0, 8000.0, 30.0
COMPARE_W, COMPARE_H = 260, 110


def _heard(path):
    with open(path, "rb") as f:
        _, pcm = vorbis.decode(f.read())
    x = V.mono(pcm)
    return x, V.Track(x)


def _sway(track, reach=12):
    """[(ms, semitones)] of each voiced window off the mean of the voiced
    windows of its run within `reach` either side."""
    st = [V.semitones(f) if f else None for f in track.pitch]
    out = []
    for i, v in enumerate(st):
        if v is None:
            continue
        around = []
        for j in range(i, max(-1, i - reach - 1), -1):
            if st[j] is None:
                break
            around.append(st[j])
        for j in range(i + 1, min(len(st), i + reach + 1)):
            if st[j] is None:
                break
            around.append(st[j])
        if len(around) > reach:
            out.append((track.times[i], v - sum(around) / len(around)))
    return out


def compare_row(before, after, sound):
    """One clip, before and now: its voiced spectrum and its pitch."""
    width = 96 + COMPARE_W + 16 + int(1260 * PX_PER_MS)
    row = Image.new("RGB", (width, COMPARE_H + 8), (255, 255, 255))
    d = ImageDraw.Draw(row)
    d.text((4, 4), "clip%02d" % sound, fill=(0, 0, 0))
    d.text((4, 18), LINES[sound], fill=(60, 60, 60))
    heard = [_heard(os.path.join(v, "clip%02d.ogg" % sound)) for v in (before, after)]
    # The spectrum, each set at its own level at 3 kHz's neighbourhood.
    left, top = 96, 4
    fx = lambda hz: left + COMPARE_W * (hz - BAND_LO) / (BAND_HI - BAND_LO)  # noqa: E731
    lo, hi = V.DIP_BAND
    d.rectangle([fx(lo), top, fx(hi), top + COMPARE_H], fill=(255, 236, 200))
    for khz in range(3, 9):
        d.line([fx(khz * 1000), top + COMPARE_H, fx(khz * 1000), top + COMPARE_H - 4], fill=(0, 0, 0))
        d.text((fx(khz * 1000) - 4, top + COMPARE_H - 16), "%dk" % khz, fill=(90, 90, 90))
    for (x, track), colour, label in zip(heard, ((150, 150, 150), (40, 70, 170)), ("before", "now")):
        spectrum = V.voiced_spectrum(x, track)
        edges = [BAND_LO + 125 * k for k in range(int((BAND_HI - BAND_LO) / 125) + 1)]
        levels = [V.band_db(spectrum, a, b) for a, b in zip(edges, edges[1:])]
        ref = max(levels)
        pts = [(fx((a + b) / 2), top + COMPARE_H * min(1.0, (ref - lv) / BAND_DB))
               for a, b, lv in zip(edges, edges[1:], levels)]
        d.line(pts, fill=colour, width=2)
        dip = V.band_dip(x, track)
        d.text((4, 42 if label == "before" else 56), "%s %+.1f dB" % (label, dip), fill=colour)
    # Her pitch about its own slow course (the mean over the 120 ms around
    # each window of the same voiced run), a semitone either way: the tune
    # is taken out, the sway stays.
    pleft = left + COMPARE_W + 16
    mid = top + COMPARE_H / 2
    px = lambda ms: pleft + ms * PX_PER_MS  # noqa: E731
    per_st = COMPARE_H / 2
    d.line([pleft, mid, width, mid], fill=(230, 230, 230))
    d.line([pleft - 6, mid - per_st / 2, pleft - 6, mid + per_st / 2], fill=(0, 0, 0), width=2)
    for (x, track), colour in zip(heard, ((170, 170, 170), (235, 120, 0))):
        for t, dev in _sway(track):
            y = mid - per_st * max(-1.0, min(1.0, dev))
            d.rectangle([px(t + 5) - 1, y - 1, px(t + 5) + 1, y + 1], fill=colour)
        d.text((4, 74 if colour[0] == 170 else 88), "ruler %.0f ms" % V.straight_ms(track), fill=colour)
    return row


def compare_sheet(before, after):
    rows = [compare_row(before, after, s) for s in sorted(check_assets.CLIPS)]
    sheet = Image.new("RGB", (rows[0].width, sum(r.height for r in rows)), (255, 255, 255))
    d = ImageDraw.Draw(sheet)
    y = 0
    for r in rows:
        sheet.paste(r, (0, y))
        y += r.height
        d.line([0, y - 1, sheet.width, y - 1], fill=(200, 200, 200))
    return sheet


def main():
    if len(sys.argv) > 2 and sys.argv[1] == "--compare":
        before = sys.argv[2]
        assets = sys.argv[3] if len(sys.argv) > 3 else os.path.join(HERE, "..")
        out = sys.argv[4] if len(sys.argv) > 4 else os.path.join(HERE, "..", "..", "docs", "art")
        compare_sheet(before, os.path.join(assets, "voice")).save(os.path.join(out, "voice-band-and-pitch.png"))
        return
    assets = sys.argv[1] if len(sys.argv) > 1 else os.path.join(HERE, "..")
    out = sys.argv[2] if len(sys.argv) > 2 else os.path.join(HERE, "..", "..", "docs", "art")
    name = sys.argv[3] if len(sys.argv) > 3 else "voice-spectrograms.png"
    os.makedirs(out, exist_ok=True)
    voice_sheet(assets).save(os.path.join(out, name))
    if name == "voice-spectrograms.png":
        sheets.voice_sheet(assets).save(os.path.join(out, "voice.png"))


if __name__ == "__main__":
    main()
