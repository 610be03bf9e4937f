"""Model 0, "Nopi kneels": on hands and knees, seen from the front left,
her long hair lying over her back and pouring onto the floor.

Layers are split where the cloth tint needs them: everything below the
shirt, the shirt itself (as grey shading), and everything on top of it.
"""
import art_head as H
import svg
from svg import path, lin, rad

W, HGT = 150, 99
SHIRT_LINE = "#202020"
SOCK, SOCK_SHADE, SOCK_LINE = "#f7f7fb", "#d4d5e2", "#8e90a6"
SKIRT, SKIRT_SHADE, SKIRT_LINE = "#b24d62", "#8c3549", "#5e2030"


def defs(p):
    return H.defs(p) + "".join([
        rad(p + "shadow", 0, 0, 1, [(0, "#141428", 0.6), (0.5, "#141428", 0.38), (1, "#141428", 0)],
            "translate(84 90) scale(74 7.6)"),
        lin(p + "pool", 50, 0, 148, 0, [(0, H.HAIR_SHADE, 0), (0.1, H.HAIR_SHADE, 1), (0.8, H.HAIR, 1),
                                         (1, H.HAIR, 0)]),
        lin(p + "curtain", 0, 10, 0, 90, [(0, H.HAIR_HI), (0.25, H.HAIR), (0.85, H.HAIR_SHADE), (1, H.HAIR_SHADE)]),
        lin(p + "curtain_back", 0, 10, 0, 90, [(0, H.HAIR_SHADE), (1, H.HAIR_DEEP)]),
        lin(p + "cap", 0, 6, 0, 30, [(0, H.HAIR_HI), (0.5, H.HAIR), (1, H.HAIR_SHADE)]),
        lin(p + "pool_lock", 44, 0, 146, 0, [(0, H.HAIR_SHADE, 0.2), (0.12, H.HAIR, 1), (0.88, H.HAIR, 1),
                                              (1, H.HAIR_SHADE, 0.2)]),
        lin(p + "shirt", 0, 30, 0, 86, [(0, "#9a9a9a"), (1, "#5c5c5c")]),
        lin(p + "sleeve_far", 0, 36, 0, 86, [(0, "#6e6e6e"), (1, "#3c3c3c")]),
        lin(p + "skin", 0, 76, 0, 88, [(0, H.SKIN), (1, H.SKIN_SHADE)]),
        lin(p + "sock", 0, 78, 0, 90, [(0, SOCK), (1, SOCK_SHADE)]),
        lin(p + "skirt", 0, 28, 0, 52, [(0, SKIRT), (1, SKIRT_SHADE)]),
    ])


def shadow(p):
    return '<ellipse cx="84" cy="90" rx="74" ry="7.6" fill="url(#%sshadow)"/>' % p


def hands(p):
    near = ("M39.5,78.5 C36,78.2 31,79 28.5,81.6 C26.4,83.7 24.6,85.6 25.4,86.9 C27.8,87.9 33.5,87.8 37.8,87.3 "
            "C40.6,86.9 42.2,85.2 41.9,82.6 C41.6,80.3 41,79 39.5,78.5 Z")
    far = ("M62.8,79 C59.8,78.7 56.4,79.4 54.6,81.6 C53.1,83.5 52.2,85.4 53,86.5 C55.2,87.3 59.8,87.2 62.6,86.8 "
           "C65,86.4 65.9,84.9 65.6,82.7 C65.3,80.6 64.4,79.4 62.8,79 Z")
    out = path(far, H.SKIN_SHADE, H.SKIN_LINE, 0.5) + path(near, "url(#%sskin)" % p, H.SKIN_LINE, 0.5)
    # Fingers, as two short creases each.
    for x in (29.6, 32.4):
        out += path("M%.1f,84.3 l-2.2,2.2" % x, "none", H.SKIN_LINE, 0.35)
    for x in (56.8, 59.4):
        out += path("M%.1f,84.2 l-1.8,2.2" % x, "none", H.SKIN_LINE, 0.35)
    return out


def _leg(p, dx, dy, thigh_fill, sock_fill, line_opacity=1.0):
    """Thigh down to the knee on the floor, shin along the floor, the foot
    lying sole up with the toes pointing back."""
    thigh = ("M%s C%s %s %s L%s C%s %s %s Z" % tuple(
        "%.2f,%.2f" % (x + dx, y + dy) for x, y in
        ((109, 46), (116, 48.6), (121.6, 48.4), (123, 47), (121.4, 85.4), (109.6, 86), (110, 72), (109.4, 60))))
    sock = ("M%s C%s %s %s C%s %s %s C%s %s %s C%s %s %s C%s %s %s C%s %s %s Z" % tuple(
        "%.2f,%.2f" % (x + dx, y + dy) for x, y in
        ((111, 79.8), (118, 79), (126, 79.6), (133, 80.8), (135, 78.6), (138.4, 77.6), (140.8, 78.6),
         (143.6, 80), (146.4, 83.4), (147.6, 86.4), (146.4, 87.6), (142, 87.9), (136, 87.9),
         (126, 88), (117, 88), (111, 87.6), (109.4, 85), (109.6, 82), (111, 79.8))))
    sole = "M%.2f,%.2f C%.2f,%.2f %.2f,%.2f %.2f,%.2f" % (
        138.8 + dx, 79.0 + dy, 142 + dx, 80.6 + dy, 144.8 + dx, 83 + dy, 146.6 + dx, 86.2 + dy)
    out = path(thigh, thigh_fill, H.SKIN_LINE, 0.5)
    out += path(sock, sock_fill, SOCK_LINE, 0.5)
    out += path(sole, "none", SOCK_LINE, 0.45, 'stroke-opacity="%.2f"' % (0.7 * line_opacity))
    out += path("M%.2f,%.2f C%.2f,%.2f %.2f,%.2f %.2f,%.2f" % (
        111.4 + dx, 82.6 + dy, 114 + dx, 81.2 + dy, 118 + dx, 81 + dy, 121 + dx, 81.6 + dy), "none", SOCK_LINE, 0.4)
    return out


