"""Model 0, "Nopi kneels": on hands and knees, seen from the front left,
her long hair lying along her back to her hips, falling off its near side
in locks of uneven length and, from her shoulder, pouring onto the floor
and spreading there. The locks on her side stop above her belly, so the
floor shows under her between her arms and her knee: that gap is what
makes the pose read as kneeling on all fours.

Layers are split where the cloth tint needs them: everything below the
shirt, the shirt itself (as grey shading), and everything on top of it.
"""
import art_head as H
import svg
from svg import path, lin, rad

W, HGT = 150, 99
# Her crown a little lower than the head's own, so that her outline and
# its rim stop short of the picture's top row.
CROWN = 0.9
SHIRT_LINE = "#202020"
SHIRT_RIM, RIM = "#e0e0e0", 1.1
FINGER_LINE = "#b8735e"
SOCK, SOCK_SHADE, SOCK_LINE = "#f7f7fb", "#d4d5e2", "#8e90a6"
SKIRT, SKIRT_SHADE, SKIRT_LINE = "#b24d62", "#8c3549", "#5e2030"


def defs(p):
    return H.defs(p) + "".join([
        rad(p + "shadow", 0, 0, 1, [(0, "#141428", 0.6), (0.5, "#141428", 0.38), (1, "#141428", 0)],
            "translate(84 90) scale(74 7.6)"),
        lin(p + "curtain", 0, 10, 0, 90, [(0, H.HAIR_HI), (0.25, H.HAIR), (0.85, H.HAIR_SHADE), (1, H.HAIR_SHADE)]),
        lin(p + "curtain_back", 0, 10, 0, 90, [(0, H.HAIR_SHADE), (1, H.HAIR_DEEP)]),
        lin(p + "fall", 0, 14, 0, 90, [(0, H.HAIR), (0.5, H.HAIR), (1, H.HAIR_SHADE)]),
        lin(p + "cap", 0, 6, 0, 30, [(0, H.HAIR_HI), (0.5, H.HAIR), (1, H.HAIR_SHADE)]),
        lin(p + "shirt", 0, 30, 0, 86, [(0, "#9a9a9a"), (1, "#5c5c5c")]),
        lin(p + "sleeve_far", 0, 36, 0, 86, [(0, "#6e6e6e"), (1, "#3c3c3c")]),
        lin(p + "skin", 0, 44, 0, 88, [(0, H.SKIN_SHADE), (0.3, H.SKIN), (1, H.SKIN_SHADE)]),
        lin(p + "hand", 0, 76, 0, 88, [(0, H.SKIN), (1, H.SKIN_SHADE)]),
        lin(p + "sock", 0, 77, 0, 89, [(0, SOCK), (1, SOCK_SHADE)]),
        lin(p + "farsock", 0, 70, 0, 80, [(0, "#eceef5"), (1, "#bfc1d2")]),
        lin(p + "farthigh", 0, 46, 0, 80, [(0, "#e2a992"), (0.4, "#f2c4ae"), (1, "#e0a690")]),
        lin(p + "skirt", 0, 28, 0, 52, [(0, SKIRT), (1, SKIRT_SHADE)]),
    ])


def shadow(p):
    return '<ellipse cx="84" cy="90" rx="74" ry="7.6" fill="url(#%sshadow)"/>' % p


def _hand(p, palm, fingers, thumb, thumb_behind, fill):
    """A hand flat on the floor: the palm under the cuff, the fingers fanned
    forward, each a round-ended band with its own line so they read apart."""
    t = path(svg.capsule(*thumb), fill, H.SKIN_LINE, 0.45)
    out = t if thumb_behind else ""
    out += path(palm, fill, H.SKIN_LINE, 0.5)
    for f in fingers:
        out += path(svg.capsule(*f), fill, FINGER_LINE, 0.5)
    # The knuckles: a soft light across the back of the hand.
    return out + ("" if thumb_behind else t)


