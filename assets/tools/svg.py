"""Small helpers for writing the SVG sources and rendering them.

Pictures are drawn in the pixel coordinates of the final file, rendered
supersampled by rsvg-convert and reduced by exact box averaging, which
gives true coverage anti-aliasing on every edge.
"""
import os
import subprocess
import tempfile

import numpy as np
from PIL import Image

SUPER = 8


def doc(width, height, body, defs=""):
    return ('<svg xmlns="http://www.w3.org/2000/svg" width="%d" height="%d" viewBox="0 0 %d %d">'
            '<defs>%s</defs>%s</svg>' % (width, height, width, height, defs, body))


def render(svg_text, width, height, scale=SUPER):
    """Straight-alpha SVG -> premultiplied float RGBA at scale x the size."""
    with tempfile.TemporaryDirectory() as tmp:
        src = os.path.join(tmp, "in.svg")
        out = os.path.join(tmp, "out.png")
        with open(src, "w") as f:
            f.write(svg_text)
        subprocess.run(["rsvg-convert", "-w", str(width * scale), "-h", str(height * scale),
                        "-o", out, src], check=True)
        img = np.asarray(Image.open(out).convert("RGBA"), dtype=np.float64) / 255.0
    img[..., :3] *= img[..., 3:4]
    return img


def over(top, bottom):
    return top + bottom * (1.0 - top[..., 3:4])


def reduce(img, scale=SUPER):
    h, w = img.shape[0] // scale, img.shape[1] // scale
    return img.reshape(h, scale, w, scale, 4).mean(axis=(1, 3))


def dilate(alpha, radius):
    """Grey-level dilation of an alpha plane by a disc of `radius` of its own
    pixels: each pixel takes the largest alpha within that distance."""
    r = int(radius)
    h, w = alpha.shape
    pad = np.zeros((h + 2 * r, w + 2 * r))
    pad[r:r + h, r:r + w] = alpha
    out = alpha.copy()
    for dy in range(-r, r + 1):
        for dx in range(-r, r + 1):
            if dx * dx + dy * dy <= radius * radius and (dx or dy):
                np.maximum(out, pad[r + dy:r + dy + h, r + dx:r + dx + w], out=out)
    return out


def reduce1(plane, scale=SUPER):
    h, w = plane.shape[0] // scale, plane.shape[1] // scale
    return plane.reshape(h, scale, w, scale).mean(axis=(1, 3))


def to_rgba8(pre):
    """Premultiplied float -> straight 8-bit RGBA; colour of alpha-0 pixels is 0."""
    a = pre[..., 3:4]
    rgb = np.where(a > 0, pre[..., :3] / np.maximum(a, 1e-9), 0.0)
    out = np.concatenate([rgb, a], axis=-1)
    out = np.clip(np.round(out * 255.0), 0, 255).astype(np.uint8)
    out[out[..., 3] == 0] = 0
    return out


def path(d, fill="none", stroke=None, sw=None, extra=""):
    s = '<path d="%s" fill="%s"' % (d, fill)
    if stroke:
        s += ' stroke="%s" stroke-width="%s" stroke-linejoin="round" stroke-linecap="round"' % (stroke, sw)
    return s + " %s/>" % extra


def rimmed(d, fill, line, lw, rim, rw, clip_id, extra=""):
    """A filled shape with a light band of width rw just inside its edge and
    its line on top; the band is a stroke clipped to the shape, so it hugs
    the edge however the shape curves."""
    out = '<clipPath id="%s">%s</clipPath>' % (clip_id, path(d))
    out += path(d, fill, extra=extra)
    out += '<g clip-path="url(#%s)">%s</g>' % (clip_id, path(d, "none", rim, 2 * rw))
    return out + path(d, "none", line, lw)


def capsule(x0, y0, x1, y1, w):
    """A finger or a toe: a band of width w from (x0, y0) to (x1, y1) with
    round ends."""
    import math
    dx, dy = x1 - x0, y1 - y0
    n = math.hypot(dx, dy) or 1.0
    nx, ny = -dy / n * w / 2, dx / n * w / 2
    r = w / 2
    return ("M%.2f,%.2f L%.2f,%.2f A%.2f,%.2f 0 0 1 %.2f,%.2f L%.2f,%.2f A%.2f,%.2f 0 0 1 %.2f,%.2f Z" % (
        x0 + nx, y0 + ny, x1 + nx, y1 + ny, r, r, x1 - nx, y1 - ny, x0 - nx, y0 - ny, r, r, x0 + nx, y0 + ny))


