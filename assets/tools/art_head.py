"""Nopi's head, drawn once in the kneeling model's pixel space.

Every picture of her reuses this head through a transform, so the face in
both models, the About banner and the tray icon is the same girl.
Face axis x = 57.5; eyes fill x 45..69, y 18..27; mouth x 51..65, y 27..31.
"""
from svg import path, lin, rad

SKIN, SKIN_SHADE, SKIN_LINE = "#ffe9dc", "#f5c9b4", "#c98a74"
HAIR, HAIR_SHADE, HAIR_DEEP, HAIR_HI, HAIR_LINE = "#f7df9e", "#e6bd6e", "#c9974f", "#fff7dc", "#a9773c"
IRIS_TOP, IRIS_LOW, PUPIL, LASH = "#2c4a9a", "#7db6ee", "#1a2350", "#4a2a22"
EYE_CENTRES = (51.0, 64.2)
EYE_Y = 23.0


def defs(p, eye_clip=(45, 18, 24, 9), mouth_clip=(51, 27, 14, 4)):
    """Gradients, prefixed so several heads can share one document.

    The clip rectangles are the model's eye and mouth frames in head space:
    frame changes may never reach a pixel outside them."""
    return "".join([
        lin(p + "hair", 0, 0, 0, 40, [(0, HAIR_HI), (0.35, HAIR), (1, HAIR_SHADE)]),
        lin(p + "lock", 0, 10, 0, 46, [(0, HAIR), (1, HAIR_SHADE)]),
        rad(p + "face", 57.5, 22, 17, [(0, SKIN), (0.72, SKIN), (1, SKIN_SHADE)],
            "translate(57.5 22) scale(1 1.15) translate(-57.5 -22)"),
        lin(p + "iris", 0, 20, 0, 26.4, [(0, IRIS_TOP), (0.55, "#3f6cc0"), (1, IRIS_LOW)]),
        '<clipPath id="%seyeclip"><rect x="%s" y="%s" width="%s" height="%s"/></clipPath>' % ((p,) + tuple(eye_clip)),
        '<clipPath id="%smouthclip"><rect x="%s" y="%s" width="%s" height="%s"/></clipPath>' % ((p,) + tuple(mouth_clip)),
    ])


def back_hair(p, crown=0.0):
    """The crown behind the face; `crown` lowers its top, leaving the
    picture's top row the air her outline needs."""
    c, h = 3.1 + crown, 10 + crown / 2
    d = ("M57.5,%.2f C46.4,%.2f 38.8,%.2f 38.6,19.6 C38.5,26 39.6,31 41.5,35.5 L73.5,35.5 "
         "C75.4,31 76.5,26 76.4,19.6 C76.2,%.2f 68.6,%.2f 57.5,%.2f Z" % (c, c, h, h, c, c))
    return path(d, "url(#%shair)" % p, HAIR_LINE, 0.7)


def face(p):
    d = ("M41.6,11.5 C41.3,19 42.2,25 45.3,29.6 C48.3,33.4 53.8,35.4 57.8,35.4 "
         "C61.8,35.4 66.9,33.4 69.9,29.6 C73,25 73.8,19 73.5,11.5 Z")
    neck = "M52.4,31 L62.8,31 L63.2,40 C60,41.6 55.4,41.6 52,40 Z"
    out = path(neck, SKIN_SHADE, SKIN_LINE, 0.5)
    out += path("M52.6,33.5 C55.5,36.2 60,36.2 62.9,33.5 L63,37 C60,38.5 55.6,38.5 52.5,37 Z", "#e9b49d")
    out += path(d, "url(#%sface)" % p, SKIN_LINE, 0.55)
    for cx in (47.6, 67.6):
        out += '<ellipse cx="%s" cy="27.2" rx="2.7" ry="1.25" fill="#f6a0a0" fill-opacity="0.45"/>' % cx
    return out


