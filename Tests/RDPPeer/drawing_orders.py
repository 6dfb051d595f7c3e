#!/usr/bin/env python3
"""A sender of RDP drawing orders written from [MS-RDPEGDI] 2.2.2.2 (primary drawing orders with
their field flags, bounds and delta coordinates; Cache Bitmap Revision 2 and Cache Glyph orders of
both revisions; the glyph fragments of 2.2.2.2.1.1.2.13), with a model of what a receiver draws
on a 32-bit surface.

Usage:
  drawing_orders.py scene       Prints "surface W H", then "orders COUNT HEX" (one orders update
                                body, the orders back to back) and "pixels HEX": the whole surface
                                after them as 3 bytes (red, green, blue) a pixel, rows from the
                                top. The surface starts black.
  drawing_orders.py glyph-runs  The same for glyph runs only (fragments, advances, fixed pitch,
                                FastIndex's opaque-rectangle flags, FastGlyph).
  drawing_orders.py records     One order of each primary type after another, each line
                                "record TYPE HEX FIELD=VALUE ...": the order's bytes and the
                                fields (by their record names) a receiver holds after it, with
                                what earlier orders of the type left.
"""
import struct
import sys

W, H = 64, 48

# Control flags (2.2.2.2.1.1.2)
STANDARD, SECONDARY, BOUNDS, TYPE_CHANGE, DELTA, ZERO_BOUNDS_DELTAS = 0x01, 0x02, 0x04, 0x08, 0x10, 0x20
ZERO_FIELD_BIT0, ZERO_FIELD_BIT1 = 0x40, 0x80

DSTBLT, PATBLT, SCRBLT, DRAWNINEGRID, MULTI_DRAWNINEGRID, LINETO = 0x00, 0x01, 0x02, 0x07, 0x08, 0x09
OPAQUERECT, SAVEBITMAP, MEMBLT, MEM3BLT, MULTI_DSTBLT, MULTI_PATBLT = 0x0A, 0x0B, 0x0D, 0x0E, 0x0F, 0x10
MULTI_SCRBLT, MULTI_OPAQUERECT, FASTINDEX, POLYGON_SC, POLYGON_CB = 0x11, 0x12, 0x13, 0x14, 0x15
POLYLINE, FASTGLYPH, ELLIPSE_SC, ELLIPSE_CB, GLYPHINDEX = 0x16, 0x18, 0x19, 0x1A, 0x1B

# Field tables: (field flag, name, kind). Kinds: c coordinate (1 signed byte as a delta, else
# 2 bytes), b byte, w 16-bit, i signed 16-bit, rgb 3 bytes red first, brush7 the 7 extra brush
# bytes, v1 / v2 a byte / 16-bit length and the bytes.
FIELDS = {
    DSTBLT: (1, [(0x01, "left", "c"), (0x02, "top", "c"), (0x04, "width", "c"), (0x08, "height", "c"),
                 (0x10, "rop", "b")]),
    PATBLT: (2, [(0x01, "left", "c"), (0x02, "top", "c"), (0x04, "width", "c"), (0x08, "height", "c"),
                 (0x10, "rop", "b"), (0x20, "back", "rgb"), (0x40, "fore", "rgb"), (0x80, "orgx", "b"),
                 (0x100, "orgy", "b"), (0x200, "style", "b"), (0x400, "hatch", "b"), (0x800, "extra", "brush7")]),
    SCRBLT: (1, [(0x01, "left", "c"), (0x02, "top", "c"), (0x04, "width", "c"), (0x08, "height", "c"),
                 (0x10, "rop", "b"), (0x20, "srcx", "c"), (0x40, "srcy", "c")]),
    OPAQUERECT: (1, [(0x01, "left", "c"), (0x02, "top", "c"), (0x04, "width", "c"), (0x08, "height", "c"),
                     (0x10, "red", "b"), (0x20, "green", "b"), (0x40, "blue", "b")]),
    MEMBLT: (2, [(0x01, "cache", "w"), (0x02, "left", "c"), (0x04, "top", "c"), (0x08, "width", "c"),
                 (0x10, "height", "c"), (0x20, "rop", "b"), (0x40, "srcx", "c"), (0x80, "srcy", "c"),
                 (0x100, "index", "w")]),
    MULTI_OPAQUERECT: (2, [(0x01, "left", "c"), (0x02, "top", "c"), (0x04, "width", "c"), (0x08, "height", "c"),
                           (0x10, "red", "b"), (0x20, "green", "b"), (0x40, "blue", "b"), (0x80, "count", "b"),
                           (0x100, "rects", "v2")]),
    FASTINDEX: (2, [(0x01, "cache", "b"), (0x02, "drawing", "w"), (0x04, "back", "rgb"), (0x08, "fore", "rgb"),
                    (0x10, "bkLeft", "c"), (0x20, "bkTop", "c"), (0x40, "bkRight", "c"), (0x80, "bkBottom", "c"),
                    (0x100, "opLeft", "c"), (0x200, "opTop", "c"), (0x400, "opRight", "c"),
                    (0x800, "opBottom", "c"), (0x1000, "x", "c"), (0x2000, "y", "c"), (0x4000, "data", "v1")]),
    GLYPHINDEX: (3, [(0x01, "cache", "b"), (0x02, "accel", "b"), (0x04, "charInc", "b"), (0x08, "redundant", "b"),
                     (0x10, "back", "rgb"), (0x20, "fore", "rgb"), (0x40, "bkLeft", "i"), (0x80, "bkTop", "i"),
                     (0x100, "bkRight", "i"), (0x200, "bkBottom", "i"), (0x400, "opLeft", "i"),
                     (0x800, "opTop", "i"), (0x1000, "opRight", "i"), (0x2000, "opBottom", "i"),
                     (0x4000, "orgx", "b"), (0x8000, "orgy", "b"), (0x10000, "style", "b"),
                     (0x20000, "hatch", "b"), (0x40000, "extra", "brush7"), (0x80000, "x", "i"),
                     (0x100000, "y", "i"), (0x200000, "data", "v1")]),
}
FIELDS[FASTGLYPH] = FIELDS[FASTINDEX]
RECT4 = [(0x01, "left", "c"), (0x02, "top", "c"), (0x04, "width", "c"), (0x08, "height", "c")]
BRUSH = ["orgx", "orgy", "style", "hatch", "extra"]


