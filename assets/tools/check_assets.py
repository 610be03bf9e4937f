#!/usr/bin/env python3
"""Proves the rules the program relies on, on the committed asset files.

Standard library only: CI has a bare python3 and none of the tools that
made the files. Every rule is one row of RULES; a failure names the file
and the rule, and all rules run so one report shows every fault.

Usage: check_assets.py [ASSETS_DIR]
"""
import hashlib
import os
import struct
import sys
import zlib

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import vorbis  # noqa: E402
import voice_measure as V  # noqa: E402

# ---------------------------------------------------------------- constants
# Restated here on purpose instead of imported from the generator: a slip in
# the generator's tables must not silently move the checker along with it.
MODELS = {
    0: dict(size=(150, 99), cloth=(47, 60), cloth_pos=(22, 27), eye=(24, 9), eye_pos=(45, 18),
            mouth=(14, 4), mouth_pos=(51, 27), hole=272, ppm=(7860, 7890),
            red_min=(1, 10), red_max=(170, 190), red_median=(70, 82), divisor=100, opacity=7),
    1: dict(size=(158, 126), cloth=(43, 59), cloth_pos=(37, 29), eye=(21, 9), eye_pos=(44, 15),
            mouth=(11, 4), mouth_pos=(51, 24), hole=233, ppm=(2830, 2840),
            red_min=(1, 15), red_max=(170, 190), red_median=(140, 152), divisor=150, opacity=5),
}
PICTURES = ("body", "cloth", "eye0", "eye1", "eye2", "mouth0", "mouth1")
# Every model comes in two sets: its own size in modelN/, and twice the size
# in modelN/2x/ for screens scaled above 100 %. Each rule holds in both,
# with every position, size and resolution times the set's scale and every
# count of pixels times its square.
SETS = {1: "", 2: "2x"}


def geom(model, k):
    g = dict(MODELS[model])
    for key in ("size", "cloth", "cloth_pos", "eye", "eye_pos", "mouth", "mouth_pos", "ppm"):
        g[key] = tuple(v * k for v in g[key])
    g["hole"] = MODELS[model]["hole"] * k * k
    return g
CLIPS = {0: 30720, 1: 40960, 2: 45056, 4: 53248, 5: 34816, 6: 51200,
         7: 32768, 8: 28672, 9: 36864, 10: 18432, 11: 26624, 12: 22528}
DARK_GREY = (66, 66, 66)
DEFAULT_CLOTH = 10843246          # the settings' default colour, 0x00BBGGRR
# The wallpapers she must stand out from: white, a light photograph,
# Windows 10's blue at both ends, Windows' default desktop blue and black.
# Along her outline something within EDGE_BAND pixels of her edge must
# reach CONTRAST against each; the outline is where her figure is at
# least SOLID opaque (her soft shadow is not part of it). A ground is a
# colour, or a function of the place (u, v), each 0..1 across her picture,
# so both sets of a model lie on the same part of the photograph.
def _lattice(i, j, seed):
    n = (i * 374761393 + j * 668265263 + seed * 1442695041) & 0xFFFFFFFF
    n = (n ^ (n >> 13)) * 1274126177 & 0xFFFFFFFF
    return ((n ^ (n >> 16)) & 0xFFFF) / 65535.0


