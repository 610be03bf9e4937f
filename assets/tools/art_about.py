"""The About banner: her name on a mottled blue-violet ground, her head and
shoulders at the right, and a light band kept free for the version line."""
import numpy as np

import art_head as H
import geometry
import svg
from svg import path, lin

W, HGT = geometry.ABOUT_SIZE
BAND = (236, 234, 242)
HEAD_T = "translate(222 39.7) scale(1.7) translate(-57.5 -22.5)"


def _ground(k=1):
    """Smooth value noise, seeded, so the mottling is the same on every run;
    at k times the size the same noise, sampled at the finer pixels'
    centres."""
    rng = np.random.RandomState(7)
    # Each pixel's centre in the 1x picture's coordinates.
    ys1 = np.maximum((np.arange(HGT * k) + 0.5) / k - 0.5, 0)
    xs1 = np.maximum((np.arange(W * k) + 0.5) / k - 0.5, 0)
    out = np.zeros((HGT * k, W * k))
    for cell, weight in ((24, 0.55), (11, 0.3), (5, 0.15)):
        gy, gx = HGT // cell + 2, W // cell + 2
        grid = rng.rand(gy, gx)
        ys = ys1 / cell
        xs = xs1 / cell
        y0, x0 = ys.astype(int), xs.astype(int)
        fy, fx = ys - y0, xs - x0
        fy, fx = fy * fy * (3 - 2 * fy), fx * fx * (3 - 2 * fx)
        a = grid[y0][:, x0]
        b = grid[y0][:, x0 + 1]
        c = grid[y0 + 1][:, x0]
        d = grid[y0 + 1][:, x0 + 1]
        top = a + (b - a) * fx[None, :]
        bot = c + (d - c) * fx[None, :]
        out += weight * (top + (bot - top) * fy[:, None])
    dark, light = np.array([58, 48, 128.0]), np.array([112, 96, 196.0])
    # A little lighter towards the upper left, where the name sits.
    yy, xx = np.meshgrid(ys1, xs1, indexing="ij")
    t = np.clip(out * 0.8 + 0.25 - 0.15 * (xx / W) - 0.1 * (yy / HGT), 0, 1)
    return dark + (light - dark) * t[..., None]


def _figure():
    p = "ab"
    defs = (H.defs(p) + lin(p + "shirt", 0, 60, 0, 84, [(0, "#5a86d6"), (1, "#3456a8")])
            + lin(p + "name", 0, 22, 0, 64, [(0, "#fffbe0"), (1, "#f5e08a")]))
    shoulders = ('<g transform="%s">' % HEAD_T
                 + path("M36,44 C40,38.6 48,37 53,36.4 L62,36.4 C67,37 75,38.6 79,44 C82,48 83,56 83,70 "
                        "L32,70 C32,56 33,48 36,44 Z", "url(#%sshirt)" % p, "#1f3470", 0.5)
                 + path("M51,36.4 C54,40.6 61,40.6 64,36.4 L65.6,38.6 C61,43.4 54,43.4 49.4,38.6 Z", "#eef2ff", "#1f3470", 0.4)
                 + '</g>')
    head = '<g transform="%s">%s</g>' % (
        HEAD_T, H.back_hair(p) + path("M52.4,30 L62.8,30 L63.4,38 C60,40 55,40 51.8,38 Z", H.SKIN_SHADE, H.SKIN_LINE, 0.5)
        + H.face(p) + H.eyes(p, 0) + H.mouth(p, 0) + H.side_locks(p, 48.0) + H.fringe(p) + H.bow(p))
    name = ('<text x="16" y="64" font-family="DejaVu Serif" font-style="italic" font-weight="bold" '
            'font-size="56" fill="url(#%sname)" stroke="#5e4a1a" stroke-width="1.1" paint-order="stroke" '
            'letter-spacing="2">Nopi</text>' % p)
    drop = ('<text x="18.5" y="66.5" font-family="DejaVu Serif" font-style="italic" font-weight="bold" '
            'font-size="56" fill="#140f36" fill-opacity="0.5" letter-spacing="2">Nopi</text>')
    stars = "".join(_star(x, y, r) for x, y, r in ((160, 16, 3.2), (172, 60, 2.2), (12, 18, 2.4),
                                                    (120, 74, 2.0), (86, 12, 1.8)))
    return svg.doc(W, HGT, stars + drop + name + shoulders + head, defs)


def _star(x, y, r):
    """A small four-pointed twinkle."""
    d = "M%.1f,%.1f Q%.1f,%.1f %.1f,%.1f Q%.1f,%.1f %.1f,%.1f Q%.1f,%.1f %.1f,%.1f Q%.1f,%.1f %.1f,%.1f Z" % (
        x, y - r, x + r * 0.18, y - r * 0.18, x + r, y, x + r * 0.18, y + r * 0.18, x, y + r,
        x - r * 0.18, y + r * 0.18, x - r, y, x - r * 0.18, y - r * 0.18, x, y - r)
    return path(d, "#fff6c8", None, None, 'fill-opacity="0.85"')


def render(k=1):
    """The banner at k times its size, from the same drawing: every row and
    column of the frame, the band and its lines taken times k."""
    ground = _ground(k)
    fig = svg.reduce(svg.render(_figure(), W * k, HGT * k, 4), 4)
    rgb = fig[..., :3] * 255 + ground * (1 - fig[..., 3:4])
    img = np.clip(np.round(rgb), 0, 255).astype(np.uint8)
    top, bottom = geometry.ABOUT_BAND_ROWS
    img[top * k:(bottom + 1) * k, k:(W - 1) * k] = BAND
    img[(top - 1) * k:top * k, :] = img[(bottom + 1) * k:(bottom + 2) * k, :] = geometry.ABOUT_FRAME
    img[:k, :] = img[-k:, :] = geometry.ABOUT_FRAME
    img[:, :k] = img[:, -k:] = geometry.ABOUT_FRAME
    return np.ascontiguousarray(img)
