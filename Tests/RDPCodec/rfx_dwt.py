#!/usr/bin/env python3
"""The RemoteFX discrete wavelet transform of [MS-RDPRFX] and its inverse: three levels of the
5/3 lifting, 16-bit arithmetic on every stored value.

Run with the path of a file of lines, each the hex of 4096 little-endian int16 coefficients in the
RemoteFX band order (HL1 LH1 HH1 HL2 LH2 HH2 HL3 LH3 HH3 LL3). Prints, a line each, the hex of the
reconstructed 64 x 64 component, row by row. With --forward before the path, each line is a
64 x 64 component row by row and the output its coefficients in the band order.
"""
import struct
import sys


def s16(v):
    v &= 0xFFFF
    return v - 0x10000 if v & 0x8000 else v


def idwt_1d(low, high):
    """Reconstructs 2N samples from N low-pass and N high-pass values."""
    n = len(low)
    out = [0] * (2 * n)
    for i in range(n):
        h_left = high[i - 1] if i > 0 else high[0]
        out[2 * i] = s16(low[i] - ((h_left + high[i] + 1) >> 1))
    for i in range(n):
        right = out[2 * i + 2] if i + 1 < n else out[2 * i]
        out[2 * i + 1] = s16(2 * high[i] + ((out[2 * i] + right) >> 1))
    return out


def dwt_1d(x):
    """Splits 2N samples into N low-pass and N high-pass values."""
    n = len(x) // 2
    high = [0] * n
    for i in range(n):
        right = x[2 * i + 2] if i + 1 < n else x[2 * i]
        high[i] = s16((x[2 * i + 1] - ((x[2 * i] + right) >> 1)) >> 1)
    low = [0] * n
    for i in range(n):
        h_left = high[i - 1] if i > 0 else high[0]
        low[i] = s16(x[2 * i] + ((h_left + high[i]) >> 1))
    return low, high


def band(coeffs, offset, size):
    return [coeffs[offset + r * size:offset + (r + 1) * size] for r in range(size)]


def idwt_level(coeffs, offset, size):
    """One level: HL, LH, HH and LL of size x size at offset become a 2size x 2size block there."""
    q = size * size
    hl, lh = band(coeffs, offset, size), band(coeffs, offset + q, size)
    hh, ll = band(coeffs, offset + 2 * q, size), band(coeffs, offset + 3 * q, size)
    low_rows = [idwt_1d(ll[r], hl[r]) for r in range(size)]    # vertical low half
    high_rows = [idwt_1d(lh[r], hh[r]) for r in range(size)]   # vertical high half
    full = 2 * size
    columns = []
    for c in range(full):
        columns.append(idwt_1d([row[c] for row in low_rows], [row[c] for row in high_rows]))
    for r in range(full):
        for c in range(full):
            coeffs[offset + r * full + c] = columns[c][r]


def dwt_level(coeffs, offset, size):
    """One level: the 2size x 2size block at offset becomes HL, LH, HH and LL of size x size."""
    full = 2 * size
    rows = [coeffs[offset + r * full:offset + (r + 1) * full] for r in range(full)]
    low_rows = [[0] * full for _ in range(size)]
    high_rows = [[0] * full for _ in range(size)]
    for c in range(full):
        low, high = dwt_1d([row[c] for row in rows])
        for r in range(size):
            low_rows[r][c], high_rows[r][c] = low[r], high[r]
    q = size * size
    for r in range(size):
        ll, hl = dwt_1d(low_rows[r])
        lh, hh = dwt_1d(high_rows[r])
        for c in range(size):
            coeffs[offset + r * size + c] = hl[c]
            coeffs[offset + q + r * size + c] = lh[c]
            coeffs[offset + 2 * q + r * size + c] = hh[c]
            coeffs[offset + 3 * q + r * size + c] = ll[c]


def dwt(coeffs):
    coeffs = list(coeffs)
    dwt_level(coeffs, 0, 32)
    dwt_level(coeffs, 3072, 16)
    dwt_level(coeffs, 3840, 8)
    return coeffs


def idwt(coeffs):
    coeffs = list(coeffs)
    idwt_level(coeffs, 3840, 8)
    idwt_level(coeffs, 3072, 16)
    idwt_level(coeffs, 0, 32)
    return coeffs


def main():
    forward = sys.argv[1] == '--forward'
    transform = dwt if forward else idwt
    for line in open(sys.argv[-1]).read().split():
        coeffs = struct.unpack('<4096h', bytes.fromhex(line))
        print(struct.pack('<4096h', *transform(coeffs)).hex())


if __name__ == '__main__':
    main()