def brush_fields(first):
    kinds = ["b", "b", "b", "b", "brush7"]
    return [(first << i, n, k) for i, (n, k) in enumerate(zip(BRUSH, kinds))]


FIELDS.update({
    DRAWNINEGRID: (1, [(0x01, "srcLeft", "c"), (0x02, "srcTop", "c"), (0x04, "srcRight", "c"),
                       (0x08, "srcBottom", "c"), (0x10, "bitmapId", "w")]),
    MULTI_DRAWNINEGRID: (1, [(0x01, "srcLeft", "c"), (0x02, "srcTop", "c"), (0x04, "srcRight", "c"),
                             (0x08, "srcBottom", "c"), (0x10, "bitmapId", "w"), (0x20, "count", "b"),
                             (0x40, "rects", "v2")]),
    LINETO: (2, [(0x01, "backMode", "w"), (0x02, "xStart", "c"), (0x04, "yStart", "c"), (0x08, "xEnd", "c"),
                 (0x10, "yEnd", "c"), (0x20, "back", "rgb"), (0x40, "rop2", "b"), (0x80, "penStyle", "b"),
                 (0x100, "penWidth", "b"), (0x200, "pen", "rgb")]),
    SAVEBITMAP: (1, [(0x01, "position", "u32"), (0x02, "left", "c"), (0x04, "top", "c"), (0x08, "right", "c"),
                     (0x10, "bottom", "c"), (0x20, "operation", "b")]),
    MEM3BLT: (3, [(0x01, "cache", "w"), (0x02, "left", "c"), (0x04, "top", "c"), (0x08, "width", "c"),
                  (0x10, "height", "c"), (0x20, "rop", "b"), (0x40, "srcx", "c"), (0x80, "srcy", "c"),
                  (0x100, "back", "rgb"), (0x200, "fore", "rgb")] + brush_fields(0x400) + [(0x8000, "index", "w")]),
    MULTI_DSTBLT: (1, RECT4 + [(0x10, "rop", "b"), (0x20, "count", "b"), (0x40, "rects", "v2")]),
    MULTI_PATBLT: (2, RECT4 + [(0x10, "rop", "b"), (0x20, "back", "rgb"), (0x40, "fore", "rgb")] +
                   brush_fields(0x80) + [(0x1000, "count", "b"), (0x2000, "rects", "v2")]),
    MULTI_SCRBLT: (2, RECT4 + [(0x10, "rop", "b"), (0x20, "srcx", "c"), (0x40, "srcy", "c"), (0x80, "count", "b"),
                               (0x100, "rects", "v2")]),
    POLYGON_SC: (1, [(0x01, "xStart", "c"), (0x02, "yStart", "c"), (0x04, "rop2", "b"), (0x08, "fill", "b"),
                     (0x10, "colour", "rgb"), (0x20, "count", "b"), (0x40, "points", "v1")]),
    POLYGON_CB: (2, [(0x01, "xStart", "c"), (0x02, "yStart", "c"), (0x04, "rop2", "b"), (0x08, "fill", "b"),
                     (0x10, "back", "rgb"), (0x20, "fore", "rgb")] + brush_fields(0x40) +
                 [(0x800, "count", "b"), (0x1000, "points", "v1")]),
    POLYLINE: (1, [(0x01, "xStart", "c"), (0x02, "yStart", "c"), (0x04, "rop2", "b"), (0x08, "brushCache", "w"),
                   (0x10, "pen", "rgb"), (0x20, "count", "b"), (0x40, "points", "v1")]),
    ELLIPSE_SC: (1, [(0x01, "left", "c"), (0x02, "top", "c"), (0x04, "right", "c"), (0x08, "bottom", "c"),
                     (0x10, "rop2", "b"), (0x20, "fill", "b"), (0x40, "colour", "rgb")]),
    ELLIPSE_CB: (2, [(0x01, "left", "c"), (0x02, "top", "c"), (0x04, "right", "c"), (0x08, "bottom", "c"),
                     (0x10, "rop2", "b"), (0x20, "fill", "b"), (0x40, "back", "rgb"), (0x80, "fore", "rgb")] +
                 brush_fields(0x100)),
})


