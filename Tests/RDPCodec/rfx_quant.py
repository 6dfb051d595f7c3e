#!/usr/bin/env python3
"""RemoteFX scalar quantisation of [MS-RDPRFX]: the decoder scales each band back by its factor
less one; the encoder divides by 2^(factor - 6) with rounding, then drops the five fractional
bits of its samples with rounding.

Run with the path of a file of lines "OP F1 ... F10 HEX": OP is dequant or quant, the factors are
in the order LL3 LH3 HL3 HH3 LH2 HL2 HH2 LH1 HL1 HH1, HEX 4096 little-endian int16 values in the
band order HL1 LH1 HH1 HL2 LH2 HH2 HL3 LH3 HH3 LL3. Prints the result the same way.
"""
import struct
import sys

# (offset, count) of each band in the order the factors come.
BANDS = [(4032, 64), (3904, 64), (3840, 64), (3968, 64), (3328, 256), (3072, 256), (3584, 256),
         (1024, 1024), (0, 1024), (2048, 1024)]


def s16(v):
    v &= 0xFFFF
    return v - 0x10000 if v & 0x8000 else v


def dequant(c, factors):
    for (offset, count), f in zip(BANDS, factors):
        for i in range(offset, offset + count):
            c[i] = s16(c[i] * (1 << (f - 1))) if f >= 1 else 0
    return c


def quant(c, factors):
    for (offset, count), f in zip(BANDS, factors):
        for i in range(offset, offset + count):
            if f > 6:
                c[i] = s16((c[i] + (1 << (f - 7))) >> (f - 6))
            elif f < 6:
                c[i] = s16(c[i] << (6 - f))
    return [s16((v + 16) >> 5) for v in c]


def main():
    for line in open(sys.argv[1]).read().splitlines():
        words = line.split()
        factors = [int(w) for w in words[1:11]]
        c = list(struct.unpack('<4096h', bytes.fromhex(words[11])))
        out = dequant(c, factors) if words[0] == 'dequant' else quant(c, factors)
        print(struct.pack('<4096h', *out).hex())


if __name__ == '__main__':
    main()
