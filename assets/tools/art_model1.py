"""Model 1, "Nopi sits": a side-sit on the floor, resting on her right hip
with both legs folded to her left: the two knees together in front of her
lap, the shins running back from them to her left along the floor, and the
feet tucked back beside her hip on the floor line. She leans on her straight right arm, its hand flat
on the floor beside her hip, and her left arm is bent, its elbow out and
its hand in her lap. Light oversized shirt; her long hair falls down her
back to the floor and ends there in a few locks.
"""
import art_head as H
import svg
from svg import path, lin, rad

W, HGT = 158, 126
S = 0.875                      # head scale against the kneeling model
HEAD_T = "translate(54.5 19.5) scale(%s) translate(-57 -22.5)" % S
# Her crown a little lower than the head's own, so that her outline and
# its rim stop short of the picture's top row.
CROWN = 1.6
SHIRT_LINE = "#5a5a5a"
SOCK, SOCK_SHADE, SOCK_LINE = "#f7f7fb", "#d4d5e2", "#8e90a6"
SKIRT, SKIRT_SHADE, SKIRT_LINE = "#b24d62", "#8c3549", "#5e2030"
SKIN_LIGHT = "#fff4ec"
FINGER_LINE = "#b8735e"


def _to_head(x, y):
    return (x - 54.5) / S + 57, (y - 19.5) / S + 22.5


def defs(p):
    ex, ey = _to_head(44, 15)
    mx, my = _to_head(51, 24)
    return H.defs(p, (ex, ey, 21 / S, 9 / S), (mx, my, 11 / S, 4 / S)) + "".join([
        rad(p + "shadow", 0, 0, 1, [(0, "#141428", 0.6), (0.5, "#141428", 0.38), (1, "#141428", 0)],
            "translate(70 100.5) scale(62 8.4)"),
        lin(p + "backhair", 0, 10, 0, 100, [(0, H.HAIR_SHADE), (0.6, H.HAIR_DEEP), (1, H.HAIR_SHADE)]),
        lin(p + "falling", 0, 12, 0, 104, [(0, H.HAIR), (0.3, H.HAIR_HI), (0.55, H.HAIR), (0.9, H.HAIR_SHADE),
                                           (1, H.HAIR_DEEP)]),
        lin(p + "shirt", 0, 30, 0, 88, [(0, "#e4e4e4"), (0.55, "#d0d0d0"), (1, "#a6a6a6")]),
        lin(p + "sleeve_l", 37, 0, 49, 0, [(0, "#a8a8a8"), (0.35, "#e8e8e8"), (0.75, "#d2d2d2"), (1, "#9c9c9c")]),
        lin(p + "sleeve_r", 63, 0, 80, 0, [(0, "#9a9a9a"), (0.3, "#cfcfcf"), (0.65, "#e2e2e2"), (1, "#b0b0b0")]),
        lin(p + "thigh", 0, 76, 0, 96, [(0, H.SKIN), (1, H.SKIN_SHADE)]),
        lin(p + "lower", 0, 94, 0, 102, [(0, "#e6aa92"), (0.5, "#f4c6b0"), (1, "#e8b09a")]),
        lin(p + "lowsock", 0, 88, 0, 101, [(0, "#9597ae"), (0.6, "#c2c4d4"), (1, "#aaacc0")]),
        lin(p + "sock", 0, 90, 0, 100, [(0, SOCK), (1, SOCK_SHADE)]),
        lin(p + "sockshin", 0, 84, 0, 100, [(0, "#ffffff"), (0.5, SOCK), (1, SOCK_SHADE)]),
        lin(p + "skirt", 0, 80, 0, 100, [(0, SKIRT_SHADE), (0.3, SKIRT), (1, SKIRT_SHADE)]),
        lin(p + "hand", 0, 84, 0, 100, [(0, H.SKIN), (1, H.SKIN_SHADE)]),
        '<clipPath id="%snotsleeve"><path clip-rule="evenodd" d="M0,0 H%d V%d H0 Z %s"/></clipPath>' % (
            p, W, HGT, RIGHT_SLEEVE),
    ])


