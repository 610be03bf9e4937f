"""The tray icon: her face and hair filling 32 x 32 on a soft sky disc,
opaque everywhere since the tray shows the icon as a full square."""
import numpy as np
from PIL import Image

import art_head as H
import svg
from svg import rad

SIZE = 32
HEAD_T = "translate(16 16.4) scale(0.75) translate(-57.5 -20)"


def render():
    p = "ic"
    defs = H.defs(p) + rad(p + "sky", 16, 12, 22, [(0, "#d8ecff"), (1, "#7fb0e8")])
    body = '<rect width="32" height="32" fill="url(#%ssky)"/>' % p
    body += '<g transform="%s">%s</g>' % (
        HEAD_T, H.back_hair(p) + H.face(p) + H.eyes(p, 0) + H.mouth(p, 0) + H.side_locks(p, 46.0) + H.fringe(p) + H.bow(p))
    pre = svg.reduce(svg.render(svg.doc(SIZE, SIZE, body, defs), SIZE, SIZE))
    rgb = np.clip(np.round(pre[..., :3] / np.maximum(pre[..., 3:4], 1e-9) * 255), 0, 255).astype(np.uint8)
    img = Image.fromarray(rgb, "RGB").quantize(colors=256, method=Image.Quantize.MEDIANCUT, dither=Image.Dither.NONE)
    pal = img.getpalette()[:256 * 3]
    colours = [tuple(pal[i * 3:i * 3 + 3]) for i in range(len(pal) // 3)]
    return colours, np.asarray(img, dtype=np.uint8)
