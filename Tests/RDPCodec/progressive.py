#!/usr/bin/env python3
"""The progressive codec of [MS-RDPEGFX] 2.2.4.2 (RFX_PROGRESSIVE): a sender that codes chosen
wavelet coefficients of 64 x 64 tiles as a first pass and upgrade passes, and a second, separate
receiver written at coefficient level (block parser, RLGR1, LL3 differences, shifts by bit
position, SRL and raw upgrade bits, the reduce-extrapolate inverse wavelet with divisions that
truncate toward zero, and the single-precision colour conversion).

Usage:
  progressive.py passes FILE   FILE is ignored. Prints "surface W H", then for each message of a
                               sequence "msg STREAM" and one line "tile COLUMN ROW PIXELS" for each
                               tile the receiver lists after it (grid order, pixels B, G, R, 0xFF
                               in hex), and last "full COLUMN ROW PIXELS" for the tiles decoded at
                               full quality in one pass.
  progressive.py idwt FILE      FILE is ignored. Prints for each of a few sets of coefficients,
                               loud ones whose wavelet sums leave 16 bits among them, a line
                               "idwt NAME COEFFICIENTS SAMPLES": the 4096 coefficients and the
                               4096 samples of the inverse wavelet, 16-bit little-endian in hex.
"""
import os
import random
import struct
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import rlgr  # noqa: E402  (RLGR of [MS-RDPRFX], shared with the RemoteFX tests)

SURFACE_W, SURFACE_H = 200, 100

# Bands in coefficient order: name, first coefficient, width, height.
BANDS = [("HL1", 0, 31, 33), ("LH1", 1023, 33, 31), ("HH1", 2046, 31, 31),
         ("HL2", 3007, 16, 17), ("LH2", 3279, 17, 16), ("HH2", 3551, 16, 16),
         ("HL3", 3807, 8, 9), ("LH3", 3879, 9, 8), ("HH3", 3951, 8, 8), ("LL3", 4015, 9, 9)]
# Order of the ten 4-bit values of a quantisation set on the wire.
QUANT_ORDER = ["LL3", "HL3", "LH3", "HH3", "HL2", "LH2", "HH2", "HL1", "LH1", "HH1"]


def s16(v):
    v &= 0xFFFF
    return v - 0x10000 if v >= 0x8000 else v


def sat16(v):
    return max(-32768, min(32767, v))


def pack_quant(q):
    """q maps band names to 4-bit values; 5 bytes, low nibble first."""
    v = [q[n] for n in QUANT_ORDER]
    return bytes(v[2 * i] | v[2 * i + 1] << 4 for i in range(5))


def unpack_quant(b):
    v = []
    for byte in b:
        v += [byte & 15, byte >> 4]
    return dict(zip(QUANT_ORDER, v))


def block(kind, body):
    return struct.pack("<HI", kind, 6 + len(body)) + body


# The sender ---------------------------------------------------------------------------------

