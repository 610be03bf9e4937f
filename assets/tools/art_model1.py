"""Model 1, "Nopi sits": seated on the floor in a side-sit, resting on her
right hip with both legs folded to her left, leaning on her right hand,
her left hand on her knee, in a light oversized shirt; her long hair falls
down her back and spreads over the floor beside her.
"""
import art_head as H
import svg
from svg import path, lin, rad

W, HGT = 158, 126
S = 0.875                      # head scale against the kneeling model
HEAD_T = "translate(54.5 19.5) scale(%s) translate(-57 -22.5)" % S
SHIRT_LINE = "#5a5a5a"
SOCK, SOCK_SHADE, SOCK_LINE = "#f7f7fb", "#d4d5e2", "#8e90a6"
SKIRT, SKIRT_SHADE, SKIRT_LINE = "#b24d62", "#8c3549", "#5e2030"
SKIN_LIGHT = "#fff4ec"


def _to_head(x, y):
    return (x - 54.5) / S + 57, (y - 19.5) / S + 22.5


def defs(p):
    ex, ey = _to_head(44, 15)
    mx, my = _to_head(51, 24)
    return H.defs(p, (ex, ey, 21 / S, 9 / S), (mx, my, 11 / S, 4 / S)) + "".join([
        rad(p + "shadow", 0, 0, 1, [(0, "#141428", 0.6), (0.5, "#141428", 0.38), (1, "#141428", 0)],
            "translate(76 100.5) scale(72 8.4)"),
        lin(p + "backhair", 0, 10, 0, 100, [(0, H.HAIR_SHADE), (0.6, H.HAIR_DEEP), (1, H.HAIR_SHADE)]),
        lin(p + "falling", 0, 12, 0, 104, [(0, H.HAIR), (0.3, H.HAIR_HI), (0.55, H.HAIR), (0.9, H.HAIR_SHADE),
                                           (1, H.HAIR_DEEP)]),
        lin(p + "floor_r", 84, 0, 122, 0, [(0, H.HAIR_SHADE, 1), (0.7, H.HAIR, 1), (1, H.HAIR, 0)]),
        lin(p + "shirt", 0, 30, 0, 88, [(0, "#e4e4e4"), (0.55, "#d0d0d0"), (1, "#a6a6a6")]),
        lin(p + "sleeve_l", 37, 0, 49, 0, [(0, "#a8a8a8"), (0.35, "#e8e8e8"), (0.75, "#d2d2d2"), (1, "#9c9c9c")]),
        lin(p + "sleeve_r", 63, 0, 80, 0, [(0, "#9a9a9a"), (0.3, "#cfcfcf"), (0.65, "#e2e2e2"), (1, "#b0b0b0")]),
        lin(p + "thigh", 0, 76, 0, 96, [(0, H.SKIN), (1, H.SKIN_SHADE)]),
        lin(p + "lower", 0, 84, 0, 100, [(0, "#e6ad97"), (0.55, "#f8d3c0"), (1, "#eebba5")]),
        lin(p + "shin", 0, 80, 0, 99, [(0, "#fde2d4"), (1, "#eab49e")]),
        lin(p + "sock", 0, 90, 0, 100, [(0, SOCK), (1, SOCK_SHADE)]),
        lin(p + "sockshin", 0, 84, 0, 100, [(0, "#ffffff"), (0.5, SOCK), (1, SOCK_SHADE)]),
        lin(p + "skirt", 0, 80, 0, 100, [(0, SKIRT_SHADE), (0.3, SKIRT), (1, SKIRT_SHADE)]),
        lin(p + "hand", 0, 76, 0, 96, [(0, H.SKIN), (1, H.SKIN_SHADE)]),
    ])


def shadow(p):
    return '<ellipse cx="76" cy="100.5" rx="72" ry="8.4" fill="url(#%sshadow)"/>' % p


def _across(p, name, x0, x1):
    return lin(p + name, x0, 0, x1, 0, [(0, H.HAIR_SHADE), (0.25, H.HAIR_HI), (0.55, H.HAIR),
                                        (0.88, H.HAIR_SHADE), (1, H.HAIR_DEEP)])


