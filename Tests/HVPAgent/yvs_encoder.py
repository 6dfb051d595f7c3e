"""The agent's YVS encoder and its own float decoder of what it sends.

Written from the description of the format: frames are bit streams (most significant bit first)
of a 3-bit header (Huffman tables follow, a quantisation factor follows, empty the cache), the
tables and the factor, then tagged rectangles of 8x8 tiles, each a fill, a two-colour mask, a copy
of the tile to the left or above, a DCT block (Huffman coded like baseline JPEG, refined over
frames), a cache reference, a count restore or a skip run. Tag 2 ends the frame.

The encoder keeps the same state the receiving side keeps (tile records, the 50,000-entry
coefficient ring, the factor, the tables) and draws every frame into a float reconstruction
(inverse DCT and colour conversion in floating point), which is the reference a decoder's
pictures are compared with.
"""

import math

import numpy as np

# Tables of ITU-T T.81 annex K: bits (codes of lengths 1..16) and values.
DC_LUMA_BITS = [0, 1, 5, 1, 1, 1, 1, 1, 1, 0, 0, 0, 0, 0, 0, 0]
DC_CHROMA_BITS = [0, 3, 1, 1, 1, 1, 1, 1, 1, 1, 1, 0, 0, 0, 0, 0]
DC_VALUES = list(range(12))
AC_LUMA_BITS = [0, 2, 1, 3, 3, 2, 4, 3, 5, 5, 4, 4, 0, 0, 1, 0x7D]
AC_LUMA_VALUES = [
    0x01, 0x02, 0x03, 0x00, 0x04, 0x11, 0x05, 0x12, 0x21, 0x31, 0x41, 0x06, 0x13, 0x51, 0x61, 0x07,
    0x22, 0x71, 0x14, 0x32, 0x81, 0x91, 0xA1, 0x08, 0x23, 0x42, 0xB1, 0xC1, 0x15, 0x52, 0xD1, 0xF0,
    0x24, 0x33, 0x62, 0x72, 0x82, 0x09, 0x0A, 0x16, 0x17, 0x18, 0x19, 0x1A, 0x25, 0x26, 0x27, 0x28,
    0x29, 0x2A, 0x34, 0x35, 0x36, 0x37, 0x38, 0x39, 0x3A, 0x43, 0x44, 0x45, 0x46, 0x47, 0x48, 0x49,
    0x4A, 0x53, 0x54, 0x55, 0x56, 0x57, 0x58, 0x59, 0x5A, 0x63, 0x64, 0x65, 0x66, 0x67, 0x68, 0x69,
    0x6A, 0x73, 0x74, 0x75, 0x76, 0x77, 0x78, 0x79, 0x7A, 0x83, 0x84, 0x85, 0x86, 0x87, 0x88, 0x89,
    0x8A, 0x92, 0x93, 0x94, 0x95, 0x96, 0x97, 0x98, 0x99, 0x9A, 0xA2, 0xA3, 0xA4, 0xA5, 0xA6, 0xA7,
    0xA8, 0xA9, 0xAA, 0xB2, 0xB3, 0xB4, 0xB5, 0xB6, 0xB7, 0xB8, 0xB9, 0xBA, 0xC2, 0xC3, 0xC4, 0xC5,
    0xC6, 0xC7, 0xC8, 0xC9, 0xCA, 0xD2, 0xD3, 0xD4, 0xD5, 0xD6, 0xD7, 0xD8, 0xD9, 0xDA, 0xE1, 0xE2,
    0xE3, 0xE4, 0xE5, 0xE6, 0xE7, 0xE8, 0xE9, 0xEA, 0xF1, 0xF2, 0xF3, 0xF4, 0xF5, 0xF6, 0xF7, 0xF8,
    0xF9, 0xFA,
]
AC_CHROMA_BITS = [0, 2, 1, 2, 4, 4, 3, 4, 7, 5, 4, 4, 0, 1, 2, 0x77]
AC_CHROMA_VALUES = [
    0x00, 0x01, 0x02, 0x03, 0x11, 0x04, 0x05, 0x21, 0x31, 0x06, 0x12, 0x41, 0x51, 0x07, 0x61, 0x71,
    0x13, 0x22, 0x32, 0x81, 0x08, 0x14, 0x42, 0x91, 0xA1, 0xB1, 0xC1, 0x09, 0x23, 0x33, 0x52, 0xF0,
    0x15, 0x62, 0x72, 0xD1, 0x0A, 0x16, 0x24, 0x34, 0xE1, 0x25, 0xF1, 0x17, 0x18, 0x19, 0x1A, 0x26,
    0x27, 0x28, 0x29, 0x2A, 0x35, 0x36, 0x37, 0x38, 0x39, 0x3A, 0x43, 0x44, 0x45, 0x46, 0x47, 0x48,
    0x49, 0x4A, 0x53, 0x54, 0x55, 0x56, 0x57, 0x58, 0x59, 0x5A, 0x63, 0x64, 0x65, 0x66, 0x67, 0x68,
    0x69, 0x6A, 0x73, 0x74, 0x75, 0x76, 0x77, 0x78, 0x79, 0x7A, 0x82, 0x83, 0x84, 0x85, 0x86, 0x87,
    0x88, 0x89, 0x8A, 0x92, 0x93, 0x94, 0x95, 0x96, 0x97, 0x98, 0x99, 0x9A, 0xA2, 0xA3, 0xA4, 0xA5,
    0xA6, 0xA7, 0xA8, 0xA9, 0xAA, 0xB2, 0xB3, 0xB4, 0xB5, 0xB6, 0xB7, 0xB8, 0xB9, 0xBA, 0xC2, 0xC3,
    0xC4, 0xC5, 0xC6, 0xC7, 0xC8, 0xC9, 0xCA, 0xD2, 0xD3, 0xD4, 0xD5, 0xD6, 0xD7, 0xD8, 0xD9, 0xDA,
    0xE2, 0xE3, 0xE4, 0xE5, 0xE6, 0xE7, 0xE8, 0xE9, 0xEA, 0xF2, 0xF3, 0xF4, 0xF5, 0xF6, 0xF7, 0xF8,
    0xF9, 0xFA,
]
DEFAULT_TABLES = [
    (DC_LUMA_BITS, DC_VALUES),
    (AC_LUMA_BITS, AC_LUMA_VALUES),
    (DC_CHROMA_BITS, DC_VALUES),
    (AC_CHROMA_BITS, AC_CHROMA_VALUES),
]

