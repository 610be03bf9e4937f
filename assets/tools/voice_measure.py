"""What a listener would notice in a clip, measured in plain Python.

The asset checker holds the clips to rules with these measures, and the
voice generator and voice_report.py print them for the README, so all of
them read the same numbers. Everything works on the decoded samples
(vorbis.py) at 44100 per second; levels are in dB.

- level(): her speech level, K-weighted (the loudness filter of broadcast
  meters) and averaged over the 10 ms blocks where she is speaking, which
  are the blocks within 15.9 dB of that level (as an active speech level
  counts activity).
- Track: every 10 ms window, 5 ms apart: its level, whether it is silent
  (40 dB under her speech level or quieter), whether it is voiced, and its
  pitch, by a cumulative mean normalised difference function (YIN).
- longest_silence(), sound_after(), final_fade(), onset_rise(): where her
  sound is and is not, and how it starts and stops, against her mouth.
"""
import math
import operator

RATE = 44100
HOP_MS = 5
WIN_MS = 10
SILENCE_DB = 40.0
MARGIN_DB = 15.9


def mono(pcm):
    if len(pcm) == 1:
        return list(pcm[0])
    return [sum(s) / len(pcm) for s in zip(*pcm)]


def db(p):
    return 10 * math.log10(p) if p > 1e-20 else -200.0


def peak_db(pcm):
    return 20 * math.log10(max(max(abs(v) for v in ch) for ch in pcm) or 1e-10)


def side_db(pcm):
    """Level of the difference of the two channels under their mean: how
    far apart they are (a stereo echo or reverb shows here)."""
    left, right = pcm[0], pcm[1]
    side = sum((a - b) ** 2 for a, b in zip(left, right))
    mid = sum(((a + b) / 2) ** 2 for a, b in zip(left, right))
    return db(side / mid) if mid > 0 else 0.0


# ---------------------------------------------------------------- level
def _biquad(x, b0, b1, b2, a1, a2):
    out = [0.0] * len(x)
    x1 = x2 = y1 = y2 = 0.0
    for i, v in enumerate(x):
        y = b0 * v + b1 * x1 + b2 * x2 - a1 * y1 - a2 * y2
        x2, x1, y2, y1 = x1, v, y1, y
        out[i] = y
    return out


def k_weight(x, rate=RATE):
    """The two stages of the loudness meters' K filter, made for this rate."""
    # High shelf of +4 dB above about 1.7 kHz (the head's effect).
    f0, gain, q = 1681.974450955533, 3.999843853973347, 0.7071752369554196
    k = math.tan(math.pi * f0 / rate)
    vh = 10 ** (gain / 20)
    vb = vh ** 0.4996667741545416
    a0 = 1 + k / q + k * k
    y = _biquad(x, (vh + vb * k / q + k * k) / a0, 2 * (k * k - vh) / a0, (vh - vb * k / q + k * k) / a0,
                2 * (k * k - 1) / a0, (1 - k / q + k * k) / a0)
    # High pass near 38 Hz.
    f0, q = 38.13547087602444, 0.5003270373238773
    k = math.tan(math.pi * f0 / rate)
    a0 = 1 + k / q + k * k
    return _biquad(y, 1.0, -2.0, 1.0, 2 * (k * k - 1) / a0, (1 - k / q + k * k) / a0)


def _windows(n, rate=RATE, win_ms=WIN_MS, hop_ms=HOP_MS):
    """(start, end) sample indices of the windows."""
    hop = rate * hop_ms / 1000.0
    win = int(round(rate * win_ms / 1000.0))
    out, i = [], 0
    while True:
        s = int(round(i * hop))
        if s + win > n:
            return out
        out.append((s, s + win))
        i += 1


def _powers(x, rate=RATE, win_ms=WIN_MS, hop_ms=HOP_MS):
    acc = [0.0]
    total = 0.0
    for v in x:
        total += v * v
        acc.append(total)
    return [max((acc[e] - acc[s]) / (e - s), 0.0) for s, e in _windows(len(x), rate, win_ms, hop_ms)]


def level(x, rate=RATE):
    """Her speech level in dB (K-weighted mean square, 0 dB at full scale)."""
    ranked = sorted(_powers(k_weight(x, rate), rate, WIN_MS, WIN_MS), reverse=True)
    if not ranked or ranked[0] <= 0:
        return -200.0
    total, best = 0.0, db(ranked[0])
    for count, p in enumerate(ranked, 1):
        total += p
        mean = db(total / count)
        if mean - db(p) >= MARGIN_DB:
            return best
        best = mean
    return best