def shadow(p):
    return '<ellipse cx="70" cy="100.5" rx="62" ry="8.4" fill="url(#%sshadow)"/>' % p


def _across(p, name, x0, x1):
    return lin(p + name, x0, 0, x1, 0, [(0, H.HAIR_SHADE), (0.25, H.HAIR_HI), (0.55, H.HAIR),
                                        (0.88, H.HAIR_SHADE), (1, H.HAIR_DEEP)])


# Locks falling behind her, back to front: (centre line, root width, end
# width, tip). Uneven widths, lengths and sways, so they read as hair and
# not as a row of pipes. The longer ones on her right are chains of two
# curves: they reach the floor, bend and end there, each in its own
# direction, one curling up.
BACK_LOCKS = [
    (((66.6, 12), (78, 36), (75, 66), (85.4, 93.4)), 6.4, 4.2, 0.16),
    (((69.6, 18), (81.6, 48), (77.4, 74), (87.6, 91.6)), 4.2, 3.2, 0.16),
    (((63.4, 16), (72.6, 44), (68.6, 70), (80.6, 95)), 7.8, 5.6, 0.16),
    (((43.4, 12), (31, 34), (33, 64), (25.4, 90), (22.6, 97.6), (14.6, 99.4), (11.4, 93.6)), 7.4, 2.6, 0.22),
    (((47, 16), (35.4, 44), (39.6, 74), (31.4, 94.4), (29.8, 98.6), (25.4, 101.4), (19.6, 101.6)), 8.4, 3.2, 0.3),
    (((40.4, 24), (28.6, 50), (33.4, 76), (25.6, 90.6), (23.4, 93.8), (21.6, 94.6), (18.6, 93.4)), 4.0, 2.0, 0.3),
]


def back_hair(p):
    """Long hair behind her back, down to the floor and ending there."""
    mass = ("M42,10 C34.6,18 30,28 30.4,40 C30.8,52 31.6,62 30.4,72 C29.6,80 27.6,88 24.4,94.6 "
            "C30,99 38,99.6 46,99.2 L74,99.2 C78,99.2 82,98.4 85,96.6 C84.6,90 83.4,80 82.6,70 "
            "C81.8,58 80.6,44 77.6,32 C75.6,22 72,14 68,10 Z")
    out = path(mass, "url(#%sbackhair)" % p, H.HAIR_LINE, 0.55)
    grads = ""
    for i, (ctrl, w0, w1, tip) in enumerate(BACK_LOCKS):
        if len(ctrl) > 4:
            # Shaded down its length: lit where it leaves her shoulder,
            # darker where it lies on the floor.
            fill = "url(#%sfalling)" % p
            out += path(svg.ribbon(ctrl, w0, w1, steps=56, tip=tip), fill, H.HAIR_LINE, 0.5)
            out += path(svg.centre_line(ctrl, 0.15, 0.8, steps=32), "none", H.HAIR_SHADE, 0.4,
                        'stroke-opacity="0.55"')
            continue
        xs = [c[0] for c in ctrl]
        lean = abs(ctrl[3][0] - ctrl[0][0]) / 2
        grads += _across(p, "blk%d" % i, sum(xs) / 4 - w0 / 2 - 1 - lean / 2, sum(xs) / 4 + w0 / 2 + 1 + lean / 2)
        out += path(svg.ribbon(ctrl, w0, w1, tip=tip), "url(#%sblk%d)" % (p, i), H.HAIR_LINE, 0.5)
        out += path(svg.centre_line(ctrl, 0.3, 0.8), "none", H.HAIR_SHADE, 0.4, 'stroke-opacity="0.55"')
    return "<defs>%s</defs>" % grads + out