def lin(id_, x1, y1, x2, y2, stops):
    st = "".join('<stop offset="%s" stop-color="%s" stop-opacity="%s"/>' % (o, c, a) for o, c, a in
                 [(s + (1,))[:3] if len(s) == 2 else s for s in stops])
    return ('<linearGradient id="%s" gradientUnits="userSpaceOnUse" x1="%s" y1="%s" x2="%s" y2="%s">%s'
            '</linearGradient>' % (id_, x1, y1, x2, y2, st))


def rad(id_, cx, cy, r, stops, transform=""):
    st = "".join('<stop offset="%s" stop-color="%s" stop-opacity="%s"/>' % (o, c, a) for o, c, a in
                 [(s + (1,))[:3] if len(s) == 2 else s for s in stops])
    t = ' gradientTransform="%s"' % transform if transform else ""
    return ('<radialGradient id="%s" gradientUnits="userSpaceOnUse" cx="%s" cy="%s" r="%s"%s>%s'
            '</radialGradient>' % (id_, cx, cy, r, t, st))


def preview(rgba8, path_out, zoom=6, bg=(58, 110, 165)):
    """Over a desktop-blue ground, enlarged with hard pixels, for looking at."""
    img = Image.fromarray(rgba8, "RGBA")
    ground = Image.new("RGBA", img.size, bg + (255,))
    ground.alpha_composite(img)
    ground.convert("RGB").resize((img.width * zoom, img.height * zoom), Image.NEAREST).save(path_out)


def _bez(p, t):
    """Point and tangent at t in 0..1 along a chain of cubics given as
    3k+1 control points (one cubic when k is 1)."""
    k = (len(p) - 1) // 3
    i = min(int(t * k), k - 1)
    t = t * k - i
    (x0, y0), (x1, y1), (x2, y2), (x3, y3) = p[3 * i:3 * i + 4]
    u = 1 - t
    x = u * u * u * x0 + 3 * u * u * t * x1 + 3 * u * t * t * x2 + t * t * t * x3
    y = u * u * u * y0 + 3 * u * u * t * y1 + 3 * u * t * t * y2 + t * t * t * y3
    dx = 3 * u * u * (x1 - x0) + 6 * u * t * (x2 - x1) + 3 * t * t * (x3 - x2)
    dy = 3 * u * u * (y1 - y0) + 6 * u * t * (y2 - y1) + 3 * t * t * (y3 - y2)
    return x, y, dx, dy


def ribbon(ctrl, w0, w1, steps=32, tip=0.35, root=0.0):
    """A hair lock: a band along a cubic centre line (or a chain of them), width w0 at its root
    narrowing to w1 and then to a point over the last `tip` of its length
    (and over the first `root` of it, for locks whose root shows)."""
    import math
    left, right = [], []
    for i in range(steps + 1):
        t = i / steps
        x, y, dx, dy = _bez(ctrl, t)
        n = math.hypot(dx, dy) or 1.0
        nx, ny = -dy / n, dx / n
        w = w0 + (w1 - w0) * t
        if t > 1 - tip:
            w *= math.sin((1 - t) / tip * math.pi / 2)
        if root and t < root:
            w *= math.sin(max(t, 0.02) / root * math.pi / 2)
        left.append((x + nx * w / 2, y + ny * w / 2))
        right.append((x - nx * w / 2, y - ny * w / 2))
    pts = left + right[::-1]
    return "M" + " L".join("%.2f,%.2f" % p for p in pts) + " Z"


def centre_line(ctrl, t0=0.0, t1=1.0, steps=16):
    pts = [_bez(ctrl, t0 + (t1 - t0) * i / steps)[:2] for i in range(steps + 1)]
    return "M" + " L".join("%.2f,%.2f" % p for p in pts)


def cut(p, t):
    """The part of one cubic (four control points) from its start to t,
    as a cubic of its own (de Casteljau)."""
    lerp = lambda a, b: (a[0] + (b[0] - a[0]) * t, a[1] + (b[1] - a[1]) * t)
    p01, p12, p23 = lerp(p[0], p[1]), lerp(p[1], p[2]), lerp(p[2], p[3])
    p012, p123 = lerp(p01, p12), lerp(p12, p23)
    return (p[0], p01, p012, lerp(p012, p123))
