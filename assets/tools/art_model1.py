"""Model 1, "Nopi sits": seated on the floor with her legs folded to her
left, leaning on one hand, in a light oversized shirt; her long hair falls
down her back and fans out on the floor beside her.
"""
import art_head as H
import svg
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
        rad(p + "shadow", 0, 0, 1, [(0, "#141428", 0.6), (0.5, "#141428", 0.38), (1, "#141428", 0)],
            "translate(80 100.5) scale(74 9)"),
        lin(p + "backhair", 0, 10, 0, 104, [(0, H.HAIR_SHADE), (1, H.HAIR_DEEP)]),
        lin(p + "floorhair", 2, 0, 60, 0, [(0, H.HAIR, 0.1), (0.2, H.HAIR, 1), (1, H.HAIR_SHADE, 1)]),
        lin(p + "floorhair_r", 70, 0, 110, 0, [(0, H.HAIR_SHADE, 1), (0.75, H.HAIR, 1), (1, H.HAIR, 0.1)]),
        lin(p + "shirt", 0, 28, 0, 90, [(0, "#dedede"), (1, "#a8a8a8")]),
        lin(p + "sleeve_l", 36, 0, 50, 0, [(0, "#b0b0b0"), (0.4, "#e4e4e4"), (1, "#a4a4a4")]),
        lin(p + "sleeve_r", 64, 0, 80, 0, [(0, "#a0a0a0"), (0.5, "#dadada"), (1, "#b4b4b4")]),
        lin(p + "thigh", 0, 80, 0, 100, [(0, H.SKIN), (1, H.SKIN_SHADE)]),
        lin(p + "sock", 0, 90, 0, 101, [(0, SOCK), (1, SOCK_SHADE)]),
    ])


def shadow(p):
    return '<ellipse cx="80" cy="100.5" rx="74" ry="9" fill="url(#%sshadow)"/>' % p


def _across(p, name, x0, x1):
    return lin(p + name, x0, 0, x1, 0, [(0, H.HAIR_SHADE), (0.25, H.HAIR_HI), (0.55, H.HAIR),
                                        (0.88, H.HAIR_SHADE), (1, H.HAIR_DEEP)])


# Clumps falling behind her: (centre line, root width, end width).
BACK_LOCKS = [
    (((68, 10), (77, 40), (80, 70), (84, 97.6)), 9, 6),
    (((42, 10), (32, 40), (29, 74), (22, 99.4)), 9, 6),
    (((46, 12), (38, 48), (36, 78), (33, 100.2)), 9, 6.5),
    (((63, 12), (71, 48), (73, 76), (75, 98.4)), 8, 6),
]
FLOOR_LOCKS = [
    (((32, 98.6), (24, 99.2), (16, 99.6), (6, 99.4)), 6, 3.5),
    (((35, 100.0), (27, 101.4), (19, 102.2), (9, 102.6)), 6, 3.5),
    (((39, 100.8), (33, 102.6), (27, 103.8), (18, 104.6)), 5, 3),
    (((80, 97.8), (88, 98.6), (96, 98.6), (104, 98.2)), 4.5, 2.5),
]


