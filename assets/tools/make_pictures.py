#!/usr/bin/python3
"""Renders every embedded picture from the drawing modules.

    make_pictures.py [OUT_DIR]     (default: the assets directory)

Each model is rendered twice: at its own size into modelN/, and at twice
its size into modelN/2x/, from the same drawing, for screens that show
her larger than 100 %.

Needs Debian's rsvg-convert, python3-numpy and python3-pil. The files are
written by formats.py, so their bytes depend only on the drawing and on
rsvg's rasteriser.
"""
import os
import sys

import numpy as np

import formats
import geometry
import palette
import svg
import art_model0
import art_model1
import art_about
import art_icon

HERE = os.path.dirname(os.path.abspath(__file__))

# Shading targets of the cloth's red channel: the program divides by the
# model's tint divisor, so these centre the shirt on the chosen colour.
CLOTH_RED = {0: (3, 76, 180), 1: (7, 146, 181)}
# The body's own shirt under the tinted overlay: dark for model 0, light
# for model 1, as (shadow, middle, light) colours along the same shading.
OWN_SHIRT = {0: ((22, 23, 34), (54, 56, 78), (118, 120, 150)),
             1: ((150, 153, 170), (220, 222, 230), (250, 250, 252))}
MODULES = {0: art_model0, 1: art_model1}
# The render scales of the model sets, each written to its own folder.
SCALES = {1: "", 2: "2x"}
# Her outline, laid round the whole figure (not the shadow) beneath
# everything she is made of: its width in picture pixels, so a render at
# another scale keeps it in proportion, and a dark plum that parts her
# from a blue desktop and still reads as a line on black.
OUTLINE_WIDTH = 1.2
OUTLINE_COLOUR = (60, 40, 54)
# Round the dark line, a rim of pale lilac: where the wallpaper is as dark
# as the line (the dark end of Windows 10's blue, black) the rim is her
# edge, and where it is light the rim melts into it and the line is. Its
# width is in the set's own pixels at either scale, so that it always lies
# within a pixel of the line and the eye takes the two as one edge.
RIM_WIDTH = 1.35
RIM_COLOUR = (214, 196, 210)
# The alpha a rim pixel may have where it is not beside the solid line:
# enough to keep her silhouette smooth, too little to be her edge.
RIM_SOFT = 0.7


def _ramp(t, stops):
    """t in 0..1 -> colour along three stops (0, 0.5, 1)."""
    lo, mid, hi = (np.array(s, float) for s in stops)
    t = t[..., None]
    return np.where(t < 0.5, lo + (mid - lo) * (t / 0.5), mid + (hi - mid) * ((t - 0.5) / 0.5))


def _shading(shirt_pre):
    a = shirt_pre[..., 3]
    lum = np.where(a > 0, shirt_pre[..., :3].mean(axis=-1) / np.maximum(a, 1e-9), 0.0)
    return lum, a


def _normalise(lum, mask):
    """Rank-free piecewise map of the grey shading to 0..1, median at 0.5."""
    vals = lum[mask]
    lo, med, hi = vals.min(), np.median(vals), vals.max()
    return np.clip(np.where(lum < med, 0.5 * (lum - lo) / max(med - lo, 1e-9),
                            0.5 + 0.5 * (lum - med) / max(hi - med, 1e-9)), 0, 1)


def _pockets(clear, below):
    """The patches of `clear` pixels (4-connected) that do not touch the
    picture's edge and have fewer than `below` pixels."""
    h, w = clear.shape
    out = np.zeros_like(clear)
    seen = np.zeros_like(clear)
    for y0, x0 in zip(*np.nonzero(clear)):
        if seen[y0, x0]:
            continue
        patch, stack, edge = [], [(y0, x0)], False
        seen[y0, x0] = True
        while stack:
            y, x = stack.pop()
            patch.append((y, x))
            edge |= x in (0, w - 1) or y in (0, h - 1)
            for j, i in ((y + 1, x), (y - 1, x), (y, x + 1), (y, x - 1)):
                if 0 <= j < h and 0 <= i < w and clear[j, i] and not seen[j, i]:
                    seen[j, i] = True
                    stack.append((j, i))
        if not edge and len(patch) < below:
            for y, x in patch:
                out[y, x] = True
    return out