# ---------------------------------------------------------------- the track
PITCH_RATE = RATE // 4
F0_MIN, F0_MAX = 90.0, 700.0
VOICED = 0.25  # largest normalised difference of a periodic window


def _lowpass_decimate(x):
    # Two passes of a one-pole low pass near 1.5 kHz, then every fourth
    # sample: the pitch lives in the lowest harmonics.
    a = math.exp(-2 * math.pi * 1500.0 / RATE)
    for _ in range(2):
        y, out = 0.0, []
        for v in x:
            y = (1 - a) * v + a * y
            out.append(y)
        x = out
    return x[::4]


class Track:
    """Per window: times (ms, window start), levels (dB), voiced, pitch (Hz or None)."""

    def __init__(self, x, rate=RATE):
        self.times = [s * 1000.0 / rate for s, _ in _windows(len(x), rate)]
        self.levels = [db(p) for p in _powers(x, rate)]
        self.speech = level(x, rate)
        self.floor = self.speech - SILENCE_DB
        pitch = _octaves(_pitch(_lowpass_decimate(x), len(self.times)))
        self.voiced = [f is not None and lv > self.floor + 10 for f, lv in zip(pitch, self.levels)]
        self.pitch = [f if v else None for f, v in zip(pitch, self.voiced)]
        self.duration = len(x) * 1000.0 / rate

    def silent(self, i):
        return self.levels[i] < self.floor


def _pitch(y, count):
    win = int(PITCH_RATE * 0.030)
    lo = int(PITCH_RATE / F0_MAX)
    hi = int(PITCH_RATE / F0_MIN) + 1
    hop = PITCH_RATE * HOP_MS / 1000.0
    # The pitch window is centred on the level window's middle and long
    # enough for three periods of the lowest pitch.
    y = [0.0] * win + y + [0.0] * (win + hi)
    out = []
    for i in range(count):
        centre = int(round(i * hop + PITCH_RATE * WIN_MS / 2000.0)) + win
        s = centre - win // 2
        seg = y[s:s + win]
        e0 = sum(map(operator.mul, seg, seg))
        if e0 <= 1e-12:
            out.append(None)
            continue
        # d(tau) = sum (y[j] - y[j + tau])^2 over the window.
        d = [0.0] * (hi + 1)
        for tau in range(1, hi + 1):
            other = y[s + tau:s + tau + win]
            d[tau] = e0 + sum(map(operator.mul, other, other)) - 2 * sum(map(operator.mul, seg, other))
        running, cm = 0.0, [1.0] * (hi + 1)
        for tau in range(1, hi + 1):
            running += d[tau]
            cm[tau] = d[tau] * tau / running if running > 0 else 1.0
        # The deepest dip is the period; a dip at a whole fraction of it
        # that is nearly as deep means the pitch is that multiple higher.
        dips = [t for t in range(lo, hi) if cm[t] < VOICED and cm[t] <= cm[t - 1] and cm[t] <= cm[t + 1]]
        if not dips:
            out.append(None)
            continue
        best = min(dips, key=lambda t: cm[t])
        for t in dips:
            ratio = best / t
            if t < best and cm[t] < cm[best] + 0.03 and abs(ratio - round(ratio)) < 0.1:
                best = t
                break
        a, b, c = cm[best - 1], cm[best], cm[best + 1]
        den = a - 2 * b + c
        shift = 0.5 * (a - c) / den if den > 0 else 0.0
        out.append(PITCH_RATE / (best + shift))
    return out


def _octaves(pitch, reach=10):
    """Puts a window an octave off its neighbours (within 50 ms either side)
    back in their octave: a strong second harmonic can pass for the pitch."""
    out = list(pitch)
    for i, f in enumerate(pitch):
        if f is None:
            continue
        mid = percentile([g for g in pitch[max(0, i - reach):i + reach + 1] if g], 0.5)
        for factor in (0.5, 2.0):
            if abs(f * factor / mid - 1) < 0.15:
                out[i] = f * factor
    return out


def percentile(values, q):
    v = sorted(values)
    if not v:
        return None
    k = (len(v) - 1) * q
    i = int(k)
    return v[i] if i + 1 >= len(v) else v[i] + (v[i + 1] - v[i]) * (k - i)


def semitones(f, ref=100.0):
    return 12 * math.log2(f / ref)


