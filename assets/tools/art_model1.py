"""Model 1, "Nopi sits": seated on the floor with her legs folded to her
left, in a light oversized shirt, her long hair falling down her back and
fanning out on the floor behind her.
"""
import art_head as H
from svg import path, lin, rad

W, HGT = 158, 126
S = 0.875                      # head scale against the kneeling model
HEAD_T = "translate(54.5 19.5) scale(%s) translate(-57 -22.5)" % S
SHIRT_LINE = "#5a5a5a"
SOCK, SOCK_SHADE, SOCK_LINE = "#f7f7fb", "#d4d5e2", "#8e90a6"


def _to_head(x, y):
    return (x - 54.5) / S + 57, (y - 19.5) / S + 22.5


def defs(p):
    ex, ey = _to_head(44, 15)
    mx, my = _to_head(51, 24)
    return H.defs(p, (ex, ey, 21 / S, 9 / S), (mx, my, 11 / S, 4 / S)) + "".join([
        rad(p + "shadow", 82, 100.5, 1, [(0, "#141428", 0.55), (0.6, "#141428", 0.3), (1, "#141428", 0)],
            "translate(82 100.5) scale(72 9)"),
        lin(p + "backhair", 0, 10, 0, 104, [(0, H.HAIR), (0.6, H.HAIR_SHADE), (1, H.HAIR_DEEP)]),
        lin(p + "floorhair", 0, 0, 60, 0, [(0, H.HAIR_SHADE, 0), (0.35, H.HAIR_SHADE, 1), (1, H.HAIR, 1)]),
        lin(p + "shirt", 0, 28, 0, 90, [(0, "#d8d8d8"), (1, "#a0a0a0")]),
        lin(p + "sleeve", 0, 34, 0, 90, [(0, "#cfcfcf"), (1, "#8c8c8c")]),
        lin(p + "thigh", 0, 82, 0, 100, [(0, H.SKIN), (1, H.SKIN_SHADE)]),
        lin(p + "sock", 0, 90, 0, 102, [(0, SOCK), (1, SOCK_SHADE)]),
    ])


def shadow(p):
    return '<ellipse cx="82" cy="100.5" rx="72" ry="9" fill="url(#%sshadow)"/>' % p


def back_hair(p):
    """Long hair behind her back, down to the floor and fanned out there."""
    fall = ("M38,14 C30,26 27,48 26,66 C25,80 22,92 18,100 C26,101.6 36,101.4 46,100 L70,100 "
            "C76,96 79,86 79,70 C79,50 76,28 70,12 Z")
    floor = ("M4,101.6 C10,98.4 18,96.4 28,96 C38,95.6 48,97 54,99.4 C52,102.6 44,104.6 32,104.8 "
             "C20,105 10,104 4,101.6 Z")
    out = path(floor, "url(#%sfloorhair)" % p)
    out += path(fall, "url(#%sbackhair)" % p, H.HAIR_LINE, 0.55)
    for x0, x1 in ((33, 24), (38, 33), (72, 75)):
        out += path("M%d,30 C%d,55 %d,80 %d,99" % (x0, x0 - 2, x1, x1), "none", H.HAIR_DEEP, 0.5,
                    'stroke-opacity="0.7"')
    for y0, x0, x1 in ((99.6, 10, 46), (101.8, 14, 42)):
        out += path("M%d,%.1f C%d,%.1f %d,%.1f %d,%.1f" % (x0, y0 + 0.8, x0 + 12, y0 - 1.2, x1 - 12, y0 - 0.8, x1, y0),
                    "none", H.HAIR_DEEP, 0.45, 'stroke-opacity="0.6"')
    return out


def legs(p):
    """Both legs folded to her left: thighs along the floor, the lower
    legs bent back beneath them, the feet peeping out near her hip."""
    lower = ("M66,93.6 C80,92.4 100,92.2 116,93 C121,94.6 121.6,98.6 118,100.4 C104,101.6 86,101.6 70,101 "
             "C62,100.8 58.4,99.6 58.6,97.6 C59,95.6 62,94 66,93.6 Z")
    foot = ("M58.6,95.4 C54,94.2 49.6,95 47.6,97 C46.6,98.6 47.6,100.6 50.4,101.2 C54.6,101.8 59,101.2 61.4,99.6 Z")
    thigh = ("M60,78 C74,76.6 92,78.4 108,82.6 C116,84.8 121.6,88.6 121,93.6 C120.2,98 114.6,99.4 108,98.4 "
             "C92,96 74,94.6 60,94 Z")
    out = path(lower, "url(#%ssock)" % p, SOCK_LINE, 0.5)
    out += path("M104,92.6 C105.6,95.6 105.6,98.6 104.4,101.2", "none", SOCK_LINE, 0.45)
    out += path(foot, "url(#%ssock)" % p, SOCK_LINE, 0.5)
    out += path(thigh, "url(#%sthigh)" % p, H.SKIN_LINE, 0.5)
    out += path("M110.6,86.4 C114.6,88.2 116.4,91 115.6,93.6", "none", H.SKIN_SHADE, 0.6)
    return out