def _value_noise(u, v, seed):
    i, j = int(u // 1), int(v // 1)
    fu, fv = u - i, v - j
    su, sv = fu * fu * (3 - 2 * fu), fv * fv * (3 - 2 * fv)
    a, b = _lattice(i, j, seed), _lattice(i + 1, j, seed)
    c, d = _lattice(i, j + 1, seed), _lattice(i + 1, j + 1, seed)
    return a + (b - a) * su + (c - a) * sv + (a - b - c + d) * su * sv


def light_photo(u, v):
    """A light photograph, made up: a pale sky with soft clouds over a
    sunlit beach with its pebbles and shadows, mottled at several scales
    as a photograph is. Its darkest spots come to a mid grey."""
    n = sum(_value_noise(u * f * 7, v * f * 5, s) / f for f, s in ((1, 1), (2, 2), (4, 3), (8, 4))) / 1.875
    mix = lambda p, q, t: tuple(a + (b - a) * t for a, b in zip(p, q))
    horizon = 0.45 + 0.12 * _value_noise(u * 3, 0.5, 9)
    if v < horizon:
        sky = mix((150, 190, 232), (214, 228, 244), v / horizon)
        return mix(sky, (250, 250, 248), min(1.0, max(0.0, (n - 0.48) * 3.5)))
    sand = mix((238, 224, 190), (205, 186, 150), n)
    return mix(sand, (112, 100, 86), min(1.0, max(0.0, (0.36 - n) * 5)))


WALLPAPERS = {"white": (255, 255, 255), "a light photo": light_photo,
              "Windows 10 blue, light end": (0, 120, 215), "the desktop blue": (58, 110, 165),
              "Windows 10 blue, dark end": (0, 58, 107), "black": (0, 0, 0)}
CONTRAST, EDGE_BAND, SOLID = 1.5, 1, 0.75
# sound: (talk time in ms, lip-sync durations, open first), as the
# program's clip table has them.
CLIP_TABLE = {0: (697, ()), 1: (929, (340, 40, 185, 20, 120, 45, 179)), 2: (1000, (364, 25, 331, 40, 240)),
              4: (1150, (630, 20, 112, 30, 358)), 5: (800, (450, 25, 325)), 6: (1152, ()), 7: (760, ()),
              8: (640, ()), 9: (836, ()), 10: (278, ()), 11: (351, ()), 12: (515, ())}
# What her voice must do, in the measures of voice_measure.py.
PEAK_DBFS = -1.0        # highest sample
SIDE_DB = -40.0         # the two channels carry one voice
SILENT_OPEN_MS = 60     # longest silence while her mouth is open
FADE_MS = 40            # her last voiced sound dies away, not cut
RISE_MS = 10            # her first sound swells in, no click
SPREAD_ST = 6.0         # pitch, 5th to 95th percentile: a tune, not a reading
GIRL_HZ = (240, 280)    # median pitch: a girl's, not a woman's pitched up
STRAIGHT_MS = 150       # no held note this long on a ruler (within 0.1 st)
BAND_DIP_DB = 3.0       # 5.0 to 5.5 kHz no deeper under its neighbours
SYLLABLES_DB = 6.0      # no open stretch this far under the row's loudest
LOUDNESS_DB = 2.0       # speech levels of all clips within this


class Fault(Exception):
    pass


def need(cond, msg):
    if not cond:
        raise Fault(msg)


# ---------------------------------------------------------------- PNG
class Png:
    def __init__(self, data):
        need(data[:8] == b"\x89PNG\r\n\x1a\n", "not a PNG signature")
        self.chunks = []
        pos = 8
        while pos < len(data):
            need(pos + 12 <= len(data), "truncated chunk at %d" % pos)
            length, kind = struct.unpack(">I4s", data[pos:pos + 8])
            body = data[pos + 4:pos + 8 + length]
            (crc,) = struct.unpack(">I", data[pos + 8 + length:pos + 12 + length])
            need(zlib.crc32(body) & 0xFFFFFFFF == crc, "bad CRC in %r chunk" % kind)
            self.chunks.append((kind, data[pos + 8:pos + 8 + length]))
            pos += 12 + length
        kinds = [k for k, _ in self.chunks]
        need(kinds[0] == b"IHDR", "IHDR is not first")
        need(kinds[-1] == b"IEND", "IEND is not last")
        (self.width, self.height, self.depth, self.colour_type, comp, filt,
         self.interlace) = struct.unpack(">IIBBBBB", self.chunks[0][1])
        need(comp == 0 and filt == 0, "unknown compression or filter method")
        self.phys = [d for k, d in self.chunks if k == b"pHYs"]
        idat = b"".join(d for k, d in self.chunks if k == b"IDAT")
        self._idat = idat

    def pixels(self):
        """Rows of tuples, each tuple one pixel's channels."""
        need(self.depth == 8 and self.interlace == 0 and self.colour_type in (2, 6),
             "pixels are readable only for 8-bit non-interlaced RGB/RGBA")
        ch = 3 if self.colour_type == 2 else 4
        raw = zlib.decompress(self._idat)
        stride = self.width * ch
        need(len(raw) == (stride + 1) * self.height, "image data has the wrong length")
        rows, prev = [], bytearray(stride)
        for y in range(self.height):
            ftype = raw[y * (stride + 1)]
            line = bytearray(raw[y * (stride + 1) + 1:(y + 1) * (stride + 1)])
            for i in range(stride):
                a = line[i - ch] if i >= ch else 0
                b = prev[i]
                c = prev[i - ch] if i >= ch else 0
                if ftype == 1:
                    line[i] = (line[i] + a) & 255
                elif ftype == 2:
                    line[i] = (line[i] + b) & 255
                elif ftype == 3:
                    line[i] = (line[i] + (a + b) // 2) & 255
                elif ftype == 4:
                    p = a + b - c
                    pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
                    pred = a if pa <= pb and pa <= pc else (b if pb <= pc else c)
                    line[i] = (line[i] + pred) & 255
                else:
                    need(ftype == 0, "unknown filter type %d in row %d" % (ftype, y))
            rows.append([tuple(line[x * ch:(x + 1) * ch]) for x in range(self.width)])
            prev = line
        return rows


# ---------------------------------------------------------------- BMP / ICO
def bmp24(data):
    need(data[:2] == b"BM", "does not begin with BM")
    size, _, _, offset = struct.unpack("<IHHI", data[2:14])
    need(size == len(data), "file size field %d, file has %d bytes" % (size, len(data)))
    hsize, w, h, planes, bpp, comp = struct.unpack("<IiiHHI", data[14:34])
    need(hsize == 40, "info header size %d, want 40" % hsize)
    need(h > 0, "height %d: rows are not bottom-up" % h)
    need(planes == 1 and bpp == 24 and comp == 0, "not 24-bit uncompressed (bpp %d, compression %d)" % (bpp, comp))
    need(offset == 54, "pixel data at %d, want 54 (no colour table)" % offset)
    row = (w * 3 + 3) & ~3
    need(len(data) >= offset + row * h, "pixel data truncated")
    rows = []
    for y in range(h):
        src = data[offset + (h - 1 - y) * row:]
        rows.append([(src[x * 3 + 2], src[x * 3 + 1], src[x * 3]) for x in range(w)])
    return w, h, rows


def ico(data):
    reserved, kind, count = struct.unpack("<HHH", data[:6])
    need(reserved == 0 and kind == 1, "not an icon directory")
    need(count == 1, "%d images, want 1" % count)
    w, h, colours, _, planes, bits, length, offset = struct.unpack("<BBBBHHII", data[6:22])
    need((w, h) == (32, 32), "directory entry is %dx%d" % (w, h))
    need(bits in (0, 8), "directory entry says %d bits" % bits)
    need(offset + length == len(data), "image does not end the file")
    img = data[offset:offset + length]
    hsize, bw, bh, bplanes, bbits, comp, _, _, _, used, _ = struct.unpack("<IiiHHIIiiII", img[:40])
    need(hsize == 40, "image header size %d" % hsize)
    need((bw, bh) == (32, 64), "image header %dx%d, want 32x64 (colours + mask)" % (bw, bh))
    need(bplanes == 1 and bbits == 8 and comp == 0, "image is not 8 bits uncompressed")
    need(used in (0, 256), "colour table of %d entries, want 256" % used)
    table = [tuple(img[40 + i * 4:43 + i * 4][::-1]) for i in range(256)]
    xor_at = 40 + 1024
    mask_at = xor_at + 32 * 32
    need(length == mask_at + 32 * 4, "image length %d, want %d" % (length, mask_at + 128))
    need(img[mask_at:] == b"\0" * 128, "AND mask is not all clear")
    indices = [img[xor_at + (31 - y) * 32:xor_at + (32 - y) * 32] for y in range(32)]
    return [[table[i] for i in row] for row in indices]


# ---------------------------------------------------------------- Ogg
def _ogg_crc_table():
    table = []
    for i in range(256):
        r = i << 24
        for _ in range(8):
            r = ((r << 1) ^ 0x04C11DB7) if r & 0x80000000 else (r << 1)
        table.append(r & 0xFFFFFFFF)
    return table


_OGG_CRC = _ogg_crc_table()


def ogg_crc(data):
    crc = 0
    for byte in data:
        crc = ((crc << 8) & 0xFFFFFFFF) ^ _OGG_CRC[((crc >> 24) & 255) ^ byte]
    return crc


def ogg_pages(data):
    pages, pos = [], 0
    while pos < len(data):
        need(data[pos:pos + 4] == b"OggS", "no page capture pattern at byte %d" % pos)
        version, flags, granule, serial, seq, crc, nseg = struct.unpack("<BBqIIIB", data[pos + 4:pos + 27])
        need(version == 0, "page version %d" % version)
        lacing = data[pos + 27:pos + 27 + nseg]
        body_len = sum(lacing)
        end = pos + 27 + nseg + body_len
        need(end <= len(data), "page %d truncated" % seq)
        page = bytearray(data[pos:end])
        page[22:26] = b"\0\0\0\0"
        need(ogg_crc(page) == crc, "bad CRC on page %d" % seq)
        pages.append(dict(flags=flags, granule=granule, serial=serial, seq=seq,
                          lacing=lacing, body=data[pos + 27 + nseg:end]))
        pos = end
    return pages


def ogg_packets(pages, limit):
    packets, cur = [], b""
    for p in pages:
        off = 0
        for lace in p["lacing"]:
            cur += p["body"][off:off + lace]
            off += lace
            if lace < 255:
                packets.append(cur)
                cur = b""
                if len(packets) == limit:
                    return packets
    return packets


# ---------------------------------------------------------------- rules
def png_path(model, pic, k=1):
    return os.path.join("model%d" % model, SETS[k], pic + ".png")


def load_png(root, model, pic, k=1):
    with open(os.path.join(root, png_path(model, pic, k)), "rb") as f:
        return Png(f.read())


def rule_png_format(root, model, pic, k=1):
    png = load_png(root, model, pic, k)
    g = geom(model, k)
    want = {"body": g["size"], "cloth": g["cloth"]}.get(pic, g["eye"] if pic.startswith("eye") else g["mouth"])
    need((png.width, png.height) == want, "size %dx%d, want %dx%d" % (png.width, png.height, *want))
    need(png.depth == 8, "bit depth %d, want 8" % png.depth)
    want_type = 6 if pic in ("body", "cloth") else 2
    need(png.colour_type == want_type, "colour type %d, want %d" % (png.colour_type, want_type))
    need(png.interlace == 0, "interlaced")
    need(len(png.phys) == 1, "%d pHYs chunks, want 1" % len(png.phys))
    px, py, unit = struct.unpack(">IIB", png.phys[0])
    lo, hi = g["ppm"]
    need(unit == 1 and px == py and lo <= px <= hi,
         "pHYs %dx%d unit %d, want %d..%d px/m" % (px, py, unit, lo, hi))
    png.pixels()  # proves the data decompresses and unfilters to the right length


def _rects(model, k=1):
    g = geom(model, k)
    out = set()
    for (x0, y0), (w, h) in ((g["eye_pos"], g["eye"]), (g["mouth_pos"], g["mouth"])):
        out |= {(x, y) for x in range(x0, x0 + w) for y in range(y0, y0 + h)}
    return out


def rule_face_hole(root, model, k=1):
    rows = load_png(root, model, "body", k).pixels()
    hole = _rects(model, k)
    need(len(hole) == geom(model, k)["hole"], "rectangles overlap: %d pixels" % len(hole))
    xs = [x for x, _ in hole]
    ys = [y for _, y in hole]
    # The ring one pixel around the hole must be solid, or the opaque face
    # frames would meet a see-through edge and show a seam.
    for y in range(min(ys) - 1, max(ys) + 2):
        for x in range(min(xs) - 1, max(xs) + 2):
            a = rows[y][x][3]
            if (x, y) in hole:
                need(a == 0, "pixel (%d,%d) in the face hole has alpha %d" % (x, y, a))
            else:
                need(a == 255, "pixel (%d,%d) beside the face hole has alpha %d, want 255" % (x, y, a))


def rule_no_pinholes(root, model, k=1):
    """Apart from the face hole, every fully transparent patch inside her
    outline is a real gap (between arm and body, say), not a speck."""
    rows = load_png(root, model, "body", k).pixels()
    w, h = geom(model, k)["size"]
    hole = _rects(model, k)
    seen = set()
    for y0 in range(h):
        for x0 in range(w):
            if (x0, y0) in seen or rows[y0][x0][3] != 0 or (x0, y0) in hole:
                continue
            patch, border, stack = 0, False, [(x0, y0)]
            seen.add((x0, y0))
            while stack:
                x, y = stack.pop()
                patch += 1
                border |= x in (0, w - 1) or y in (0, h - 1)
                for n in ((x + 1, y), (x - 1, y), (x, y + 1), (x, y - 1)):
                    if (0 <= n[0] < w and 0 <= n[1] < h and n not in seen and n not in hole
                            and rows[n[1]][n[0]][3] == 0):
                        seen.add(n)
                        stack.append(n)
            need(border or patch >= 40 * k * k, "enclosed transparent speck of %d pixels at (%d,%d)" % (patch, x0, y0))


def rule_no_stray_pixels(root, model, pic, k=1):
    rows = load_png(root, model, pic, k).pixels()
    h, w = len(rows), len(rows[0])
    for y in range(h):
        for x in range(w):
            if rows[y][x][3] and rows[y][x][3] < 255:
                continue  # soft edges may be thin; only solid specks are strays
            if rows[y][x][3] == 255:
                near = [rows[j][i][3] for j in range(max(0, y - 1), min(h, y + 2))
                        for i in range(max(0, x - 1), min(w, x + 2)) if (i, j) != (x, y)]
                need(any(near), "isolated solid pixel at (%d,%d)" % (x, y))


def rule_soft_edges(root, model, k=1):
    """Hair tips and shadow fade: a real alpha ramp, not a cut-out."""
    rows = load_png(root, model, "body", k).pixels()
    alphas = [p[3] for r in rows for p in r]
    partial = sum(1 for a in alphas if 0 < a < 255)
    solid = sum(1 for a in alphas if a == 255)
    need(partial >= 300 * k * k, "only %d half-transparent pixels" % partial)
    need(solid >= 2000 * k * k, "only %d solid pixels" % solid)
    bands = {a // 32 for a in alphas if 0 < a < 255}
    need(len(bands) == 8, "alpha ramp uses only %d of 8 levels bands" % len(bands))


def rule_cloth_overlay(root, model, k=1):
    g = geom(model, k)
    body = load_png(root, model, "body", k).pixels()
    cloth = load_png(root, model, "cloth", k).pixels()
    cx, cy = g["cloth_pos"]
    bw, bh = g["size"]
    for y, row in enumerate(cloth):
        for x, p in enumerate(row):
            if p[3]:
                bx, by = cx + x, cy + y
                need(bx < bw and by < bh and body[by][bx][3] > 0,
                     "cloth pixel (%d,%d) lies over a transparent body pixel (%d,%d)" % (x, y, bx, by))


def rule_cloth_shading(root, model, k=1):
    g = geom(model, k)
    cloth = load_png(root, model, "cloth", k).pixels()
    vis = [p for row in cloth for p in row if p[3]]
    need(len(vis) >= 600 * k * k, "only %d visible cloth pixels" % len(vis))
    # The program reads only red; equal channels keep it a plain grey picture.
    need(all(p[0] == p[1] == p[2] for p in vis), "visible cloth pixels are not grey")
    reds = sorted(p[0] for p in vis)
    median = reds[len(reds) // 2]
    for name, value in (("red_min", reds[0]), ("red_max", reds[-1]), ("red_median", median)):
        lo, hi = g[name]
        need(lo <= value <= hi, "%s %d outside %d..%d" % (name, value, lo, hi))


def rule_frames_differ(root, model, k=1):
    for group in (("eye0", "eye1", "eye2"), ("mouth0", "mouth1")):
        seen = [load_png(root, model, p, k).pixels() for p in group]
        for i in range(len(seen)):
            for j in range(i + 1, len(seen)):
                need(seen[i] != seen[j], "%s and %s are identical" % (group[i], group[j]))


def rule_headroom(root, model, k=1):
    """A pixel of air above her crown: nothing of her is cut by the window's
    top edge."""
    top = load_png(root, model, "body", k).pixels()[0]
    touching = [x for x, p in enumerate(top) if p[3]]
    need(not touching, "row 0 has alpha up to %d (columns %d..%d)" % (
        max(top[x][3] for x in touching), touching[0], touching[-1]) if touching else "")


def _composed(root, model, colour, k=1):
    """Her frame with open eyes and closed mouth, as the program composes it:
    body, eye, mouth, then the cloth's red and alpha through the tint.
    Rows of straight-alpha (r, g, b, a) floats, colour 0..255, alpha 0..1."""
    g = geom(model, k)
    out = [[[p[0], p[1], p[2], p[3] / 255] for p in row] for row in load_png(root, model, "body", k).pixels()]

    def over(pic, x0, y0, f=lambda p: (p[0], p[1], p[2], p[3] / 255 if len(p) == 4 else 1.0)):
        for y, row in enumerate(pic):
            for x, p in enumerate(row):
                r, gr, b, a = f(p)
                d = out[y0 + y][x0 + x]
                oa = a + d[3] * (1 - a)
                if oa > 0:
                    d[:3] = [(s * a + t * d[3] * (1 - a)) / oa for s, t in zip((r, gr, b), d[:3])]
                d[3] = oa
    over(load_png(root, model, "eye0", k).pixels(), *g["eye_pos"])
    over(load_png(root, model, "mouth0", k).pixels(), *g["mouth_pos"])
    tint = [(colour >> s & 255) / g["divisor"] for s in (0, 8, 16)]
    over(load_png(root, model, "cloth", k).pixels(), *g["cloth_pos"],
         f=lambda p: tuple(min(255.0, p[0] * c) for c in tint) + (p[3] / 255 * g["opacity"] / 10,))
    return out


def _luminance(rgb):
    lin = [(c / 255 / 12.92) if c <= 10.31475 else ((c / 255 + 0.055) / 1.055) ** 2.4 for c in rgb]
    return 0.2126 * lin[0] + 0.7152 * lin[1] + 0.0722 * lin[2]


def _contrast(l1, l2):
    return (max(l1, l2) + 0.05) / (min(l1, l2) + 0.05)


def darkest_picks(root):
    """The darkest colour the palette offers and its darkest full hue, as
    0x00BBGGRR: the cloth colours that bring her shirt nearest the dark."""
    _, _, rows = _bmp(root, "palette.bmp")
    field = [rows[y][x] for y in range(2, 102) for x in range(2, 102)]
    pure = [max(rows[y][48:53], key=lambda p: max(p) - min(p)) for y in range(2, 96)]
    picks = [min(field, key=_luminance), min(pure, key=_luminance)]
    return [r | g << 8 | b << 16 for r, g, b in picks]


def _ground(wall, w, h):
    """The wallpaper's colour at a pixel of her picture."""
    if callable(wall):
        return lambda x, y: wall((x + 0.5) / w, (y + 0.5) / h)
    return lambda x, y: wall


def rule_outline_contrast(root, model, k=1):
    """Her edge reads on every wallpaper, in the default colour and in the
    palette's darkest picks: no stretch of her outline melts into it. At
    2x the band stays one pixel: half as wide on the screen, so the rule
    is only stricter there."""
    faults = []
    for colour in [DEFAULT_CLOTH] + darkest_picks(root):
        img = _composed(root, model, colour, k)
        h, w = len(img), len(img[0])
        solid = [[p[3] >= SOLID for p in row] for row in img]
        edge = [(x, y) for y in range(h) for x in range(w) if solid[y][x] and any(
            not (0 <= i < w and 0 <= j < h and solid[j][i])
            for i, j in ((x + 1, y), (x - 1, y), (x, y + 1), (x, y - 1)))]
        need(len(edge) >= 200 * k, "outline of only %d pixels" % len(edge))
        near = lambda x, y: [(i, j) for j in range(max(0, y - EDGE_BAND), min(h, y + EDGE_BAND + 1))
                             for i in range(max(0, x - EDGE_BAND), min(w, x + EDGE_BAND + 1)) if solid[j][i]]
        band = {q for x, y in edge for q in near(x, y)}
        for name, wall in WALLPAPERS.items():
            ground = _ground(wall, w, h)
            seen = {}
            for x, y in band:
                p, v = img[y][x], ground(x, y)
                seen[x, y] = _contrast(_luminance([c * p[3] + g * (1 - p[3]) for c, g in zip(p[:3], v)]),
                                       _luminance(v))
            weak = []
            for x, y in edge:
                best = max(seen[q] for q in near(x, y))
                if best < CONTRAST:
                    weak.append((best, x, y))
            if weak:
                best, x, y = min(weak)
                faults.append("colour %s on %s: %d of %d edge pixels below %.1f:1, weakest %.2f:1 at (%d,%d)" % (
                    (colour & 255, colour >> 8 & 255, colour >> 16 & 255), name, len(weak), len(edge),
                    CONTRAST, best, x, y))
    need(not faults, "; ".join(faults))


def _bmp(root, name):
    with open(os.path.join(root, name), "rb") as f:
        return bmp24(f.read())


# The About banner at its own size and at twice it, drawn from the same
# drawing for windows scaled above 100 %.
ABOUT_SETS = {1: "about.bmp", 2: "about2x.bmp"}


def rule_about(root, k=1):
    w, h, rows = _bmp(root, ABOUT_SETS[k])
    need((w, h) == (266 * k, 105 * k), "size %dx%d, want %dx%d" % (w, h, 266 * k, 105 * k))
    # Every line of the frame and round the band is k pixels thick.
    for x in range(w):
        for y1 in (0, 104, 84, 99):
            for y in range(y1 * k, (y1 + 1) * k):
                need(rows[y][x] == DARK_GREY, "row %d column %d is %s, want %s" % (y, x, rows[y][x], DARK_GREY))
    for y in range(h):
        for x in list(range(k)) + list(range(w - k, w)):
            need(rows[y][x] == DARK_GREY, "frame pixel (%d,%d) is %s" % (x, y, rows[y][x]))
    lum = lambda p: (299 * p[0] + 587 * p[1] + 114 * p[2]) / 1000
    band = [rows[y][x] for y in range(85 * k, 99 * k) for x in range(k, w - k)]
    ground = [rows[y][x] for y in range(k, 84 * k) for x in range(k, w - k)]
    band_lum = [lum(p) for p in band]
    # The version text (x 7..258) is dark on this band: it must be light and even.
    need(min(band_lum) >= 150, "band has a pixel of luminance %.0f" % min(band_lum))
    need(max(band_lum) - min(band_lum) <= 60, "band is uneven")
    need(sum(band_lum) / len(band) > sum(map(lum, ground)) / len(ground) + 30, "band is not lighter than the picture")
    left = [rows[y][x] for y in range(k, 84 * k) for x in range(k, 130 * k)]
    violet = sum(1 for r, g, b in left if b > g + 20 and r > g - 10)
    need(violet > len(left) // 2, "left ground is not blue-violet")
    yellow = sum(1 for r, g, b in left if r > 200 and g > 180 and b < r - 40)
    need(yellow > 400 * k * k, "only %d pale yellow letter pixels" % yellow)


def rule_about_2x(root):
    """The 2x banner is the 1x one's drawing at twice the size: each 2x2
    block of it averages to the 1x pixel it stands for, and it holds the
    finer detail of a drawing made at that size, which an enlargement of
    the 1x banner by any filter lacks (its 99th percentile stays under 30
    levels)."""
    _, _, one = _bmp(root, ABOUT_SETS[1])
    w, h, two = _bmp(root, ABOUT_SETS[2])
    need((w, h) == (532, 210), "size %dx%d, want 532x210" % (w, h))
    apart, detail = [], []
    for y in range(1, 84):
        for x in range(1, 265):
            block = [two[2 * y + j][2 * x + i] for j in (0, 1) for i in (0, 1)]
            mean = [sum(p[c] for p in block) / 4 for c in range(3)]
            apart.append(sum(abs(m - v) for m, v in zip(mean, one[y][x])) / 3)
            detail += [sum(abs(p[c] - mean[c]) for c in range(3)) / 3 for p in block]
    need(sum(apart) / len(apart) <= 2.0, "its blocks lie %.1f levels from the 1x banner on average: another drawing"
         % (sum(apart) / len(apart)))
    fine = sorted(detail)[len(detail) * 99 // 100]
    need(fine >= 40, "its finest detail reaches only %.0f levels: an enlargement, not a drawing at its size" % fine)


def rule_palette(root):
    w, h, rows = _bmp(root, "palette.bmp")
    need((w, h) == (104, 104), "size %dx%d, want 104x104" % (w, h))
    for y in range(104):
        for x in range(104):
            if min(x, y) < 2 or max(x, y) > 101:
                need(rows[y][x] == (0, 0, 0), "frame pixel (%d,%d) is %s, want black" % (x, y, rows[y][x]))
            else:
                need(rows[y][x] != (0, 0, 0), "field pixel (%d,%d) is black" % (x, y))
    close = lambda p, q, tol: all(abs(a - b) <= tol for a, b in zip(p, q))
    hues = []
    for y in range(2, 96):
        need(close(rows[y][2], (130, 130, 130), 2), "row %d starts %s, want grey 130" % (y, rows[y][2]))
        need(close(rows[y][101], (220, 219, 219), 3), "row %d ends %s, want ~(220,219,219)" % (y, rows[y][101]))
        pure = max(rows[y][48:53], key=lambda p: max(p) - min(p))
        need(248 <= max(pure) <= 250 and 144 <= min(pure) <= 146,
             "row %d pure colour %s, want components 144..250" % (y, pure))
        hues.append(_hue(pure))
    need(hues[0] < 0.1 or hues[0] > 5.9, "top row is not red")
    need(hues[-1] < 0.1 or hues[-1] > 5.9, "bottom row is not red")
    unwrapped = [hues[0] if hues[0] < 3 else hues[0] - 6]
    for hue in hues[1:]:
        while hue < unwrapped[-1] - 0.5:
            hue += 6
        unwrapped.append(hue)
    need(all(b >= a for a, b in zip(unwrapped, unwrapped[1:])), "hue does not run steadily downwards")
    need(abs(unwrapped[-1] - unwrapped[0] - 6) < 0.2, "hue does not make one full turn")
    for y in range(96, 102):
        for x in range(2, 102):
            r, g, b = rows[y][x]
            need(r == g == b, "ramp pixel (%d,%d) is not grey" % (x, y))
        need(close(rows[y][2], (130,) * 3, 1), "ramp row %d starts %s" % (y, rows[y][2]))
        need(min(rows[y][49:54])[0] in (127, 128, 129), "ramp row %d middle is not 128" % y)
        need(close(rows[y][101], (219,) * 3, 1), "ramp row %d ends %s" % (y, rows[y][101]))


def _hue(p):
    r, g, b = (c / 255 for c in p)
    mx, mn = max(r, g, b), min(r, g, b)
    d = mx - mn
    if d == 0:
        return 0.0
    if mx == r:
        return ((g - b) / d) % 6
    if mx == g:
        return (b - r) / d + 2
    return (r - g) / d + 4


def rule_icon(root):
    with open(os.path.join(root, "tray.ico"), "rb") as f:
        rows = ico(f.read())
    colours = {p for row in rows for p in row}
    need(len(colours) >= 24, "only %d colours: too flat to read as a face" % len(colours))


def rule_clip(root, sound):
    path = os.path.join(root, "voice", "clip%02d.ogg" % sound)
    with open(path, "rb") as f:
        pages = ogg_pages(f.read())
    serials = {p["serial"] for p in pages}
    need(len(serials) == 1, "%d logical streams, want 1" % len(serials))
    need(pages[0]["flags"] & 2, "first page lacks the beginning-of-stream flag")
    need(not any(p["flags"] & 2 for p in pages[1:]), "a later page starts another stream")
    need(pages[-1]["flags"] & 4, "last page lacks the end-of-stream flag")
    need([p["seq"] for p in pages] == list(range(len(pages))), "page sequence numbers have gaps")
    ident, comment, setup = ogg_packets(pages, 3)
    need(ident[:7] == b"\x01vorbis", "first packet is not a Vorbis identification header")
    version, channels, rate, _, nominal, _ = struct.unpack("<IBIiii", ident[7:28])
    need(version == 0, "Vorbis version %d" % version)
    need(channels == 2, "%d channels, want 2" % channels)
    need(rate == 44100, "rate %d, want 44100" % rate)
    need(nominal == 96000, "nominal bit rate %d, want 96000" % nominal)
    need(comment[:7] == b"\x03vorbis", "second packet is not a comment header")
    (vlen,) = struct.unpack("<I", comment[7:11])
    (ncomments,) = struct.unpack("<I", comment[11 + vlen:15 + vlen])
    need(ncomments == 0, "%d user comments, want none" % ncomments)
    need(setup[:7] == b"\x05vorbis", "third packet is not a setup header")
    granule = pages[-1]["granule"]
    need(granule == CLIPS[sound], "decoded length %d samples, want %d" % (granule, CLIPS[sound]))


# ---------------------------------------------------------------- voice
_HEARD = {}


class Heard:
    """A clip as decoded, with its track worked out once."""

    def __init__(self, pcm):
        self.pcm = pcm
        self.mono = V.mono(pcm)
        self._track = None

    @property
    def track(self):
        if self._track is None:
            self._track = V.Track(self.mono)
        return self._track


def heard(root, sound):
    """The decoded clip, kept by the file's bytes so that a changed file is
    heard anew."""
    with open(os.path.join(root, "voice", "clip%02d.ogg" % sound), "rb") as f:
        data = f.read()
    key = hashlib.sha256(data).digest()
    if key not in _HEARD:
        try:
            rate, pcm = vorbis.decode(data)
        except vorbis.VorbisError as e:
            raise Fault("does not decode: %s" % e)
        need(rate == 44100 and len(pcm) == 2, "decodes to %d channels at %d Hz" % (len(pcm), rate))
        need(len(pcm[0]) == CLIPS[sound], "decodes to %d samples, want %d" % (len(pcm[0]), CLIPS[sound]))
        _HEARD[key] = Heard(pcm)
    return _HEARD[key]


def plant(root, sound, pcm):
    """Makes the clip's file heard as `pcm` (the self-test's broken sounds)."""
    with open(os.path.join(root, "voice", "clip%02d.ogg" % sound), "rb") as f:
        _HEARD[hashlib.sha256(f.read()).digest()] = Heard(pcm)


def forget():
    _HEARD.clear()


def rule_voice_level(root, sound):
    h = heard(root, sound)
    peak = V.peak_db(h.pcm)
    need(peak <= PEAK_DBFS, "peak %.2f dBFS, want at most %.1f" % (peak, PEAK_DBFS))
    side = V.side_db(h.pcm)
    need(side <= SIDE_DB, "the channels differ: their difference is %.1f dB under them, want %.0f" % (side, SIDE_DB))


def rule_voice_mouth(root, sound):
    """Sound wherever her mouth is open, and none once it has closed."""
    talk, lips = CLIP_TABLE[sound]
    track = heard(root, sound).track
    for a, b in V.open_stretches(talk, lips):
        gap = V.longest_silence(track, a, b)
        need(gap <= SILENT_OPEN_MS, "%.0f ms of silence with her mouth open in %d..%d ms" % (gap, a, b))
    end = V.open_stretches(talk, lips)[-1][1]
    after = V.sound_after(track, end)
    need(after == 0, "still sounding %.0f ms after her mouth closes at %d ms" % (after, end))


def rule_voice_ending(root, sound):
    """Her last voiced sound dies away inside her last open stretch."""
    talk, lips = CLIP_TABLE[sound]
    track = heard(root, sound).track
    end = V.open_stretches(talk, lips)[-1][1]
    voiced = V.voiced_end(track)
    need(voiced is not None and voiced <= end, "voiced until %s ms, her mouth closes at %d" % (voiced, end))
    fade = V.final_fade(track)
    need(fade >= FADE_MS, "her last voiced sound dies away in %.0f ms, want %d" % (fade, FADE_MS))


def rule_voice_onset(root, sound):
    h = heard(root, sound)
    rise = V.onset_rise(h.mono, h.track.speech)
    need(rise >= RISE_MS, "her first sound is at full level %.0f ms after silence, want %d" % (rise, RISE_MS))


def rule_voice_tune(root, sound):
    spread = V.pitch_spread(heard(root, sound).track)
    need(spread >= SPREAD_ST, "pitch spread %.1f semitones, want %.0f" % (spread, SPREAD_ST))


def rule_voice_girl(root, sound):
    f0 = V.median_pitch(heard(root, sound).track)
    lo, hi = GIRL_HZ
    need(f0 is not None and lo <= f0 <= hi, "median pitch %s Hz, want %d to %d" % (
        "%.0f" % f0 if f0 else "none", lo, hi))


def rule_voice_sway(root, sound):
    straight = V.straight_ms(heard(root, sound).track)
    need(straight < STRAIGHT_MS, "a note held %.0f ms within %.1f semitones of a ruler, want under %d" % (
        straight, V.STRAIGHT_ST, STRAIGHT_MS))


def rule_voice_band(root, sound):
    """No hole in her timbre where the breath layer takes over."""
    h = heard(root, sound)
    dip = V.band_dip(h.mono, h.track)
    lo, hi = V.DIP_BAND
    need(dip < BAND_DIP_DB, "in voiced frames %.1f to %.1f kHz lies %.1f dB under its neighbours, want under %.0f" % (
        lo / 1000, hi / 1000, dip, BAND_DIP_DB))


def rule_voice_syllables(root, sound):
    """With a lip-sync row, every open stretch carries a syllable about as
    loud as the others."""
    talk, lips = CLIP_TABLE[sound]
    stretches = V.open_stretches(talk, lips)
    levels = V.stretch_levels(heard(root, sound).mono, stretches)
    for (a, b), lv in zip(stretches, levels):
        need(lv >= max(levels) - SYLLABLES_DB,
             "open stretch %d..%d ms at %.1f dB, %.1f dB under the loudest" % (a, b, lv, max(levels) - lv))


def rule_voice_loudness(root):
    levels = {s: heard(root, s).track.speech for s in CLIPS}
    lo, hi = min(levels, key=levels.get), max(levels, key=levels.get)
    need(levels[hi] - levels[lo] <= LOUDNESS_DB, "clip%02d at %.1f dB, clip%02d at %.1f dB: %.1f dB apart, want %.0f" % (
        lo, levels[lo], hi, levels[hi], levels[hi] - levels[lo], LOUDNESS_DB))


def rule_file_set(root):
    want = {png_path(m, p, k) for m in MODELS for p in PICTURES for k in SETS}
    want |= set(ABOUT_SETS.values()) | {"palette.bmp", "tray.ico"}
    want |= {os.path.join("voice", "clip%02d.ogg" % s) for s in CLIPS}
    missing = sorted(p for p in want if not os.path.isfile(os.path.join(root, p)))
    need(not missing, "missing " + ", ".join(missing))
    extra = [n for n in os.listdir(os.path.join(root, "voice")) if n.endswith(".ogg")
             and os.path.join("voice", n) not in want]
    need(not extra, "unexpected clips " + ", ".join(sorted(extra)))


RULES = [("(all)", "fixed file names", rule_file_set, ())]
for _m in MODELS:
    for _k in SETS:
        for _p in PICTURES:
            RULES.append((png_path(_m, _p, _k), "PNG format, size and pHYs", rule_png_format, (_m, _p, _k)))
        _b, _c = png_path(_m, "body", _k), png_path(_m, "cloth", _k)
        RULES += [
            (_b, "face hole is exactly the eye and mouth rectangles", rule_face_hole, (_m, _k)),
            (_b, "no transparent specks inside her", rule_no_pinholes, (_m, _k)),
            (_b, "alpha fades softly", rule_soft_edges, (_m, _k)),
            (_b, "no stray pixels", rule_no_stray_pixels, (_m, "body", _k)),
            (_b, "headroom above her crown", rule_headroom, (_m, _k)),
            (_b, "her outline stands out from every wallpaper", rule_outline_contrast, (_m, _k)),
            (_c, "cloth lies over visible body", rule_cloth_overlay, (_m, _k)),
            (_c, "cloth grey shading and red statistics", rule_cloth_shading, (_m, _k)),
            (_c, "no stray pixels", rule_no_stray_pixels, (_m, "cloth", _k)),
            (png_path(_m, "eye*,mouth*", _k), "animation frames differ", rule_frames_differ, (_m, _k)),
        ]
RULES += [
    ("about.bmp", "24-bit BMP, frame, band, colours", rule_about, (1,)),
    ("about2x.bmp", "24-bit BMP, frame, band, colours", rule_about, (2,)),
    ("about2x.bmp", "the 1x banner's drawing at twice the size", rule_about_2x, ()),
    ("palette.bmp", "24-bit BMP, frame, hue field, grey ramp", rule_palette, ()),
    ("tray.ico", "one 32x32 8-bit image, clear mask", rule_icon, ()),
]
for _s in CLIPS:
    _c = "voice/clip%02d.ogg" % _s
    RULES += [
        (_c, "Ogg Vorbis stream format and length", rule_clip, (_s,)),
        (_c, "peak and one voice in both channels", rule_voice_level, (_s,)),
        (_c, "sound while her mouth is open, none after", rule_voice_mouth, (_s,)),
        (_c, "her last voiced sound fades inside the mouth's time", rule_voice_ending, (_s,)),
        (_c, "no click at her first sound", rule_voice_onset, (_s,)),
        (_c, "a tune, not a reading", rule_voice_tune, (_s,)),
        (_c, "a girl's pitch", rule_voice_girl, (_s,)),
        (_c, "no held note on a ruler", rule_voice_sway, (_s,)),
        (_c, "no hole in her timbre at 5 kHz", rule_voice_band, (_s,)),
    ]
    if CLIP_TABLE[_s][1]:
        RULES.append((_c, "syllables about even", rule_voice_syllables, (_s,)))
RULES.append(("voice/*.ogg", "loudness within %.0f dB" % LOUDNESS_DB, rule_voice_loudness, ()))


def run(root, rules=RULES, out=sys.stdout):
    failed = 0
    for name, rule, fn, args in rules:
        try:
            fn(root, *args)
        except Fault as e:
            failed += 1
            print("FAIL %s: %s: %s" % (name, rule, e), file=out)
        except (OSError, struct.error, zlib.error, ValueError, IndexError) as e:
            failed += 1
            print("FAIL %s: %s: unreadable (%s)" % (name, rule, e), file=out)
    print("%d passed, %d failed" % (len(rules) - failed, failed), file=out)
    return failed


if __name__ == "__main__":
    root = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(os.path.abspath(__file__)), "..")
    sys.exit(1 if run(root) else 0)
