#!/usr/bin/env python3
"""A ClearCodec sender of [MS-RDPEGFX] 2.2.4.1 (CLEARCODEC_BITMAP, its residual, bands and
subcodec layers, the vertical-bar and short-vertical-bar caches and the glyph cache) with a model of
what a receiver draws.

Usage:
  clear.py sequence FILE   FILE is ignored. Prints "surface W H", then one line per message of a
                           sequence sent to one receiver: "msg X Y W H STREAM BGRX RGBX", where
                           STREAM is the bitmap in hex and BGRX / RGBX are the whole surface after
                           the message (initially every byte 0x5A) for the two pixel orders, in hex.
"""
import random
import struct
import sys

SURFACE_W, SURFACE_H = 96, 80
VBAR_ENTRIES, SHORT_VBAR_ENTRIES = 32768, 16384


def run_length(n):
    """CLEARCODEC run length factors: 1 byte, 0xFF then 2 bytes, 0xFFFF there then 4 bytes."""
    if n < 0xFF:
        return bytes([n])
    if n < 0xFFFF:
        return b"\xff" + struct.pack("<H", n)
    return b"\xff\xff\xff" + struct.pack("<I", n)


def rnd_colour(rng):
    return (rng.randrange(256), rng.randrange(256), rng.randrange(256))


class Receiver:
    """What a receiver holds: the surface in both pixel orders and the caches."""

    def __init__(self):
        self.canvas = {o: bytearray([0x5A] * SURFACE_W * SURFACE_H * 4) for o in ("bgr", "rgb")}
        self.vbars = {}
        self.short_vbars = {}
        self.vbar_cursor = 0
        self.short_cursor = 0
        self.glyphs = {}

    def put(self, x, y, bgr, alpha=None):
        b, g, r = bgr
        i = (y * SURFACE_W + x) * 4
        # Wire colours carry no alpha (0); NSCodec pixels keep theirs in blue-first order and
        # become opaque in red-first order.
        self.canvas["bgr"][i:i + 4] = bytes([b, g, r, 0 if alpha is None else alpha])
        self.canvas["rgb"][i:i + 4] = bytes([r, g, b, 0 if alpha is None else 0xFF])

    def block(self, order, x, y, w, h):
        c = self.canvas[order]
        return b"".join(bytes(c[((y + j) * SURFACE_W + x) * 4:((y + j) * SURFACE_W + x + w) * 4]) for j in range(h))

    def put_block(self, order, x, y, w, h, data):
        c = self.canvas[order]
        for j in range(h):
            i = ((y + j) * SURFACE_W + x) * 4
            c[i:i + w * 4] = data[j * w * 4:(j + 1) * w * 4]


