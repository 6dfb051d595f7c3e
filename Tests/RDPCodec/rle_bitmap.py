#!/usr/bin/env python3
"""Interleaved RLE bitmap streams (RLE_BITMAP_STREAM of [MS-RDPBCGR] 2.2.9.1.1.3.1.2.4) and the
pixels a receiver must make of them.

Each case is a list of orders. The encoder writes each order in the length form asked for
(in the header, in the next byte, or MEGA_MEGA) and runs its own model of the receiver: the
output is written bottom-up, the first scan line has its own rules, a background run that
follows a background run starts with a foreground pixel, and the foreground colour starts
white. The model's bitmap is then flipped to top-down rows.

Output: one line per case and depth: name bpp width height stream-hex pixels-hex.
"""
import random
import struct
import sys

BYTES = {8: 1, 15: 2, 16: 2, 24: 3}
WHITE = {8: 0xFF, 15: 0x7FFF, 16: 0xFFFF, 24: 0xFFFFFF}


def pel(bpp, v):
    return v.to_bytes(BYTES[bpp], "little")


class Stream:
    def __init__(self, bpp, width, height):
        self.bpp, self.width, self.height = bpp, width, height
        self.out = bytearray()
        self.pix = []  # bottom-up, row after row
        self.fg = WHITE[bpp]
        self.first = True
        self.insert = False

    # The receiver's model.
    def begin(self, background=False):
        if self.first and len(self.pix) >= self.width:
            self.first = False
            self.insert = False
        first = self.first
        if not background:
            self.insert = False
        return first

    def above(self):
        return self.pix[len(self.pix) - self.width]

    def fgbg(self, first, bits):
        for b in bits:
            if first:
                self.pix.append(self.fg if b else 0)
            else:
                self.pix.append(self.above() ^ self.fg if b else self.above())

    # Length forms.
    def header(self, code, n, form, lite=False, image=False):
        if form == "mega":
            self.out += bytes([code]) + struct.pack("<H", n)
            return
        shift, mask = (4, 0x0F) if lite else (5, 0x1F)
        if image:
            if form == "short":
                assert n % 8 == 0 and 0 < n // 8 <= mask
                self.out.append((code << shift) | (n // 8))
            else:
                assert 1 <= n <= 256
                self.out += bytes([code << shift, n - 1])
            return
        if form == "short":
            assert 0 < n <= mask
            self.out.append((code << shift) | n)
        else:
            extra = 16 if lite else 32
            assert extra <= n < extra + 256
            self.out += bytes([code << shift, n - extra])

    # Orders.
    def bg(self, n, form="short"):
        first = self.begin(background=True)
        self.header(0xF0 if form == "mega" else 0, n, form)
        if self.insert:
            self.pix.append(self.fg if first else self.above() ^ self.fg)
            n -= 1
        for _ in range(n):
            self.pix.append(0 if first else self.above())
        self.insert = True

    def fg_run(self, n, form="short", new_fg=None):
        first = self.begin()
        if new_fg is None:
            self.header(0xF1 if form == "mega" else 1, n, form)
        else:
            self.header(0xF6 if form == "mega" else 0xC, n, form, lite=True)
            self.out += pel(self.bpp, new_fg)
            self.fg = new_fg
        for _ in range(n):
            self.pix.append(self.fg if first else self.above() ^ self.fg)

    def image(self, bits, form="short", new_fg=None):
        first = self.begin()
        n = len(bits)
        if new_fg is None:
            self.header(0xF2 if form == "mega" else 2, n, form, image=True)
        else:
            self.header(0xF7 if form == "mega" else 0xD, n, form, lite=True, image=True)
            self.out += pel(self.bpp, new_fg)
            self.fg = new_fg
        for i in range(0, n, 8):
            group = bits[i:i + 8]
            self.out.append(sum(b << k for k, b in enumerate(group)))
        self.fgbg(first, bits)

    def special(self, which):
        first = self.begin()
        mask = 0x03 if which == 1 else 0x05
        self.out.append(0xF9 if which == 1 else 0xFA)
        self.fgbg(first, [(mask >> k) & 1 for k in range(8)])

    def color_run(self, n, color, form="short"):
        self.begin()
        self.header(0xF3 if form == "mega" else 3, n, form)
        self.out += pel(self.bpp, color)
        self.pix += [color] * n

    def dithered(self, n, a, b, form="short"):
        self.begin()
        self.header(0xF8 if form == "mega" else 0xE, n, form, lite=True)
        self.out += pel(self.bpp, a) + pel(self.bpp, b)
        self.pix += [a, b] * n

    def color_image(self, colors, form="short"):
        self.begin()
        self.header(0xF4 if form == "mega" else 4, len(colors), form)
        for c in colors:
            self.out += pel(self.bpp, c)
        self.pix += colors

    def white(self):
        self.begin()
        self.out.append(0xFD)
        self.pix.append(WHITE[self.bpp])

    def black(self):
        self.begin()
        self.out.append(0xFE)
        self.pix.append(0)

    def result(self):
        # The bitmap is as tall as the orders fill; the last row may be left partly unwritten.
        self.height = -(-len(self.pix) // self.width)
        pix = self.pix + [0] * (self.width * self.height - len(self.pix))
        rows = [pix[r * self.width:(r + 1) * self.width] for r in range(self.height)]
        top_down = b"".join(pel(self.bpp, p) for row in reversed(rows) for p in row)
        return self.out.hex(), top_down.hex()


def colors(bpp, rng, n):
    top = WHITE[bpp]
    return [rng.randint(1, top) for _ in range(n)]


def cases(bpp):
    rng = random.Random(bpp)
    c = lambda: colors(bpp, rng, 1)[0]
    W = 8

    def new(h=4, w=W):
        return Stream(bpp, w, h)

    s = new(); s.color_image(colors(bpp, rng, 8)); s.color_run(5, c()); s.color_run(40, c(), "byte")
    s.color_image(colors(bpp, rng, 3)); yield "regular_lengths", s
    s = new(); s.color_image(colors(bpp, rng, 8)); s.fg_run(3, new_fg=c()); s.fg_run(20, "byte", new_fg=c())
    s.dithered(2, c(), c()); s.dithered(1, c(), c()); yield "lite_lengths", s
    s = new(40); s.color_run(300, c(), "mega"); s.color_image(colors(bpp, rng, 5), "mega")
    s.dithered(3, c(), c(), "mega"); s.bg(2, "mega"); s.fg_run(4, "mega"); s.image([1, 0, 1, 1, 0], "mega")
    s.fg_run(2, "mega", new_fg=c()); s.image([0, 1, 1], "mega", new_fg=c()); yield "mega_mega", s
    s = new(); s.bg(3); s.fg_run(2); s.image([1, 0, 1, 0, 1, 1, 0, 0, 1, 1, 1], "byte"); s.color_image(colors(bpp, rng, 8))
    s.fg_run(8); yield "first_line_rules", s
    s = new(); s.color_image(colors(bpp, rng, 8)); s.color_image(colors(bpp, rng, 2)); s.bg(3); s.bg(4); s.bg(2)
    s.fg_run(3); yield "background_runs_in_a_row", s
    s = new(); s.bg(2); s.bg(3); yield "background_runs_first_line", s
    s = new(); s.color_image(colors(bpp, rng, 8)); s.image([1, 1, 0, 1], "byte", new_fg=c()); s.fg_run(4)
    s.image([0, 1, 1, 0, 1, 0, 0, 1]); s.special(1); yield "set_foreground_image", s
    s = new(); s.color_image(colors(bpp, rng, 8)); s.image([1, 0, 0, 1, 1, 0, 1, 0, 1, 1], "byte"); yield "ten_pixel_image", s
    s = new(); s.special(1); s.special(2); s.color_image(colors(bpp, rng, 3)); s.special(1); s.special(2); yield "special", s
    s = new(2); s.white(); s.black(); s.color_image(colors(bpp, rng, 6)); s.black(); s.white(); yield "white_black", s
    s = new(6, 5)
    s.color_image(colors(bpp, rng, 7))
    for _ in range(6):
        s.bg(2); s.fg_run(1); s.image([1, 0, 1], "byte")
    yield "odd_width_mix", s


def main():
    for bpp in (8, 15, 16, 24):
        for name, s in cases(bpp):
            stream, pixels = s.result()
            print(name, bpp, s.width, s.height, stream, pixels)


if __name__ == "__main__":
    main()
