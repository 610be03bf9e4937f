#!/usr/bin/env python3
"""The checker must notice real faults, not only pass good files.

Each case copies the committed assets, breaks one thing the program relies
on, and expects exactly the rule guarding it to fail. Standard library only.

Usage: test_check_assets.py [ASSETS_DIR]
"""
import math
import os
import shutil
import struct
import sys
import tempfile
import unittest
import zlib

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
import check_assets as C  # noqa: E402
import formats  # noqa: E402

ASSETS = os.path.join(HERE, "..")


def read_rgba(path):
    with open(path, "rb") as f:
        png = C.Png(f.read())
    return png, [list(map(list, row)) for row in png.pixels()]


def write_png(path, rows, channels, ppm):
    data = bytes(v for row in rows for px in row for v in px[:channels])
    with open(path, "wb") as f:
        f.write(formats.png_bytes(len(rows[0]), len(rows), channels, data, ppm))


def edit_png(rel, change, channels=None, ppm=None):
    def apply(root):
        path = os.path.join(root, rel)
        png, rows = read_rgba(path)
        (px,) = struct.unpack(">I", png.phys[0][:4])
        change(rows)
        write_png(path, rows, channels or (4 if png.colour_type == 6 else 3), ppm or px)
    return apply


def edit_bytes(rel, change):
    def apply(root):
        path = os.path.join(root, rel)
        with open(path, "rb") as f:
            data = bytearray(f.read())
        change(data)
        with open(path, "wb") as f:
            f.write(bytes(data))
    return apply


def _set(rows, x, y, value):
    rows[y][x] = list(value)


def _cloth_over_nothing(root):
    """Make one cloth pixel visible where the body shows the desktop."""
    body = read_rgba(os.path.join(root, "model0", "body.png"))[1]
    path = os.path.join(root, "model0", "cloth.png")
    _, cloth = read_rgba(path)
    cx, cy = C.MODELS[0]["cloth_pos"]
    spot = next((x, y) for y in range(len(cloth)) for x in range(len(cloth[0]))
                if body[cy + y][cx + x][3] == 0)
    cloth[spot[1]][spot[0]] = [90, 90, 90, 255]
    write_png(path, cloth, 4, 7874)


def _lighten(rows):
    for row in rows:
        for px in row:
            if px[3]:
                px[0] = px[1] = px[2] = min(255, px[0] + 40)


def _no_rim(rows):
    """Her light rim painted over in the dark line's colour: the outline she
    had before, lost on a dark wallpaper."""
    for row in rows:
        for px in row:
            if px[3] and all(abs(a - b) <= 12 for a, b in zip(px[:3], (214, 196, 210))):
                px[:3] = [60, 40, 54]


def _write_bmp(root, name, rows):
    with open(os.path.join(root, name), "wb") as f:
        f.write(formats.bmp24_bytes(len(rows[0]), len(rows), bytes(v for row in rows for p in row for v in p)))


def _banner_enlarged(root):
    """The 2x banner made by doubling every pixel of the 1x one: each of its
    blocks averages to its 1x pixel, so only the missing detail tells."""
    _, _, one = C._bmp(root, "about.bmp")
    _write_bmp(root, "about2x.bmp", [[p for p in row for _ in (0, 1)] for row in one for _ in (0, 1)])


def _banner_mirrored(root):
    """The 2x banner's picture turned round inside its frame: the name at
    the right, her head at the left, another drawing."""
    _, _, two = C._bmp(root, "about2x.bmp")
    for y in range(2, 168):
        two[y][2:530] = two[y][2:530][::-1]
    _write_bmp(root, "about2x.bmp", two)


def _page_with_fixed_crc(data, at, value, fmt):
    """Patch a field inside an Ogg page and reseal the page's checksum, so
    only the field's meaning can give the fault away."""
    struct.pack_into(fmt, data, at, value)
    start = data.rfind(b"OggS", 0, at + 1)
    nseg = data[start + 26]
    end = start + 27 + nseg + sum(data[start + 27:start + 27 + nseg])
    page = bytearray(data[start:end])
    page[22:26] = b"\0\0\0\0"
    struct.pack_into("<I", data, start + 22, C.ogg_crc(page))


def _last_granule(data):
    _page_with_fixed_crc(data, data.rfind(b"OggS") + 6, 30721, "<q")


def _mono(data):
    _page_with_fixed_crc(data, data.find(b"\x01vorbis") + 11, 1, "<B")


