"""A Vorbis I decoder in plain Python, for the asset checker.

The checker has to hear the clips to hold their sound to rules (level,
fades, silences, pitch), and CI has nothing but a bare python3. This reads
exactly what the program's clips use: one logical Ogg stream, floor type 1,
residue types 0, 1 and 2, any channel coupling. decode() returns one list
of floats (-1..1 scale, as libvorbis gives before its 16-bit conversion) per
channel, trimmed to the stream's last granule position.
"""
import math
import struct


class VorbisError(Exception):
    pass


class EndOfPacket(Exception):
    pass


def ilog(x):
    return x.bit_length() if x > 0 else 0


def _float32(x):
    mantissa = x & 0x1FFFFF
    exponent = (x & 0x7FE00000) >> 21
    if x & 0x80000000:
        mantissa = -mantissa
    return math.ldexp(mantissa, exponent - 788)


class Bits:
    """Vorbis packs bits from the least significant end of each byte."""

    def __init__(self, data):
        self.value = int.from_bytes(data, "little")
        self.size = len(data) * 8
        self.pos = 0

    def read(self, n):
        if n == 0:
            return 0
        if self.pos + n > self.size:
            self.pos = self.size
            raise EndOfPacket()
        v = (self.value >> self.pos) & ((1 << n) - 1)
        self.pos += n
        return v

    def peek(self, n):
        return (self.value >> self.pos) & ((1 << n) - 1)


# ---------------------------------------------------------------- codebooks
LUT_BITS = 10