def far_leg(p):
    """Only the far thigh shows, just behind the near one."""
    return path("M118,44 C124,47 127,62 127,84.5 L118,85.2 C117.8,70 116.6,56 114,48 Z", "#efc1ab", H.SKIN_LINE, 0.5)


# Clumps of hair hanging from her back to the floor: (centre line, root
# width, end width), drawn back to front; roots hide under the hair that
# lies along her back, tips bend onto the floor.
CURTAIN_LOCKS = [
    (((108, 28), (110.5, 42), (111.5, 62), (113.5, 84)), 7, 5),
    (((101, 24), (103.5, 46), (104.5, 70), (110, 88.4)), 9, 6),
    (((73, 15), (72.5, 40), (71.5, 68), (64.5, 88.2)), 9, 6),
    (((94.5, 21), (96.5, 46), (97.5, 72), (101.5, 89.2)), 9.5, 6.5),
    (((80.5, 16), (81, 45), (80, 74), (76.5, 89.4)), 10, 7),
    (((87.5, 18), (89.5, 45), (89, 74), (89.5, 89.8)), 9.5, 7),
]
# Hair lying on the floor, fanned out from where the clumps land.
POOL_LOCKS = [
    (((71, 87.6), (63, 89.0), (55, 89.6), (46, 90.0)), 5, 3),
    (((103, 88.6), (115, 90.4), (127, 90.9), (142, 90.5)), 5.5, 3),
    (((88, 89.2), (78, 90.8), (68, 91.3), (57, 91.5)), 4.5, 2.5),
    (((93, 89.4), (104, 91.2), (114, 91.6), (126, 91.7)), 4, 2.5),
]


def _across(p, name, x0, x1):
    """A lock shaded like a cylinder lit from the upper left."""
    return lin(p + name, x0, 0, x1, 0, [(0, H.HAIR_SHADE), (0.22, H.HAIR_HI), (0.5, H.HAIR),
                                        (0.85, H.HAIR_SHADE), (1, H.HAIR_DEEP)])


def curtain(p):
    """Hair over her back, falling off her near side to the floor."""
    mass = ("M68,6 C80,6.6 92,12 102,19.4 C110,24.6 116,28.4 121.6,31.6 C117,33.6 113,35.6 111.6,40 "
            "C111,56 111.6,72 112,84 C104,87 94,87.6 86,87.4 C78,87.6 71,87.4 66.4,85.6 "
            "C66.2,72 67.4,56 68,32 Z")
    out = path(mass, "url(#%scurtain_back)" % p, H.HAIR_LINE, 0.55)
    grads = ""
    for i, (ctrl, w0, w1) in enumerate(CURTAIN_LOCKS):
        xs = [c[0] for c in ctrl]
        grads += _across(p, "lock%d" % i, sum(xs) / 4 - w0 / 2 - 1, sum(xs) / 4 + w0 / 2 + 1)
        out += path(svg.ribbon(ctrl, w0, w1, tip=0.2), "url(#%slock%d)" % (p, i), H.HAIR_LINE, 0.5)
        out += path(svg.centre_line(ctrl, 0.3, 0.85), "none", H.HAIR_SHADE, 0.4, 'stroke-opacity="0.6"')
    # The hair lying along her back covers the roots of the clumps.
    cap = ("M68,6 C80,6.6 92,12 102,19.4 C110,24.6 116,28.4 121.6,31.6 C118.6,33.4 114.6,33.6 111,31.8 "
           "C104,28 96,23 88,19.6 C82,17.4 75,16.6 69,17.4 Z")
    out += path(cap, "url(#%scap)" % p, H.HAIR_LINE, 0.55)
    out += path("M71,9.4 C82,10 93,15 103,21.6 C109,25.4 113,28 117,30.4", "none", H.HAIR_HI, 1.3,
                'stroke-opacity="0.9"')
    return "<defs>%s</defs>" % grads + out