def hands(p):
    """Both hands flat on the floor, fingers to the front. The near one is
    her left: its thumb lies on its far side, a tip behind the fingers; the
    far one, her right, turns its thumb towards us."""
    near = _hand(p, "M31.4,79.2 C30.4,82 30.6,85 32,87.2 C34.6,88.4 38.6,88.4 41.2,87 "
                    "C42.4,84.6 42.4,81.6 41.6,79.2 Z",
                 [(33.8, 81.2, 27.2, 78.6, 1.8), (33.4, 83.2, 25.2, 81.8, 1.9),
                  (33.4, 85.1, 24.8, 85.0, 1.9), (33.8, 87.0, 26.2, 88.2, 1.8)],
                 (35.6, 80.2, 30.2, 77.4, 2.2), True, "url(#%shand)" % p)
    far = _hand(p, "M56.4,79.4 C55.8,82 56,84.8 57.2,86.8 C59.4,87.8 62.6,87.8 64.8,86.6 "
                   "C65.8,84.4 65.8,81.8 65.2,79.4 Z",
                [(58.2, 81.0, 52.8, 78.8, 1.7), (57.8, 82.9, 51.2, 81.8, 1.8),
                 (57.8, 84.8, 51.0, 85.0, 1.8)],
                (59.6, 86.6, 54.4, 88.4, 2.0), False, H.SKIN_SHADE)
    return far + near


def near_leg(p):
    """Thigh straight down to the knee on the floor; the shin in a white
    knee sock lies on the floor running back away from us, the foot on its
    instep with the sole turned up."""
    thigh = ("M108.4,44 C112,43 119,43 123.6,44.6 C123.4,56 122.4,68 121.6,77 L113,86.6 "
             "C110.6,87.4 108.8,86.8 108.2,84.6 C107.6,72 107.8,56 108.4,44 Z")
    sock = ("M113.4,78 C117,76.6 121.4,76.6 125,77.4 C128.4,78 131.4,77.8 134,77 C135.4,75.4 137.6,74.6 139.6,75.2 "
            "C142.2,76.2 144.6,78.8 146.2,81.8 C146.8,83.2 146,84.2 144.4,84.4 C136,85.4 126,87 118,88 "
            "L112.8,88.2 C110.8,88.2 109.8,86.8 110.2,85 C110.8,81.8 111.8,79.2 113.4,78 Z")
    out = path(thigh, "url(#%sskin)" % p, H.SKIN_LINE, 0.5)
    out += path("M110.4,48 C110,58 110,70 110.6,80", "none", "#fff4ec", 1.0, 'stroke-opacity="0.8"')
    out += path(sock, "url(#%ssock)" % p, SOCK_LINE, 0.5)
    # The sock's top band below the knee, the heel and the sole turned up.
    out += path("M117,77 C115.8,80.4 115.6,84.4 116.4,88", "none", SOCK_LINE, 0.45)
    out += path("M118.4,77 C117.2,80.4 117,84.4 117.8,87.8", "none", "#ffffff", 0.6, 'stroke-opacity="0.9"')
    out += path("M137.2,75.8 C140.6,76.6 143.4,79 145.2,82", "none", SOCK_LINE, 0.4, 'stroke-opacity="0.8"')
    out += path("M121,84.6 C126,83.4 131,82.4 135.4,81.4", "none", SOCK_SHADE, 0.7, 'stroke-opacity="0.8"')
    return out


def far_leg(p):
    """The far leg, a little further back and so a little to the right: its
    thigh shows beside the near one under the skirt, its knee hides behind
    the near shin, and its sock's shin and heel show above the near sock."""
    thigh = ("M121.6,47 C125.6,46.4 130.6,47 134,48.6 C134.2,58 133.6,68 132.6,78.6 L123.4,80 "
             "C123.2,70 122.8,58 121.6,47 Z")
    sock = ("M124.4,77.4 C128.4,74.6 133,73.4 136.6,73.4 C138.8,71.2 141.4,70.2 143.6,70.8 "
            "C145.6,71.6 146.8,73.6 147,76.2 L126,81 Z")
    out = path(thigh, "url(#%sfarthigh)" % p, H.SKIN_LINE, 0.5)
    out += path("M132,52 C132.2,60 131.8,68 131,76", "none", "#d89a84", 0.8, 'stroke-opacity="0.6"')
    out += path(sock, "url(#%sfarsock)" % p, SOCK_LINE, 0.5)
    out += path("M138.4,72.4 C141,72.4 143.8,73.8 145.6,76", "none", SOCK_LINE, 0.4, 'stroke-opacity="0.8"')
    return out


