#!/usr/bin/python3
"""Writes rectangle streams of the classic RFB encodings and the pictures they describe.

Written from RFC 6143 (Raw, RRE, CoRRE, Hextile) with this client's reading of Hextile: a raw
tile leaves the background and foreground as they were, and the pixel of each coloured
sub-rectangle becomes the foreground. Pixels are little-endian values in the framebuffer's own
layout; 8-bit pixels are BGR233 (red bits 0-2, green 3-5, blue 6-7).

Usage: rfb_encode.py OUTDIR. Writes OUTDIR/cases.txt, one line per case:
  name encoding bpp framebufferFormat width height rectCount x y w h ...
and for each case name.stream (the rectangles' payloads back to back, without headers) and
name.expected (the framebuffer afterwards, rows tightly packed; untouched bytes are 0xEE).
"""
import os
import random
import struct
import sys

UNTOUCHED = 0xEE


def pixel_bytes(value, bpp):
    return value.to_bytes(bpp // 8, "little")


def picture(rng, w, h, bpp):
    """Mostly solid areas with a few small text-like marks, from a small palette."""
    top = (1 << bpp) - 1
    palette = [rng.randint(0, top) for _ in range(4)]
    pixels = [[palette[0]] * w for _ in range(h)]
    for _ in range(rng.randint(0, 4)):  # solid blocks
        x0, y0 = rng.randrange(w), rng.randrange(h)
        x1, y1 = rng.randint(x0 + 1, w), rng.randint(y0 + 1, h)
        colour = rng.choice(palette)
        for y in range(y0, y1):
            for x in range(x0, x1):
                pixels[y][x] = colour
    for _ in range(rng.randint(0, w * h // 8)):  # marks
        pixels[rng.randrange(h)][rng.randrange(w)] = rng.choice(palette + [rng.randint(0, top)])
    return pixels


def runs(pixels, x0, y0, w, h, skip):
    """Horizontal runs (x, y, length, colour) of equal pixels that are not `skip`."""
    out = []
    for y in range(h):
        x = 0
        while x < w:
            colour = pixels[y0 + y][x0 + x]
            end = x + 1
            while end < w and pixels[y0 + y][x0 + end] == colour:
                end += 1
            if colour != skip:
                out.append((x, y, end - x, colour))
            x = end
    return out


def most_common(values):
    return max(set(values), key=values.count)


def encode_raw(pixels, w, h, bpp):
    return b"".join(pixel_bytes(pixels[y][x], bpp) for y in range(h) for x in range(w))


def encode_rre(pixels, w, h, bpp, compact):
    background = most_common([p for row in pixels for p in row])
    subrects = runs(pixels, 0, 0, w, h, background)
    out = struct.pack(">I", len(subrects)) + pixel_bytes(background, bpp)
    for x, y, length, colour in subrects:
        out += pixel_bytes(colour, bpp)
        out += struct.pack(">BBBB" if compact else ">HHHH", x, y, length, 1)
    return out


class HextileEncoder:
    def __init__(self, rng):
        self.rng = rng
        self.background = 0
        self.foreground = 0

    def tile(self, pixels, x0, y0, w, h, bpp):
        values = [pixels[y0 + y][x0 + x] for y in range(h) for x in range(w)]
        colours = set(values)
        choice = self.rng.random()
        if choice < 0.15:
            return bytes([1]) + b"".join(pixel_bytes(v, bpp) for v in values)
        background = most_common(values)
        subencoding = 0
        out = b""
        if background != self.background or self.rng.random() < 0.3:
            subencoding |= 2
            out += pixel_bytes(background, bpp)
            self.background = background
        subrects = runs(pixels, x0, y0, w, h, background)
        if not subrects:
            return bytes([subencoding]) + out
        subencoding |= 8
        if len(colours) == 2 and self.rng.random() < 0.7:
            foreground = subrects[0][3]
            if foreground != self.foreground or self.rng.random() < 0.3:
                subencoding |= 4
                out += pixel_bytes(foreground, bpp)
                self.foreground = foreground
            out += bytes([len(subrects)])
            for x, y, length, _ in subrects:
                out += bytes([x << 4 | y, (length - 1) << 4])
        else:
            subencoding |= 16
            out += bytes([len(subrects)])
            for x, y, length, colour in subrects:
                out += pixel_bytes(colour, bpp) + bytes([x << 4 | y, (length - 1) << 4])
            self.foreground = subrects[-1][3]
        return bytes([subencoding]) + out

    def rect(self, pixels, w, h, bpp):
        out = b""
        for ty in range(0, h, 16):
            for tx in range(0, w, 16):
                out += self.tile(pixels, tx, ty, min(16, w - tx), min(16, h - ty), bpp)
        return out


def framebuffer_pixel(value, bpp, fb_format):
    if bpp != 8:
        return pixel_bytes(value, bpp)
    r, g, b = (value & 7) << 5, ((value >> 3) & 7) << 5, ((value >> 6) & 3) << 6
    return bytes([b, g, r, 255]) if fb_format == 2 else bytes([r, g, b, 255])


def write_case(out, manifest, name, encoding, bpp, fb_format, width, height, rects, rng):
    screen = [[None] * width for _ in range(height)]
    stream = b""
    hextile = HextileEncoder(rng)
    for x, y, w, h in rects:
        pixels = picture(rng, w, h, bpp)
        if encoding == 0:
            stream += encode_raw(pixels, w, h, bpp)
        elif encoding in (2, 4):
            stream += encode_rre(pixels, w, h, bpp, encoding == 4)
        else:
            stream += hextile.rect(pixels, w, h, bpp)
        for j in range(h):
            for i in range(w):
                screen[y + j][x + i] = pixels[j][i]
    fb_bytes = 2 if fb_format in (1, 3) else 4
    expected = b"".join(
        bytes([UNTOUCHED] * fb_bytes) if v is None else framebuffer_pixel(v, bpp, fb_format)
        for row in screen for v in row)
    with open(os.path.join(out, name + ".stream"), "wb") as f:
        f.write(stream)
    with open(os.path.join(out, name + ".expected"), "wb") as f:
        f.write(expected)
    fields = [name, encoding, bpp, fb_format, width, height, len(rects)]
    fields += [v for r in rects for v in r]
    manifest.write(" ".join(str(v) for v in fields) + "\n")


def main():
    out = sys.argv[1]
    rng = random.Random(6143)
    formats = {8: (0, 2), 16: (3, 1), 32: (0, 2)}
    with open(os.path.join(out, "cases.txt"), "w") as manifest:
        for encoding, label in ((0, "raw"), (2, "rre"), (4, "corre"), (5, "hextile")):
            for bpp, fb_formats in formats.items():
                for fb_format in fb_formats:
                    width, height = 61, 47
                    rects = [(0, 0, width, height)]
                    for _ in range(5):
                        w, h = rng.randint(1, 40), rng.randint(1, 40)
                        rects.append((rng.randint(0, width - w), rng.randint(0, height - h), w, h))
                    rects.append((3, 5, 17, 17))
                    name = "%s_%d_%d" % (label, bpp, fb_format)
                    write_case(out, manifest, name, encoding, bpp, fb_format, width, height, rects, rng)


if __name__ == "__main__":
    main()