class Codebook:
    def __init__(self, b):
        if b.read(24) != 0x564342:
            raise VorbisError("codebook sync pattern missing")
        self.dimensions = b.read(16)
        self.entries = b.read(24)
        lengths = [0] * self.entries
        if b.read(1):  # ordered
            entry, length = 0, b.read(5) + 1
            while entry < self.entries:
                count = b.read(ilog(self.entries - entry))
                if entry + count > self.entries:
                    raise VorbisError("codebook lengths overrun its entries")
                for i in range(entry, entry + count):
                    lengths[i] = length
                entry += count
                length += 1
        else:
            sparse = b.read(1)
            for i in range(self.entries):
                if not sparse or b.read(1):
                    lengths[i] = b.read(5) + 1
        self.lookup_type = b.read(4)
        self.values = None
        if self.lookup_type in (1, 2):
            minimum = _float32(b.read(32))
            delta = _float32(b.read(32))
            value_bits = b.read(4) + 1
            sequence = b.read(1)
            if self.lookup_type == 1:
                count = self._lookup1_values()
            else:
                count = self.entries * self.dimensions
            mults = [b.read(value_bits) for _ in range(count)]
            self.values = self._unpack_vectors(mults, minimum, delta, sequence, count)
        elif self.lookup_type != 0:
            raise VorbisError("codebook lookup type %d" % self.lookup_type)
        self._build_decoder(lengths)

    def _lookup1_values(self):
        r = int(self.entries ** (1.0 / self.dimensions))
        while (r + 1) ** self.dimensions <= self.entries:
            r += 1
        while r ** self.dimensions > self.entries:
            r -= 1
        return r

    def _unpack_vectors(self, mults, minimum, delta, sequence, count):
        out = []
        dim = self.dimensions
        for e in range(self.entries):
            last, vec = 0.0, []
            if self.lookup_type == 1:
                divisor = 1
                for _ in range(dim):
                    v = mults[(e // divisor) % count] * delta + minimum + last
                    if sequence:
                        last = v
                    vec.append(v)
                    divisor *= count
            else:
                for i in range(dim):
                    v = mults[e * dim + i] * delta + minimum + last
                    if sequence:
                        last = v
                    vec.append(v)
            out.append(vec)
        return out

    def _build_decoder(self, lengths):
        # Codewords are handed out in entry order, each the lowest free one
        # of its length (the Vorbis I assignment).
        marker = [0] * 33
        codes = {}
        used = [(i, n) for i, n in enumerate(lengths) if n]
        if len(used) == 1:
            self.single = used[0]
        else:
            self.single = None
        for entry, n in used:
            word = marker[n]
            if n < 32 and word >> n:
                raise VorbisError("codebook is overspecified")
            codes[entry] = (word, n)
            for j in range(n, 0, -1):
                if marker[j] & 1:
                    marker[j] = marker[j - 1] << 1 if j > 1 else marker[j] + 1
                    break
                marker[j] += 1
            for j in range(n + 1, 33):
                if (marker[j] >> 1) == word:
                    word = marker[j]
                    marker[j] = marker[j - 1] << 1
                else:
                    break
        self.max_len = max((n for _, n in used), default=0)
        bits = min(LUT_BITS, self.max_len)
        self.lut_bits = bits
        self.lut = [None] * (1 << bits)
        self.long = {}
        for entry, (word, n) in codes.items():
            rev = int(format(word, "0%db" % n)[::-1], 2)  # first bit read is the codeword's top bit
            if n <= bits:
                for hi in range(1 << (bits - n)):
                    self.lut[rev | (hi << n)] = (entry, n)
            else:
                self.long[(rev, n)] = entry

    def decode(self, b):
        if self.single is not None:
            b.read(self.single[1])
            return self.single[0]
        if b.pos + self.lut_bits <= b.size:
            hit = self.lut[b.peek(self.lut_bits)]
            if hit is not None:
                b.pos += hit[1]
                return hit[0]
        for n in range(1, self.max_len + 1):
            if b.pos + n > b.size:
                break
            word = b.peek(n)
            if n <= self.lut_bits:
                hit = self.lut[word] if n == self.lut_bits else None
                if hit is None:
                    # Shorter than the table: look the word up among the
                    # entries of exactly this length.
                    for hi in range(1 << (self.lut_bits - n)):
                        cand = self.lut[word | (hi << n)]
                        if cand is not None and cand[1] == n:
                            hit = cand
                            break
                if hit is not None and hit[1] == n:
                    b.pos += n
                    return hit[0]
            elif (word, n) in self.long:
                b.pos += n
                return self.long[(word, n)]
        b.pos = b.size
        raise EndOfPacket()

    def decode_vector(self, b):
        return self.values[self.decode(b)]


# ---------------------------------------------------------------- floor 1
FLOOR1_DB = [1.0649863e-07 ** ((255 - i) / 255.0) for i in range(256)]


class Floor1:
    def __init__(self, b):
        partitions = b.read(5)
        self.partition_class = [b.read(4) for _ in range(partitions)]
        classes = max(self.partition_class, default=-1) + 1
        self.class_dim, self.class_sub, self.class_master, self.sub_books = [], [], [], []
        for _ in range(classes):
            self.class_dim.append(b.read(3) + 1)
            sub = b.read(2)
            self.class_sub.append(sub)
            self.class_master.append(b.read(8) if sub else None)
            self.sub_books.append([b.read(8) - 1 for _ in range(1 << sub)])
        self.multiplier = b.read(2) + 1
        rangebits = b.read(4)
        self.xs = [0, 1 << rangebits]
        for c in self.partition_class:
            for _ in range(self.class_dim[c]):
                self.xs.append(b.read(rangebits))
        if len(set(self.xs)) != len(self.xs):
            raise VorbisError("floor 1 has repeated X positions")
        self.order = sorted(range(len(self.xs)), key=lambda i: self.xs[i])
        self.neighbours = []
        for i in range(2, len(self.xs)):
            lo = max((j for j in range(i) if self.xs[j] < self.xs[i]), key=lambda j: self.xs[j])
            hi = min((j for j in range(i) if self.xs[j] > self.xs[i]), key=lambda j: self.xs[j])
            self.neighbours.append((lo, hi))

    def decode(self, b, books):
        """The floor's Y values for this packet, or None when the channel is unused."""
        if not b.read(1):
            return None
        rng = (256, 128, 86, 64)[self.multiplier - 1]
        ys = [b.read(ilog(rng - 1)), b.read(ilog(rng - 1))]
        for c in self.partition_class:
            dim, sub = self.class_dim[c], self.class_sub[c]
            cval = books[self.class_master[c]].decode(b) if sub else 0
            for _ in range(dim):
                book = self.sub_books[c][cval & ((1 << sub) - 1)]
                cval >>= sub
                ys.append(books[book].decode(b) if book >= 0 else 0)
        return ys

    def curve(self, ys, n2):
        rng = (256, 128, 86, 64)[self.multiplier - 1]
        xs = self.xs
        final = list(ys)
        step = [True, True] + [False] * (len(xs) - 2)
        for i in range(2, len(xs)):
            lo, hi = self.neighbours[i - 2]
            pred = _render_point(xs[lo], final[lo], xs[hi], final[hi], xs[i])
            val = ys[i]
            highroom, lowroom = rng - pred, pred
            room = 2 * (highroom if highroom < lowroom else lowroom)
            if val:
                step[lo] = step[hi] = step[i] = True
                if val >= room:
                    final[i] = val - lowroom + pred if highroom > lowroom else pred - val + highroom - 1
                else:
                    final[i] = pred - (val + 1) // 2 if val & 1 else pred + val // 2
            else:
                final[i] = pred
        out = [0] * n2
        m = self.multiplier
        first = self.order[0]
        lx, ly = 0, final[first] * m
        hx, hy = 0, ly
        for i in self.order[1:]:
            if step[i]:
                hx, hy = xs[i], final[i] * m
                _render_line(lx, ly, hx, hy, out)
                lx, ly = hx, hy
        if hx < n2:
            _render_line(hx, hy, n2, hy, out)
        return [FLOOR1_DB[v] for v in out]


def _render_point(x0, y0, x1, y1, x):
    dy = y1 - y0
    adx = x1 - x0
    off = abs(dy) * (x - x0) // adx
    return y0 - off if dy < 0 else y0 + off


def _render_line(x0, y0, x1, y1, out):
    n = len(out)
    dy = y1 - y0
    adx = x1 - x0
    ady = abs(dy)
    base = abs(dy) // adx * (1 if dy >= 0 else -1)  # C's truncating division
    sy = base - 1 if dy < 0 else base + 1
    ady -= abs(base) * adx
    y, err = y0, 0
    if x0 < n:
        out[x0] = y
    for x in range(x0 + 1, min(x1, n)):
        err += ady
        if err >= adx:
            err -= adx
            y += sy
        else:
            y += base
        out[x] = y


# ---------------------------------------------------------------- residue
class Residue:
    def __init__(self, b, kind):
        self.kind = kind
        self.begin = b.read(24)
        self.end = b.read(24)
        self.partition_size = b.read(24) + 1
        self.classifications = b.read(6) + 1
        self.classbook = b.read(8)
        cascade = []
        for _ in range(self.classifications):
            low = b.read(3)
            high = b.read(5) if b.read(1) else 0
            cascade.append(high * 8 + low)
        self.books = [[b.read(8) if c & (1 << j) else -1 for j in range(8)] for c in cascade]

    def decode(self, b, books, vectors, skip, n2):
        """Adds the residue into `vectors` (one list per channel of the submap)."""
        if self.kind == 2:
            if all(skip):
                return
            flat = [0.0] * (n2 * len(vectors))
            try:
                self._decode(b, books, [flat], [False], n2 * len(vectors))
            finally:
                ch = len(vectors)
                for j, v in enumerate(vectors):
                    v[:] = flat[j::ch]
        else:
            self._decode(b, books, vectors, skip, n2)

    def _decode(self, b, books, vectors, skip, size):
        begin, end = min(self.begin, size), min(self.end, size)
        psize = self.partition_size
        parts = (end - begin) // psize
        if parts <= 0:
            return
        classbook = books[self.classbook]
        per_word = classbook.dimensions
        ncls = self.classifications
        classes = [[0] * (parts + per_word) for _ in vectors]
        try:
            for pas in range(8):
                p = 0
                while p < parts:
                    if pas == 0:
                        for j, cls in enumerate(classes):
                            if skip[j]:
                                continue
                            temp = classbook.decode(b)
                            for i in range(per_word - 1, -1, -1):
                                cls[p + i] = temp % ncls
                                temp //= ncls
                    for _ in range(per_word):
                        if p >= parts:
                            break
                        for j, v in enumerate(vectors):
                            if skip[j]:
                                continue
                            book = self.books[classes[j][p]][pas]
                            if book < 0:
                                continue
                            self._partition(b, books[book], v, begin + p * psize, psize)
                        p += 1
        except EndOfPacket:
            pass

    def _partition(self, b, book, v, offset, psize):
        dim = book.dimensions
        if self.kind == 0:
            step = psize // dim
            for i in range(step):
                vec = book.decode_vector(b)
                for j in range(dim):
                    v[offset + i + j * step] += vec[j]
        else:
            i = 0
            while i < psize:
                vec = book.decode_vector(b)
                for j in range(dim):
                    v[offset + i] += vec[j]
                    i += 1


# ---------------------------------------------------------------- transform
_FFT_CACHE = {}


def _fft(a):
    """In-place iterative radix-2 FFT of a list of complex numbers."""
    n = len(a)
    tables = _FFT_CACHE.get(n)
    if tables is None:
        bits = n.bit_length() - 1
        rev = [int(format(i, "0%db" % bits)[::-1], 2) if bits else 0 for i in range(n)]
        tw = [complex(math.cos(-2 * math.pi * k / n), math.sin(-2 * math.pi * k / n)) for k in range(n // 2)]
        tables = _FFT_CACHE[n] = (rev, tw)
    rev, tw = tables
    for i in range(n):
        j = rev[i]
        if i < j:
            a[i], a[j] = a[j], a[i]
    size = 2
    while size <= n:
        half = size // 2
        stride = n // size
        w = tw[::stride][:half]
        for start in range(0, n, size):
            for k in range(half):
                x = a[start + k]
                y = a[start + k + half] * w[k]
                a[start + k] = x + y
                a[start + k + half] = x - y
        size *= 2
    return a


_IMDCT_CACHE = {}


def imdct(coeffs):
    """y[i] = sum_k X[k] cos(pi / (2N) (2i + 1 + N/2)(2k + 1)) for i < N, with
    N = 2 len(coeffs): libvorbis's inverse transform, unscaled."""
    m = len(coeffs)
    n = 2 * m
    q = m // 2
    tw = _IMDCT_CACHE.get(m)
    if tw is None:
        pre = [complex(math.cos(-math.pi * k / m), math.sin(-math.pi * k / m)) for k in range(q)]
        post = [complex(math.cos(-math.pi * (k + 0.25) / m), math.sin(-math.pi * (k + 0.25) / m)) for k in range(q)]
        tw = _IMDCT_CACHE[m] = (pre, post)
    pre, post = tw
    # DCT-IV of size m through a complex FFT of size m/2.
    v = [complex(coeffs[2 * k], coeffs[m - 1 - 2 * k]) * pre[k] for k in range(q)]
    _fft(v)
    u = [0.0] * m
    for k in range(q):
        w = v[k] * post[k]
        u[2 * k] = w.real
        u[m - 1 - 2 * k] = -w.imag
    # Unfold the DCT-IV into the IMDCT's N outputs by its symmetries.
    out = [0.0] * n
    half = m // 2
    for i in range(n):
        j = i + half
        if j < m:
            out[i] = u[j]
        elif j < 2 * m:
            out[i] = -u[2 * m - 1 - j]
        else:
            out[i] = -u[j - 2 * m]
    return out


def _slope(n):
    return [math.sin(math.pi / 2 * math.sin((i + 0.5) / n * math.pi / 2) ** 2) for i in range(n)]


# ---------------------------------------------------------------- stream
def ogg_packets(data):
    """Every packet of the first logical stream, and its last granule position."""
    packets, cur, pos, granule = [], b"", 0, 0
    while pos < len(data):
        if data[pos:pos + 4] != b"OggS":
            raise VorbisError("no Ogg page at byte %d" % pos)
        granule = struct.unpack("<q", data[pos + 6:pos + 14])[0]
        nseg = data[pos + 26]
        lacing = data[pos + 27:pos + 27 + nseg]
        body = pos + 27 + nseg
        for lace in lacing:
            cur += data[body:body + lace]
            body += lace
            if lace < 255:
                packets.append(cur)
                cur = b""
        pos = body
    return packets, granule


class Decoder:
    def __init__(self, ident, setup):
        if ident[:7] != b"\x01vorbis":
            raise VorbisError("not a Vorbis identification header")
        self.channels = ident[11]
        self.rate = struct.unpack("<I", ident[12:16])[0]
        self.block = (1 << (ident[28] & 15), 1 << (ident[28] >> 4))
        if setup[:7] != b"\x05vorbis":
            raise VorbisError("not a Vorbis setup header")
        b = Bits(setup[7:])
        self.books = [Codebook(b) for _ in range(b.read(8) + 1)]
        for _ in range(b.read(6) + 1):
            if b.read(16):
                raise VorbisError("time domain transform is not zero")
        self.floors = []
        for _ in range(b.read(6) + 1):
            kind = b.read(16)
            if kind != 1:
                raise VorbisError("floor type %d is not handled" % kind)
            self.floors.append(Floor1(b))
        self.residues = []
        for _ in range(b.read(6) + 1):
            kind = b.read(16)
            if kind > 2:
                raise VorbisError("residue type %d" % kind)
            self.residues.append(Residue(b, kind))
        self.mappings = []
        for _ in range(b.read(6) + 1):
            if b.read(16):
                raise VorbisError("mapping type is not zero")
            submaps = b.read(4) + 1 if b.read(1) else 1
            coupling = []
            if b.read(1):
                for _ in range(b.read(8) + 1):
                    w = ilog(self.channels - 1)
                    coupling.append((b.read(w), b.read(w)))
            if b.read(2):
                raise VorbisError("mapping reserved bits are set")
            mux = [b.read(4) for _ in range(self.channels)] if submaps > 1 else [0] * self.channels
            subs = []
            for _ in range(submaps):
                b.read(8)
                subs.append((b.read(8), b.read(8)))
            self.mappings.append((coupling, mux, subs))
        self.modes = []
        for _ in range(b.read(6) + 1):
            flag = b.read(1)
            b.read(16)
            b.read(16)
            self.modes.append((flag, b.read(8)))
        self.mode_bits = ilog(len(self.modes) - 1)
        self.slopes = {n: _slope(n) for n in (self.block[0] // 2, self.block[1] // 2)}

    def packet(self, data):
        """(blocksize, windowed IMDCT output per channel, left and right window
        halves in use) of one audio packet, or None for an empty one."""
        b = Bits(data)
        try:
            if b.read(1):
                return None
            flag, mapping = self.modes[b.read(self.mode_bits)]
            n = self.block[flag]
            prev_long = next_long = flag
            if flag:
                prev_long, next_long = b.read(1), b.read(1)
            coupling, mux, subs = self.mappings[mapping]
            n2 = n // 2
            floors = []
            for ch in range(self.channels):
                floor = self.floors[subs[mux[ch]][0]]
                try:
                    floors.append(floor.decode(b, self.books))
                except EndOfPacket:
                    floors.append(None)
        except EndOfPacket:
            return None
        skip = [f is None for f in floors]
        for mag, ang in coupling:
            if not skip[mag] or not skip[ang]:
                skip[mag] = skip[ang] = False
        spectra = [[0.0] * n2 for _ in range(self.channels)]
        for s, (_, residue) in enumerate(subs):
            chans = [ch for ch in range(self.channels) if mux[ch] == s]
            vecs = [spectra[ch] for ch in chans]
            self.residues[residue].decode(b, self.books, vecs, [skip[ch] for ch in chans], n2)
            for ch, v in zip(chans, vecs):
                spectra[ch] = v
        for mag, ang in reversed(coupling):
            m, a = spectra[mag], spectra[ang]
            for j in range(n2):
                M, A = m[j], a[j]
                if M > 0:
                    if A > 0:
                        m[j], a[j] = M, M - A
                    else:
                        m[j], a[j] = M + A, M
                else:
                    if A > 0:
                        m[j], a[j] = M, M + A
                    else:
                        m[j], a[j] = M - A, M
        out = []
        left = self.block[prev_long] // 2 if flag else n2
        right = self.block[next_long] // 2 if flag else n2
        window = self._window(n, left, right)
        for ch in range(self.channels):
            if floors[ch] is None:
                out.append([0.0] * n)
                continue
            curve = self.floors[subs[mux[ch]][0]].curve(floors[ch], n2)
            residue = spectra[ch]
            y = imdct([residue[j] * curve[j] for j in range(n2)])
            out.append([y[i] * window[i] for i in range(n)])
        return n, out

    def _window(self, n, left, right):
        w = [0.0] * n
        ls = n // 4 - left // 2
        for i, v in enumerate(self.slopes[left]):
            w[ls + i] = v
        rs = n * 3 // 4 - right // 2
        for i in range(ls + left, rs):
            w[i] = 1.0
        for i, v in enumerate(reversed(self.slopes[right])):
            w[rs + i] = v
        return w


def decode(data):
    """(rate, [samples of channel 0, ...]) of an Ogg Vorbis file's bytes."""
    packets, total = ogg_packets(data)
    if len(packets) < 3:
        raise VorbisError("fewer than three header packets")
    dec = Decoder(packets[0], packets[2])
    pcm = [[] for _ in range(dec.channels)]
    prev = None  # (blocksize, windowed output)
    for p in packets[3:]:
        got = dec.packet(p)
        if got is None:
            continue
        n, out = got
        if prev is not None:
            pn, pout = prev
            # The previous block's right quarter-point meets this block's
            # left one; samples from the previous centre to this centre are done.
            a0 = pn * 3 // 4 - n // 4
            for ch in range(dec.channels):
                po, cur = pout[ch], out[ch]
                dst = pcm[ch]
                dst.extend((po[k] if k < pn else 0.0) + (cur[k - a0] if k >= a0 else 0.0)
                           for k in range(pn // 2, a0 + n // 2))
        prev = (n, out)
    if total >= 0:
        pcm = [ch[:total] for ch in pcm]
    return dec.rate, pcm