def pitch_spread(track):
    """5th to 95th percentile of the voiced windows' pitch, in semitones."""
    st = [semitones(f) for f in track.pitch if f]
    if len(st) < 4:
        return 0.0
    return percentile(st, 0.95) - percentile(st, 0.05)


def median_pitch(track):
    f = [f for f in track.pitch if f]
    return percentile(f, 0.5) if f else None


# ---------------------------------------------------------------- the mouth
def open_stretches(talk, lips):
    """[(start, end)] in ms of the mouth open: the lip-sync durations
    alternate open, closed, ... from the start; without them she is open
    for the whole talk time."""
    if not lips:
        return [(0, talk)]
    out, t = [], 0
    for k, d in enumerate(lips):
        if k % 2 == 0 and d > 0:
            out.append((t, t + d))
        t += d
    return out


def longest_silence(track, start, end):
    """The longest run (ms) of silence inside [start, end); past the end of
    the audio counts as silence, as the player has nothing left to play."""
    best, run_from = 0.0, None
    for i, t in enumerate(track.times):
        if t < start or t + WIN_MS > end:
            continue
        if track.silent(i):
            if run_from is None:
                run_from = start if t - HOP_MS < start else t
            best = max(best, t + WIN_MS - run_from)
        else:
            run_from = None
    if run_from is not None or end > track.duration:
        # A silence running into the end of the stretch, or audio that
        # stops before it, is silent up to its end.
        if run_from is None:
            run_from = min(track.duration, end)
        best = max(best, end - run_from)
    return best


def sound_after(track, end):
    """How long (ms) her sound goes on once the mouth has closed at `end`:
    from `end` to the last window that is not silent."""
    loud = [t + WIN_MS for i, t in enumerate(track.times) if not track.silent(i) and t >= end]
    return max(loud) - end if loud else 0.0


def voiced_end(track):
    """End (ms) of the last voiced window."""
    v = [i for i, on in enumerate(track.voiced) if on]
    return track.times[v[-1]] + WIN_MS if v else None


def final_fade(track):
    """How long (ms) her last voiced sound takes to die away: from its last
    window within 6 dB of its loudest (over its final 200 ms) until it has
    fallen silent. A stop's release after it is a sound of its own."""
    v = [i for i, on in enumerate(track.voiced) if on]
    if not v:
        return 0.0
    last = v[-1]
    end = last
    while end + 1 < len(track.times) and not track.silent(end + 1) \
            and track.levels[end + 1] <= track.levels[end] + 3:
        end += 1
    first = last
    while first > 0 and track.voiced[first - 1] and track.times[last] - track.times[first - 1] < 200:
        first -= 1
    top = max(track.levels[first:last + 1])
    held = max(i for i in range(first, end + 1) if track.levels[i] >= top - 6)
    return track.times[end] - track.times[held]


def onset_rise(x, speech, rate=RATE):
    """ms from her first sound (leaving silence) to coming within 12 dB of
    the loudest of her first 150 ms, in 2 ms blocks 1 ms apart. A click
    or a cut-in vowel gets there at once; a voice swells."""
    lv = [db(p) for p in _powers(x[:int(rate * 0.5)], rate, 2, 1)]
    floor = speech - SILENCE_DB
    start = next((i for i, v in enumerate(lv) if v >= floor), None)
    if start is None:
        return 0.0
    top = max(lv[start:start + 150])
    reach = next(i for i in range(start, len(lv)) if lv[i] >= top - 12)
    return float(reach - start)


def stretch_levels(x, stretches, rate=RATE):
    """Speech level (dB) of each open stretch."""
    return [level(x[int(a * rate / 1000):int(b * rate / 1000)], rate) for a, b in stretches]


# ---------------------------------------------------------------- held vowels
STRAIGHT_ST = 0.1  # a ruler: every window within this of one straight line
HELD_ST_PER_S = 10.0  # a held note moves no faster than this


def straight_ms(track):
    """The longest run (ms) of voiced windows whose pitch lies within
    STRAIGHT_ST semitones of one nearly level straight line: a vowel held
    as a machine holds it. A voice sways a little even on a level note; a
    glide through a tune is no held vowel."""
    best, run = 0.0, []
    for t, f in zip(track.times + [None], track.pitch + [None]):
        if f is None:
            run = []
            continue
        run.append((t, semitones(f)))
        # The longest such run ending here: drop its oldest windows until
        # the rest fit one line.
        while len(run) > 2 and not _held_on_a_line(run):
            run.pop(0)
        if len(run) > 2:
            best = max(best, run[-1][0] - run[0][0] + WIN_MS)
    return best