def back_hair(p):
    """Long hair behind her back, down to the floor and fanned out there."""
    mass = ("M40,10 C31,24 26,54 25,74 C24.4,86 22,94 20,99.4 C30,101 40,101 48,100 L72,99 "
            "C80,99 84,98.6 86,97.6 C83,88 81,72 80,54 C79,38 76,22 68,10 Z")
    out = path(mass, "url(#%sbackhair)" % p, H.HAIR_LINE, 0.55)
    grads = ""
    for i, (ctrl, w0, w1) in enumerate(BACK_LOCKS):
        xs = [c[0] for c in ctrl]
        lean = (ctrl[3][0] - ctrl[0][0]) / 2
        grads += _across(p, "blk%d" % i, sum(xs) / 4 - w0 / 2 - 1 - abs(lean) / 2,
                         sum(xs) / 4 + w0 / 2 + 1 + abs(lean) / 2)
        out += path(svg.ribbon(ctrl, w0, w1, tip=0.18), "url(#%sblk%d)" % (p, i), H.HAIR_LINE, 0.5)
        out += path(svg.centre_line(ctrl, 0.3, 0.85), "none", H.HAIR_SHADE, 0.4, 'stroke-opacity="0.6"')
    for i, (ctrl, w0, w1) in enumerate(FLOOR_LOCKS):
        fill = "url(#%sfloorhair%s)" % (p, "_r" if ctrl[0][0] > 60 else "")
        out += path(svg.ribbon(ctrl, w0, w1, tip=0.6, root=0.2), fill, H.HAIR_LINE, 0.35, 'stroke-opacity="0.25"')
        out += path(svg.centre_line(ctrl, 0.2, 0.7), "none", H.HAIR_SHADE, 0.4, 'stroke-opacity="0.55"')
    return "<defs>%s</defs>" % grads + out


def legs(p):
    """Both legs folded to her left: thighs towards the knees at the right,
    the near shin folded back beneath them, its foot by her other hip."""
    far_knee = "M84,79.6 C96,78.6 106,79 111.6,80.6 C115.8,82 117,85.6 114.6,88 C108,89.6 96,89.6 84,89 Z"
    shin = ("M56,92 C74,91.2 98,91.2 114,92.4 C119.6,93.2 121.6,97 119,99.6 C104,100.8 80,100.8 56,100.4 Z")
    foot = ("M58,91.6 C53,90.8 48.4,91.8 46.2,94 C44.8,95.8 45.6,98.8 48.4,99.9 C51.6,100.9 56.6,100.8 60,100.4 Z")
    thigh = ("M50,84 C62,79.6 80,78.4 96,80 C104,80.8 110,81.2 114.6,82.8 C119.6,84.6 122.6,88.6 121.8,92.8 "
             "C121,96.8 117,98.6 111.6,98.2 C100,97.2 82,96 66,95.4 C58,95.2 53,94.6 50,93 Z")
    out = path(far_knee, "#efc3ae", H.SKIN_LINE, 0.5)
    out += path(shin, "url(#%ssock)" % p, SOCK_LINE, 0.5)
    out += path("M105,91.6 C106.8,94.4 106.8,97.8 105.4,100.6", "none", SOCK_LINE, 0.45)
    out += path(foot, "url(#%ssock)" % p, SOCK_LINE, 0.5)
    out += path("M50.4,92 C48.8,94 48.6,97 49.8,99.6", "none", SOCK_LINE, 0.4, 'stroke-opacity="0.7"')
    out += path(thigh, "url(#%sthigh)" % p, H.SKIN_LINE, 0.5)
    out += path("M111.4,85.4 C115.8,86.6 118.6,89.4 118.6,92.8", "none", H.SKIN_SHADE, 0.7)
    out += path("M86,88.6 C96,89.6 106,91.2 114,93.8", "none", H.SKIN_SHADE, 0.6, 'stroke-opacity="0.6"')
    out += path("M74,81.4 C88,80.2 102,81 112,83.4", "none", "#fff4ec", 0.9, 'stroke-opacity="0.8"')
    return out


def hands(p):
    floor_hand = ("M41.6,84.8 C38,84.4 34.4,86.2 33,89.2 C31.8,92 32.4,94.8 35.4,95.4 C39,96 43.4,95.2 45,92.6 "
                  "C46.2,90.2 45,85.2 41.6,84.8 Z")
    lap_hand = ("M80,78.6 C83.8,77.6 88.4,78.4 90.6,80.8 C92,82.6 91.4,85 88.4,85.8 C85,86.6 81.4,86 79.4,84 Z")
    out = path(floor_hand, "url(#%sthigh)" % p, H.SKIN_LINE, 0.5) + path(lap_hand, H.SKIN, H.SKIN_LINE, 0.5)
    out += path("M34.6,92.2 l2,2.2 M37,91 l2.2,2.4", "none", H.SKIN_LINE, 0.35)
    out += path("M85.2,81.4 l4,1.2 M85,83.4 l3.6,1", "none", H.SKIN_LINE, 0.35)
    return out