def _open_eye(cx, p):
    y = EYE_Y
    outer = 1 if cx > 57.5 else -1
    xi, xo = cx - 3.15 * outer, cx + 3.2 * outer      # inner and outer corners
    white = ("M%.2f,21.2 C%.2f,19.6 %.2f,19.5 %.2f,21.1 C%.2f,25.2 %.2f,26.7 %.2f,26.7 "
             "C%.2f,26.7 %.2f,25.2 %.2f,21.2 Z" % (
                 xi, cx - 1.4 * outer, cx + 1.6 * outer, xo, xo + 0.1 * outer, cx + 1.6 * outer, cx,
                 cx - 1.6 * outer, xi - 0.1 * outer, xi))
    out = path(white, "#ffffff")
    clip_id = "%seye%d" % (p, int(cx * 10))
    out += '<clipPath id="%s">%s</clipPath>' % (clip_id, path(white))
    iris = '<ellipse cx="%.2f" cy="%.2f" rx="2.6" ry="3.35" fill="url(#%siris)"/>' % (cx + 0.1, y + 0.3, p)
    iris += '<ellipse cx="%.2f" cy="%.2f" rx="1.2" ry="1.75" fill="%s"/>' % (cx + 0.15, y + 0.1, PUPIL)
    iris += '<ellipse cx="%.2f" cy="20.6" rx="2.8" ry="1.1" fill="#1a2350" fill-opacity="0.45"/>' % cx
    iris += '<circle cx="%.2f" cy="21.75" r="0.95" fill="#ffffff"/>' % (cx - 0.9 * outer)
    iris += '<circle cx="%.2f" cy="25.0" r="0.45" fill="#ffffff" fill-opacity="0.9"/>' % (cx + 1.0 * outer)
    out += '<g clip-path="url(#%s)">%s</g>' % (clip_id, iris)
    # Upper lash line, heavier towards the outer corner, with a small flick.
    lash = "M%.2f,21.3 C%.2f,19.45 %.2f,19.35 %.2f,21.1" % (
        xi - 0.2 * outer, cx - 1.5 * outer, cx + 1.6 * outer, xo + 0.3 * outer)
    out += path(lash, "none", LASH, 1.15)
    out += path("M%.2f,21.0 l%.2f,-0.2" % (xo + 0.2 * outer, 0.7 * outer), "none", LASH, 0.7)
    out += path("M%.2f,26.55 C%.2f,26.85 %.2f,26.85 %.2f,26.55" % (
        cx - 1.5, cx - 0.5, cx + 0.5, cx + 1.5), "none", "#b0705c", 0.45)
    return out


def _half_eye(cx, p):
    outer = 1 if cx > 57.5 else -1
    out = _open_eye(cx, p)
    lid = "M%.2f,18 L%.2f,18 L%.2f,23.4 C%.2f,22.3 %.2f,22.3 %.2f,23.4 Z" % (
        cx - 4.2, cx + 4.2, cx + 4.2, cx + 1.8, cx - 1.8, cx - 4.2)
    out += path(lid, SKIN)
    out += path("M%.2f,23.5 C%.2f,22.45 %.2f,22.4 %.2f,23.3" % (
        cx - 3.3 * outer, cx - 1.4 * outer, cx + 1.6 * outer, cx + 3.5 * outer), "none", LASH, 1.15)
    return out


def _closed_eye(cx):
    y = EYE_Y + 1.3
    outer = 1 if cx > 57.5 else -1
    d = "M%.2f,%.2f C%.2f,%.2f %.2f,%.2f %.2f,%.2f" % (
        cx - 3.3 * outer, y - 0.5, cx - 1.2 * outer, y + 1.4, cx + 1.4 * outer, y + 1.4, cx + 3.4 * outer, y - 0.6)
    out = path(d, "none", LASH, 1.0)
    out += path("M%.2f,%.2f l%.2f,%.2f" % (cx + 3.2 * outer, y - 0.5, 0.8 * outer, 0.2), "none", LASH, 0.6)
    return out


def eyes(p, state):
    """0 open, 1 half closed, 2 closed; always clipped to the eye rectangle."""
    inner = ""
    for cx in EYE_CENTRES:
        if state == 2:
            inner += _closed_eye(cx)
        else:
            inner += _open_eye(cx, p) if state == 0 else _half_eye(cx, p)
    return '<g clip-path="url(#%seyeclip)">%s</g>' % (p, inner)


def mouth(p, state):
    if state == 0:
        inner = path("M56.2,28.7 C57.2,29.6 58.8,29.6 59.8,28.6", "none", "#a4524c", 0.7)
    else:
        shape = "M56.0,28.0 C57.2,28.3 58.8,28.3 60.0,28.0 C59.9,29.9 59.1,30.7 58.0,30.7 C56.9,30.7 56.1,29.9 56.0,28.0 Z"
        inner = path(shape, "#9a3341", "#7a2430", 0.4)
        inner += '<clipPath id="%stongue">%s</clipPath>' % (p, path(shape))
        inner += '<ellipse cx="58.1" cy="30.5" rx="1.5" ry="0.8" fill="#e9848b" clip-path="url(#%stongue)"/>' % p
    return '<g clip-path="url(#%smouthclip)">%s</g>' % (p, inner)


def _lock(x_top, x_tip, y_tip, half, bend):
    """One pointed lock of the fringe from the crown down to its tip."""
    xl, xr = x_top - half, x_top + half
    return ("M%.2f,10 C%.2f,13 %.2f,%.2f %.2f,%.2f C%.2f,%.2f %.2f,13 %.2f,10 Z" % (
        xl, xl + bend * 0.3, x_tip - half * 0.9 + bend, y_tip - 3.5, x_tip, y_tip,
        x_tip + half * 0.9 + bend, y_tip - 3.8, xr + bend * 0.3, xr))