def hands(p):
    floor_hand = ("M43.8,86.4 C40.6,86.2 37.4,88 36.4,90.8 C35.4,93.6 36.6,96 39.6,96.2 C43,96.4 46.6,95.4 "
                  "47.8,92.8 C48.8,90.4 47,86.8 43.8,86.4 Z")
    lap_hand = ("M82.8,80.4 C86.2,79.8 90,80.8 91.6,83.2 C92.6,85.2 91.4,87.4 88.4,87.8 C85.4,88.2 82.2,87.6 "
                "80.6,85.6 C79.4,83.8 80.4,81 82.8,80.4 Z")
    out = path(floor_hand, H.SKIN, H.SKIN_LINE, 0.5) + path(lap_hand, H.SKIN, H.SKIN_LINE, 0.5)
    out += path("M38.6,93.4 l1.6,1.8 M40.6,92.4 l1.8,2", "none", H.SKIN_LINE, 0.35)
    out += path("M86.4,84.4 l3,1 M86,86 l2.8,0.8", "none", H.SKIN_LINE, 0.35)
    return out


def neck(p):
    return path("M50.4,27 L59.6,27 L61,35.4 C57.4,37 52.6,37 49.2,35.4 Z", H.SKIN_SHADE, H.SKIN_LINE, 0.5)


def shirt(p):
    """The oversized shirt in grey shading, sleeves included."""
    body = ("M44,34.2 C47.6,31.4 51.6,31 54.8,32.2 C58.4,31 62.6,31.4 66,34 C71,36.6 74.2,42 75,50 "
            "C76.6,62 78,74 78.4,84.6 C72,86.6 62,86.8 52,86.4 C46,86.2 41.6,85.6 38.4,84.4 "
            "C38.8,72 39.6,58 40.8,46 C41.4,40.6 42.4,36.4 44,34.2 Z")
    left_sleeve = ("M44,34.6 C40.6,36.4 39,41 38.4,47 C37.8,58 38,70 38.6,84 C40.6,86.8 45.4,87.4 48.6,86.4 "
                   "C48.4,74 48.4,62 49,52 C49.4,44 47.6,37.6 44,34.6 Z")
    right_sleeve = ("M66,34.2 C70.6,36.8 73.2,42 73.8,48 C74.6,56 74.8,62 76.4,68 C77.6,72.6 78.8,77 78.8,80.6 "
                    "C76.4,83.2 72.4,83.6 69.6,82.4 C68.4,76 66.8,70 65.4,62 C64.2,54 64,44 66,34.2 Z")
    collar = "M49.2,32.8 C52.6,35.4 57.6,35.6 61.4,33 L62.4,35 C58,38.4 52,38.2 48.2,35 Z"
    out = path(body, "url(#%sshirt)" % p, SHIRT_LINE, 0.5)
    out += path(left_sleeve, "url(#%ssleeve)" % p, SHIRT_LINE, 0.5)
    out += path(right_sleeve, "url(#%ssleeve)" % p, SHIRT_LINE, 0.5)
    # Loose folds of a shirt that is too big for her.
    for d, c, w in (("M52,44 C53,56 52.6,70 51.6,84", "#909090", 0.6),
                    ("M60,42 C62,56 63.6,70 64.6,84", "#f2f2f2", 0.9),
                    ("M56,70 C60,74 66,78 72,80", "#8a8a8a", 0.5),
                    ("M42.4,50 C42,62 42.2,74 42.8,84", "#ececec", 0.8),
                    ("M70,44 C70.6,54 72,64 74.6,74", "#efefef", 0.8),
                    ("M39.2,80.6 C42,82 45.4,82.2 48.4,81.2", "#7c7c7c", 0.5),
                    ("M69.4,78.6 C72.4,79.8 75.6,79.6 78.4,77.6", "#7c7c7c", 0.5)):
        out += path(d, "none", c, w, 'stroke-opacity="0.75"')
    out += path(collar, "#eeeeee", SHIRT_LINE, 0.45)
    return out


def layers(p, eye=0, mouth=0):
    below = shadow(p) + back_hair(p) + legs(p) + hands(p) + neck(p)
    head = H.back_hair(p) + H.face(p) + H.eyes(p, eye) + H.mouth(p, mouth) + H.side_locks(p, 40.0) + H.fringe(p)
    above = '<g transform="%s">%s</g>' % (HEAD_T, head)
    return below, shirt(p), above