def _line(points):
    """Least-squares line through (t, v): (slope per unit of t, value at t)."""
    n = len(points)
    mt = sum(t for t, _ in points) / n
    mv = sum(v for _, v in points) / n
    stt = sum((t - mt) ** 2 for t, _ in points)
    slope = sum((t - mt) * (v - mv) for t, v in points) / stt if stt else 0.0
    return slope, lambda t: mv + slope * (t - mt)


def _held_on_a_line(points):
    slope, at = _line(points)
    return abs(slope) * 1000 <= HELD_ST_PER_S and all(abs(v - at(t)) <= STRAIGHT_ST for t, v in points)


# ---------------------------------------------------------------- the spectrum
def _fft(a):
    """Discrete Fourier transform of a list whose length is a power of two."""
    n = len(a)
    a = [complex(v) for v in a]
    j = 0
    for i in range(1, n):
        bit = n >> 1
        while j & bit:
            j ^= bit
            bit >>= 1
        j |= bit
        if i < j:
            a[i], a[j] = a[j], a[i]
    size = 2
    while size <= n:
        half = size // 2
        w = [complex(math.cos(2 * math.pi * k / size), -math.sin(2 * math.pi * k / size)) for k in range(half)]
        for s in range(0, n, size):
            for k in range(half):
                u, v = a[s + k], a[s + k + half] * w[k]
                a[s + k], a[s + k + half] = u + v, u - v
        size *= 2
    return a


SPECTRUM_N = 1024


def voiced_spectrum(x, track, rate=RATE, n=SPECTRUM_N):
    """Her average power spectrum where she is voiced: Hann-windowed frames
    of n samples centred on every other voiced window (10 ms apart), bin k
    at k * rate / n Hz. None without voiced frames."""
    hann = [0.5 - 0.5 * math.cos(2 * math.pi * k / n) for k in range(n)]
    acc, count = [0.0] * (n // 2 + 1), 0
    for i, (t, on) in enumerate(zip(track.times, track.voiced)):
        if not on or i % 2:
            continue
        s = int(round((t + WIN_MS / 2) * rate / 1000)) - n // 2
        if s < 0 or s + n > len(x):
            continue
        spectrum = _fft([v * h for v, h in zip(x[s:s + n], hann)])
        for k in range(len(acc)):
            acc[k] += abs(spectrum[k]) ** 2
        count += 1
    return [p / count for p in acc] if count else None


def band_db(spectrum, lo, hi, rate=RATE, n=SPECTRUM_N):
    """Mean power (dB) of the spectrum's bins from lo up to hi Hz."""
    bins = [p for k, p in enumerate(spectrum) if lo <= k * rate / n < hi]
    return db(sum(bins) / len(bins))


DIP_BAND = (5000.0, 5500.0)


def band_dip(x, track, band=DIP_BAND):
    """How far (dB) the band sits under its two neighbours of the same
    width (the mean of their levels, so a steady tilt of the spectrum
    cancels out) in her voiced frames: a hole in her timbre, as where two
    layers of her voice are handed over at one edge."""
    spectrum = voiced_spectrum(x, track)
    if spectrum is None:
        return 0.0
    lo, hi = band
    w = hi - lo
    return (band_db(spectrum, lo - w, lo) + band_db(spectrum, hi, hi + w)) / 2 - band_db(spectrum, lo, hi)


# ---------------------------------------------------------------- a giggle
def bursts(track, shortest_ms=20):
    """Her voiced bursts: [(start ms, length ms, loudest level dB, median
    pitch Hz)] of every voiced run at least shortest_ms long."""
    out, run = [], []
    for i, on in enumerate(track.voiced + [False]):
        if on:
            run.append(i)
            continue
        if run:
            length = track.times[run[-1]] - track.times[run[0]] + WIN_MS
            if length >= shortest_ms:
                out.append((track.times[run[0]], length, max(track.levels[k] for k in run),
                            percentile([track.pitch[k] for k in run], 0.5)))
            run = []
    return out


def breath_share(track):
    """Share of her sounding windows (not silent) that are not voiced:
    breath, aspiration and hiss."""
    sounding = [i for i in range(len(track.times)) if not track.silent(i)]
    if not sounding:
        return 0.0
    return sum(1 for i in sounding if not track.voiced[i]) / len(sounding)