def pool(p, far):
    """Hair fanned out on the floor; the tips fade into the floor."""
    if far:
        d = ("M52,87.4 C62,84.6 74,84 86,84.6 C102,85 118,86 132,85.4 C138,85 143,84.4 148,85 "
             "C144,88 136,89.6 124,90.2 C104,91.2 80,91.4 62,90.8 C57,90.4 53.6,89.2 52,87.4 Z")
        return path(d, "url(#%spool)" % p)
    out = ""
    for ctrl, w0, w1 in POOL_LOCKS:
        out += path(svg.ribbon(ctrl, w0, w1, tip=0.6, root=0.25), "url(#%spool_lock)" % p, H.HAIR_LINE, 0.35,
                    'stroke-opacity="0.3"')
        out += path(svg.centre_line(ctrl, 0.2, 0.7), "none", H.HAIR_SHADE, 0.4, 'stroke-opacity="0.6"')
    return out


def neck(p):
    return path("M53,30 L63.5,30 L66,42 C61,44.5 55,44 51.5,41.5 Z", H.SKIN_SHADE, H.SKIN_LINE, 0.5)


def shirt(p):
    """The whole shirt in grey shading: back, chest and both sleeves."""
    torso = ("M46,36.5 C52,34.6 58,36 63,34.4 C76,32.2 92,32.4 103,34.5 C105.4,42 105.4,52 103,58.6 "
             "C94,61.6 76,62.6 64,64.2 C56,65 49,62 46,56 Z")
    far_sleeve = ("M56.5,40 C61,38.8 66,39.6 67.6,43 C68.2,52 66.8,66 65.4,80.2 C62,81.2 57.6,81.2 54.6,80.4 "
                  "C55.2,68 55.6,52 56.5,40 Z")
    near_sleeve = ("M42.5,36.6 C48,35.2 53.4,37.4 54,41.8 C53.8,48 47,62 42.4,79.6 C38.6,81 32.6,81 28.6,80.2 "
                   "C30.4,66 33.6,52 37,43 C38,39.8 40,37.4 42.5,36.6 Z")
    collar = "M51.5,38.4 C55,41 61,41.4 65.8,39 L66.6,41.8 C61,44.8 55,44.4 50.6,41.4 Z"
    out = path(torso, "url(#%sshirt)" % p, SHIRT_LINE, 0.5)
    out += path(far_sleeve, "url(#%ssleeve_far)" % p, SHIRT_LINE, 0.5)
    out += path(near_sleeve, "url(#%sshirt)" % p, SHIRT_LINE, 0.5)
    # Folds: lighter ridges and darker creases along the arms and the chest.
    out += path("M40,50 C37.8,58 35.6,68 34.2,78", "none", "#b8b8b8", 0.9, 'stroke-opacity="0.7"')
    out += path("M48,48 C45.4,56 43.2,66 41,76", "none", "#3a3a3a", 0.6, 'stroke-opacity="0.7"')
    out += path("M60,48 C59.6,58 59.2,68 58.6,78", "none", "#8a8a8a", 0.8, 'stroke-opacity="0.6"')
    out += path("M50,58 C53,60 58,61 63,60", "none", "#404040", 0.5, 'stroke-opacity="0.6"')
    # Cuffs.
    out += path("M29.6,77 C33.6,77.8 38.6,77.8 42.6,76.6", "none", "#3c3c3c", 0.6)
    out += path("M55,77.2 C58.2,78 62,78 65.6,77", "none", "#2c2c2c", 0.6)
    out += path(collar, "#b4b4b4", SHIRT_LINE, 0.45)
    return out


def skirt_and_near_leg(p):
    skirt = ("M103,28.6 C110,26.2 121,26.6 127.4,30 C130.4,36 132.4,44 133.4,51 "
             + " ".join("Q%.2f,%.2f %.2f,%.2f" % (133.4 - 3.2 * i - 1.6, 52.4 if i % 2 == 0 else 50.8,
                                                  133.4 - 3.2 * (i + 1), 51 - 0.05 * (i + 1)) for i in range(10))
             + " C101.4,43 101.8,35 103,28.6 Z")
    out = _leg(p, 0, 0, "url(#%sskin)" % p, "url(#%ssock)" % p)
    out += path(skirt, "url(#%sskirt)" % p, SKIRT_LINE, 0.5)
    for i in range(1, 10, 2):
        x_hem = 133.4 - 3.2 * i
        x_top = 103.6 + (126.8 - 103.6) * (x_hem - 101.4) / 32.0
        out += path("M%.2f,%.2f C%.2f,38 %.2f,45 %.2f,50.6" % (x_top, 29.6 - 1.2 * (1 - abs(x_top - 115) / 12),
                                                               x_top + (x_hem - x_top) * 0.4,
                                                               x_top + (x_hem - x_top) * 0.8, x_hem),
                    "none", SKIRT_SHADE, 0.55)
    out += path("M104.6,31.2 C111,29 120,29.2 126.4,32", "none", "#d97a8c", 0.6, 'stroke-opacity="0.8"')
    return out


def layers(p, eye=0, mouth=0):
    """(below shirt, shirt, above shirt) as SVG fragments."""
    below = shadow(p) + pool(p, True) + far_leg(p) + hands(p) + neck(p)
    above = curtain(p) + pool(p, False) + skirt_and_near_leg(p)
    above += H.head(p, eye, mouth, locks=50.0)
    return below, shirt(p), above
