#!/usr/bin/env python3
"""The checker must notice real faults, not only pass good files.

Each case copies the committed assets, breaks one thing the program relies
on, and expects exactly the rule guarding it to fail. Standard library only.

Usage: test_check_assets.py [ASSETS_DIR]
"""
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


def _darken(rows):
    """The cloth's shading flattened to its darkest red: the tint can no
    longer light the rim along the shirt."""
    for row in rows:
        for px in row:
            if px[3]:
                px[0] = px[1] = px[2] = 3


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
    ("shirt without its light rim", C.rule_outline_contrast, (0,), edit_png("model0/cloth.png", _darken)),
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
    ("icon AND mask set", C.rule_icon, (), edit_bytes("tray.ico", lambda d: d.__setitem__(len(d) - 5, 0x80))),
    ("clip one sample too long", C.rule_clip, (0,), edit_bytes("voice/clip00.ogg", _last_granule)),
    ("clip in mono", C.rule_clip, (5,), edit_bytes("voice/clip05.ogg", _mono)),
]


class CheckerCatchesFaults(unittest.TestCase):
    def test_each_fault_is_caught_by_its_rule(self):
        for name, rule, args, mutate in CASES:
            with self.subTest(name), tempfile.TemporaryDirectory() as tmp:
                root = os.path.join(tmp, "assets")
                shutil.copytree(ASSETS, root, ignore=shutil.ignore_patterns("tools", "*.md", "*.cmake"))
                rule(root, *args)  # sound before the change
                mutate(root)
                with self.assertRaises(C.Fault):
                    rule(root, *args)


if __name__ == "__main__":
    if len(sys.argv) > 1:
        ASSETS = sys.argv.pop(1)
    unittest.main()