# Locks falling behind her, back to front: (centre line, root width, end
# width, tip). Uneven widths, lengths and sways, so they read as hair and
# not as a row of pipes. Those on her right are chains of two curves: they
# fall to the floor beside her hand, bend and run out over it.
BACK_LOCKS = [
    (((66.6, 12), (78, 36), (75, 66), (88.6, 96.2)), 6.4, 4.2, 0.16),
    (((43.4, 12), (31, 34), (33, 64), (23, 92.6), (20.4, 97.2), (12, 98.2), (2.6, 96.4)), 7.6, 3, 0.3),
    (((69.6, 18), (81.6, 48), (77.4, 74), (92.4, 97.2)), 4.2, 3.2, 0.16),
    (((47, 16), (35.4, 44), (39.6, 74), (30.4, 95.2), (28, 99.6), (19, 101.6), (8.6, 102.8)), 8.8, 3.4, 0.3),
    (((40.4, 24), (27.6, 50), (34, 78), (18.4, 94.2), (15.4, 97), (9, 97.6), (2, 95.4)), 4.2, 2, 0.3),
    (((63.4, 16), (72.6, 44), (68.6, 70), (81.4, 97)), 7.8, 5.6, 0.16),
    (((44.6, 34), (33, 58), (30.4, 82), (25.4, 96.2), (23.6, 99.6), (17, 100.6), (6.4, 100.2)), 3.4, 1.8, 0.3),
]
# A few tips lying on the floor behind her knees on the other side.
FLOOR_LOCKS = [
    (((88, 96.4), (100, 94.8), (110, 95.6), (122, 94.2)), 4, 2),
    (((92, 97.4), (104, 98.2), (114, 98.8), (124, 98)), 3.4, 1.8),
]


def back_hair(p):
    """Long hair behind her back, down to the floor and spread out there."""
    mass = ("M42,10 C34.6,18 30,28 30.4,40 C30.8,52 31.6,62 30.4,72 C29.4,82 25.8,92 19,97.4 "
            "C26,100.6 36,100.8 46,100 L74,99.6 C80,99.6 88,99 92.6,97.2 C86.8,90 83.4,80 82.6,70 "
            "C81.8,58 80.6,44 77.6,32 C75.6,22 72,14 68,10 Z")
    out = path(mass, "url(#%sbackhair)" % p, H.HAIR_LINE, 0.55)
    grads = ""
    for ctrl, w0, w1 in FLOOR_LOCKS:
        out += path(svg.ribbon(ctrl, w0, w1, tip=0.6), "url(#%sfloor_r)" % p, H.HAIR_LINE, 0.35,
                    'stroke-opacity="0.22"')
        out += path(svg.centre_line(ctrl, 0.1, 0.6), "none", H.HAIR_SHADE, 0.4, 'stroke-opacity="0.5"')
    for i, (ctrl, w0, w1, tip) in enumerate(BACK_LOCKS):
        if len(ctrl) > 4:
            # Shaded down its length: lit where it leaves her shoulder,
            # darker where it lies on the floor.
            fill = "url(#%sfalling)" % p
            out += path(svg.ribbon(ctrl, w0, w1, steps=56, tip=tip), fill, H.HAIR_LINE, 0.5, 'stroke-opacity="0.75"')
            out += path(svg.centre_line(ctrl, 0.15, 0.85, steps=32), "none", H.HAIR_SHADE, 0.4,
                        'stroke-opacity="0.55"')
            continue
        xs = [c[0] for c in ctrl]
        lean = abs(ctrl[3][0] - ctrl[0][0]) / 2
        grads += _across(p, "blk%d" % i, sum(xs) / 4 - w0 / 2 - 1 - lean / 2, sum(xs) / 4 + w0 / 2 + 1 + lean / 2)
        out += path(svg.ribbon(ctrl, w0, w1, tip=tip), "url(#%sblk%d)" % (p, i), H.HAIR_LINE, 0.5,
                    'stroke-opacity="0.75"')
        out += path(svg.centre_line(ctrl, 0.3, 0.8), "none", H.HAIR_SHADE, 0.4, 'stroke-opacity="0.55"')
    return "<defs>%s</defs>" % grads + out


