#!/usr/bin/env python3
"""A model of the MVS fixed-point transform, written from the codec's description: dequantisation,
the two 8-point passes in 16-bit arithmetic (saturating unless noted), and the block colour
conversion. It is the bit-exact oracle of the kernel tests.

Input file (sys.argv[1]): records of 3 x 64 little-endian int16 coefficients (Y, Cb, Cr, by
frequency, rows of 8) followed by 64 + 64 uint16 quantisation entries (luma, chroma).
Output: per record one line: the 192 samples as signed decimals, a space-free "|", then the 256
xrgb pixel bytes as hex.
"""
import struct
import sys

C1, S1, C2, S2, C3, C4, C5 = -1259, 12785, -4988, 25080, -11044, -19195, -29126


def sat(v):
    return max(-32768, min(32767, v))


def wrap(v):
    v &= 0xFFFF
    return v - 0x10000 if v >= 0x8000 else v


def high(x, c):
    return (x * c) >> 16  # Python's >> floors, as the high half of the product does


def mul(x, c):
    return sat(x + high(x, c))


def one_pass(x):
    a = mul(sat(x[3] - x[5]), C4)
    b = mul(sat(x[3] + x[5]), C4)
    p, q = sat(x[7] + a), sat(x[1] + b)
    r, s = sat(x[7] - a), sat(x[1] - b)
    g0 = wrap(mul(q, C1) + high(p, S1))
    g3 = wrap(mul(p, C1) - high(q, S1))
    g1 = sat(mul(s, C3) - mul(r, C5))
    g2 = sat(mul(s, C5) + mul(r, C3))
    e0, e1 = mul(sat(x[0] + x[4]), C4), mul(sat(x[0] - x[4]), C4)
    t = sat(mul(x[2], C2) + high(x[6], S2))
    w = sat(mul(x[6], C2) - high(x[2], S2))
    f0, f3, f1, f2 = sat(e0 + t), sat(e0 - t), sat(e1 - w), sat(e1 + w)
    return [sat(f0 + g0), sat(f1 + g1), sat(f2 + g2), sat(f3 - g3),
            sat(f3 + g3), sat(f2 - g2), sat(f1 - g1), sat(f0 - g0)]


def idct(coefficients, table):
    block = [wrap(c * q) for c, q in zip(coefficients, table)]
    rows = [one_pass(block[r * 8:r * 8 + 8]) for r in range(8)]
    out = [0] * 64
    for col in range(8):
        column = one_pass([rows[r][col] for r in range(8)])
        for r in range(8):
            out[r * 8 + col] = column[r]
    return out


def channel(v):
    return max(0, min(255, sat(v + 32) >> 6))


def convert(y, cb, cr):
    pixels = bytearray()
    for i in range(64):
        yy = wrap(y[i] + 8192)
        r = sat(sat(cr[i] + yy) + high(cr[i], 26345))
        g = sat(sat(high(cb[i], -22554) + yy) + sat(high(cr[i], 18734) - cr[i]))
        b = sat(sat(cb[i] + yy) + sat(high(cb[i], -14942) + cb[i]))
        pixels += bytes([channel(r), channel(g), channel(b), 255])
    return pixels


def main():
    data = open(sys.argv[1], 'rb').read()
    size = 3 * 128 + 256
    for at in range(0, len(data) - size + 1, size):
        coefficients = struct.unpack_from('<192h', data, at)
        tables = struct.unpack_from('<128H', data, at + 384)
        y = idct(coefficients[0:64], tables[0:64])
        cb = idct(coefficients[64:128], tables[64:128])
        cr = idct(coefficients[128:192], tables[64:128])
        print(' '.join(str(v) for v in y + cb + cr) + '|' + convert(y, cb, cr).hex())


main()