# Locks lying over her back and falling off its near side, back to front:
# (centre line, root width, end width, tip). The short ones end above her
# belly, so the floor shows between her arms and her knee; the first one,
# at her shoulder, is long enough to reach the floor and spread over it.
DRAPE_LOCKS = [
    (((106.4, 27.4), (108.4, 38), (108, 46), (111.4, 53)), 7.4, 3.6, 0.55),
    (((100.6, 24.4), (102.6, 38), (101.4, 50), (105.6, 60.4)), 9.6, 4.4, 0.55),
    (((93.4, 20.8), (95.4, 34), (94.8, 44), (97.6, 53)), 9, 4.2, 0.55),
    (((87.4, 18.6), (89.2, 34), (88.2, 50), (92.4, 64.6)), 10, 4.6, 0.55),
    (((81.4, 17.4), (83.2, 30), (82.6, 44), (85.4, 55.4)), 9, 4.4, 0.55),
    (((78.4, 16.6), (80.4, 34), (79.2, 50), (82.6, 62)), 6.4, 3.2, 0.55),
    (((96.8, 22.4), (98.6, 38), (97.4, 50), (99.4, 58.4)), 4.2, 2.4, 0.5),
    (((84.4, 18), (86.2, 32), (85.8, 46), (86.6, 59.4)), 4, 2.4, 0.5),
]
# The long locks from her shoulder (centre line, root width, end width),
# cut where they meet the floor: there each ends blunt, under the strands
# it spreads into.
FALL_LOCKS = [
    (((75, 15.6), (80, 52), (79, 84), (100, 88.6)), 6.6, 3.6),
    (((70.6, 13.6), (74.6, 50), (73, 84), (52, 88.8)), 8.4, 4),
]
LANDING = 0.85
# Where each long lock lands it fans out on the floor into a few thin
# points of their own lengths: forward past her far hand, back under her
# belly. (centre line, root width); each tapers to its point over most of
# its length, and the roots lie inside the lock's blunt end.
FLOOR_SPREADS = [
    [(((90.2, 83.9), (94, 83.0), (97, 82.8), (100.2, 81.6)), 1.8),
     (((90.8, 85.0), (96, 85.2), (101.4, 86.4), (106.6, 85.8)), 2.4),
     (((90.2, 86.1), (93.6, 87.6), (97.4, 88.4), (102.4, 89.8)), 1.9)],
    [(((61.8, 83.9), (58, 83.0), (55, 82.8), (51.8, 81.6)), 1.8),
     (((61.2, 85.0), (56, 85.2), (51.4, 86.6), (45.4, 86.0)), 2.4),
     (((61.8, 86.1), (58.4, 87.6), (54.6, 88.4), (49.8, 89.8)), 1.9)],
]


def _across(p, name, x0, x1):
    """A lock shaded like a cylinder lit from the upper left."""
    return lin(p + name, x0, 0, x1, 0, [(0, H.HAIR_SHADE), (0.22, H.HAIR_HI), (0.5, H.HAIR),
                                        (0.85, H.HAIR_SHADE), (1, H.HAIR_DEEP)])


