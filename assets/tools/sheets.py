#!/usr/bin/python3
"""Contact sheets of the committed pictures, for people to look at.

    sheets.py [ASSETS_DIR] [OUT_DIR]

composed.png shows both models as the program composes them: body, open
eyes, closed mouth, then the cloth tinted with the default colour through
the same per-pixel formula the program's colour matrix gives, over a
desktop-coloured ground, both standing on one taskbar line.
contact.png shows every picture at 1x and 4x. grounds-1x.png and
grounds-4x.png show both models composed on the wallpapers the checker
holds her outline on (white, a light photograph, Windows 10's blue at its
light end, the desktop blue, Windows 10's blue at its dark end, black) and
a checkerboard that shows her alpha; grounds-2x.png the same with the 2x
pictures, as a screen at 200 % shows them.
voice.png draws each clip's loudness against the program's talk time and
mouth schedule, the nearest thing to listening that a picture gives.

    sheets.py --grounds-only ASSETS_DIR OUT_DIR SUFFIX

draws only the grounds sheets, named with SUFFIX (grounds-1x-before.png,
say), to set other pictures beside the committed ones.
"""
import os
import subprocess
import sys
import tempfile
import wave

import numpy as np
from PIL import Image

import check_assets
import geometry

HERE = os.path.dirname(os.path.abspath(__file__))
DESKTOP = (58, 110, 165)


def load(path):
    return np.asarray(Image.open(path).convert("RGBA"), dtype=np.float64) / 255.0


def over(dst, src, x, y):
    """Source-over of straight-alpha src onto straight-alpha dst at (x, y)."""
    h, w = src.shape[:2]
    d = dst[y:y + h, x:x + w]
    sa, da = src[..., 3:4], d[..., 3:4]
    oa = sa + da * (1 - sa)
    rgb = np.where(oa > 0, (src[..., :3] * sa + d[..., :3] * da * (1 - sa)) / np.maximum(oa, 1e-9), 0)
    dst[y:y + h, x:x + w] = np.concatenate([rgb, oa], axis=-1)


def tint(cloth, colour, divisor, opacity):
    """Only the cloth's red and alpha count, as in the program's matrix."""
    r, g, b = colour & 255, (colour >> 8) & 255, (colour >> 16) & 255
    red = cloth[..., 0:1] * 255
    rgb = np.minimum(255, red * np.array([r, g, b]) / divisor) / 255
    return np.concatenate([rgb, cloth[..., 3:4] * opacity / 10], axis=-1)


def compose(assets, n, colour=geometry.DEFAULT_CLOTH_COLOUR, eye=0, mouth=0, k=1):
    g = geometry.scaled(n, k)
    d = os.path.join(assets, "model%d" % n, "2x" if k == 2 else "")
    w, h = g["size"]
    canvas = np.zeros((h, w, 4))
    over(canvas, load(os.path.join(d, "body.png")), 0, 0)
    over(canvas, load(os.path.join(d, "eye%d.png" % eye)), *g["eye_pos"])
    over(canvas, load(os.path.join(d, "mouth%d.png" % mouth)), *g["mouth_pos"])
    cloth = tint(load(os.path.join(d, "cloth.png")), colour, g["tint_divisor"], g["cloth_opacity"])
    over(canvas, cloth, *g["cloth_pos"])
    return canvas


def flat(img, ground=DESKTOP):
    out = np.zeros(img.shape[:2] + (4,))
    out[...] = np.array(ground + (255,)) / 255
    over(out, img, 0, 0)
    return out


# The wallpapers of the grounds sheets: the checker's, then the
# checkerboard (None).
GROUNDS = tuple(check_assets.WALLPAPERS.items()) + (("checkerboard", None),)


def wallpaper(ground, h, w):
    """A ground as straight RGBA, h x w: a colour, or the checker's
    photograph laid across her picture as the checker lays it."""
    out = np.ones((h, w, 4))
    if callable(ground):
        out[..., :3] = np.array([[ground((x + 0.5) / w, (y + 0.5) / h) for x in range(w)]
                                 for y in range(h)]) / 255
    else:
        out[..., :3] = np.array(ground) / 255
    return out