def neck(p):
    return path("M50.4,27 L59.6,27 L61,35.4 C57.4,37 52.6,37 49.2,35.4 Z", H.SKIN_SHADE, H.SKIN_LINE, 0.5)


def shirt(p):
    """The oversized shirt in grey shading, sleeves included: dropped
    shoulders, a loose body flaring to a soft hem, cuffs over her hands."""
    body = ("M45,32.6 C48,30.8 51.6,30.4 54.8,31.4 C58.2,30.4 62,30.8 65,32.6 C71,35 73.6,41 74.4,49 "
            "C75.6,60 77.4,72 78.8,83 C78.2,85.6 75,86.6 71.4,86.6 C66,87.2 61,86 56,86.8 C51,87.4 46,86.2 "
            "42.4,86.6 C40,86.6 38.4,85.8 38.2,84.6 C39.2,72 40.6,58 41.8,46 C42.4,40 43.2,35 45,32.6 Z")
    left_sleeve = ("M45,33 C40.8,34.6 38.8,39.6 38.2,46 C37.4,58 37.2,70 37.4,82.6 C37.6,85.6 40.2,87 43,86.8 "
                   "C45.6,86.6 47.8,85.6 48.4,84 C48,73 48.4,62 49.2,52 C49.8,44 48.6,36.6 45,33 Z")
    right_sleeve = ("M64.8,33 C70,35 73,40.6 73.8,47.4 C74.6,54 74.8,60 76.6,66 C78,71 79.4,75 79.4,79.8 "
                    "C77.2,82.4 73,83.2 70,82 C68.6,75.6 66.8,69.6 65.6,62 C64.4,54 63.6,44 64.8,33 Z")
    collar = "M49.2,32.2 C52.6,34.8 57.6,35 61.4,32.4 L62.6,34.6 C58,38 52,37.8 48,34.6 Z"
    out = path(body, "url(#%sshirt)" % p, SHIRT_LINE, 0.5)
    out += path(left_sleeve, "url(#%ssleeve_l)" % p, SHIRT_LINE, 0.5)
    out += path(right_sleeve, "url(#%ssleeve_r)" % p, SHIRT_LINE, 0.5)
    # Loose folds of a shirt that is too big for her.
    for d, c, w in (("M52.6,44 C53.4,56 53,70 52.4,85.6", "#8e8e8e", 0.6),
                    ("M59.6,40 C61.6,54 63.4,70 64.8,85.6", "#f6f6f6", 1.0),
                    ("M56,66 C60.4,71 66,76 72,79.6", "#8a8a8a", 0.5),
                    ("M57.6,86 C58.6,81 58.6,77 57.6,72", "#9a9a9a", 0.45),
                    ("M41.4,50 C41,62 41.2,74 41.8,82", "#f0f0f0", 0.8),
                    ("M46.2,56 C45.8,64 45.8,72 46.2,80", "#8c8c8c", 0.5),
                    ("M69.6,44 C70.2,54 71.6,64 74.2,73", "#f2f2f2", 0.8),
                    ("M38,80.4 C40.8,81.8 44.6,82 48.2,80.8", "#7c7c7c", 0.5),
                    ("M69.8,78 C72.8,79.2 76,79 79.2,77", "#7c7c7c", 0.5)):
        out += path(d, "none", c, w, 'stroke-opacity="0.75"')
    out += path(collar, "#f2f2f2", SHIRT_LINE, 0.45)
    return out


def layers(p, eye=0, mouth=0):
    below = shadow(p) + back_hair(p) + legs(p) + hands(p) + neck(p)
    head = (H.back_hair(p) + H.face(p) + H.eyes(p, eye) + H.mouth(p, mouth)
            + H.side_locks(p, 44.0) + H.fringe(p) + H.bow(p))
    above = '<g transform="%s">%s</g>' % (HEAD_T, head)
    return below, shirt(p), above