def curtain(p):
    """Hair over her back: it lies along her spine to her hips and falls
    off her near side in locks of uneven length."""
    mass = ("M68,6 C80,6.6 92,12 102,19.4 C108,23.4 112,27 112.4,32 C112.8,38 112,44 110.4,50 "
            "C106,52.4 102,53.8 98,53.4 C94,53 91,54.4 87.6,54.6 C84,55.6 81.6,55.4 78.4,55.4 "
            "C75.4,55.8 72,56.2 69.6,56.4 C68.6,46 68,30 68,6 Z")
    out = path(mass, "url(#%scurtain_back)" % p, H.HAIR_LINE, 0.55)
    grads = ""
    for i, (ctrl, w0, w1, tip) in enumerate(DRAPE_LOCKS):
        xs = [c[0] for c in ctrl]
        grads += _across(p, "lock%d" % i, sum(xs) / 4 - w0 / 2 - 1, sum(xs) / 4 + w0 / 2 + 1)
        out += path(svg.ribbon(ctrl, w0, w1, tip=tip), "url(#%slock%d)" % (p, i), H.HAIR_LINE, 0.5)
        out += path(svg.centre_line(ctrl, 0.3, 0.75), "none", H.HAIR_SHADE, 0.4, 'stroke-opacity="0.6"')
    # The long locks bend onto the floor, so they are shaded from top to
    # bottom rather than across.
    for ctrl, w0, w1 in FALL_LOCKS:
        fallen = svg.cut(ctrl, LANDING)
        out += path(svg.ribbon(fallen, w0, w0 + (w1 - w0) * LANDING, tip=0.0), "url(#%sfall)" % p, H.HAIR_LINE, 0.5)
        out += path(svg.centre_line(ctrl, 0.25, 0.8), "none", H.HAIR_SHADE, 0.45, 'stroke-opacity="0.6"')
        out += path(svg.centre_line(ctrl, 0.08, 0.45), "none", H.HAIR_HI, 0.8, 'stroke-opacity="0.7"')
    return "<defs>%s</defs>" % grads + out


def cap(p):
    """The hair lying along her back, over the roots of the falling locks
    and on over the waist of her skirt."""
    d = ("M68,6 C80,6.6 92,12 102,19.4 C110,24.6 117,28.6 124.6,33.2 C120.6,34.6 115.6,34 111,31.8 "
         "C104,28 96,23 88,19.6 C82,17.4 75,16.6 69,17.4 Z")
    out = path(d, "url(#%scap)" % p, H.HAIR_LINE, 0.55)
    out += path("M71,9.4 C82,10 93,15 103,21.6 C109,25.4 113,28 117,30.4", "none", H.HAIR_HI, 1.3,
                'stroke-opacity="0.9"')
    for d in ("M72,13.6 C82,14 92,18.4 101,24", "M80,11.6 C90,13.6 99,18.6 108,25", "M104,25.4 C110,28.6 115,31 120,32.8"):
        out += path(d, "none", H.HAIR_SHADE, 0.45, 'stroke-opacity="0.7"')
    return out


def _spread(strands):
    return [svg.ribbon(ctrl, w, 0.4, tip=0.85) for ctrl, w in strands]


def floor_lines(p):
    """The line round each spread of floor hair, drawn beneath the long
    locks and the strands' fill: only what lies outside the bundle shows,
    so the bundle is outlined on its outside and nowhere within."""
    return "".join(path(d, "none", H.HAIR_LINE, 1.0) for strands in FLOOR_SPREADS for d in _spread(strands))


def floor_hair(p):
    """The strands spread on the floor, filled over the long locks' blunt
    ends so that each lock runs on into them without a seam; a light along
    each keeps them apart."""
    out = ""
    for strands in FLOOR_SPREADS:
        for d in _spread(strands):
            out += path(d, "url(#%sfall)" % p)
        for ctrl, w in strands:
            out += path(svg.centre_line(ctrl, 0.15, 0.6), "none", H.HAIR_HI, 0.5, 'stroke-opacity="0.55"')
    return out


def neck(p):
    return path("M53,30 L63.5,30 L66,42 C61,44.5 55,44 51.5,41.5 Z", H.SKIN_SHADE, H.SKIN_LINE, 0.5)