def legs(p):
    """Both legs folded to her left, in white knee socks: the two knees
    together in front of her lap, just out from under the skirt, the upper
    leg's a little above the lower one's; both shins run back from them to
    her left, along the floor, and the feet lie tucked back beside her hip,
    soles turned up, on the floor line."""
    # Back to front: the upper leg's shin and foot, behind the lower's.
    # Each shin is thick at the calf and slim at the ankle; each foot turns
    # its heel up, its sole (the grey band) towards her back.
    upper_shin = ("M78.4,89.6 C84.6,88.2 91.4,88.2 101.6,89.6 C102.6,91 102.8,92.6 102.2,94 "
                  "C96,94.2 86,94.6 80,95.4 Z")
    upper_foot = ("M101.4,90.2 C101.8,88 103.8,86.6 106,86.8 C109.2,87.4 112.6,89.6 115,92 "
                  "C116.2,93.2 115.8,94.6 114.2,94.8 C110,95.2 105.6,95 102,94.4 Z")
    lower_shin = ("M85.4,94 C90.6,93 100,93 104.4,94.4 C105.2,96.2 105.4,98.4 104.8,100.4 "
                  "C100,100.8 91,101.2 85.8,101.6 Z")
    lower_foot = ("M104,95 C104.4,92.6 106.6,91 109,91.2 C112.4,91.8 116.2,94.2 118.8,96.8 "
                  "C120.2,98.2 119.6,100.2 117.8,100.6 C113.4,101 108.4,101 104.4,100.6 Z")
    upper_knee = ("M67.6,92.2 C69.4,89.4 73.4,88.2 77.6,88.6 C81.4,89 83,91.4 82.4,94.4 "
                  "C81.6,97.2 78.4,98.8 74.2,98.8 C70.4,98.8 67.2,97.2 67,94.8 Z")
    lower_knee = ("M77.4,96 C79.4,93.6 83.6,92.8 87.2,93.6 C90,94.4 91,96.8 90.2,99 "
                  "C89.2,101 86,101.8 82.6,101.6 C79.4,101.4 77,100 77,98 Z")
    # The skirt's back, spread on the floor under her knees.
    out = path("M61,95.8 C66,95.2 72.6,96.4 79,98.4 L87,100.6 C80,101.8 70,102 61.4,101.4 Z",
               SKIRT_SHADE, SKIRT_LINE, 0.5)
    out += path(upper_shin, "url(#%slowsock)" % p, SOCK_LINE, 0.5)
    out += path(upper_foot, "url(#%ssock)" % p, SOCK_LINE, 0.5)
    out += path("M104.6,87.4 C108.4,87.6 111.8,89.6 114.6,92.4", "none", SOCK_SHADE, 1.0)
    out += path(lower_shin, "url(#%ssockshin)" % p, SOCK_LINE, 0.5)
    out += path(lower_foot, "url(#%ssock)" % p, SOCK_LINE, 0.5)
    out += path("M107.4,91.8 C111.6,92 115.4,94.4 118.4,97.4", "none", SOCK_SHADE, 1.0)
    # Where each heel turns up from its ankle.
    out += path("M102,91.6 C102.6,90.4 103.4,89.6 104.4,89.2", "none", SOCK_LINE, 0.4)
    out += path("M104.8,96.4 C105.4,95 106.2,94 107.2,93.4", "none", SOCK_LINE, 0.4)
    out += path("M86.4,100.8 C91,100.6 99.6,100.4 104.2,100", "none", "#5e6078", 0.6)
    # The socks' top bands just below the knees.
    out += path("M82.8,90 C84.2,91.6 84.6,93.4 84.2,95.2", "none", SOCK_LINE, 0.45)
    out += path("M89.6,94.6 C90.8,96.2 91,98.2 90.4,100.4", "none", SOCK_LINE, 0.45)
    out += path(lower_knee, "url(#%slower)" % p, H.SKIN_LINE, 0.5)
    out += path(upper_knee, "url(#%sthigh)" % p, H.SKIN_LINE, 0.5)
    # The light on each kneecap.
    out += path("M70.4,91.8 C72.6,90.2 76,89.8 79,90.6", "none", SKIN_LIGHT, 1.0, 'stroke-opacity="0.85"')
    out += path("M80.6,95.8 C82.6,94.8 85.4,94.6 87.6,95.4", "none", SKIN_LIGHT, 0.8, 'stroke-opacity="0.7"')
    out += skirt(p)
    return out