def legs(p):
    """The side-sit, in white knee socks: the upper leg's knee points out to
    her left and its shin folds back down to the floor, the foot in front of
    her lap; the lower leg lies along the floor beneath it, its knee peeking
    out below, its shin folded back behind and the foot tucked by her hip."""
    tucked = ("M44,94 C40,93.4 35,93.8 32,95.2 C30,96.2 29.8,98.4 31.6,99.4 C34,100.4 39,100.4 44,100 Z")
    lower = ("M46,84 L96,84 C102,86.6 107.4,89.2 110.4,91.8 C112.8,93.8 113,96.8 110.8,98.6 C108.4,100.2 104,100 "
             "98,99.8 C84,99.8 66,100.2 52,99.8 C47,99.6 44,97.6 43.6,94 C43.2,90.6 44.2,86.8 46,84 Z")
    thigh = ("M62,82 C74,80.4 86,77.6 96,75 C99.6,74 103,73.4 105.6,73.8 C108.4,74.4 110,76.6 109.8,79.2 "
             "C109.6,81.4 108.2,82.8 106,83.6 C98,86.2 88,89.4 80,91.4 C74,92.8 69,91.4 65.4,88.6 "
             "C64,87.6 62.8,86.4 62,85 Z")
    thigh_edge = ("M71,80.8 C80,79.2 88,77.2 96,75 C99.6,74 103,73.4 105.6,73.8 C108.4,74.4 110,76.6 109.8,79.2 "
                  "C109.6,81.4 108.2,82.8 106,83.6")
    shin = ("M103.4,83.4 C106.4,82.4 109.6,83 110.4,85.4 C111.2,88 109.6,90.6 106.4,92.6 C101,95.6 94.6,97.8 "
            "88.6,99.6 L86.8,92.4 C92.6,90.6 98.6,87 103.4,83.4 Z")
    foot = ("M88.4,92.2 C84,91.6 78.4,92.2 74.8,93.6 C72,94.8 71.4,97.4 73.4,98.8 C76,100.2 82,100.2 "
            "89.2,99.8 C90.8,97.8 90.6,94 88.4,92.2 Z")
    out = path(tucked, "url(#%ssock)" % p, SOCK_LINE, 0.5)
    out += path("M34.4,95.2 C33.6,96.6 33.6,98.4 34.4,99.8", "none", SOCK_LINE, 0.35, 'stroke-opacity="0.6"')
    out += path(lower, "url(#%slower)" % p, H.SKIN_LINE, 0.5)
    out += path("M101,93.4 C105,93.6 108.6,94.8 110.6,96.8", "none", SKIN_LIGHT, 0.8, 'stroke-opacity="0.8"')
    out += path(thigh, "url(#%sthigh)" % p)
    out += path(thigh_edge, "none", H.SKIN_LINE, 0.5)
    # Its underside turns into the lap as a soft shade, not a line.
    out += path("M104,84.4 C96,86.8 88,89.6 80,91.4 C74,92.8 69,91.4 65.4,88.6", "none", "#d89a84", 0.8,
                'stroke-opacity="0.55"')
    out += skirt(p)
    out += path(foot, "url(#%ssock)" % p, SOCK_LINE, 0.5)
    out += path(shin, "url(#%ssockshin)" % p, SOCK_LINE, 0.5)
    # The sock's top band under the knee, the light along the thigh, the
    # shade where the knee bends and where the foot turns.
    out += path("M102.4,84.2 C105.2,82.8 108.6,83 110.2,85", "none", SOCK_LINE, 0.5)
    out += path("M103.6,85.6 C105.8,84.6 108.2,84.6 109.8,86", "none", "#ffffff", 0.6, 'stroke-opacity="0.9"')
    out += path("M76,80.2 C84,78.8 92,76.8 101,75", "none", SKIN_LIGHT, 1.0, 'stroke-opacity="0.85"')
    out += path("M95,87 C99.4,85.6 103,84 105.4,82", "none", H.SKIN_SHADE, 0.8)
    out += path("M87.6,93 C88.6,95.2 88.8,97.6 88.2,99.6", "none", SOCK_LINE, 0.4, 'stroke-opacity="0.8"')
    return out


# The skirt's hem, from the top of her raised thigh round to the floor by
# her hand; its pleats fan out from under the shirt to these points.
SKIRT_HEM = [(90.6, 77.4), (92.2, 81.6), (90.8, 86.2), (87.4, 89.8), (82.4, 92.8), (76.6, 95.4), (70.4, 97.6),
             (63.6, 99), (56.6, 99.7), (49.6, 99.8), (42.8, 99.6), (37, 99)]


