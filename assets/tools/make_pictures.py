#!/usr/bin/python3
"""Placeholder pictures: flat shapes in the exact formats (first cut)."""
import os
import sys
import numpy as np
import formats, geometry, palette

OUT = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), "..")


def write(path, data):
    with open(os.path.join(OUT, path), "wb") as f:
        f.write(data)


def model(n):
    g = geometry.MODELS[n]
    w, h = g["size"]
    yy, xx = np.mgrid[0:h, 0:w]
    body = np.zeros((h, w, 4), np.uint8)
    ex, ey = g["eye_pos"]; ew, eh = g["eye_size"]
    mx, my = g["mouth_pos"]; mw, mh = g["mouth_size"]
    cx, cy = g["cloth_pos"]; cw, ch = g["cloth_size"]
    head = ((xx - (ex + ew / 2)) / 20) ** 2 + ((yy - (ey + 6)) / 18) ** 2 <= 1
    torso = (xx >= cx) & (xx < cx + cw) & (yy >= cy) & (yy < cy + ch)
    shadow = np.clip(1 - (((xx - w / 2) / (w / 2)) ** 2 + ((yy - (h - 8)) / 8) ** 2), 0, 1)
    body[..., 3] = (shadow * 254).astype(np.uint8)
    body[torso] = (40, 40, 60, 255)
    body[head] = (240, 200, 180, 255)
    body[ey:ey + eh, ex:ex + ew] = 0
    body[my:my + mh, mx:mx + mw] = 0
    cloth = np.zeros((ch, cw, 4), np.uint8)
    lo, hi, med = (3, 180, 76) if n == 0 else (7, 181, 146)
    vis = body[cy:cy + ch, cx:cx + cw, 3] == 255
    t = np.linspace(0, 1, ch)[:, None] * np.ones((1, cw))
    red = np.where(t < 0.5, lo + (med - lo) * t * 2, med + (hi - med) * (t - 0.5) * 2)
    cloth[..., 0] = cloth[..., 1] = cloth[..., 2] = red.round().astype(np.uint8)
    cloth[..., 3] = np.where(vis, 255, 0)
    cloth[~vis] = 0
    d = "model%d/" % n
    write(d + "body.png", formats.png_bytes(w, h, 4, body.tobytes(), g["ppm"]))
    write(d + "cloth.png", formats.png_bytes(cw, ch, 4, cloth.tobytes(), g["ppm"]))
    for i in range(3):
        e = np.full((eh, ew, 3), (240, 200, 180), np.uint8)
        e[3 + i:6, 3:9] = e[3 + i:6, ew - 9:ew - 3] = (60, 80, 160)
        write(d + "eye%d.png" % i, formats.png_bytes(ew, eh, 3, e.tobytes(), g["ppm"]))
    for i in range(2):
        m = np.full((mh, mw, 3), (240, 200, 180), np.uint8)
        m[1:2 + 2 * i, 4:mw - 4] = (180, 80, 90)
        write(d + "mouth%d.png" % i, formats.png_bytes(mw, mh, 3, m.tobytes(), g["ppm"]))


def about():
    w, h = geometry.ABOUT_SIZE
    a = np.zeros((h, w, 3), np.uint8)
    a[:] = (90, 80, 160)
    a[20:60, 20:90] = (250, 240, 170)
    a[85:99] = (200, 200, 215)
    a[84] = a[99] = geometry.ABOUT_FRAME
    a[0] = a[-1] = a[:, 0] = a[:, -1] = geometry.ABOUT_FRAME
    write("about.bmp", formats.bmp24_bytes(w, h, a.tobytes()))


def icon():
    pal = [(250, 230, 160), (240, 200, 180)] + [(i * 8, i * 8, 200) for i in range(30)]
    yy, xx = np.mgrid[0:32, 0:32]
    idx = (2 + yy * 30 // 32).astype(np.uint8)
    idx[((xx - 16) / 10) ** 2 + ((yy - 18) / 10) ** 2 <= 1] = 1
    write("tray.ico", formats.ico8_bytes(pal, idx.tobytes()))


for n in (0, 1):
    model(n)
about()
icon()
write("palette.bmp", formats.bmp24_bytes(104, 104, palette.pixels()))
