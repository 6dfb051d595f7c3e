#!/usr/bin/env python3
"""Writes the expected-pixel tables of the canvas tests from the pixel conversion rules.

Each table <operation>-<target format>.bin is a run of records, two little-endian 32-bit words
each: the source pixel (a 32-bit word, a 16-bit word, a BGR233 byte or a 4-bit grey level) and
the target pixel it must become (a 32-bit word read little-endian, or a 16-bit word).
Run it from any folder; it writes beside itself.
"""
import os
import struct

HERE = os.path.dirname(os.path.abspath(__file__))
TARGETS = ["RGBA32", "RGB555", "BGRA32", "RGB565"]


def channels_rgba(word):
    return word & 255, (word >> 8) & 255, (word >> 16) & 255, word >> 24


def pack(r, g, b, a):
    return r | g << 8 | b << 16 | a << 24


def swap(word):
    r, g, b, a = channels_rgba(word)
    return pack(b, g, r, a)


def to555(r, g, b):
    return (r >> 3) << 10 | (g >> 3) << 5 | b >> 3


def to565(r, g, b):
    return (r >> 3) << 11 | (g >> 2) << 5 | b >> 3


def from555(p):
    return pack(((p >> 10) & 31) << 3, ((p >> 5) & 31) << 3, (p & 31) << 3, 255)


def from565(p):
    r, g, b = (p >> 11) & 31, (p >> 5) & 63, p & 31
    return pack(r << 3 | r >> 2, g << 2 | g >> 4, b << 3 | b >> 2, 255)


def rgba_to(target, word):
    """An RGBA32 colour as a pixel of the target."""
    r, g, b, _ = channels_rgba(word)
    return {"RGBA32": word, "BGRA32": swap(word), "RGB555": to555(r, g, b), "RGB565": to565(r, g, b)}[target]


def copy_rgba32(target, word):
    return rgba_to(target, word)


def copy_swapped(target, word):
    return word if target == "BGRA32" else rgba_to(target, swap(word))


def copy_16(rule, own):
    def convert(target, p):
        if target in ("RGB555", "RGB565"):
            return p  # 16-bit targets take the words unchanged, whatever their layout
        word = rule(p)
        return swap(word) if target == "BGRA32" else word
    return convert


def copy_8(target, v):
    r, g, b = v & 7, (v >> 3) & 7, (v >> 6) & 3
    if target == "RGB555":
        return (r << 2) << 10 | (g << 2) << 5 | (b << 3)
    if target == "RGB565":
        return (r << 2) << 11 | (g << 3) << 5 | (b << 3)
    return pack(r << 5, g << 5, b << 6, 255)  # both 32-bit targets keep R in byte 0


def copy_4(target, n):
    if target == "RGB555":
        return (n << 1) << 10 | (n << 1) << 5 | n << 1
    if target == "RGB565":
        return (n << 1) << 11 | (n << 2) << 5 | n << 1
    return pack(n << 4, n << 4, n << 4, 255)


def words32():
    values, x = [0, 0xFFFFFFFF, 0xFF0000FF, 0x80402010], 12345
    for _ in range(508):
        x = (x * 1103515245 + 12345) & 0xFFFFFFFF
        values.append(x)
    return values


def main():
    inputs16 = list(range(0, 65536, 61)) + [0x7FFF, 0xFFFF, 0x8410]
    operations = {
        "copyPixelsRGBA32": (words32(), copy_rgba32),
        "copyPixels32Swapped": (words32(), copy_swapped),
        "copyPixels555": (inputs16, copy_16(from555, "RGB555")),
        "copyPixels565": (inputs16, copy_16(from565, "RGB565")),
        "copyPixels8": (list(range(256)), copy_8),
        "copyPixels4": (list(range(16)), copy_4),
    }
    for name, (inputs, convert) in operations.items():
        for target in TARGETS:
            with open(os.path.join(HERE, "%s-%s.bin" % (name, target)), "wb") as out:
                for value in inputs:
                    out.write(struct.pack("<II", value, convert(target, value)))


if __name__ == "__main__":
    main()