def checkerboard(h, w, cell):
    yy, xx = np.mgrid[0:h, 0:w]
    light = ((yy // cell + xx // cell) % 2 == 0)[..., None]
    return np.where(light, np.array([1.0, 1.0, 1.0, 1.0]), np.array([0.8, 0.8, 0.8, 1.0]))


def grounds_sheet(assets, zoom, k=1):
    """Both models in the default colour, one row each, on every ground,
    enlarged with hard pixels; the checkerboard is laid at the enlarged
    size, so its cells stay 8 screen pixels whatever the zoom."""
    pad = 8 * zoom if zoom < 4 else 16
    tiles = []
    for n in (0, 1):
        her = compose(assets, n, k=k)
        row = []
        for _, ground in GROUNDS:
            if ground is None:
                big = her.repeat(zoom, axis=0).repeat(zoom, axis=1)
                out = checkerboard(big.shape[0], big.shape[1], 8)
                over(out, big, 0, 0)
            else:
                out = wallpaper(ground, *her.shape[:2])
                over(out, her, 0, 0)
                out = out.repeat(zoom, axis=0).repeat(zoom, axis=1)
            row.append(out)
        tiles.append(row)
    width = pad + sum(t.shape[1] + pad for t in tiles[1])
    height = pad + sum(r[0].shape[0] + pad for r in tiles)
    sheet = np.zeros((height, width, 4))
    sheet[...] = np.array((0.5, 0.5, 0.5, 1.0))
    y = pad
    for row in tiles:
        x = pad
        for t in row:
            # Both models stand on one floor line per row: the bottom row's
            # tile is the taller one.
            sheet[y:y + t.shape[0], x:x + t.shape[1]] = t
            x += tiles[1][0].shape[1] + pad
        y += row[0].shape[0] + pad
    return sheet


def to_image(arr, zoom=1):
    img = Image.fromarray(np.clip(np.round(arr * 255), 0, 255).astype(np.uint8), "RGBA").convert("RGB")
    return img.resize((img.width * zoom, img.height * zoom), Image.NEAREST) if zoom > 1 else img


def composed_sheet(assets, colours=(geometry.DEFAULT_CLOTH_COLOUR,)):
    pad = 12
    row_h = 126 + pad
    width = pad + 150 + pad + 158 + pad
    sheet = np.zeros((pad + row_h * len(colours), width, 4))
    sheet[...] = np.array(DESKTOP + (255,)) / 255
    for i, colour in enumerate(colours):
        a, b = compose(assets, 0, colour), compose(assets, 1, colour)
        # Both stand on one floor line, as on the taskbar (anchor rows).
        floor = pad + i * row_h + 126 - 27
        over(sheet, a, pad, floor - (99 - 11))
        over(sheet, b, pad * 2 + 150, floor - (126 - 27))
    return sheet


def contact_sheet(assets):
    tiles = []
    for n in (0, 1):
        for name in ("body", "cloth", "eye0", "eye1", "eye2", "mouth0", "mouth1"):
            tiles.append(load(os.path.join(assets, "model%d" % n, name + ".png")))
        for eye, mouth in ((0, 0), (1, 1), (2, 0)):
            tiles.append(compose(assets, n, eye=eye, mouth=mouth))
    for name in ("about.bmp", "about2x.bmp", "palette.bmp", "tray.ico"):
        tiles.append(load(os.path.join(assets, name)))
    rows = [(to_image(flat(t)), to_image(flat(t), 4)) for t in tiles]
    width = max(o.width + f.width for o, f in rows) + 24
    height = sum(max(o.height, f.height) + 8 for o, f in rows) + 8
    sheet = Image.new("RGB", (width, height), (200, 200, 200))
    y = 8
    for one, four in rows:
        sheet.paste(one, (8, y))
        sheet.paste(four, (16 + one.width, y))
        y += max(one.height, four.height) + 8
    return sheet


# sound: (talk time ms, lip-sync durations starting with mouth open)
CLIP_TABLE = {0: (697, ()), 1: (929, (340, 40, 185, 20, 120, 45, 179)), 2: (1000, (364, 25, 331, 40, 240)),
              4: (1150, (630, 20, 112, 30, 358)), 5: (800, (450, 25, 325)), 6: (1152, ()), 7: (760, ()),
              8: (640, ()), 9: (836, ()), 10: (278, ()), 11: (351, ()), 12: (515, ())}


def _envelope(ogg):
    with tempfile.TemporaryDirectory() as tmp:
        wav = os.path.join(tmp, "d.wav")
        subprocess.run(["oggdec", "-Q", "-o", wav, ogg], check=True)
        with wave.open(wav) as w:
            pcm = np.frombuffer(w.readframes(w.getnframes()), dtype="<i2").astype(float) / 32768
            pcm = pcm.reshape(-1, w.getnchannels()).mean(axis=1)
    n = 441  # 10 ms
    frames = pcm[:len(pcm) // n * n].reshape(-1, n)
    return np.sqrt((frames ** 2).mean(axis=1)), len(pcm)


def voice_sheet(assets):
    from PIL import ImageDraw
    px_per_ms, lane = 0.6, 46
    width = int(1260 * px_per_ms) + 60
    img = Image.new("RGB", (width, lane * len(CLIP_TABLE) + 10), (250, 250, 250))
    draw = ImageDraw.Draw(img)
    for i, (sound, (talk, lips)) in enumerate(sorted(CLIP_TABLE.items())):
        top, x0 = 6 + i * lane, 50
        env, samples = _envelope(os.path.join(assets, "voice", "clip%02d.ogg" % sound))
        draw.text((4, top + 14), "%02d" % sound, fill=(0, 0, 0))
        # Mouth open: green; closed within the talk time: pale red.
        t = 0
        for k, d in enumerate(lips or (talk,)):
            colour = (196, 236, 196) if k % 2 == 0 else (246, 204, 204)
            draw.rectangle([x0 + t * px_per_ms, top, x0 + (t + d) * px_per_ms, top + lane - 8], fill=colour)
            t += d
        end = samples / 44.1
        draw.rectangle([x0, top, x0 + end * px_per_ms, top + lane - 8], outline=(120, 120, 120))
        base = top + lane - 9
        for j, v in enumerate(env):
            h = min(lane - 10, v / 0.35 * (lane - 10))
            x = x0 + j * 10 * px_per_ms
            draw.rectangle([x, base - h, x + 10 * px_per_ms - 1, base], fill=(40, 70, 150))
        draw.line([x0 + talk * px_per_ms, top, x0 + talk * px_per_ms, top + lane - 8], fill=(200, 0, 0))
    return img


def write_grounds(assets, out, suffix=""):
    for zoom in (1, 4):
        to_image(grounds_sheet(assets, zoom)).save(os.path.join(out, "grounds-%dx%s.png" % (zoom, suffix)))
    to_image(grounds_sheet(assets, 1, k=2)).save(os.path.join(out, "grounds-2x%s.png" % suffix))


def main():
    if sys.argv[1:2] == ["--grounds-only"]:
        write_grounds(*sys.argv[2:5])
        return
    assets = sys.argv[1] if len(sys.argv) > 1 else os.path.join(HERE, "..")
    out = sys.argv[2] if len(sys.argv) > 2 else os.path.join(HERE, "..", "..", "docs", "art")
    os.makedirs(out, exist_ok=True)
    to_image(composed_sheet(assets)).save(os.path.join(out, "composed.png"))
    colours = (geometry.DEFAULT_CLOTH_COLOUR, 0x009090F0, 0x0070C070, 0x00FFFFFF)
    to_image(composed_sheet(assets, colours), 3).save(os.path.join(out, "composed-3x.png"))
    contact_sheet(assets).save(os.path.join(out, "contact.png"))
    write_grounds(assets, out)
    voice_sheet(assets).save(os.path.join(out, "voice.png"))


if __name__ == "__main__":
    main()