def skirt(p):
    """The rose skirt under her shirt (the one she wears kneeling), spread
    over her lap and down to the floor, the raised thigh lifting it."""
    d = "M40,80 L80,76.4 C84,75.8 88,76 %.2f,%.2f " % SKIRT_HEM[0]
    for i in range(len(SKIRT_HEM) - 1):
        (xa, ya), (xb, yb) = SKIRT_HEM[i], SKIRT_HEM[i + 1]
        # every other panel bellies out a little, as pleats do at a hem
        cx, cy = (xa + xb) / 2, (ya + yb) / 2
        bulge = 1.1 if i % 2 == 0 else 0.2
        nx, ny = (yb - ya), -(xb - xa)
        n = (nx * nx + ny * ny) ** 0.5 or 1
        d += "Q%.2f,%.2f %.2f,%.2f " % (cx - nx / n * bulge, cy - ny / n * bulge, xb, yb)
    d += "C36.4,94 37.6,86 40,80 Z"
    out = path(d, "url(#%sskirt)" % p, SKIRT_LINE, 0.5)
    for i in range(1, len(SKIRT_HEM) - 1, 2):
        xh, yh = SKIRT_HEM[i]
        xt = 44 + (78 - 44) * (len(SKIRT_HEM) - 1 - i) / (len(SKIRT_HEM) - 1)
        out += path("M%.2f,84 C%.2f,%.2f %.2f,%.2f %.2f,%.2f" % (xt, xt + (xh - xt) * 0.4, 84 + (yh - 84) * 0.4,
                                                              xt + (xh - xt) * 0.8, 84 + (yh - 84) * 0.8, xh, yh),
                    "none", SKIRT_SHADE, 0.55)
    return out


def hands(p):
    """Her right hand flat on the floor beside her hip, fingers towards the
    spread hair; her left hand resting on her knee."""
    floor_hand = ("M44.4,84.8 C40.8,84.6 36.6,86.6 34,89.4 C32,91.6 29.8,93.8 30.6,95.2 C33.2,96.4 38.6,96.2 "
                  "42.4,95.6 C45.2,95.2 46.6,93.4 46.4,90.6 C46.2,88 45.6,85.6 44.4,84.8 Z")
    lap_hand = ("M76.6,77.6 C79.6,76.4 83.6,75.8 86.6,76.2 C88.8,76.6 90,77.8 89.6,79.2 C89.2,80.4 87.8,80.8 "
                "86.2,80.8 C83.4,82 79.8,82.6 77.2,82 Z")
    out = path(floor_hand, "url(#%shand)" % p, H.SKIN_LINE, 0.5)
    out += path("M35.6,92.4 l-2.2,2.6 M38.4,92.8 l-1.8,2.6", "none", H.SKIN_LINE, 0.35, 'stroke-opacity="0.9"')
    out += path(lap_hand, H.SKIN, H.SKIN_LINE, 0.5)
    out += path("M84.4,77.6 C85.8,78 87.2,78.6 88.2,79.4 M83.8,79.6 C85,80 86,80.4 86.6,80.8", "none",
                H.SKIN_LINE, 0.35, 'stroke-opacity="0.8"')
    return out


def neck(p):
    return path("M50.4,27 L59.6,27 L61,35.4 C57.4,37 52.6,37 49.2,35.4 Z", H.SKIN_SHADE, H.SKIN_LINE, 0.5)