# (top x, tip x, tip y, half width, bend): swept a little to her right, of
# uneven length, so the fringe reads as hair and not as a saw blade.
FRINGE_LOCKS = [(44.0, 41.8, 21.2, 3.0, -0.4), (71.0, 73.0, 21.2, 3.0, 0.4),
                (49.0, 46.4, 20.6, 3.1, -0.2), (66.2, 68.4, 20.4, 3.1, 0.3),
                (54.0, 51.9, 19.6, 3.2, -0.3), (61.4, 62.9, 20.0, 3.2, 0.2),
                (57.8, 57.0, 20.6, 3.0, -0.2)]


def fringe(p, crown=0.0):
    h = 10.4 + crown / 2
    base = "M38.7,21 C38.4,%.2f 45.4,%.2f 57.5,%.2f C69.6,%.2f 76.6,%.2f 76.3,21 C70,16.4 45,16.4 38.7,21 Z" % (
        h, 3.9 + crown, 3.7 + crown, 3.9 + crown, h)
    out = path(base, "url(#%shair)" % p, HAIR_LINE, 0.55)
    for lock in FRINGE_LOCKS:
        out += path(_lock(*lock), "url(#%shair)" % p, HAIR_LINE, 0.5)
    # Cover the inner ends of the lock outlines so they merge into the crown.
    out += path("M39.7,14.5 C39.7,%.2f 47,%.2f 57.5,%.2f C68,%.2f 75.3,%.2f 75.3,14.5 C68,12.6 47,12.6 39.7,14.5 Z" % (
        8.8 + crown / 2, 4.4 + crown, 4.4 + crown, 4.4 + crown, 8.8 + crown / 2), "url(#%shair)" % p)
    out += path("M45.5,9.2 C50,6.8 65,6.8 69.5,9.2", "none", HAIR_HI, 1.2, 'stroke-opacity="0.85"')
    return out


def side_locks(p, length=44.0):
    """The locks that frame her cheeks, falling to y = length."""
    L = length
    left = ("M41.4,10.2 C39.2,12.8 38.0,15.5 38.0,20 C37.7,27 37.6,%.1f 39.8,%.1f C40.8,%.1f 42.6,%.1f 43.2,%.1f "
            "C44.2,%.1f 44.6,24 44.0,18.5 C43.6,14.5 42.8,12.2 41.4,10.2 Z" % (L - 12, L, L - 2, L - 4, L - 9, L - 18))
    right = ("M73.6,10.2 C75.8,12.8 77.0,15.5 77.0,20 C77.3,27 77.4,%.1f 75.2,%.1f C74.2,%.1f 72.4,%.1f 71.8,%.1f "
             "C70.8,%.1f 70.4,24 71.0,18.5 C71.4,14.5 72.2,12.2 73.6,10.2 Z" % (L - 12, L, L - 2, L - 4, L - 9, L - 18))
    out = path(left, "url(#%slock)" % p, HAIR_LINE, 0.55) + path(right, "url(#%slock)" % p, HAIR_LINE, 0.55)
    out += path("M41.2,18 C40.6,24 40.8,%.1f 41.6,%.1f" % (L - 14, L - 5), "none", HAIR_SHADE, 0.5)
    out += path("M73.8,18 C74.4,24 74.2,%.1f 73.4,%.1f" % (L - 14, L - 5), "none", HAIR_SHADE, 0.5)
    return out


def bow(p):
    """A small ribbon bow clipped into her fringe, the same rose as her skirt."""
    left = "M69.2,11.2 C67.4,9 65.2,8.6 64.6,10.2 C64.2,11.6 64.8,13.6 66.4,14.2 C67.6,14.6 68.6,13.4 69.2,12.4 Z"
    right = "M70.4,11.2 C72.4,9.2 74.6,9.2 75.0,10.8 C75.4,12.2 74.6,14.2 73.0,14.6 C71.8,14.8 70.8,13.6 70.4,12.4 Z"
    out = path(left, "#d65a74", "#7a2334", 0.45) + path(right, "#d65a74", "#7a2334", 0.45)
    out += path("M66,11 C66.6,11.4 67.4,11.8 68.2,12", "none", "#f4a0b0", 0.5)
    out += '<ellipse cx="69.8" cy="11.9" rx="1.05" ry="1.25" fill="#b83c58" stroke="#7a2334" stroke-width="0.4"/>'
    return out


def head(p, eye_state=0, mouth_state=0, locks=44.0, with_back=True, crown=0.0):
    out = back_hair(p, crown) if with_back else ""
    out += face(p) + eyes(p, eye_state) + mouth(p, mouth_state)
    out += side_locks(p, locks) + fringe(p, crown) + bow(p)
    return out