class SrlWriter:
    """Simplified run-length values: a 0 bit for a run of 1 << k zeros (kp += 4), a 1 bit and a
    k-bit count for a shorter run ended by a value; a value is its sign bit and its magnitude in
    unary (magnitude - 1 one bits and a 0, the 0 left out at the largest magnitude the bit count
    allows); kp -= 6 after it; k = kp / 8, kp within 0..80."""

    def __init__(self, bits):
        self.bits, self.kp, self.zeros = bits, 8, 0

    def value(self, v, num_bits):
        if v == 0:
            self.zeros += 1
            return
        while self.zeros >= 1 << (self.kp // 8):
            self.bits.value(0, 1)
            self.zeros -= 1 << (self.kp // 8)
            self.kp = min(self.kp + 4, 80)
        k = self.kp // 8
        self.bits.value(1, 1)
        self.bits.value(self.zeros, k)
        self.zeros = 0
        self.bits.value(1 if v < 0 else 0, 1)
        mag, largest = abs(v), (1 << num_bits) - 1
        self.bits.value((1 << (mag - 1)) - 1, mag - 1)
        if mag < largest:
            self.bits.value(0, 1)
        self.kp = max(self.kp - 6, 0)

    def finish(self):
        while self.zeros > 0:  # a full run may pass the last coefficient
            self.bits.value(0, 1)
            self.zeros -= 1 << (self.kp // 8)
            self.kp = min(self.kp + 4, 80)


def bit_pos(quant, prog):
    return {n: quant[n] + prog[n] for n in QUANT_ORDER}


class SenderTile:
    """The full-precision coefficients of a tile and what the receiver holds of them so far."""

    def __init__(self, column, row, coefficients):
        self.column, self.row, self.c = column, row, coefficients  # three lists of 4096
        self.sign = [[0] * 4096 for _ in range(3)]
        self.bitpos = None

    def first(self, bitpos):
        streams = []
        for comp in range(3):
            values = [0] * 4096
            for name, off, w, h in BANDS:
                s = bitpos[comp][name] - 1
                for i in range(off, off + w * h):
                    c = self.c[comp][i]
                    values[i] = c >> s if name == "LL3" else (1 if c > 0 else -1) * (abs(c) >> s)
            self.sign[comp] = list(values)
            ll3 = values[4015:]
            values[4015:] = [ll3[0]] + [ll3[i] - ll3[i - 1] for i in range(1, 81)]
            streams.append(rlgr.encode(1, values))
        self.bitpos = bitpos
        return streams

    def upgrade(self, bitpos, extra_srl_byte=False):
        parts = []
        for comp in range(3):
            srl_bits, raw_bits = rlgr.Writer(), rlgr.Writer()
            srl = SrlWriter(srl_bits)
            for name, off, w, h in BANDS:
                old, new = self.bitpos[comp][name], bitpos[comp][name]
                n = old - new
                assert n >= 0
                if n == 0:
                    continue
                mask = (1 << n) - 1
                for i in range(off, off + w * h):
                    c = self.c[comp][i]
                    if name == "LL3":
                        raw_bits.value((c >> (new - 1)) & mask, n)
                    elif self.sign[comp][i] != 0:
                        raw_bits.value((abs(c) >> (new - 1)) & mask, n)
                    else:
                        v = (1 if c > 0 else -1) * ((abs(c) >> (new - 1)) & mask)
                        srl.value(v, n)
                        if v:
                            self.sign[comp][i] = v
            srl.finish()
            srl_data = srl_bits.data() + (b"\x00" if extra_srl_byte and comp == 0 else b"")
            parts += [srl_data, raw_bits.data()]
        self.bitpos = bitpos
        return parts


def tile_simple(idx, column, row, flags, streams):
    return block(0xCCC5, bytes(idx) + struct.pack("<HHBHHHH", column, row, flags, *map(len, streams), 0) +
                 b"".join(streams))


def tile_first(idx, column, row, flags, quality, streams):
    return block(0xCCC6, bytes(idx) + struct.pack("<HHBBHHHH", column, row, flags, quality, *map(len, streams), 0) +
                 b"".join(streams))


def tile_upgrade(idx, column, row, quality, parts):
    return block(0xCCC7, bytes(idx) + struct.pack("<HHB6H", column, row, quality, *map(len, parts)) + b"".join(parts))


def region(rects, quants, progs, tiles):
    data = b"".join(tiles)
    body = struct.pack("<BHBBBHI", 64, len(rects), len(quants), len(progs), 0, len(tiles), len(data))
    body += b"".join(struct.pack("<HHHH", *r) for r in rects)
    body += b"".join(pack_quant(q) for q in quants)
    body += b"".join(bytes([quality]) + pack_quant(y) + pack_quant(cb) + pack_quant(cr) for quality, y, cb, cr in progs)
    return block(0xCCC4, body + data)


def frame(blocks, sync=False):
    head = block(0xCCC0, struct.pack("<IH", 0xCACCACCA, 0x0100)) + block(0xCCC3, struct.pack("<BHB", 0, 64, 0)) \
        if sync else b""
    return head + block(0xCCC1, struct.pack("<IH", 1, 1)) + b"".join(blocks) + block(0xCCC2, b"")


def picture_coefficients(rng, seed_level):
    """Smooth lowest band, sparse high bands, finer levels smaller."""
    comps = []
    for comp in range(3):
        c = [0] * 4096
        base = rng.randrange(-1500, 1500) if comp == 0 else rng.randrange(-600, 600)
        for name, off, w, h in BANDS:
            for j in range(h):
                for i in range(w):
                    k = off + j * w + i
                    if name == "LL3":
                        c[k] = base + (i - 4) * rng.randrange(-90, 90) + (j - 4) * seed_level * 20
                    else:
                        scale = {"1": 120, "2": 260, "3": 420}[name[2]]
                        c[k] = rng.randrange(-scale, scale) if rng.random() < 0.3 else 0
        comps.append(c)
    return comps


def uniform(v):
    return {n: v for n in QUANT_ORDER}


def sequence():
    rng = random.Random(24)
    q0 = uniform(6)
    q1 = dict(uniform(6), HL1=8, LH1=8, HH1=9, HH2=7)
    p0 = dict(uniform(3), LL3=2, HL1=5, LH1=5, HH1=5)
    p1 = dict(uniform(1), HH1=2)
    zero = uniform(0)
    progs = [(20, p0, p0, p0), (60, p1, p1, zero), (100, zero, zero, zero)]
    tiles = {(0, 0): SenderTile(0, 0, picture_coefficients(rng, 1)),
             (1, 0): SenderTile(1, 0, picture_coefficients(rng, 2)),
             (3, 1): SenderTile(3, 1, picture_coefficients(rng, 3))}
    t00, t10, t31 = tiles[(0, 0)], tiles[(1, 0)], tiles[(3, 1)]
    idx10 = [0, 1, 0]  # tile (1, 0) takes the coarser set for blue chroma
    bp = lambda idx, prog: [bit_pos([q0, q1][idx[c]], progs[prog][1 + c]) for c in range(3)]
    bp_full = lambda idx: [dict([q0, q1][i]) for i in idx]
    rects = [(0, 0, 128, 64), (192, 64, 8, 36)]
    messages = []
    # First passes at quality 0 for two tiles; the third tile in one pass at full quality.
    messages.append(frame([region(rects, [q0, q1], progs, [
        tile_first([0, 0, 0], 0, 0, 0, 0, t00.first(bp([0, 0, 0], 0))),
        tile_first(idx10, 1, 0, 0, 0, t10.first(bp(idx10, 0))),
        tile_simple([0, 0, 0], 3, 1, 0, t31.first(bp_full([0, 0, 0]))),
    ])], sync=True))
    # Two upgrades; the first carries a spare SRL byte.
    messages.append(frame([region(rects[:1], [q0, q1], progs, [
        tile_upgrade([0, 0, 0], 0, 0, 1, t00.upgrade(bp([0, 0, 0], 1), extra_srl_byte=True)),
        tile_upgrade(idx10, 1, 0, 1, t10.upgrade(bp(idx10, 1))),
    ])]))
    diff = SenderTile(3, 1, [[rng.randrange(-2, 3) if rng.random() < 0.1 else 0 for _ in range(4096)]
                             for _ in range(3)])
    messages.append(frame([region(rects, [q0, q1], progs, [
        tile_upgrade([0, 0, 0], 0, 0, 2, t00.upgrade(bp([0, 0, 0], 2))),
        tile_upgrade(idx10, 1, 0, 2, t10.upgrade(bp(idx10, 2))),
        tile_first([0, 0, 0], 3, 1, 1, 2, diff.first(bp([0, 0, 0], 2))),
    ])]))
    full = []
    for key, idx in (((0, 0), [0, 0, 0]), ((1, 0), idx10)):
        t = tiles[key]
        full.append((key, frame([region([(0, 0, 64, 64)], [q0, q1], progs, [
            tile_simple(idx, key[0], key[1], 0, SenderTile(*key, t.c).first(bp_full(idx)))])], sync=True)))
    return messages, full


# The receiver -------------------------------------------------------------------------------

def f32(x):
    return struct.unpack("<f", struct.pack("<f", x))[0]


def channel(v):
    v = int(v)  # truncation toward zero
    if s16(v) < 0:
        return 0
    if v > 8191:
        return 255
    return v >> 5


def to_pixels(planes):
    out = bytearray()
    c1, c2, c3, c4 = f32(1.402525), f32(0.343730), f32(0.714401), f32(1.769905)
    for i in range(4096):
        luma = f32(f32(planes[0][i] + 4096) + 16.0)
        cb, cr = float(planes[1][i]), float(planes[2][i])
        red = f32(luma + f32(c1 * cr))
        green = f32(f32(luma - f32(c2 * cb)) - f32(c3 * cr))
        blue = f32(luma + f32(c4 * cb))
        out += bytes([channel(blue), channel(green), channel(red), 0xFF])
    return bytes(out)


def idwt_line(low, high):
    """Reduce-extrapolate 1-D inverse; len(low) is len(high) + 1 or + 2."""
    def half(v):
        return int(v / 2) if v >= 0 else -((-v) // 2)
    nl, nh = len(low), len(high)
    x = [0] * (nl + nh)
    x[0] = low[0] - high[0]
    for j in range(nh - 1):
        x[2 * j + 2] = low[j + 1] - half(high[j] + high[j + 1])
        x[2 * j + 1] = 2 * high[j] + half(x[2 * j] + x[2 * j + 2])
    n = nh
    if nl == nh + 2:
        x[2 * n] = low[n] - half(high[n - 1])
        x[2 * n - 1] = 2 * high[n - 1] + half(x[2 * n - 2] + x[2 * n])
        x[2 * n + 1] = half(x[2 * n] + low[n + 1])
    else:
        x[2 * n] = low[n] - high[n - 1]
        x[2 * n - 1] = 2 * high[n - 1] + half(x[2 * n - 2] + x[2 * n])
    return [s16(v) for v in x]


def idwt_level(c, off, nl, nh):
    n = nl + nh
    hl = c[off:off + nl * nh]
    lh = c[off + nl * nh:off + 2 * nl * nh]
    hh = c[off + 2 * nl * nh:off + 2 * nl * nh + nh * nh]
    ll = c[off + 2 * nl * nh + nh * nh:off + n * n]
    rows = [idwt_line(ll[r * nl:(r + 1) * nl], hl[r * nh:(r + 1) * nh]) for r in range(nl)]
    rows += [idwt_line(lh[r * nl:(r + 1) * nl], hh[r * nh:(r + 1) * nh]) for r in range(nh)]
    cols = [idwt_line([rows[r][k] for r in range(nl)], [rows[nl + r][k] for r in range(nh)]) for k in range(n)]
    c[off:off + n * n] = [cols[k][r] for r in range(n) for k in range(n)]


def idwt(coefficients):
    c = list(coefficients)
    idwt_level(c, 3807, 9, 8)
    idwt_level(c, 3007, 17, 16)
    idwt_level(c, 0, 33, 31)
    return c


class SrlReader:
    def __init__(self, reader):
        self.r, self.kp, self.zeros, self.value_next = reader, 8, 0, False

    def next(self, num_bits):
        if self.zeros:
            self.zeros -= 1
            return 0
        k = self.kp // 8
        if not self.value_next:
            if self.r.bit() == 0:
                self.zeros = (1 << k) - 1
                self.kp = min(self.kp + 4, 80)
                return 0
            self.value_next = True
            self.zeros = self.r.value(k)
            if self.zeros:
                self.zeros -= 1
                return 0
        self.value_next = False
        negative = self.r.bit()
        mag = 1
        while mag < (1 << num_bits) - 1 and self.r.bit():
            mag += 1
        self.kp = max(self.kp - 6, 0)
        return -mag if negative else mag


class ReceiverTile:
    def __init__(self):
        self.current = [[0] * 4096 for _ in range(3)]
        self.sign = [[0] * 4096 for _ in range(3)]
        self.bitpos = None
        self.pixels = None


class Receiver:
    def __init__(self, width, height):
        self.gw, self.gh = width // 64 + 1, height // 64 + 1
        self.tiles = {}
        self.full = {n: 0 for n in QUANT_ORDER}

    def decode(self, data):
        at, listed = 0, None
        while len(data) - at > 5:
            kind, length = struct.unpack_from("<HI", data, at)
            body = data[at + 6:at + length]
            at += length
            if kind == 0xCCC4:
                listed = self.region(body)
        assert at == len(data)
        return listed

    def region(self, body):
        _, nrects, nquant, nprog, _, ntiles, size = struct.unpack_from("<BHBBBHI", body, 0)
        at = 12
        rects = [struct.unpack_from("<HHHH", body, at + 8 * i) for i in range(nrects)]
        at += 8 * nrects
        quants = [unpack_quant(body[at + 5 * i:at + 5 * i + 5]) for i in range(nquant)]
        at += 5 * nquant
        progs = []
        for i in range(nprog):
            b = body[at + 16 * i:at + 16 * i + 16]
            progs.append([unpack_quant(b[1:6]), unpack_quant(b[6:11]), unpack_quant(b[11:16])])
        at += 16 * nprog
        data = body[at:at + size]
        p = 0
        while len(data) - p > 5:
            kind, length = struct.unpack_from("<HI", data, p)
            self.tile(kind, data[p + 6:p + length], quants, progs)
            p += length
        left = min(r[0] // 64 for r in rects)
        top = min(r[1] // 64 for r in rects)
        right = max((r[0] + r[2] + 63) // 64 for r in rects)
        bottom = max((r[1] + r[3] + 63) // 64 for r in rects)
        return [(c, r, self.tiles[(c, r)].pixels) for r in range(self.gh) for c in range(self.gw)
                if (c, r) in self.tiles and left <= c <= right and top <= r <= bottom]

    def tile(self, kind, b, quants, progs):
        qy, qcb, qcr, column, row = struct.unpack_from("<BBBHH", b, 0)
        t = self.tiles.setdefault((column, row), ReceiverTile())
        if kind == 0xCCC7:
            quality = b[7]
            lengths = struct.unpack_from("<6H", b, 8)
            at, parts = 20, []
            for n in lengths:
                parts.append(b[at:at + n])
                at += n
        else:
            flags = b[7]
            quality = b[8] if kind == 0xCCC6 else 0xFF
            at = 9 if kind == 0xCCC6 else 8
            lengths = struct.unpack_from("<4H", b, at)
            at += 8
            parts = []
            for n in lengths:
                parts.append(b[at:at + n])
                at += n
        prog = [self.full] * 3 if quality == 0xFF else progs[quality]
        bitpos = [{n: quants[q][n] + prog[c][n] for n in QUANT_ORDER} for c, q in enumerate((qy, qcb, qcr))]
        if kind == 0xCCC7:
            for c in range(3):
                self.upgrade(t, c, bitpos[c], parts[2 * c], parts[2 * c + 1])
        else:
            for c in range(3):
                self.first(t, c, bitpos[c], parts[c], flags & 1)
        t.bitpos = bitpos
        t.pixels = to_pixels([idwt(t.current[c]) for c in range(3)])

    def first(self, t, c, bitpos, stream, difference):
        values = rlgr.decode(1, stream, 4096)
        values += [0] * (4096 - len(values))
        t.sign[c] = list(values)
        for i in range(4016, 4096):
            values[i] = s16(values[i] + values[i - 1])
        for name, off, w, h in BANDS:
            s = bitpos[name] - 1
            for i in range(off, off + w * h):
                values[i] = s16(values[i] << s)
        if difference:
            values = [sat16(a + b) for a, b in zip(values, t.current[c])]
        t.current[c] = values

    def upgrade(self, t, c, bitpos, srl_data, raw_data):
        srl_bits, raw_bits = rlgr.Reader(srl_data), rlgr.Reader(raw_data)
        srl = SrlReader(srl_bits)
        cur, sign = t.current[c], t.sign[c]
        for name, off, w, h in BANDS:
            n = t.bitpos[c][name] - bitpos[name]
            s = bitpos[name] - 1
            if n == 0:
                continue
            for i in range(off, off + w * h):
                if name == "LL3" or sign[i] != 0:
                    raw = raw_bits.value(n)
                    cur[i] = s16(cur[i] + ((-raw if sign[i] < 0 and name != "LL3" else raw) << s))
                else:
                    v = srl.next(n)
                    cur[i] = s16(cur[i] + (v << s))
                    if v:
                        sign[i] = v
        srl_used = (srl_bits.pos + 7) // 8
        if len(srl_data) * 8 - srl_used * 8 == 8:
            srl_used += 1
        assert srl_used == len(srl_data) and (raw_bits.pos + 7) // 8 == len(raw_data)


def loud_coefficients():
    """Coefficient sets around and past the range where every wavelet sum fits 16 bits."""
    rng = random.Random(31)
    sets = []
    # Every value within -8192..8191, the ends included: the sums of the later steps leave it.
    edge = [rng.choice([-8192, 8191]) if rng.random() < 0.2 else rng.randrange(-8192, 8192) for _ in range(4096)]
    sets.append(("edge", edge))
    # High bands at -8192 under a lowest band at 8191, where the sums just fit, and at 8192, where
    # they do not.
    sets += [("low at %d" % v, [-8192] * 4015 + [v] * 81) for v in (8191, 8192)]
    sets.append(("loud", [rng.randrange(-32768, 32768) for _ in range(4096)]))
    # Small values with one loud one in the first level's bands: only that level's sums leave 16 bits.
    one = [rng.randrange(-300, 300) for _ in range(4096)]
    one[1500] = -32768
    sets.append(("one loud", one))
    # A loud lowest band under quiet others: the coarsest level's outputs feed the next ones.
    low = [rng.randrange(-200, 200) for _ in range(4096)]
    low[4015:] = [rng.choice([-1, 1]) * rng.randrange(12000, 32768) for _ in range(81)]
    sets.append(("loud LL3", low))
    return sets


def s16_hex(values):
    return struct.pack("<%dh" % len(values), *values).hex()


def main():
    if sys.argv[1:2] == ["idwt"]:
        for name, c in loud_coefficients():
            print("idwt %s %s %s" % (name.replace(" ", "_"), s16_hex(c), s16_hex(idwt(c)[:4096])))
        return
    if sys.argv[1:2] != ["passes"]:
        sys.exit(__doc__)
    messages, full = sequence()
    print("surface %d %d" % (SURFACE_W, SURFACE_H))
    rx = Receiver(SURFACE_W, SURFACE_H)
    for m in messages:
        print("msg " + m.hex())
        for column, row, pixels in rx.decode(m):
            print("tile %d %d %s" % (column, row, pixels.hex()))
    for (column, row), m in full:
        listed = Receiver(SURFACE_W, SURFACE_H).decode(m)
        print("full %d %d %s" % (column, row, listed[0][2].hex()))


if __name__ == "__main__":
    main()