def shirt(p):
    """The whole shirt in grey shading: back, chest and both sleeves."""
    torso = ("M46,36.5 C52,34.6 58,36 63,34.4 C76,32.2 92,32.4 103,34.5 C105.4,40 105.4,46 103.4,49.6 "
             "C94,51 80,52 70,53.6 C62,55.4 52,58 46,54 Z")
    far_sleeve = ("M56.5,40 C61,38.8 66,39.6 67.6,43 C68.2,52 66.8,66 65.4,80.2 C62,81.2 57.6,81.2 54.6,80.4 "
                  "C55.2,68 55.6,52 56.5,40 Z")
    near_sleeve = ("M42.5,36.6 C48,35.2 53.4,37.4 54,41.8 C53.8,48 47,62 42.4,79.6 C38.6,81 32.6,81 28.6,80.2 "
                   "C30.4,66 33.6,52 37,43 C38,39.8 40,37.4 42.5,36.6 Z")
    collar = "M51.5,38.4 C55,41 61,41.4 65.8,39 L66.6,41.8 C61,44.8 55,44.4 50.6,41.4 Z"
    # Each part carries a light rim inside its line: on a dark desktop it is
    # what keeps the dark shirt apart from it, and it parts the arms from
    # the body in any colour. It lies in the shading, so the tint keeps it.
    out = svg.rimmed(torso, "url(#%sshirt)" % p, SHIRT_LINE, 0.5, SHIRT_RIM, RIM, p + "rimtorso")
    out += svg.rimmed(far_sleeve, "url(#%ssleeve_far)" % p, SHIRT_LINE, 0.5, SHIRT_RIM, RIM, p + "rimfar")
    out += svg.rimmed(near_sleeve, "url(#%sshirt)" % p, SHIRT_LINE, 0.5, SHIRT_RIM, RIM, p + "rimnear")
    # Folds: lighter ridges and darker creases along the arms and the chest.
    out += path("M40,50 C37.8,58 35.6,68 34.2,78", "none", "#b8b8b8", 0.9, 'stroke-opacity="0.7"')
    out += path("M48,48 C45.4,56 43.2,66 41,76", "none", "#3a3a3a", 0.6, 'stroke-opacity="0.7"')
    out += path("M60,48 C59.6,58 59.2,68 58.6,78", "none", "#8a8a8a", 0.8, 'stroke-opacity="0.6"')
    out += path("M50.4,51.6 C53.4,53.4 58,54.2 63,53.6", "none", "#404040", 0.5, 'stroke-opacity="0.6"')
    # Cuffs.
    out += path("M29.6,77 C33.6,77.8 38.6,77.8 42.6,76.6", "none", "#3c3c3c", 0.6)
    out += path("M55,77.2 C58.2,78 62,78 65.6,77", "none", "#2c2c2c", 0.6)
    out += path(collar, "#b4b4b4", SHIRT_LINE, 0.45)
    return out


def skirt_and_near_leg(p):
    """The pleated skirt hangs from her hips, over the top of her thigh and
    round her seat; the pleats fan out towards the hem."""
    n = 11
    x0, x1 = 135.6, 100.4                 # hem, back to front
    hem = lambda i: (x0 + (x1 - x0) * i / n, 50.2 + 2.6 * i / n)
    skirt = "M103.4,29 C110,26.4 121,26.2 127.8,29.4 C131.4,33 133.8,40 %.2f,%.2f " % hem(0)
    for i in range(n):
        (xa, ya), (xb, yb) = hem(i), hem(i + 1)
        skirt += "Q%.2f,%.2f %.2f,%.2f " % ((xa + xb) / 2, max(ya, yb) + (1.5 if i % 2 == 0 else -0.1), xb, yb)
    skirt += "C100.6,44 101.6,35 103.4,29 Z"
    out = near_leg(p)
    out += path(skirt, "url(#%sskirt)" % p, SKIRT_LINE, 0.5)
    for i in range(1, n, 2):
        xh, yh = hem(i)
        xt = 104.4 + (126.4 - 104.4) * (x0 - xh) / (x0 - x1) * -1 + (126.4 - 104.4)
        xt = 126.4 - (126.4 - 104.4) * i / n
        out += path("M%.2f,%.2f C%.2f,38 %.2f,45 %.2f,%.2f" % (xt, 30.6, xt + (xh - xt) * 0.4,
                                                            xt + (xh - xt) * 0.8, xh, yh - 0.4),
                    "none", SKIRT_SHADE, 0.55)
    out += path("M105,31.4 C111,29.2 120,29 126.6,32", "none", "#d97a8c", 0.6, 'stroke-opacity="0.8"')
    return out


def ground(p):
    """What lies on the floor under her and gets no outline."""
    return shadow(p)


def layers(p, eye=0, mouth=0):
    """(below shirt, shirt, above shirt) as SVG fragments."""
    below = far_leg(p) + hands(p) + neck(p)
    above = floor_lines(p) + curtain(p) + floor_hair(p) + skirt_and_near_leg(p) + cap(p)
    above += H.head(p, eye, mouth, locks=50.0, crown=CROWN)
    return below, shirt(p), above