def shirt(p):
    """The oversized shirt in grey shading, sleeves included: dropped round
    shoulders, a loose body that gathers a little at the waist and drapes
    over her hips to a soft hem lifted by the raised knee, one arm straight
    down to the floor and the other bent to her knee, baggy sleeves
    gathered into cuffs at the wrists."""
    body = ("M49.4,31.6 C46.4,32.2 44,33.6 42.6,36 C44.8,40 47,44 48,50 C48.8,55 49.2,60 48.6,65 "
            "C47.6,72 44.6,79 40.4,85.4 C42.6,86.8 45.2,87.2 47.6,86.6 C49.6,87.4 52,87.4 54.2,86.6 "
            "C56.6,87.4 59.4,87.4 61.6,86.4 C63.8,86.8 66.4,86.2 68.4,85 C71,84.6 73.6,83.2 75.8,81.6 "
            "C77.4,80.6 78.6,79.6 79.2,78.4 C74,74.6 70.4,70.6 68.6,65 C67,60 66.6,54 66.6,49 "
            "C66.6,44 66.4,39.6 67.6,36 C66.2,33.6 63.8,32.2 60.8,31.6 C59,34.4 51.2,34.4 49.4,31.6 Z")
    left_sleeve = ("M44.6,33.2 C41,34.6 39.2,38.6 38.8,44 C38.4,50 38.8,55 38.4,60 C37.8,66 37.2,72 37.6,77 "
                   "C37.8,79 38.4,80.4 39,81 C38.4,82.8 39.6,85.4 42.8,85.8 C45.4,86 47.6,84.8 47.6,82.6 "
                   "C48.2,81.4 48.4,79.6 48,77.4 C47.4,70 47.8,60 48.6,50 C49,44 48.4,38.4 46.6,34.6 Z")
    right_sleeve = ("M65,33.2 C69.4,34.4 72.2,38 73.2,43.6 C74.4,50 76.4,55.6 78.2,60.6 C79.6,65 79.8,70 79.4,74.4 "
                    "C79.2,75.8 78.8,76.6 78.2,77 C79,78.8 77.6,81 74.8,81 C72.8,81 71.2,79.8 71.4,78.2 "
                    "C70.8,77 70.8,75 71,72.4 C71.2,69.4 71.4,67 71,65 C69.4,60 67.8,54 67,48 "
                    "C66.2,42.4 65.2,37.4 65,33.2 Z")
    collar = "M49.2,31.8 C52.4,34.6 57.8,34.8 61,31.8 L62.4,33.8 C58,37.6 52,37.4 47.8,34 Z"
    out = path(body, "url(#%sshirt)" % p, SHIRT_LINE, 0.5)
    # Shade on the body beside each arm.
    out += path("M49.6,40 C50.4,52 50.6,66 48.4,76", "none", "#8a8a8a", 2.4, 'stroke-opacity="0.35"')
    out += path("M65,40 C64.8,52 65.6,62 69.4,70", "none", "#8a8a8a", 2.4, 'stroke-opacity="0.35"')
    # Drape from the chest into the hem, and a pull towards the raised knee.
    for d, c, w, o in (("M53.4,44 C54.4,56 54.2,72 54.2,86.6", "#9c9c9c", 0.55, 0.7),
                       ("M57.6,38.6 C59.4,52 59.6,70 58.4,86.4", "#f8f8f8", 1.1, 0.8),
                       ("M60.6,60 C61.4,72 61.6,80 61.6,86.2", "#a4a4a4", 0.5, 0.6),
                       ("M62.4,70 C64.6,76 66.4,80 68.2,84.8", "#9a9a9a", 0.55, 0.7),
                       ("M50.4,74 C49.6,78.6 48.8,82.6 47.6,86.4", "#a0a0a0", 0.5, 0.6)):
        out += path(d, "none", c, w, 'stroke-opacity="%s"' % o)
    out += path(left_sleeve, "url(#%ssleeve_l)" % p, SHIRT_LINE, 0.5)
    out += path(right_sleeve, "url(#%ssleeve_r)" % p, SHIRT_LINE, 0.5)
    # Sleeves: a light along each, elbow creases, the gathered cuffs.
    for d, c, w, o in (("M40.6,46 C40.6,56 39.8,66 39.8,76", "#f6f6f6", 0.9, 0.85),
                       ("M45.8,59.4 C44.4,60.6 42.4,61 40.4,60.8", "#8c8c8c", 0.45, 0.7),
                       ("M46.4,63.8 C44.8,65 42.8,65.4 40.6,65.2", "#8c8c8c", 0.45, 0.6),
                       ("M69.6,40.6 C71,47 72.8,53 75.4,59.4", "#f4f4f4", 0.9, 0.85),
                       ("M71.6,62.4 C73.8,63.4 76,63 78,61.4", "#8c8c8c", 0.45, 0.8),
                       ("M72,66 C74,66.4 76,66 78,64.6", "#8c8c8c", 0.45, 0.6),
                       ("M38.8,80.8 C41.6,82 44.8,82 47.8,80.8", "#7c7c7c", 0.5, 0.85),
                       ("M41.4,81.8 L41.2,85 M44.6,82 L44.8,85.2", "#9a9a9a", 0.4, 0.7),
                       ("M71.2,77.6 C73.6,78.4 76.2,78.2 78.4,76.8", "#7c7c7c", 0.5, 0.85),
                       ("M73.8,78.4 L73.8,80.6 M76.4,78 L76.8,80.2", "#9a9a9a", 0.4, 0.7)):
        out += path(d, "none", c, w, 'stroke-opacity="%s"' % o)
    out += path(collar, "#f2f2f2", SHIRT_LINE, 0.45)
    return out


def hem_shadow(p):
    """The shirt's soft shadow on her lap, just under the hem."""
    return path("M42,87.4 C48,88.8 56,88.2 64,88 C70,87.6 75,85.6 79,82.6", "none", SKIRT_LINE, 1.8,
                'stroke-opacity="0.35"')


def layers(p, eye=0, mouth=0):
    below = shadow(p) + back_hair(p) + legs(p) + hem_shadow(p) + hands(p) + neck(p)
    head = (H.back_hair(p) + H.face(p) + H.eyes(p, eye) + H.mouth(p, mouth)
            + H.side_locks(p, 44.0) + H.fringe(p) + H.bow(p))
    above = '<g transform="%s">%s</g>' % (HEAD_T, head)
    return below, shirt(p), above