def build_model(n, out_dir, k=1):
    """Model n rendered at k times its size: the drawing stays in the 1x
    coordinates, and every rectangle and width below is taken times k, so
    the face hole, the frames and the cloth keep their rules at any k."""
    g = geometry.scaled(n, k)
    mod = MODULES[n]
    w, h = g["size"]
    p = "m%d" % n
    defs = mod.defs(p)

    def rend(fragment):
        return svg.render(svg.doc(w // k, h // k, fragment, defs), w, h)

    below_svg, shirt_svg, _ = mod.layers(p)
    ground = rend(mod.ground(p))
    below = rend(below_svg)
    shirt = rend(shirt_svg)
    above = {}
    for eye, mouth in ((0, 0), (1, 0), (2, 0), (0, 1)):
        above[eye, mouth] = rend(mod.layers(p, eye, mouth)[2])

    # Own shirt colour, mapped along the same shading the cloth carries.
    lum, a = _shading(shirt)
    t = _normalise(lum, a > 0.5)
    own = np.concatenate([_ramp(t, OWN_SHIRT[n]) / 255.0 * a[..., None], a[..., None]], axis=-1)
    base = svg.over(own, below)

    # The outline hugs the figure's outer edge only: inner edges keep the
    # drawing's own lines. The face frames never reach the outer edge.
    figure = svg.over(above[0, 0], svg.over(shirt, below))[..., 3]
    cover = svg.reduce1(svg.dilate(figure, OUTLINE_WIDTH * k * svg.SUPER))
    # The line's outer edge is steepened in the picture's own pixels, so
    # that a pixel is either mostly line or mostly rim: a pixel half of each
    # would be a mid tone, lost on a mid-blue wallpaper.
    reach = np.clip((cover - 0.2) / 0.3, 0, 1)
    rim = svg.reduce1(svg.dilate(figure, (OUTLINE_WIDTH * k + RIM_WIDTH) * svg.SUPER))
    rim = np.clip((rim - 0.2) / 0.6, 0, 1)
    ground1 = svg.reduce(ground)
    # Only beside the solid line may the rim be solid; further out it stays
    # soft, the shadow beneath it counted too.
    solid = np.pad(reach >= 0.75, 1)
    beside = np.zeros_like(solid)
    for dy in (-1, 0, 1):
        for dx in (-1, 0, 1):
            beside |= np.roll(np.roll(solid, dy, 0), dx, 1)
    shade = ground1[..., 3]
    soft = np.clip((RIM_SOFT - shade) / np.maximum(1 - shade, 1e-9), 0, 1)
    rim = np.where(beside[1:-1, 1:-1], rim, np.minimum(rim, soft))

    def compose(reach):
        line = np.concatenate([np.array(OUTLINE_COLOUR) / 255.0 * reach[..., None], reach[..., None]], axis=-1)
        light = np.concatenate([np.array(RIM_COLOUR) / 255.0 * rim[..., None], rim[..., None]], axis=-1)
        under = svg.over(line, svg.over(light, ground1))
        return {key: svg.over(svg.reduce(svg.over(v, base)), under) for key, v in above.items()}

    frames = compose(reach)
    # Where the outlines of two lock tips meet they can close off a pocket
    # the dilation does not reach. Smaller than one pixel of the 1x set,
    # such a pocket is only the finer render's, a see-through speck in her:
    # the outline fills it.
    specks = _pockets(svg.to_rgba8(frames[0, 0])[..., 3] == 0, k * k)
    if specks.any():
        reach[specks] = 1.0
        frames = compose(reach)
    body = svg.to_rgba8(frames[0, 0])

    ex, ey = g["eye_pos"]
    ew, eh = g["eye_size"]
    mx, my = g["mouth_pos"]
    mw, mh = g["mouth_size"]
    hole = np.zeros((h, w), bool)
    hole[ey:ey + eh, ex:ex + ew] = True
    hole[my:my + mh, mx:mx + mw] = True
    ring = np.zeros((h, w), bool)
    ys, xs = np.nonzero(hole)
    ring[ys.min() - 1:ys.max() + 2, xs.min() - 1:xs.max() + 2] = True
    ring &= ~hole
    if (body[ring, 3] < 255).any() or (body[hole, 3] < 255).any():
        raise SystemExit("model %d at %dx: the face does not cover its frames and their border" % (n, k))
    body[hole] = 0

    def frame(img, x, y, fw, fh):
        crop = svg.to_rgba8(img[y:y + fh, x:x + fw])
        # The frames are stored without alpha: any see-through pixel here
        # would turn solid on screen and show as a seam.
        if (crop[..., 3] < 255).any():
            raise SystemExit("model %d at %dx: a face frame at (%d,%d) is not opaque" % (n, k, x, y))
        return np.ascontiguousarray(crop[..., :3])

    d = os.path.join(out_dir, "model%d" % n, SCALES[k])
    os.makedirs(d, exist_ok=True)
    ppm = g["ppm"]
    save = lambda name, arr, ch: open(os.path.join(d, name), "wb").write(
        formats.png_bytes(arr.shape[1], arr.shape[0], ch, arr.tobytes(), ppm))
    save("body.png", body, 4)
    for e in range(3):
        save("eye%d.png" % e, frame(frames[e, 0], ex, ey, ew, eh), 3)
    for m in range(2):
        save("mouth%d.png" % m, frame(frames[0, m], mx, my, mw, mh), 3)

    # The cloth is the part of the shirt left visible by what lies over it.
    vis = shirt[..., 3:4] * (1.0 - above[0, 0][..., 3:4])
    vis = svg.reduce(np.concatenate([np.zeros_like(shirt[..., :3]), vis], axis=-1))[..., 3]
    lum1, a1 = _shading(svg.reduce(shirt))
    cx, cy = g["cloth_pos"]
    cw, ch = g["cloth_size"]
    outside = vis.copy()
    outside[cy:cy + ch, cx:cx + cw] = 0
    if outside.max() > 0.5 / 255:
        raise SystemExit("model %d at %dx: visible shirt outside the cloth rectangle" % (n, k))
    alpha = np.round(vis[cy:cy + ch, cx:cx + cw] * 255).astype(int)
    alpha = np.minimum(alpha, body[cy:cy + ch, cx:cx + cw, 3])
    lum1 = lum1[cy:cy + ch, cx:cx + cw]
    mask = alpha > 0
    lo, med, hi = CLOTH_RED[n]
    t1 = _normalise(lum1, mask)
    red = np.where(t1 < 0.5, lo + (med - lo) * t1 / 0.5, med + (hi - med) * (t1 - 0.5) / 0.5)
    red = np.where(mask, np.round(red), 0).astype(np.uint8)
    cloth = np.stack([red, red, red, alpha.astype(np.uint8)], axis=-1)
    save("cloth.png", cloth, 4)


# The About banner at each scale: its own size, and twice it for windows
# scaled above 100 %.
ABOUT_FILES = {1: "about.bmp", 2: "about2x.bmp"}


def build_about(out_dir):
    for k, name in ABOUT_FILES.items():
        rgb = art_about.render(k)
        with open(os.path.join(out_dir, name), "wb") as f:
            f.write(formats.bmp24_bytes(rgb.shape[1], rgb.shape[0], rgb.tobytes()))


def build_icon(out_dir):
    colours, indices = art_icon.render()
    with open(os.path.join(out_dir, "tray.ico"), "wb") as f:
        f.write(formats.ico8_bytes(colours, indices.tobytes()))


def build_palette(out_dir):
    with open(os.path.join(out_dir, "palette.bmp"), "wb") as f:
        f.write(formats.bmp24_bytes(palette.SIZE, palette.SIZE, palette.pixels()))


def main():
    out_dir = sys.argv[1] if len(sys.argv) > 1 else os.path.join(HERE, "..")
    for n in (0, 1):
        for k in SCALES:
            build_model(n, out_dir, k)
    build_about(out_dir)
    build_icon(out_dir)
    build_palette(out_dir)


if __name__ == "__main__":
    main()
