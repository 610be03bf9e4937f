"""Model 0, "Nopi kneels": on hands and knees, seen from the front left,
her long hair lying over her back and pouring onto the floor.

Layers are split where the cloth tint needs them: everything below the
shirt, the shirt itself (as grey shading), and everything on top of it.
"""
import art_head as H
from svg import path, lin, rad

W, HGT = 150, 99
SHIRT_LINE = "#202020"
SOCK, SOCK_SHADE, SOCK_LINE = "#f7f7fb", "#d4d5e2", "#8e90a6"
SKIRT, SKIRT_SHADE, SKIRT_LINE = "#b24d62", "#8c3549", "#5e2030"


def defs(p):
    return H.defs(p) + "".join([
        rad(p + "shadow", 84, 89.6, 1, [(0, "#141428", 0.55), (0.6, "#141428", 0.3), (1, "#141428", 0)],
            "translate(84 89.6) scale(70 6.6)"),
        lin(p + "pool", 50, 0, 148, 0, [(0, H.HAIR_SHADE, 0), (0.1, H.HAIR_SHADE, 1), (0.8, H.HAIR, 1),
                                         (1, H.HAIR, 0)]),
        lin(p + "curtain", 0, 14, 0, 90, [(0, H.HAIR_HI), (0.3, H.HAIR), (1, H.HAIR_SHADE)]),
        lin(p + "shirt", 0, 30, 0, 86, [(0, "#9a9a9a"), (1, "#5c5c5c")]),
        lin(p + "sleeve_far", 0, 36, 0, 86, [(0, "#6e6e6e"), (1, "#3c3c3c")]),
        lin(p + "skin", 0, 76, 0, 88, [(0, H.SKIN), (1, H.SKIN_SHADE)]),
        lin(p + "sock", 0, 78, 0, 90, [(0, SOCK), (1, SOCK_SHADE)]),
        lin(p + "skirt", 0, 28, 0, 52, [(0, SKIRT), (1, SKIRT_SHADE)]),
    ])


def shadow(p):
    return '<ellipse cx="84" cy="89.6" rx="70" ry="6.6" fill="url(#%sshadow)"/>' % p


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


def far_leg(p):
    thigh = "M118,40 C124,46 126,62 126.5,84.5 L116,85.2 C115.8,70 114.6,56 112,46 Z"
    calf = ("M120,80.6 C127,79.4 134,79.6 139.6,80.4 C141.6,78 143.8,76.4 145.6,77 C147.2,79.2 147,84.2 145.4,86.2 "
            "C139,86.8 128,87 119.6,86.6 Z")
    return (path(thigh, "#f0c2ad", H.SKIN_LINE, 0.5) + path(calf, SOCK_SHADE, SOCK_LINE, 0.5))


def pool(p, far):
    """Hair fanned out on the floor; the tips fade into the floor."""
    if far:
        d = ("M52,86.8 C60,82.6 72,80.2 86,80.6 C102,80.8 118,82.4 132,81.4 C138,81 143,80.2 148,80.8 "
             "C144,84.6 136,87.6 124,88.6 C104,90.2 80,90.6 62,89.8 C57,89.4 53.6,88.4 52,86.8 Z")
        return path(d, "url(#%spool)" % p)
    d = ("M60,88.8 C66,85.8 74,84.6 82,85 C92,85.4 100,86.8 106,86.2 C109,88.4 104,90.6 96,91.2 "
         "C86,91.8 72,91.6 64,90.8 C61.6,90.5 60.4,89.8 60,88.8 Z")
    out = path(d, "url(#%spool)" % p)
    for y0, x0, x1 in ((87.6, 66, 100), (89.6, 70, 98)):
        out += path("M%.1f,%.1f C%.1f,%.1f %.1f,%.1f %.1f,%.1f" % (x0, y0 + 0.6, x0 + 10, y0 - 0.8, x1 - 12, y0 - 0.4, x1, y0),
                    "none", H.HAIR_DEEP, 0.45, 'stroke-opacity="0.6"')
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


def curtain(p):
    """Hair over her back, falling off her near side to the floor."""
    d = ("M70,8 C82,9 94,16 104,24 C110,28.6 115,31.2 119.6,33.8 C114,36 111,38 110.4,42 "
         "C110,54 110.4,70 110.8,84 C111.2,86.4 108,88 105,87.8 C100,86.6 96,87.8 92,86.6 "
         "C86,88.4 80,86.8 75,87.8 C71,88.2 67.4,87.4 66.6,85.4 C66.2,72 67.4,56 68.6,32 Z")
    out = path(d, "url(#%scurtain)" % p, H.HAIR_LINE, 0.55)
    for x0, x1 in ((74, 73), (80, 80), (87, 88), (94, 96), (100, 103)):
        out += path("M%d,%d C%d,50 %d,70 %d,85.5" % (x0, 14 + (x0 - 70) * 0.9, x0 - 1, x1, x1), "none",
                    H.HAIR_SHADE, 0.5, 'stroke-opacity="0.8"')
    out += path("M78,14.6 C88,18 98,24 106,30", "none", H.HAIR_HI, 1.1, 'stroke-opacity="0.8"')
    return out


def skirt_and_near_leg(p):
    skirt = ("M104,30.4 C112,27.4 122,28.6 127.6,33.4 C130.6,38 131.2,45 130.2,50.6 C125,52.2 117,52.6 110,51.2 "
             "C107,51 105.4,49.8 105,48 C104.4,42 103.6,35 104,30.4 Z")
    thigh = "M109,49 C116,51 121.6,51 122.6,49.6 C122,62 121,74 121.4,85.4 L109.4,86 C110,72 109.4,60 109,49 Z"
    sock_calf = ("M112,79.6 C121,78.6 130,79.6 137.6,81 C139.6,78.4 142.6,76.6 144.6,77.6 C146.2,80.2 146,84.8 143.8,86.8 "
                 "C134,87.8 122,88 111.2,87.4 C109.4,84.6 109.8,81.4 112,79.6 Z")
    out = path(thigh, "url(#%sskin)" % p, H.SKIN_LINE, 0.5)
    out += path(sock_calf, "url(#%ssock)" % p, SOCK_LINE, 0.5)
    out += path("M111.2,82.4 C114,80.8 118,80.6 121,81.4", "none", SOCK_LINE, 0.4)
    out += path(skirt, "url(#%sskirt)" % p, SKIRT_LINE, 0.5)
    for x0, x1 in ((111, 112), (117, 118.6), (123, 125)):
        out += path("M%.1f,31 L%.1f,51.4" % (x0, x1), "none", SKIRT_SHADE, 0.6)
    out += path("M105.4,48.6 C113,51 122,51.2 130,49.8", "none", "#d97a8c", 0.6)
    return out


def layers(p, eye=0, mouth=0):
    """(below shirt, shirt, above shirt) as SVG fragments."""
    below = shadow(p) + pool(p, True) + far_leg(p) + hands(p) + neck(p)
    above = curtain(p) + pool(p, False) + skirt_and_near_leg(p)
    above += H.head(p, eye, mouth, locks=50.0)
    return below, shirt(p), above