def two_byte_unsigned(v):
    """TWO_BYTE_UNSIGNED_ENCODING: 7 bits, or 15 bits with the high bit of the first byte set."""
    return bytes([v]) if v < 0x80 else bytes([0x80 | v >> 8, v & 0xFF])


def two_byte_signed(v):
    """TWO_BYTE_SIGNED_ENCODING: a sign bit (0x40) and 6 bits, or 14 bits with 0x80 set."""
    sign, mag = (0x40, -v) if v < 0 else (0, v)
    return bytes([sign | mag]) if mag < 0x40 else bytes([0x80 | sign | mag >> 8, mag & 0xFF])


def four_byte_unsigned(v):
    """FOUR_BYTE_UNSIGNED_ENCODING: the byte count less one in the top two bits."""
    n = 1 if v < 0x40 else 2 if v < 0x4000 else 3 if v < 0x400000 else 4
    raw = v.to_bytes(n, "big")
    return bytes([raw[0] | (n - 1) << 6]) + raw[1:]


def glyph_bytes(cx, cy):
    cb = (cx + 7) // 8 * cy
    return cb + (-cb % 4)


def delta_rects(rects):
    """DELTA_RECTS_FIELD: 4 zero bits per rectangle (left, top, width, height), then the values
    not flagged: left and top as deltas from the rectangle before, width and height whole (a
    zero bit repeats the previous rectangle's)."""
    zero = bytearray((len(rects) + 1) // 2)
    body = b""
    prev = (0, 0, 0, 0)
    for i, r in enumerate(rects):
        deltas = (r[0] - prev[0], r[1] - prev[1], r[2] if r[2] != prev[2] else 0, r[3] if r[3] != prev[3] else 0)
        for k, d in enumerate(deltas):
            if d == 0:
                zero[i // 2] |= 0x80 >> ((i % 2) * 4 + k)
            else:
                body += delta_value(d)
        prev = r
    return bytes(zero) + body


def delta_points(points):
    """DELTA_PTS_FIELD: 2 zero bits per point (x, y), then the non-zero deltas, each point
    relative to the one before."""
    zero = bytearray((len(points) + 3) // 4)
    body = b""
    for i, (x, y) in enumerate(points):
        for k, d in enumerate((x, y)):
            if d == 0:
                zero[i // 4] |= 0x80 >> ((i % 4) * 2 + k)
            else:
                body += delta_value(d)
    return bytes(zero) + body


def delta_value(d):
    """A delta of DELTA_RECTS and DELTA_PTS: 7-bit signed, or 15-bit signed with 0x80 set."""
    if -64 <= d < 64:
        return bytes([d & 0x7F])
    return bytes([0x80 | (d >> 8) & 0x7F, d & 0xFF])


class Sender:
    """Orders of one stream; the primary order state (type, fields, bounds) lives here as the
    receiver keeps it, so unchanged fields are left out and coordinates go as deltas."""

    def __init__(self):
        self.orders = []
        self.last_type = None
        self.fields = {}

    def primary(self, kind, bounds=None, delta_ok=True, **values):
        count, table = FIELDS[kind]
        old = self.fields.setdefault(kind, {})
        flags, body = 0, []
        coords = [(n, v) for (_, n, k) in table if k == "c" for v in [values.get(n)] if v is not None]
        delta = delta_ok and all(-128 <= v - old.get(n, 0) < 128 for n, v in coords) and bool(coords)
        for bit, name, k in table:
            if name not in values or (name in old and old[name] == values[name] and k != "v1" and k != "v2"):
                continue
            v = values[name]
            flags |= bit
            if k == "c":
                body.append(struct.pack("<b", v - old.get(name, 0)) if delta else struct.pack("<h", v))
            elif k == "b":
                body.append(bytes([v]))
            elif k == "w":
                body.append(struct.pack("<H", v))
            elif k == "u32":
                body.append(struct.pack("<I", v))
            elif k == "i":
                body.append(struct.pack("<h", v))
            elif k == "rgb":
                body.append(bytes([v >> 16 & 0xFF, v >> 8 & 0xFF, v & 0xFF]))
            elif k == "brush7":
                body.append(bytes(v))
            elif k == "v1":
                body.append(bytes([len(v)]) + v)
            elif k == "v2":
                body.append(struct.pack("<H", len(v)) + v)
            old[name] = v
        control = STANDARD | (DELTA if delta else 0)
        head = b""
        if kind != self.last_type:
            control |= TYPE_CHANGE
            head = bytes([kind])
            self.last_type = kind
        field_bytes = flags.to_bytes(count, "little")
        zeros = 0
        while zeros < count and field_bytes[count - 1 - zeros] == 0:
            zeros += 1
        control |= (ZERO_FIELD_BIT0 if zeros & 1 else 0) | (ZERO_FIELD_BIT1 if zeros & 2 else 0)
        bounds_bytes = b""
        if bounds is not None:
            control |= BOUNDS
            # Absolute bounds each time: the description byte names all four.
            bounds_bytes = bytes([0x0F]) + struct.pack("<4h", *bounds)
        self.orders.append(bytes([control]) + head + field_bytes[:count - zeros] + bounds_bytes + b"".join(body))

    def secondary(self, order_type, extra_flags, body):
        """The secondary order header: orderLength counts from 13 bytes short of the whole order."""
        whole = 6 + len(body)
        self.orders.append(struct.pack("<BhHB", STANDARD | SECONDARY, whole - 13, extra_flags, order_type) + body)

    def cache_bitmap_v2(self, cache_id, index, width, height, rows_bgrx):
        """An uncompressed 32-bit bitmap (TS_CACHE_BITMAP_REV2, type 4), rows sent bottom-up."""
        flags = cache_id | 6 << 3 | 0x08 << 7  # 32 bpp, no compression header
        data = b"".join(reversed(rows_bgrx))
        body = two_byte_unsigned(width) + two_byte_unsigned(height) + four_byte_unsigned(len(data))
        self.secondary(4, flags, body + two_byte_unsigned(index) + data)

    def cache_glyphs(self, cache_id, glyphs, rev2=False, unicode=None):
        """Cache Glyph (type 3): glyphs are (index, x, y, cx, cy, rows of bits). With a text of one
        character a glyph, CG_GLYPH_UNICODE_PRESENT (0x0010 of the extra flags in both revisions)
        and the characters after the glyphs."""
        characters = b""
        if unicode is not None:
            assert len(unicode) == len(glyphs)
            characters = unicode.encode("utf-16-le")
        present = 0x0010 if unicode is not None else 0
        if rev2:
            body = b""
            for index, x, y, cx, cy, rows in glyphs:
                body += bytes([index]) + two_byte_signed(x) + two_byte_signed(y)
                body += two_byte_unsigned(cx) + two_byte_unsigned(cy) + glyph_data(cx, cy, rows)
            self.secondary(3, cache_id | present | len(glyphs) << 8, body + characters)
            return
        body = bytes([cache_id, len(glyphs)])
        for index, x, y, cx, cy, rows in glyphs:
            body += struct.pack("<HhhHH", index, x, y, cx, cy) + glyph_data(cx, cy, rows)
        self.secondary(3, present, body + characters)

    def alternate(self, order_type, body):
        """An alternate secondary order: the type in the top six bits of the control byte, the class
        TS_SECONDARY (0x02) in the low two, no length."""
        self.orders.append(bytes([order_type << 2 | SECONDARY]) + body)

    def hex(self):
        return b"".join(self.orders).hex()


def glyph_data(cx, cy, rows):
    raw = b"".join(bytes(r) for r in rows)
    assert len(raw) == (cx + 7) // 8 * cy
    return raw + bytes(glyph_bytes(cx, cy) - len(raw))


class Surface:
    """What the receiver shows: (r, g, b) per pixel."""

    def __init__(self):
        self.px = [[(0, 0, 0)] * W for _ in range(H)]
        self.clip = None

    def put(self, x, y, c):
        if not (0 <= x < W and 0 <= y < H):
            return
        if self.clip and not (self.clip[0] <= x <= self.clip[2] and self.clip[1] <= y <= self.clip[3]):
            return
        self.px[y][x] = c

    def fill(self, x, y, w, h, c):
        for j in range(y, y + h):
            for i in range(x, x + w):
                self.put(i, j, c)

    def hex(self):
        return b"".join(bytes(c) for row in self.px for c in row).hex()


def fast_place(bk, op, x, y):
    """FastIndex and FastGlyph: an opBottom of -32768 makes opTop flags naming the sides taken from
    the background (0x01 bottom, 0x02 right, 0x04 top, 0x08 left); an opLeft or opRight of 0 is the
    background's; an x or y of -32768 is the background's left or top."""
    l, t, r, b = op
    if b == -32768:
        flags = t
        b = bk[3] if flags & 0x01 else b
        r = bk[2] if flags & 0x02 else r
        t = bk[1] if flags & 0x04 else t
        l = bk[0] if flags & 0x08 else l
    l = l or bk[0]
    r = r or bk[2]
    return (l, t, r, b), bk[0] if x == -32768 else x, bk[1] if y == -32768 else y


def rgb(v):
    return (v >> 16 & 0xFF, v >> 8 & 0xFF, v & 0xFF)


class Glyphs:
    """The receiver's glyph caches and fragments, and the walk of a run
    (2.2.2.2.1.1.2.13: 0xFF stores the bytes of the run so far as a fragment, 0xFE replays one;
    with ulCharInc 0 and no fixed advance each index is followed by its advance)."""

    def __init__(self, surface):
        self.surface = surface
        self.cache = {}
        self.fragments = {}

    def store(self, cache_id, glyphs):
        for index, x, y, cx, cy, rows in glyphs:
            self.cache[(cache_id, index)] = (x, y, cx, cy, rows)

    def draw_at(self, cache_id, index, x, y, colour):
        g = self.cache.get((cache_id, index))
        if not g:
            return
        gx, gy, cx, cy, rows = g
        for j in range(cy):
            for i in range(cx):
                if rows[j][i // 8] & (0x80 >> (i % 8)):
                    self.surface.put(x + gx + i, y + gy + j, colour)
        return cx

    def walk(self, data, cache_id, char_inc, accel, pen, colour):
        advances = char_inc == 0 and not accel & 0x20
        at = 0
        while at < len(data):
            b = data[at]
            if b == 0xFF:
                self.fragments[data[at + 1]] = data[:data[at + 2]]
                data, at = data[at + 3:], 0
            elif b == 0xFE:
                used = 2
                if advances and at + 2 < len(data):
                    self.move(pen, accel, data[at + 2])
                    used = 3
                self.walk(self.fragments[data[at + 1]], cache_id, char_inc, accel, pen, colour)
                data, at = data[at + used:], 0
            else:
                if advances:
                    adv = data[at + 1]
                    at += 1
                    if adv & 0x80:
                        adv = data[at + 1] | data[at + 2] << 8
                        at += 2
                    self.move(pen, accel, adv)
                cx = self.draw_at(cache_id, b, pen[0], pen[1], colour)
                if accel & 0x20 and cx:
                    pen[0] += cx
                at += 1

    @staticmethod
    def move(pen, accel, adv):
        pen[1 if accel & 0x04 else 0] += adv

    def run(self, data, cache_id, char_inc, accel, back, fore, x, y, bk, op):
        """The opaque rectangle (left, top, right, bottom; right and bottom exclusive) is filled in
        the fore colour when it has an area; the glyphs are drawn in the back colour."""
        if op[2] > op[0] and op[3] > op[1]:
            self.surface.fill(op[0], op[1], op[2] - op[0], op[3] - op[1], rgb(fore))
        self.walk(bytes(data), cache_id, char_inc, accel, [x, y], rgb(back))


# Glyph bits, one row a list of bytes, most significant bit on the left.
GLYPH_A = (1, 0, -5, 5, 5, [[0x20], [0x50], [0xF8], [0x88], [0x88]])
GLYPH_B = (2, 1, -5, 4, 5, [[0xE0], [0x90], [0xE0], [0x90], [0xE0]])
GLYPH_C = (3, 0, -4, 9, 3, [[0xFF, 0x80], [0x80, 0x80], [0xFF, 0x80]])
GLYPH_BAR = (7, 0, 0, 2, 6, [[0xC0]] * 6)


def scene():
    s, out = Sender(), Surface()
    glyphs = Glyphs(out)
    # Fills: the first carries every field, the next ones only what changed, as deltas.
    s.primary(OPAQUERECT, left=2, top=3, width=20, height=10, red=0x11, green=0x22, blue=0x33)
    out.fill(2, 3, 20, 10, (0x11, 0x22, 0x33))
    s.primary(OPAQUERECT, left=30, top=3, width=20, height=10, red=0x11, green=0x22, blue=0xC0)
    out.fill(30, 3, 20, 10, (0x11, 0x22, 0xC0))
    s.primary(OPAQUERECT, left=300, top=3, width=20, height=10, red=0x11, green=0x22, blue=0xC0)
    s.primary(OPAQUERECT, left=40, top=30, width=20, height=10, red=0xEE, green=0x22, blue=0xC0)
    out.fill(40, 30, 20, 10, (0xEE, 0x22, 0xC0))
    # Bounds hold for one order.
    s.primary(OPAQUERECT, bounds=(44, 32, 47, 35), left=0, top=0, width=64, height=48, red=1, green=2, blue=3)
    out.clip = (44, 32, 47, 35)
    out.fill(0, 0, 64, 48, (1, 2, 3))
    out.clip = None
    s.primary(MULTI_OPAQUERECT, left=0, top=0, width=1, height=1, red=0x80, green=0x40, blue=0x20,
              count=3, rects=delta_rects([(1, 20, 4, 4), (7, 20, 4, 4), (7, 26, 10, 2)]))
    for r in [(1, 20, 4, 4), (7, 20, 4, 4), (7, 26, 10, 2)]:
        out.fill(*r, (0x80, 0x40, 0x20))
    # Solid pattern copy, whiteness, a screen-to-screen copy.
    s.primary(PATBLT, left=20, top=16, width=6, height=6, rop=0xF0, back=0x000000, fore=0x00FF00, orgx=0, orgy=0,
              style=0, hatch=0)
    out.fill(20, 16, 6, 6, (0x00, 0xFF, 0x00))
    s.primary(DSTBLT, left=27, top=16, width=3, height=5, rop=0xFF)
    out.fill(27, 16, 3, 5, (0xFF, 0xFF, 0xFF))
    s.primary(SCRBLT, left=56, top=16, width=8, height=8, rop=0xCC, srcx=18, srcy=14)
    copy = [[out.px[14 + j][18 + i] for i in range(8)] for j in range(8)]
    for j in range(8):
        for i in range(8):
            out.put(56 + i, 16 + j, copy[j][i])
    # A cached bitmap blitted twice.
    rows = [bytes(b for i in range(6) for b in (i * 40, j * 50, 0xA0, 0)) for j in range(4)]
    s.cache_bitmap_v2(1, 5, 6, 4, rows)
    s.primary(MEMBLT, cache=1, left=10, top=40, width=6, height=4, rop=0xCC, srcx=0, srcy=0, index=5)
    s.primary(MEMBLT, cache=1, left=30, top=42, width=4, height=3, rop=0xCC, srcx=2, srcy=1, index=5)
    for (dx, dy, w, h, sx, sy) in [(10, 40, 6, 4, 0, 0), (30, 42, 4, 3, 2, 1)]:
        for j in range(h):
            for i in range(w):
                px = rows[sy + j][(sx + i) * 4:(sx + i) * 4 + 3]
                out.put(dx + i, dy + j, (px[2], px[1], px[0]))
    # Text: a glyph run with advances, stored as a fragment and replayed.
    s.cache_glyphs(2, [GLYPH_A, GLYPH_B])
    glyphs.store(2, [GLYPH_A, GLYPH_B])
    data = [1, 0, 2, 6, 0xFF, 9, 4, 0xFE, 9, 10]
    s.primary(GLYPHINDEX, cache=2, accel=0, charInc=0, redundant=0, back=0xFFFF00, fore=0x202060, bkLeft=2,
              bkTop=14, bkRight=40, bkBottom=20, opLeft=2, opTop=14, opRight=40, opBottom=20, orgx=0, orgy=0,
              style=0, hatch=0, x=3, y=19, data=bytes(data))
    glyphs.run(data, 2, 0, 0, 0xFFFF00, 0x202060, 3, 19, (2, 14, 40, 20), (2, 14, 40, 20))
    return s, out


def glyph_runs():
    s, out = Sender(), Surface()
    glyphs = Glyphs(out)
    s.cache_glyphs(4, [GLYPH_A, GLYPH_B, GLYPH_C], rev2=True)
    glyphs.store(4, [GLYPH_A, GLYPH_B, GLYPH_C])
    s.cache_glyphs(5, [GLYPH_BAR], rev2=True)
    glyphs.store(5, [GLYPH_BAR])
    # Advances of one byte and of three (0x80, then 16 bits), a fragment with its advance.
    runs = [
        dict(cache=4, accel=0, charInc=0, data=[1, 0, 2, 0x80, 0x07, 0x00, 3, 6, 0xFF, 1, 6, 0xFE, 1, 4],
             x=1, y=8, back=0xFF0000, fore=0x0000FF, bk=(0, 2, 64, 10), op=(0, 2, 64, 10)),
        # Fixed pitch (ulCharInc 4): no advance bytes; the pen stays.
        dict(cache=4, accel=0, charInc=4, data=[1, 2, 3], x=2, y=18, back=0x00FF00, fore=0, bk=(0, 12, 20, 20),
             op=(0, 0, 0, 0)),
        # Glyphs advanced by their own widths.
        dict(cache=4, accel=0x20, charInc=0, data=[3, 1, 2, 3], x=24, y=18, back=0xFFFFFF, fore=0,
             bk=(20, 12, 64, 20), op=(0, 0, 0, 0)),
        # Vertical text.
        dict(cache=5, accel=0x04, charInc=0, data=[7, 0, 7, 8, 7, 8], x=60, y=22, back=0x8080FF, fore=0,
             bk=(58, 22, 64, 46), op=(0, 0, 0, 0)),
    ]
    for r in runs:
        bk, op = r["bk"], r["op"]
        s.primary(GLYPHINDEX, cache=r["cache"], accel=r["accel"], charInc=r["charInc"], redundant=0, back=r["back"],
                  fore=r["fore"], bkLeft=bk[0], bkTop=bk[1], bkRight=bk[2], bkBottom=bk[3], opLeft=op[0],
                  opTop=op[1], opRight=op[2], opBottom=op[3], orgx=0, orgy=0, style=0, hatch=0, x=r["x"],
                  y=r["y"], data=bytes(r["data"]))
        glyphs.run(r["data"], r["cache"], r["charInc"], r["accel"], r["back"], r["fore"], r["x"], r["y"], bk, op)
    # FastIndex: opBottom -32768 makes opTop flags; 0x0F takes every side from the background.
    # fDrawing: ulCharInc in the low byte, flAccel in the high one.
    s.primary(FASTINDEX, cache=4, drawing=0x0000, back=0x10E010, fore=0x303030, bkLeft=4, bkTop=26, bkRight=30,
              bkBottom=34, opLeft=1, opTop=0x0F, opRight=1, opBottom=-32768, x=6, y=32, data=bytes([2, 0, 1, 6]))
    op, x, y = fast_place((4, 26, 30, 34), (1, 0x0F, 1, -32768), 6, 32)
    assert op == (4, 26, 30, 34)
    glyphs.run([2, 0, 1, 6], 4, 0, 0, 0x10E010, 0x303030, x, y, (4, 26, 30, 34), op)
    # FastGlyph: the glyph travels with the order and is cached under its index.
    fast = (9, 0, -3, 3, 3, [[0xA0], [0x40], [0xA0]])
    body = bytes([9]) + two_byte_signed(0) + two_byte_signed(-3) + two_byte_unsigned(3) + two_byte_unsigned(3)
    s.primary(FASTGLYPH, cache=6, drawing=0x0000, back=0xFF00FF, fore=0x000000, bkLeft=40, bkTop=36, bkRight=50,
              bkBottom=44, opLeft=0, opTop=0, opRight=0, opBottom=0, x=44, y=42,
              data=body + glyph_data(3, 3, fast[5]))
    glyphs.store(6, [fast])
    op, x, y = fast_place((40, 36, 50, 44), (0, 0, 0, 0), 44, 42)
    glyphs.run([9, 0], 6, 0, 0, 0xFF00FF, 0, x, y, (40, 36, 50, 44), op)
    # FastGlyph with one byte of data draws the cached glyph again; x -32768 is the background's left.
    s.primary(FASTGLYPH, x=-32768, data=bytes([9]))
    op, x, y = fast_place((40, 36, 50, 44), (0, 0, 0, 0), -32768, 42)
    glyphs.run([9, 0], 6, 0, 0, 0xFF00FF, 0, x, y, (40, 36, 50, 44), op)
    return s, out


def records():
    """(kind, fields sent, fields the receiver then holds). Colours are held as the three wire
    bytes, red lowest; brush styles with 0x80 name a cached brush whose index is the hatch byte."""
    s = Sender()
    rects3 = [(5, 6, 7, 8), (-3, 10, 7, 8), (100, 10, 2, 3)]  # left/top deltas, repeated sizes
    pts = [(10, 0), (0, -10), (-1, 63), (-16368, 200)]
    table = [
        (DSTBLT, dict(left=1, top=2, width=300, height=4, rop=0x55),
         dict(nLeftRect=1, nTopRect=2, nWidth=300, nHeight=4, bRop=0x55)),
        (DSTBLT, dict(left=-5, top=2, width=300, height=4, rop=0x55), dict(nLeftRect=-5, nWidth=300)),
        (PATBLT, dict(left=10, top=20, width=30, height=40, rop=0xF0, back=0x123456, fore=0xABCDEF, orgx=1,
                      orgy=2, style=0x81, hatch=9),
         dict(nLeftRect=10, nHeight=40, bRop=0xF0, backColor=0x563412, foreColor=0xEFCDAB, brush_x=1, brush_y=2,
              brush_style=0x81, brush_bpp=1, brush_index=9)),
        (PATBLT, dict(style=0x84, hatch=3), dict(brush_style=0x84, brush_bpp=16, brush_index=3, nLeftRect=10)),
        (PATBLT, dict(style=3, hatch=0xAA, extra=[1, 2, 3, 4, 5, 6, 7]),
         dict(brush_style=3, brush_hatch=0xAA, brush_row0=0xAA, brush_row1=7, brush_row7=1)),
        (SCRBLT, dict(left=1, top=2, width=3, height=4, rop=0xCC, srcx=-100, srcy=200),
         dict(nLeftRect=1, nXSrc=-100, nYSrc=200, bRop=0xCC)),
        (DRAWNINEGRID, dict(srcLeft=1, srcTop=2, srcRight=30, srcBottom=40, bitmapId=7),
         dict(srcLeft=1, srcRight=30, srcBottom=40, bitmapId=7)),
        (MULTI_DRAWNINEGRID, dict(srcLeft=2, srcTop=3, srcRight=4, srcBottom=5, bitmapId=8, count=3,
                                  rects=delta_rects(rects3)),
         dict(srcLeft=2, bitmapId=8, nDeltaEntries=3)),
        (LINETO, dict(backMode=1, xStart=10, yStart=20, xEnd=-30, yEnd=400, back=0x010203, rop2=13, penStyle=0,
                      penWidth=1, pen=0xFF0000),
         dict(backMode=1, nXStart=10, nYStart=20, nXEnd=-30, nYEnd=400, backColor=0x030201, bRop2=13, penWidth=1,
              penColor=0x0000FF)),
        (OPAQUERECT, dict(left=1, top=2, width=3, height=4, red=5, green=6, blue=7),
         dict(nLeftRect=1, nTopRect=2, nWidth=3, nHeight=4, color=0x070605)),
        (OPAQUERECT, dict(green=0xEE), dict(nLeftRect=1, color=0x07EE05)),
        (SAVEBITMAP, dict(position=0x12345678, left=1, top=2, right=300, bottom=4, operation=1),
         dict(savedBitmapPosition=0x12345678, nLeftRect=1, nRightRect=300, operation=1)),
        (MEMBLT, dict(cache=0x0102, left=1, top=2, width=3, height=4, rop=0xCC, srcx=5, srcy=6, index=0x7FFF),
         dict(cacheId=2, colorIndex=1, nLeftRect=1, nXSrc=5, nYSrc=6, cacheIndex=0x7FFF)),
        (MEMBLT, dict(left=2), dict(cacheId=2, colorIndex=0, nLeftRect=2)),
        (MEM3BLT, dict(cache=0x0003, left=1, top=2, width=3, height=4, rop=0xB8, srcx=5, srcy=6, back=0x0000FF,
                       fore=0x00FF00, orgx=0, orgy=0, style=0, hatch=0, index=9),
         dict(cacheId=3, nLeftRect=1, bRop=0xB8, backColor=0xFF0000, foreColor=0x00FF00, cacheIndex=9)),
        (MULTI_DSTBLT, dict(left=1, top=1, width=1, height=1, rop=0x00, count=3, rects=delta_rects(rects3)),
         dict(numRectangles=3, r1_left=5, r1_top=6, r1_width=7, r1_height=8, r2_left=-3, r2_top=10, r2_width=7,
              r2_height=8, r3_left=100, r3_top=10, r3_width=2, r3_height=3)),
        (MULTI_PATBLT, dict(left=0, top=0, width=5, height=5, rop=0xF0, back=0, fore=0x445566, orgx=0, orgy=0,
                            style=0, hatch=0, count=3, rects=delta_rects(rects3)),
         dict(bRop=0xF0, foreColor=0x665544, numRectangles=3, r3_left=100, r3_width=2)),
        (MULTI_SCRBLT, dict(left=0, top=0, width=5, height=5, rop=0xCC, srcx=7, srcy=8, count=3,
                            rects=delta_rects(rects3)),
         dict(nXSrc=7, nYSrc=8, numRectangles=3, r2_left=-3, r2_height=8)),
        (MULTI_OPAQUERECT, dict(left=0, top=0, width=1, height=1, red=1, green=2, blue=3, count=50,
                                rects=delta_rects([(i, i, 1, 1) for i in range(50)])),
         dict(numRectangles=50, color=0x030201, r45_left=44, r45_top=44, r45_width=1)),
        (POLYGON_SC, dict(xStart=100, yStart=100, rop2=13, fill=1, colour=0x0A0B0C, count=4,
                          points=delta_points(pts)),
         dict(xStart=100, yStart=100, bRop2=13, fillMode=1, brushColor=0x0C0B0A, numPoints=4, p1_x=10, p1_y=0,
              p2_x=0, p2_y=-10, p3_x=-1, p3_y=63, p4_x=-16368, p4_y=200)),
        (POLYGON_CB, dict(xStart=1, yStart=2, rop2=6, fill=2, back=0x112233, fore=0x445566, orgx=0, orgy=0,
                          style=0, hatch=0, count=4, points=delta_points(pts)),
         dict(xStart=1, yStart=2, bRop2=6, fillMode=2, backColor=0x332211, numPoints=4, p4_x=-16368)),
        (POLYLINE, dict(xStart=100, yStart=100, rop2=13, pen=0xFFFFFF, count=4, points=delta_points(pts)),
         dict(xStart=100, yStart=100, bRop2=13, penColor=0xFFFFFF, numPoints=4, p1_x=10, p2_y=-10, p3_y=63)),
        (ELLIPSE_SC, dict(left=1, top=2, right=30, bottom=40, rop2=13, fill=1, colour=0x000080),
         dict(leftRect=1, topRect=2, rightRect=30, bottomRect=40, bRop2=13, fillMode=1, color=0x800000)),
        (ELLIPSE_CB, dict(left=1, top=2, right=30, bottom=40, rop2=13, fill=1, back=1, fore=2, orgx=0, orgy=0,
                          style=0x81, hatch=4),
         dict(leftRect=1, bottomRect=40, backColor=0x010000, foreColor=0x020000, brush_bpp=1, brush_index=4)),
        (FASTINDEX, dict(cache=3, drawing=0x0102, back=1, fore=2, bkLeft=1, bkTop=2, bkRight=300, bkBottom=4,
                         opLeft=0, opTop=0x0F, opRight=0, opBottom=-32768, x=-32768, y=7, data=bytes([1, 2, 3])),
         dict(cacheId=3, ulCharInc=2, flAccel=1, bkLeft=1, bkRight=300, opTop=0x0F, opBottom=-32768, x=-32768,
              y=7, cbData=3)),
        (FASTGLYPH, dict(cache=4, drawing=0, back=1, fore=2, bkLeft=1, bkTop=2, bkRight=3, bkBottom=4, opLeft=0,
                         opTop=0, opRight=0, opBottom=0, x=5, y=6, data=bytes([0x77])),
         dict(cacheId=4, cbData=1, data0=0x77)),
        (FASTGLYPH, dict(data=bytes([3]) + two_byte_signed(-2) + two_byte_signed(0x123) + two_byte_unsigned(9) +
                         two_byte_unsigned(2) + bytes([0xFF, 0x80, 0x7F, 0x00])),
         dict(cbData=10, glyph_cacheIndex=3, glyph_x=-2, glyph_y=0x123, glyph_cx=9, glyph_cy=2, glyph_cb=4)),
        (GLYPHINDEX, dict(cache=5, accel=3, charInc=0, redundant=1, back=0x010203, fore=0x040506, bkLeft=1,
                          bkTop=2, bkRight=3, bkBottom=4, opLeft=5, opTop=6, opRight=7, opBottom=8, orgx=0, orgy=0,
                          style=0, hatch=0, x=0xFFF0, y=2, data=bytes([0xAB, 0xCD])),
         dict(cacheId=5, flAccel=3, fOpRedundant=1, backColor=0x030201, opBottom=8, x=0xFFF0, y=2, cbData=2,
              data0=0xAB)),
    ]
    lines = []
    for kind, sent, held in table:
        if "x" in sent and sent["x"] == 0xFFF0:
            sent = dict(sent, x=-16)  # GlyphIndex x and y go as 16 bits, held unsigned
        s.primary(kind, **sent)
        lines.append((kind, s.orders[-1], held))
    # Bounds: absolute left (0x11: left absolute, top as a delta), then a delta of 0xFF.
    return lines


def main():
    what = sys.argv[1] if len(sys.argv) > 1 else "scene"
    if what == "records":
        for kind, data, held in records():
            print(f"record {kind} {data.hex()} " + " ".join(f"{k}={v}" for k, v in held.items()))
        return
    s, out = {"scene": scene, "glyph-runs": glyph_runs}[what]()
    print(f"surface {W} {H}")
    print(f"orders {len(s.orders)} {s.hex()}")
    print(f"pixels {out.hex()}")


if __name__ == "__main__":
    main()