# The skirt's hem, from the top of her thigh round to the floor by her
# hand; its pleats fan out from under the shirt to these points.
SKIRT_HEM = [(86.6, 79.6), (89.4, 83.4), (89.6, 87.2), (86.8, 89.8), (81.6, 90.4), (76, 89.4), (70.6, 90.2),
             (67.4, 93.8), (65.8, 98.2), (58.6, 100), (51, 100), (43.6, 99.6), (36.4, 98.6)]


def skirt(p):
    """The rose skirt under her shirt (the one she wears kneeling), spread
    over her lap and down to the floor, the thigh lifting it at the right."""
    d = "M40,80 L78,77.2 C82,76.8 85,77.6 %.2f,%.2f " % SKIRT_HEM[0]
    for i in range(len(SKIRT_HEM) - 1):
        (xa, ya), (xb, yb) = SKIRT_HEM[i], SKIRT_HEM[i + 1]
        # every other panel bellies out a little, as pleats do at a hem
        cx, cy = (xa + xb) / 2, (ya + yb) / 2
        bulge = 1.1 if i % 2 == 0 else 0.2
        nx, ny = (yb - ya), -(xb - xa)
        n = (nx * nx + ny * ny) ** 0.5 or 1
        d += "Q%.2f,%.2f %.2f,%.2f " % (cx - nx / n * bulge, cy - ny / n * bulge, xb, yb)
    d += "C35.4,94 37.4,86 40,80 Z"
    out = path(d, "url(#%sskirt)" % p, SKIRT_LINE, 0.5)
    for i in range(1, len(SKIRT_HEM) - 1, 2):
        xh, yh = SKIRT_HEM[i]
        xt = 44 + (78 - 44) * (len(SKIRT_HEM) - 1 - i) / (len(SKIRT_HEM) - 1)
        out += path("M%.2f,84 C%.2f,%.2f %.2f,%.2f %.2f,%.2f" % (xt, xt + (xh - xt) * 0.4, 84 + (yh - 84) * 0.4,
                                                              xt + (xh - xt) * 0.8, 84 + (yh - 84) * 0.8, xh, yh),
                    "none", SKIRT_SHADE, 0.55)
    return out


def _hand(palm, fingers, thumb, fill):
    out = path(palm, fill, H.SKIN_LINE, 0.5)
    for f in fingers:
        out += path(svg.capsule(*f), fill, FINGER_LINE, 0.5)
    return out + path(svg.capsule(*thumb), fill, FINGER_LINE, 0.5)


def floor_hand(p):
    """Her right hand flat on the floor beside her hip, taking her weight:
    fingers spread out to the side, thumb towards the front."""
    wrist = "M38.8,84 C38.6,87.4 38,90.6 37,93.4 L45.8,94.4 C46,91 46.4,87.6 46.8,84.4 Z"
    out = path(wrist, "url(#%shand)" % p, H.SKIN_LINE, 0.5)
    return out + _hand("M35.4,92.4 C34.4,94.4 34.4,97 35.6,99 C38.8,100 43.6,100 46.4,98.8 "
                       "C47.4,96.6 47.2,94.2 46.2,92.4 Z",
                       [(37.6, 93.6, 31.6, 92.6, 1.9), (37.2, 95.6, 30.4, 95.2, 2.0),
                        (37.2, 97.6, 30.6, 97.8, 2.0), (37.8, 99.2, 32.6, 99.8, 1.8)],
                       (44.8, 98.2, 49.6, 99.6, 2.0), "url(#%shand)" % p)