class Message:
    """One CLEARCODEC_BITMAP for the rectangle (x, y, w, h), drawn into the receiver as it is built."""

    def __init__(self, rx, x, y, w, h):
        self.rx, self.x, self.y, self.w, self.h = rx, x, y, w, h
        self.residual = b""
        self.bands = b""
        self.subcodecs = b""

    # Residual layer: CLEARCODEC_RGB_RUN_SEGMENTs filling the rectangle row by row.
    def add_residual(self, runs):
        assert sum(n for _, n in runs) == self.w * self.h
        at = 0
        for colour, n in runs:
            self.residual += bytes(colour) + run_length(n)
            for _ in range(n):
                self.rx.put(self.x + at % self.w, self.y + at // self.w, colour)
                at += 1

    # Bands layer: CLEARCODEC_BAND with one vBar per column.
    def add_band(self, x_start, x_end, y_start, y_end, background, bars):
        assert len(bars) == x_end - x_start + 1 and x_end < self.w and y_end < self.h
        height = y_end - y_start + 1
        out = struct.pack("<HHHH", x_start, x_end, y_start, y_end) + bytes(background)
        for column, bar in zip(range(x_start, x_end + 1), bars):
            kind = bar[0]
            if kind == "hit":
                index = bar[1]
                out += struct.pack("<H", 0x8000 | index)
                pixels = self.rx.vbars[index]
                assert len(pixels) == height
            else:
                if kind == "miss":
                    y_on, short = bar[1], bar[2]
                    y_off = y_on + len(short)
                    assert y_on < 256 and y_off < 64
                    out += struct.pack("<H", y_on | y_off << 8) + b"".join(bytes(c) for c in short)
                    self.rx.short_vbars[self.rx.short_cursor] = list(short)
                    self.rx.short_cursor = (self.rx.short_cursor + 1) % SHORT_VBAR_ENTRIES
                else:  # "shorthit"
                    index, y_on = bar[1], bar[2]
                    out += struct.pack("<H", 0x4000 | index) + bytes([y_on])
                    short = self.rx.short_vbars.get(index, [])
                pixels = [background] * height
                for i, c in enumerate(short):
                    if y_on + i < height:
                        pixels[y_on + i] = c
                self.rx.vbars[self.rx.vbar_cursor] = pixels
                self.rx.vbar_cursor = (self.rx.vbar_cursor + 1) % VBAR_ENTRIES
            for i, c in enumerate(pixels):
                self.rx.put(self.x + column, self.y + y_start + i, c)
        self.bands += out

    # Subcodec layer: CLEARCODEC_SUBCODEC entries.
    def _subcodec(self, sx, sy, w, h, codec_id, data):
        self.subcodecs += struct.pack("<HHHHIB", sx, sy, w, h, len(data), codec_id) + data

    def add_raw(self, sx, sy, w, h, colours):
        assert sx + w <= self.w and sy + h <= self.h
        self._subcodec(sx, sy, w, h, 0, b"".join(bytes(c) for c in colours))
        for i, c in enumerate(colours):
            self.rx.put(self.x + sx + i % w, self.y + sy + i // w, c)

    def add_rlex(self, sx, sy, w, h, palette, segments):
        """segments: (start, stop, run): run times palette[start], then palette[start..stop]."""
        bits = max(1, (len(palette) - 1).bit_length())
        data = bytes([len(palette)]) + b"".join(bytes(c) for c in palette)
        pixels = []
        for start, stop, run in segments:
            depth = stop - start
            assert 0 <= depth and stop < len(palette) and (depth << bits) < 256
            data += bytes([stop | depth << bits]) + run_length(run)
            pixels += [palette[start]] * run + palette[start:stop + 1]
        assert len(pixels) == w * h
        self._subcodec(sx, sy, w, h, 2, data)
        for i, c in enumerate(pixels):
            self.rx.put(self.x + sx + i % w, self.y + sy + i // w, c)

    def add_nscodec(self, sx, sy, w, h, rng):
        """[MS-RDPNSC] bitmap with raw planes, colour loss level 1 and no subsampling, so the
        receiver's pixels follow from the plane values by the YCoCg inverse alone."""
        n = w * h
        luma = [rng.randrange(256) for _ in range(n)]
        co = [rng.randrange(256) for _ in range(n)]
        cg = [rng.randrange(256) for _ in range(n)]
        alpha = [rng.randrange(256) for _ in range(n)]
        data = struct.pack("<IIII", n, n, n, n) + bytes([1, 0, 0, 0])
        data += bytes(luma) + bytes(co) + bytes(cg) + bytes(alpha)
        self._subcodec(sx, sy, w, h, 1, data)
        clamp = lambda v: max(0, min(255, v))
        s8 = lambda v: v - 256 if v >= 128 else v
        for i in range(n):
            yy, o, g = luma[i], s8(co[i]), s8(cg[i])
            bgr = (clamp(yy - o - g), clamp(yy + g), clamp(yy + o - g))
            self.rx.put(self.x + sx + i % w, self.y + sy + i // w, bgr, alpha[i])

    def bytes(self, seq, flags=0, glyph_index=None):
        head = bytes([flags, seq])
        if glyph_index is not None:
            head += struct.pack("<H", glyph_index)
        if glyph_index is not None:
            for order in ("bgr", "rgb"):
                self.rx.glyphs.setdefault(glyph_index, {})[order] = self.rx.block(order, self.x, self.y, self.w, self.h)
        return head + struct.pack("<III", len(self.residual), len(self.bands), len(self.subcodecs)) + \
            self.residual + self.bands + self.subcodecs


def glyph_hit(rx, seq, index, x, y, w, h):
    for order in ("bgr", "rgb"):
        rx.put_block(order, x, y, w, h, rx.glyphs[index][order])
    return bytes([0x03, seq]) + struct.pack("<H", index)


def random_runs(rng, total, lengths):
    runs, left = [], total
    for n in lengths:
        runs.append((rnd_colour(rng), n))
        left -= n
    while left > 0:
        n = min(left, rng.randrange(1, 40))
        runs.append((rnd_colour(rng), n))
        left -= n
    return runs


def sequence():
    rng = random.Random(24)
    rx = Receiver()
    out = []

    def emit(m, stream):
        out.append((m.x, m.y, m.w, m.h, stream, bytes(rx.canvas["bgr"]), bytes(rx.canvas["rgb"])))

    # Residual runs in all three length forms that fit (254, 255 and 300 need 1, 3 and 3 bytes).
    m = Message(rx, 5, 4, 40, 30)
    m.add_residual(random_runs(rng, 40 * 30, [254, 255, 300, 1]))
    emit(m, m.bytes(0))

    # Bands: short-bar misses (one with yOn 10 and 5 pixels in a 20-high band, one longer than the
    # band), then a band of the same height using bar hits and short-bar hits with other yOn.
    m = Message(rx, 10, 8, 60, 52)
    misses = [("miss", 10, [rnd_colour(rng) for _ in range(5)]), ("miss", 0, [rnd_colour(rng) for _ in range(24)]),
              ("miss", 19, [rnd_colour(rng)]), ("miss", 3, [])]
    misses += [("miss", rng.randrange(20), [rnd_colour(rng) for _ in range(rng.randrange(1, 12))]) for _ in range(6)]
    m.add_band(0, 9, 0, 19, rnd_colour(rng), misses)
    hits = [("hit", 0), ("hit", 3), ("shorthit", 0, 2), ("shorthit", 1, 30), ("hit", 9), ("shorthit", 7, 0)]
    m.add_band(20, 25, 25, 44, rnd_colour(rng), hits)
    m.add_band(50, 50, 0, 51, rnd_colour(rng), [("miss", 40, [rnd_colour(rng) for _ in range(12)])])
    emit(m, m.bytes(1))

    # Subcodecs: raw, palette runs with 1, 2, 3, 5 and 127 colours, NSCodec with alpha.
    m = Message(rx, 0, 0, 96, 80)
    m.add_raw(3, 2, 7, 5, [rnd_colour(rng) for _ in range(35)])
    m.add_rlex(12, 2, 4, 3, [rnd_colour(rng)], [(0, 0, 11)])
    m.add_rlex(20, 2, 6, 2, [rnd_colour(rng) for _ in range(2)], [(0, 1, 3), (1, 1, 0), (0, 0, 5)])
    m.add_rlex(30, 2, 5, 5, [rnd_colour(rng) for _ in range(3)], [(0, 2, 10), (1, 1, 11)])
    m.add_rlex(40, 2, 20, 15, [rnd_colour(rng) for _ in range(5)], [(2, 4, 255), (0, 1, 40)])
    big = [rnd_colour(rng) for _ in range(127)]
    m.add_rlex(3, 20, 50, 20, big, [(125, 126, 300), (60, 60, 600), (3, 4, 95)])
    m.add_nscodec(60, 30, 9, 6, rng)
    emit(m, m.bytes(2))

    # All three layers in one message, stored as glyph 7, then drawn elsewhere by a glyph hit.
    m = Message(rx, 20, 20, 50, 40)
    m.add_residual(random_runs(rng, 50 * 40, []))
    m.add_band(2, 4, 1, 13, rnd_colour(rng), [("miss", 2, [rnd_colour(rng) for _ in range(4)]), ("shorthit", 0, 1),
                                               ("miss", 12, [rnd_colour(rng)])])
    m.add_raw(30, 30, 3, 2, [rnd_colour(rng) for _ in range(6)])
    m.add_nscodec(10, 20, 16, 3, rng)
    emit(m, m.bytes(3, flags=0x01, glyph_index=7))
    glyph = Message(rx, 40, 35, 50, 40)
    emit(glyph, glyph_hit(rx, 4, 7, 40, 35, 50, 40))

    # A cache reset: new bars go to index 0 again, while bar 3 and short bar 1 keep their pixels.
    m = Message(rx, 30, 2, 40, 30)
    rx.vbar_cursor, rx.short_cursor = 0, 0
    m.add_band(0, 3, 0, 19, rnd_colour(rng), [("hit", 3), ("shorthit", 1, 4),
                                               ("miss", 6, [rnd_colour(rng) for _ in range(3)]), ("shorthit", 0, 9)])
    m.add_band(6, 7, 0, 19, rnd_colour(rng), [("hit", 0), ("hit", 2)])
    emit(m, m.bytes(5, flags=0x04))
    return out, rx


def main():
    if sys.argv[1:2] != ["sequence"]:
        sys.exit(__doc__)
    print("surface %d %d" % (SURFACE_W, SURFACE_H))
    for x, y, w, h, stream, bgr, rgb in sequence()[0]:
        print("msg %d %d %d %d %s %s %s" % (x, y, w, h, stream.hex(), bgr.hex(), rgb.hex()))


if __name__ == "__main__":
    main()