# Annex K.1 and K.2, row-major.
LUMA_QUANT = [
    16, 11, 10, 16, 24, 40, 51, 61, 12, 12, 14, 19, 26, 58, 60, 55,
    14, 13, 16, 24, 40, 57, 69, 56, 14, 17, 22, 29, 51, 87, 80, 62,
    18, 22, 37, 56, 68, 109, 103, 77, 24, 35, 55, 64, 81, 104, 113, 92,
    49, 64, 78, 87, 103, 121, 120, 101, 72, 92, 95, 98, 112, 100, 103, 99,
]
CHROMA_QUANT = [17, 18, 24, 47, 99, 99, 99, 99, 18, 21, 26, 66, 99, 99, 99, 99,
                24, 26, 56, 99, 99, 99, 99, 99, 47, 66, 99, 99, 99, 99, 99, 99] + [99] * 32


def zigzag():
    """JPEG's zig-zag order as (row, column) of the row-major matrix."""
    order = []
    for s in range(15):
        cells = [(r, s - r) for r in range(8) if 0 <= s - r < 8]
        order.extend(cells if s % 2 else reversed(cells))
    return order


# Coding position -> block position 8u + v (u horizontal, v vertical frequency): the zig-zag walk
# with rows and columns exchanged, padded to 80 with the last position.
ORDER = [8 * u + v for (v, u) in zigzag()]
ORDER += [63] * 16