def plant(sound, change):
    """Breaks a clip's sound: the checker hears the file as decoded and
    changed (making a broken Ogg Vorbis stream would need an encoder)."""
    def apply(root):
        pcm = [list(ch) for ch in C.heard(root, sound).pcm]
        change(pcm)
        C.plant(root, sound, pcm)
    return apply


def _ms(t):
    return int(t * 44.1)


def _scale(pcm, gain, start=0, end=None):
    for ch in pcm:
        for i in range(_ms(start), len(ch) if end is None else _ms(end)):
            ch[i] *= gain


def _echo(pcm):
    """The right channel a room's reflection later (a short stereo reverb)."""
    right, d = pcm[1], _ms(3)
    pcm[1] = [v + 0.5 * (right[i - d] if i >= d else 0.0) for i, v in enumerate(right)]


def _copy(pcm, src, dst, length):
    for ch in pcm:
        ch[_ms(dst):_ms(dst + length)] = ch[_ms(src):_ms(src + length)]


def _cut_in(pcm):
    """Starts the clip 100 ms into her speech, at full level."""
    for k, ch in enumerate(pcm):
        pcm[k] = ch[_ms(100):] + [0.0] * _ms(100)
        pcm[k] = pcm[k][:len(ch)]


def _monotone(pcm):
    """Her loudness, 10 ms at a time, on one steady note: a reading on a
    single pitch."""
    x, n = pcm[0], _ms(10)
    env = [(sum(v * v for v in x[i:i + n]) / len(x[i:i + n])) ** 0.5 for i in range(0, len(x), n)]
    tone = [env[i // n] * sum(math.sin(2 * math.pi * 250 * k * i / 44100) / k for k in (1, 2, 3))
            for i in range(len(x))]
    pcm[0], pcm[1] = tone, list(tone)


def _pitched_up(pcm, factor=1.3):
    """Played faster and padded with silence: a woman's voice pitched up,
    formants and all."""
    for k, ch in enumerate(pcm):
        out = []
        for i in range(len(ch)):
            t = i * factor
            j = int(t)
            out.append(ch[j] + (t - j) * (ch[j + 1] - ch[j]) if j + 1 < len(ch) else 0.0)
        pcm[k] = out


def _held_on_a_ruler(pcm, start=60, end=300, hz=260.0):
    """The vowel between start and end ms sung on one steady note at its
    own loudness, as a machine holds it."""
    x, n = pcm[0], _ms(10)
    for i in range(_ms(start), _ms(end)):
        block = x[i - i % n:i - i % n + n]
        amp = (sum(v * v for v in block) / len(block)) ** 0.5
        v = amp * sum(math.sin(2 * math.pi * hz * k * i / 44100) / k for k in (1, 2, 3))
        pcm[0][i] = pcm[1][i] = v


def _notch(pcm, hz=5250.0, gain_db=-18.0, q=5.0):
    """A peaking filter cut deep at hz: the hole two layers of her voice
    leave where one hands over to the other at an edge."""
    a = 10 ** (gain_db / 40)
    w0 = 2 * math.pi * hz / 44100
    alpha = math.sin(w0) / (2 * q)
    a0 = 1 + alpha / a
    coeffs = ((1 + alpha * a) / a0, -2 * math.cos(w0) / a0, (1 - alpha * a) / a0,
              -2 * math.cos(w0) / a0, (1 - alpha / a) / a0)
    for k, ch in enumerate(pcm):
        pcm[k] = C.V._biquad(C.V._biquad(ch, *coeffs), *coeffs)


CASES = [
    # (what breaks, rule that must catch it, rule args, mutation)
    ("face hole pixel made opaque", C.rule_face_hole, (0,),
     edit_png("model0/body.png", lambda r: _set(r, 50, 20, (255, 230, 220, 255)))),
    ("transparent pixel beside the hole", C.rule_face_hole, (1,),
     edit_png("model1/body.png", lambda r: _set(r, 43, 18, (0, 0, 0, 0)))),
    # The 2x set keeps the 1x rules: here a pixel of the ring, which at 2x is
    # half as wide as at 1x, left see-through beside the eyes.
    ("transparent pixel beside the 2x hole", C.rule_face_hole, (0, 2),
     edit_png("model0/2x/body.png", lambda r: _set(r, 89, 40, (0, 0, 0, 0)))),
    ("pinhole in her shirt", C.rule_no_pinholes, (0,),
     edit_png("model0/body.png", lambda r: _set(r, 35, 60, (0, 0, 0, 0)))),
    ("cloth over the desktop", C.rule_cloth_overlay, (0,), _cloth_over_nothing),
    ("cloth shading off centre", C.rule_cloth_shading, (0,), edit_png("model0/cloth.png", _lighten)),
    # Her dark shirt then meets a dark wallpaper with its dark line alone.
    ("outline without its light rim", C.rule_outline_contrast, (0,), edit_png("model0/body.png", _no_rim)),
    ("crown touching the top edge", C.rule_headroom, (1,),
     edit_png("model1/body.png", lambda r: _set(r, 55, 0, (120, 80, 40, 200)))),
    ("eye frame with alpha", C.rule_png_format, (1, "eye0"),
     edit_png("model1/eye0.png", lambda r: [px.append(255) for row in r for px in row], channels=4)),
    ("model 0 stored at 72 dpi", C.rule_png_format, (0, "mouth1"), edit_png("model0/mouth1.png", lambda r: None,
                                                                             ppm=2835)),
    ("damaged PNG chunk", C.rule_png_format, (0, "body"), edit_bytes("model0/body.png", lambda d: d.__setitem__(40, d[40] ^ 1))),
    ("palette frame not black", C.rule_palette, (), edit_bytes("palette.bmp", lambda d: d.__setitem__(54, 7))),
    ("About band line not dark grey", C.rule_about, (),
     edit_bytes("about.bmp", lambda d: d.__setitem__(54 + (104 - 84) * 800 + 300, 200))),
    # At 2x each line is two pixels thick: here the lower row of the band's
    # upper line is left in the band's colour.
    ("2x About band line one pixel thick", C.rule_about, (2,),
     edit_bytes("about2x.bmp", lambda d: d.__setitem__(slice(54 + (209 - 169) * 1596 + 30, 54 + (209 - 169) * 1596 + 33),
                                                           bytes((242, 234, 236))))),
    ("2x About banner enlarged from the 1x", C.rule_about_2x, (), _banner_enlarged),
    ("2x About banner of another drawing", C.rule_about_2x, (), _banner_mirrored),
    ("icon AND mask set", C.rule_icon, (), edit_bytes("tray.ico", lambda d: d.__setitem__(len(d) - 5, 0x80))),
    ("clip one sample too long", C.rule_clip, (0,), edit_bytes("voice/clip00.ogg", _last_granule)),
    ("clip in mono", C.rule_clip, (5,), edit_bytes("voice/clip05.ogg", _mono)),
    ("clip peaking at full scale", C.rule_voice_level, (12,),
     plant(12, lambda p: _scale(p, 0.999 / max(abs(v) for ch in p for v in ch)))),
    ("an echo in one channel", C.rule_voice_level, (4,), plant(4, _echo)),
    ("her mouth open over silence", C.rule_voice_mouth, (2,), plant(2, lambda p: _scale(p, 0.0, 420, 500))),
    ("sound after her mouth has closed", C.rule_voice_mouth, (10,), plant(10, lambda p: _copy(p, 100, 300, 100))),
    ("the last word cut off", C.rule_voice_ending, (12,), plant(12, lambda p: _scale(p, 0.0, 420))),
    ("a clip cut into her speech", C.rule_voice_onset, (6,), plant(6, _cut_in)),
    ("a line on one note", C.rule_voice_tune, (10,), plant(10, _monotone)),
    ("a woman's voice pitched up", C.rule_voice_girl, (0,), plant(0, _pitched_up)),
    ("'Wake' held on a ruler", C.rule_voice_sway, (8,), plant(8, _held_on_a_ruler)),
    ("a hole at 5.0 to 5.5 kHz", C.rule_voice_band, (12,), plant(12, _notch)),
    ("a syllable 12 dB down", C.rule_voice_syllables, (5,), plant(5, lambda p: _scale(p, 0.25, 0, 450))),
    ("one clip 6 dB louder", C.rule_voice_loudness, (), plant(9, lambda p: _scale(p, 2.0))),
]


class CheckerCatchesFaults(unittest.TestCase):
    def test_each_fault_is_caught_by_its_rule(self):
        for name, rule, args, mutate in CASES:
            with self.subTest(name), tempfile.TemporaryDirectory() as tmp:
                root = os.path.join(tmp, "assets")
                shutil.copytree(ASSETS, root, ignore=shutil.ignore_patterns("tools", "*.md", "*.cmake"))
                rule(root, *args)  # sound before the change
                try:
                    mutate(root)
                    with self.assertRaises(C.Fault):
                        rule(root, *args)
                finally:
                    C.forget()  # a planted sound must not outlive its case


if __name__ == "__main__":
    if len(sys.argv) > 1:
        ASSETS = sys.argv.pop(1)
    unittest.main()