def lap_hand(p):
    """Her left hand lying in her lap, out of the bent arm's cuff, fingers
    curled towards the floor hand. Drawn over the shirt, but never over the
    sleeve it comes out of."""
    hand = _hand("M64.6,78.6 C63.6,80.6 63.4,83 64.4,85 C66.6,86.2 70.4,86 72.4,84.6 "
                 "C73.2,82.6 73,80.2 72.2,78.6 Z",
                 [(66.2, 80.2, 60.8, 81.6, 1.8), (66.0, 82.0, 60.4, 84.0, 1.9),
                  (66.4, 83.8, 61.4, 86.2, 1.8)],
                 (70.6, 84.8, 67.4, 88.0, 1.9), H.SKIN)
    return '<g clip-path="url(#%snotsleeve)">%s</g>' % (p, hand)


def neck(p):
    return path("M50.4,27 L59.6,27 L61,35.4 C57.4,37 52.6,37 49.2,35.4 Z", H.SKIN_SHADE, H.SKIN_LINE, 0.5)


# Her left sleeve, bent: the upper arm out to the elbow, the forearm back
# in towards her lap, gathered into a cuff at the wrist.
RIGHT_SLEEVE = ("M65,33.2 C69.6,34.2 72.8,38 74.8,43.6 C76.8,49 78.6,54 79.2,59.4 C79.6,62.6 78.6,65.8 77,68.6 "
                "C75.4,71.8 74.2,75 73.4,78.2 C72.8,80.2 71,81 68.8,80.8 C66.6,80.6 64.8,79.6 64.2,78 "
                "C65.2,74.6 67.6,70.6 70,66.8 C71.2,64.6 71.4,62.4 70.8,60.2 C69.4,55 67.8,49 67,44 "
                "C66.2,40 65.4,36.4 65,33.2 Z")