CACHE_ENTRIES = 50000


class BitWriter:
    def __init__(self):
        self.bits = []

    def put(self, value, count):
        for i in range(count - 1, -1, -1):
            self.bits.append((value >> i) & 1)

    def put_bytes(self, data):
        for byte in data:
            self.put(byte, 8)

    def finish(self):
        """The bytes, padded with zero bits, and one zero byte more so that a symbol near the end
        always has a full byte of lookahead."""
        bits = self.bits + [0] * (-len(self.bits) % 8)
        out = bytearray()
        for i in range(0, len(bits), 8):
            value = 0
            for bit in bits[i:i + 8]:
                value = value * 2 + bit
            out.append(value)
        out.append(0)
        return bytes(out)


def canonical_codes(bits, values):
    """symbol -> (code, length) by T.81 annex C."""
    codes = {}
    code = 0
    k = 0
    for length in range(1, 17):
        for _ in range(bits[length - 1]):
            codes.setdefault(values[k], (code, length))
            code += 1
            k += 1
        code <<= 1
    return codes


def category(value):
    magnitude = abs(value)
    size = 0
    while magnitude:
        size += 1
        magnitude >>= 1
    return size


def extra_bits(value, size):
    return value if value >= 0 else value + (1 << size) - 1


class HuffmanSet:
    def __init__(self, tables):
        self.tables = tables
        self.codes = [canonical_codes(bits, values) for bits, values in tables]

    def put_symbol(self, writer, table, symbol):
        code, length = self.codes[table][symbol]
        writer.put(code, length)

    def put_dc(self, writer, table, value):
        size = category(value)
        self.put_symbol(writer, table, size)
        if size:
            writer.put(extra_bits(value, size), size)

    def put_band(self, writer, table, block, first, end):
        """Coding positions first..end-1 of the block (by block position)."""
        values = [int(block[ORDER[k]]) for k in range(first, end)]
        last = max([i for i, v in enumerate(values) if v] or [-1])
        zeros = 0
        for i, value in enumerate(values[:last + 1]):
            if value == 0:
                zeros += 1
                continue
            while zeros >= 16:
                self.put_symbol(writer, table, 0xF0)
                zeros -= 16
            size = category(value)
            self.put_symbol(writer, table, (zeros << 4) | size)
            writer.put(extra_bits(value, size), size)
            zeros = 0
        if last + 1 < len(values):
            self.put_symbol(writer, table, 0x00)


def quant_tables(factor):
    def entry(base):
        return 2 * min(max((base >> 1) * factor, 16), 16384)
    return [entry(b) for b in LUMA_QUANT], [entry(b) for b in CHROMA_QUANT]


def idct_basis():
    """basis[u][x] = C(u) cos((2x + 1) u pi / 16)."""
    basis = np.zeros((8, 8))
    for u in range(8):
        c = 1 / math.sqrt(2) if u == 0 else 1.0
        for x in range(8):
            basis[u, x] = c * math.cos((2 * x + 1) * u * math.pi / 16)
    return basis


BASIS = idct_basis()


def wrap16(values):
    return ((np.asarray(values, dtype=np.int64) + 32768) % 65536) - 32768


def samples_of(coefficients, table):
    """4 x the orthonormal inverse DCT of the dequantised block (block position 8u + v), row-major
    by (y, x), in 1/64 units of a picture level."""
    d = wrap16(np.asarray(coefficients, dtype=np.int64) * np.asarray(table, dtype=np.int64)).reshape(8, 8)
    # d[u, v]: s(x, y) = sum_u sum_v Cu Cv d[u, v] cos_u(x) cos_v(y)
    s = BASIS.T @ d.T.astype(float) @ BASIS
    return np.clip(s, -32768, 32767)


