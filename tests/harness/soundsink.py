"""Where a test session's sound goes: ALSA's file plugin pipes each opened
playback stream into this program as a WAV stream.

    soundsink.py [--no-pace] LOGFILE

It takes the stream in at the pace of its own sample rate (the pipe's back
pressure then paces Wine's mixer; ALSA's null device alone would swallow
sound many times faster than real time), or, with --no-pace, as fast as it
comes, for a device that plays in real time by itself (the harness's card,
card_pcm.c), and appends one line per 10 ms of sound that is not silent to
LOGFILE:

    <wall-clock time, seconds since 1970> <peak, 0..32767> <rate> <channels>

Silence writes nothing, so the log stays small however long a test runs.
Standard library only.
"""

import os
import struct
import sys
import time


def read_exact(f, n):
    data = b""
    while len(data) < n:
        chunk = f.read(n - len(data))
        if not chunk:
            break
        data += chunk
    return data


def parse_header(f):
    """(rate, channels, bytes per sample, kind) from a WAV header; kind is
    "int" or "float". A stream without one is taken as 16-bit stereo
    48 kHz."""
    head = read_exact(f, 12)
    if len(head) < 12 or head[:4] != b"RIFF" or head[8:12] != b"WAVE":
        return (48000, 2, 2, "int"), head
    rate, channels, width, kind = 48000, 2, 2, "int"
    while True:
        ch = read_exact(f, 8)
        if len(ch) < 8:
            return (rate, channels, width, kind), b""
        cid, size = ch[:4], struct.unpack("<I", ch[4:])[0]
        if cid == b"data":
            return (rate, channels, width, kind), b""
        body = read_exact(f, size + (size & 1))
        if cid == b"fmt " and len(body) >= 16:
            tag, channels, rate, _, _, bits = struct.unpack("<HHIIHH", body[:16])
            if tag == 0xFFFE and len(body) >= 26:
                tag = struct.unpack("<H", body[24:26])[0]
            width = max(1, bits // 8)
            kind = "float" if tag == 3 else "int"


def peak_of(data, width, kind):
    if kind == "float" and width == 4:
        n = len(data) // 4
        vals = struct.unpack("<%df" % n, data[:n * 4])
        return min(32767, int(max((abs(v) for v in vals), default=0.0) * 32767))
    if width == 2:
        n = len(data) // 2
        vals = struct.unpack("<%dh" % n, data[:n * 2])
        return min(32767, max((abs(v) for v in vals), default=0))
    if width == 1:
        return max((abs(b - 128) for b in data), default=0) * 256
    n = len(data) // width
    peak = 0
    for i in range(n):
        v = int.from_bytes(data[i * width:(i + 1) * width], "little", signed=True)
        peak = max(peak, abs(v) >> (8 * width - 16))
    return min(32767, peak)


def main(argv):
    pace = True
    if argv and argv[0] == "--no-pace":
        pace = False
        argv = argv[1:]
    log_path = argv[0]
    f = sys.stdin.buffer
    (rate, channels, width, kind), pending = parse_header(f)
    frame = channels * width
    chunk = max(frame, rate // 100 * frame)
    start = time.time()
    frames = 0
    with open(log_path, "a") as log:
        while True:
            data = pending + read_exact(f, chunk - len(pending))
            pending = b""
            if not data:
                break
            frames += len(data) // frame
            peak = peak_of(data, width, kind)
            if peak > 0:
                log.write("%.3f %d %d %d\n" % (time.time(), peak, rate, channels))
                log.flush()
            # Hold the stream to real time.
            ahead = start + frames / float(rate) - time.time()
            if pace and ahead > 0:
                time.sleep(ahead)
            if len(data) < chunk:
                break
    return 0


if __name__ == "__main__":
    try:
        sys.exit(main(sys.argv[1:]))
    except (BrokenPipeError, KeyboardInterrupt):
        sys.exit(0)
    finally:
        try:
            os.close(0)
        except OSError:
            pass