def shirt(p):
    """The oversized shirt in grey shading, sleeves included: dropped round
    shoulders, a loose body that drapes over her hips to a soft hem, her
    right arm straight down to the floor and her left one bent, baggy
    sleeves gathered into cuffs at the wrists."""
    body = ("M49.4,31.6 C46.4,32.2 44,33.6 42.6,36 C44.8,40 47,44 48,50 C48.8,55 49.2,60 48.6,65 "
            "C47.6,72 44.6,79 40.4,85.4 C42.6,86.8 45.2,87.2 47.6,86.6 C49.6,87.4 52,87.4 54.2,86.6 "
            "C56.6,87.4 59.4,87.4 61.6,86.4 C63.8,86.8 66.4,86.2 68.4,85 C71,84.6 73.6,83.2 75.8,81.6 "
            "C77.4,80.6 78.6,79.6 79.2,78.4 C75.4,74.6 72.4,70.6 70.6,65 C69,60 68.2,54 67.8,49 "
            "C67.4,44 66.8,39.6 67.6,36 C66.2,33.6 63.8,32.2 60.8,31.6 C59,34.4 51.2,34.4 49.4,31.6 Z")
    # Straight and a little out from her side, the shoulder lifted by the
    # weight on it.
    left_sleeve = ("M44.2,32.6 C40.6,34 38.8,38.2 38.4,44 C38,50 38.2,55 37.8,60 C37.4,66 37.2,72 37.4,77 "
                   "C37.6,79 38,80.4 38.6,81 C38,82.8 39.2,85.4 42.4,85.8 C45,86 47.2,84.8 47.2,82.6 "
                   "C47.8,81.4 48,79.6 47.6,77.4 C47.2,70 47.6,60 48.4,50 C48.8,44 48.2,38.2 46.4,34.2 Z")
    collar = "M49.2,31.8 C52.4,34.6 57.8,34.8 61,31.8 L62.4,33.8 C58,37.6 52,37.4 47.8,34 Z"
    out = path(body, "url(#%sshirt)" % p, SHIRT_LINE, 0.5)
    # Shade on the body beside each arm.
    out += path("M49.6,40 C50.4,52 50.6,66 48.4,76", "none", "#8a8a8a", 2.4, 'stroke-opacity="0.35"')
    out += path("M66,40 C66.4,52 67.6,62 71.4,70", "none", "#8a8a8a", 2.4, 'stroke-opacity="0.35"')
    # Drape from the chest into the hem.
    for d, c, w, o in (("M53.4,44 C54.4,56 54.2,72 54.2,86.6", "#9c9c9c", 0.55, 0.7),
                       ("M57.6,38.6 C59.4,52 59.6,70 58.4,86.4", "#f8f8f8", 1.1, 0.8),
                       ("M60.6,60 C61.4,72 61.6,80 61.6,86.2", "#a4a4a4", 0.5, 0.6),
                       ("M50.4,74 C49.6,78.6 48.8,82.6 47.6,86.4", "#a0a0a0", 0.5, 0.6)):
        out += path(d, "none", c, w, 'stroke-opacity="%s"' % o)
    out += path(left_sleeve, "url(#%ssleeve_l)" % p, SHIRT_LINE, 0.5)
    out += path(RIGHT_SLEEVE, "url(#%ssleeve_r)" % p, SHIRT_LINE, 0.5)
    # Sleeves: a light along each, the creases of the bent elbow, the
    # gathered cuffs.
    for d, c, w, o in (("M40.2,46 C40.2,56 39.6,66 39.6,76", "#f6f6f6", 0.9, 0.85),
                       ("M69.6,40.6 C71.4,46 73.6,51 76,57", "#f4f4f4", 0.9, 0.85),
                       ("M71.4,60.6 C73.6,61.2 75.6,60.6 77.6,59", "#8c8c8c", 0.45, 0.8),
                       ("M71,64 C72.6,64.8 74.4,64.8 76.4,63.6", "#8c8c8c", 0.45, 0.6),
                       ("M73.4,68 C71.6,71.4 69.6,74.4 67.8,77", "#f0f0f0", 0.8, 0.7),
                       ("M38.4,80.8 C41.2,82 44.4,82 47.4,80.8", "#7c7c7c", 0.5, 0.85),
                       ("M41,81.8 L40.8,85 M44.2,82 L44.4,85.2", "#9a9a9a", 0.4, 0.7),
                       ("M64.8,76.8 C67.4,78 70.4,78.4 73.4,77.6", "#7c7c7c", 0.5, 0.85),
                       ("M67.4,78 L67.2,80.4 M70.4,78.4 L70.4,80.8", "#9a9a9a", 0.4, 0.7)):
        out += path(d, "none", c, w, 'stroke-opacity="%s"' % o)
    out += path(collar, "#f2f2f2", SHIRT_LINE, 0.45)
    return out


def hem_shadow(p):
    """The shirt's soft shadow on her lap, just under the hem."""
    return path("M42,87.4 C48,88.8 56,88.2 64,88 C70,87.6 75,85.6 79,82.6", "none", SKIRT_LINE, 1.8,
                'stroke-opacity="0.35"')


def ground(p):
    """What lies on the floor under her and gets no outline."""
    return shadow(p)


def layers(p, eye=0, mouth=0):
    below = back_hair(p) + legs(p) + hem_shadow(p) + floor_hand(p) + neck(p)
    head = (H.back_hair(p, CROWN) + H.face(p) + H.eyes(p, eye) + H.mouth(p, mouth)
            + H.side_locks(p, 44.0) + H.fringe(p, CROWN) + H.bow(p))
    above = lap_hand(p) + '<g transform="%s">%s</g>' % (HEAD_T, head)
    return below, shirt(p), above