def forward(levels, table):
    """Quantised coefficients (block position 8u + v) of 8x8 levels (row-major y, x) centred on 0."""
    if 0 in table:
        # As on the receiving side, the tables exist only once a factor other than 0 was sent.
        raise ValueError("a DCT tile of the source picture before any quantisation factor: "
                         "the stream sends a factor first")
    # f[u, v] = sum_x sum_y Cu Cv p[y, x] cos_u(x) cos_v(y) / 4
    f = (BASIS @ levels.astype(float).T @ BASIS.T) / 4.0
    d = np.rint(f.reshape(64) * 16.0 / np.asarray(table, dtype=float))
    return [int(v) for v in d]


def pixels_of(coefficients, luma_table, chroma_table):
    """The float reconstruction of a tile: 8x8x3 RGB levels."""
    y = samples_of(coefficients[0:64], luma_table) / 64.0 + 128.0
    cb = samples_of(coefficients[64:128], chroma_table) / 64.0
    cr = samples_of(coefficients[128:192], chroma_table) / 64.0
    rgb = np.stack([y + 1.402 * cr, y - 0.34414 * cb - 0.71414 * cr, y + 1.772 * cb], axis=-1)
    return np.clip(np.rint(rgb), 0, 255).astype(np.uint8)


def to_ycc(rgb):
    rgb = rgb.astype(float)
    r, g, b = rgb[..., 0], rgb[..., 1], rgb[..., 2]
    y = 0.299 * r + 0.587 * g + 0.114 * b - 128.0
    cb = -0.168736 * r - 0.331264 * g + 0.5 * b
    cr = 0.5 * r - 0.418688 * g - 0.081312 * b
    return y, cb, cr


class Record:
    def __init__(self):
        self.type = 0
        self.coefficients = [0] * 192
        self.cache_index = 0
        self.count = 0

    def copy(self):
        other = Record()
        other.type = self.type
        other.coefficients = list(self.coefficients)
        other.cache_index = self.cache_index
        other.count = self.count
        return other


class Encoder:
    """Codes frames and keeps the float reconstruction of what they draw."""

    def __init__(self, width, height):
        self.width = width
        self.height = height
        self.columns = (width + 7) // 8
        self.rows = (height + 7) // 8
        self.records = [Record() for _ in range(self.columns * self.rows)]
        self.cache = [None] * CACHE_ENTRIES
        self.cache_next = 0
        self.cache_valid = 0
        self.factor = 0
        self.luma_table = [0] * 64
        self.chroma_table = [0] * 64
        self.huffman = HuffmanSet(DEFAULT_TABLES)
        # The full coefficients each DCT tile was last coded towards, for its refinements.
        self.targets = {}
        # RGBA picture, and the tolerance of each pixel (0 exact, 2 for DCT reconstructions).
        self.picture = np.zeros((height, width, 4), dtype=np.uint8)
        self.tolerance = np.zeros((height, width), dtype=np.uint8)

    # State ------------------------------------------------------------------------------------

    def set_factor(self, factor):
        if factor == self.factor:
            return
        self.luma_table, self.chroma_table = quant_tables(factor)
        if self.factor != 0 and self.factor < factor:
            n = 0
            f = factor
            while f > self.factor:
                f >>= 1
                n += 1
            for record in self.records:
                if record.type in (7, 8):
                    record.coefficients = [int(c / (1 << n)) for c in record.coefficients]
        self.factor = factor

    def draw(self, x, y, rgb, tolerance, width=8, height=8):
        w = min(width, self.width - x, rgb.shape[1])
        h = min(height, self.height - y, rgb.shape[0])
        if w <= 0 or h <= 0:
            return
        self.picture[y:y + h, x:x + w, 0:3] = rgb[0:h, 0:w]
        self.picture[y:y + h, x:x + w, 3] = 255
        self.tolerance[y:y + h, x:x + w] = tolerance

    def copy_block(self, sx, sy, dx, dy):
        w = min(8, self.width - dx, self.width - sx)
        h = min(8, self.height - dy, self.height - sy)
        if w <= 0 or h <= 0:
            return
        self.picture[dy:dy + h, dx:dx + w] = self.picture[sy:sy + h, sx:sx + w].copy()
        self.tolerance[dy:dy + h, dx:dx + w] = self.tolerance[sy:sy + h, sx:sx + w].copy()

    def render(self, record, x, y, width, height):
        rgb = pixels_of(record.coefficients, self.luma_table, self.chroma_table)
        self.draw(x, y, rgb, 2, width, height)

    def store_cache(self, index, record):
        self.cache[index] = (list(record.coefficients), record.count)

    # Coding -----------------------------------------------------------------------------------

    def frame(self, spec, source=None):
        """Codes one frame as the dictionary describes it (see yvs_tool.py) and draws it."""
        writer = BitWriter()
        tables = spec.get("tables")
        writer.put(1 if tables is not None else 0, 1)
        writer.put(1 if "factor" in spec else 0, 1)
        writer.put(1 if spec.get("clear") else 0, 1)
        if tables is not None:
            sets = DEFAULT_TABLES if tables == "default" else [(t["bits"], t["values"]) for t in tables]
            for bits, values in sets:
                writer.put_bytes([0] + list(bits))
                writer.put_bytes((list(values) + [0] * 162)[:162])
            self.huffman = HuffmanSet(sets)
        if "factor" in spec:
            writer.put(spec["factor"], 6)
            self.set_factor(spec["factor"])
        if spec.get("clear"):
            self.cache_next = 0
            self.cache_valid = 0
        for rect in spec.get("rects", []):
            for _ in range(rect.get("repeat", 1)):
                writer.put(rect.get("tag", 0), 2)
                self.rect(writer, rect, source)
        writer.put(2, 2)
        return writer.finish()

    def rect(self, writer, rect, source):
        tx, ty, width, height = rect["x"], rect["y"], rect["w"], rect["h"]
        step = rect.get("step", 64)
        writer.put(tx, 13)
        writer.put(ty, 13)
        writer.put(width, 16)
        writer.put(height, 16)
        writer.put(step - 1, 6)
        columns = (width + 7) // 8
        rows = (height + 7) // 8
        tiles = rect.get("tiles")
        if tiles is None:
            tiles = [{"t": "dct", "new": 1}] * (columns * rows)
        # The tiles a skip run leaves out take no entry of the list.
        coded = iter(tiles)
        skip = 0
        for n in range(columns * rows):
            if skip > 0:
                skip -= 1
                continue
            tile = next(coded, None)
            if tile is None:
                raise ValueError("the rectangle has more tiles than the list")
            c, r = n % columns, n // columns
            x, y = tx * 8 + 8 * c, ty * 8 + 8 * r
            tw, th = min(width - 8 * c, 8), min(height - 8 * r, 8)
            skip = self.tile(writer, tile, x, y, tw, th, step, source)

    def tile(self, writer, tile, x, y, tw, th, step, source):
        """Codes one tile; answers the number of following tiles a skip run leaves out."""
        kind = tile["t"]
        index = (y // 8) * self.columns + x // 8
        record = self.records[index]
        if kind in ("black", "white"):
            writer.put(0 if kind == "black" else 1, 4)
            value = 0 if kind == "black" else 255
            self.draw(x, y, np.full((8, 8, 3), value, dtype=np.uint8), 0, tw, th)
            record.type = 0 if kind == "black" else 1
        elif kind == "fill":
            writer.put(2, 4)
            writer.put_bytes(tile["rgb"])
            self.draw(x, y, np.tile(np.array(tile["rgb"], dtype=np.uint8), (8, 8, 1)), 0, tw, th)
            record.type = 2
        elif kind in ("mask", "mask2"):
            a, b = ([0, 0, 0], [255, 255, 255]) if kind == "mask" else (tile["a"], tile["b"])
            writer.put(3 if kind == "mask" else 4, 4)
            if kind == "mask2":
                writer.put_bytes(a)
                writer.put_bytes(b)
            writer.put_bytes(tile["m"])
            rgb = np.zeros((8, 8, 3), dtype=np.uint8)
            for row in range(8):
                for column in range(8):
                    rgb[row, column] = b if (tile["m"][row] >> column) & 1 else a
            self.draw(x, y, rgb, 0)
            record.type = 3 if kind == "mask" else 4
        elif kind == "left":
            writer.put(5, 4)
            self.records[index] = self.records[index - 1].copy()
            self.copy_block(x - 8, y, x, y)
        elif kind == "above":
            writer.put(6, 4)
            self.records[index] = self.records[index - self.columns].copy()
            self.copy_block(x, y - 8, x, y)
        elif kind == "dct":
            writer.put(7, 4)
            self.dct(writer, tile, record, x, y, tw, th, step, source)
        elif kind == "cache":
            writer.put(8, 4)
            writer.put(tile["i"], 16)
            entry = self.cache[tile["i"]] if tile["i"] < self.cache_valid else None
            if entry is None:
                raise ValueError("cache reference %d of %d" % (tile["i"], self.cache_valid))
            record.coefficients, record.count = list(entry[0]), entry[1]
            record.cache_index = tile["i"]
            record.type = 8
            self.render(record, x, y, tw, th)
        elif kind == "count":
            writer.put(9, 4)
            entry = self.cache[record.cache_index]
            record.count = entry[1] if entry else 0
        elif kind == "skip":
            writer.put(10, 4)
            writer.put(tile["r"], 16)
            return (tile["r"] - 1) % 65536
        elif kind == "raw":
            writer.put(tile["type"], 4)
        else:
            raise ValueError("unknown tile " + kind)
        return 0

    def dct(self, writer, tile, record, x, y, tw, th, step, source):
        new = tile.get("new", 1)
        update = tile.get("update", 0)
        writer.put(new, 1)
        writer.put(update, 1)
        if "coef" in tile:
            target = [int(v) for v in tile["coef"]]
        elif new:
            target = self.coefficients_of(source, x, y)
        else:
            target = tile.get("target") or self.targets.get((x, y)) or record.coefficients
        if new:
            first, count = 1, step
            coefficients = [0] * 192
        else:
            first, count = record.count, min(record.count + step, 64)
            coefficients = list(record.coefficients)
        for block in range(3):
            dc_table, ac_table = (0, 1) if block == 0 else (2, 3)
            part = target[64 * block:64 * block + 64]
            if new:
                self.huffman.put_dc(writer, dc_table, part[0])
                coefficients[64 * block] = part[0]
            if count >= 2:
                self.huffman.put_band(writer, ac_table, part, first, count)
                for k in range(first, count):
                    coefficients[64 * block + ORDER[k]] = part[ORDER[k]]
        record.coefficients = coefficients
        record.count = count
        record.type = 7
        if new:
            self.targets[(x, y)] = target
            self.store_cache(self.cache_next, record)
            self.cache_valid = min(self.cache_valid + 1, CACHE_ENTRIES)
            self.cache_next = (self.cache_next + 1) % CACHE_ENTRIES
        if update:
            self.store_cache(record.cache_index, record)
        self.render(record, x, y, tw, th)

    def coefficients_of(self, source, x, y):
        """Quantised coefficients of the source picture's 8x8 block at (x, y), edge pixels
        repeated past the picture."""
        if source is None:
            raise ValueError("a DCT tile needs a coefficient list or a source picture")
        ys = np.clip(np.arange(y, y + 8), 0, source.shape[0] - 1)
        xs = np.clip(np.arange(x, x + 8), 0, source.shape[1] - 1)
        block = source[np.ix_(ys, xs)][..., 0:3]
        yy, cb, cr = to_ycc(block)
        return forward(yy, self.luma_table) + forward(cb, self.chroma_table) + forward(cr, self.chroma_table)
