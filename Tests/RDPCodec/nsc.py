#!/usr/bin/env python3
"""A model of NSCodec ([MS-RDPNSC] 3.1.8): the AYCoCg conversion of an image with colour loss
reduction and chroma subsampling, and what a receiver makes of the planes.

Run with the path of a file holding "width height colour-loss subsampling pixels-hex" (pixels
B, G, R, A, rows top down). The encoder reads the image from its bottom row up, so plane row i
is image row height-1-i. Prints the decoded picture as B, G, R, A bytes in plane row order.
"""
import sys


def signed8(v):
    v &= 0xFF
    return v - 256 if v >= 128 else v


def clamp(v):
    return max(0, min(255, v))


def model(width, height, cll, cs, px):
    tw = (width + 7) // 8 * 8 if cs else width
    th = height + (height & 1) if cs else height
    Y, Co, Cg, A = [], [], [], []
    for i in range(height):
        src = height - 1 - i
        yr, cor, cgr = [], [], []
        for x in range(width):
            b, g, r, a = px[(src * width + x) * 4:(src * width + x) * 4 + 4]
            yr.append((r >> 2) + (g >> 1) + (b >> 2))
            cor.append(signed8((r - b) >> cll))
            cgr.append(signed8((g - (r >> 1) - (b >> 1)) >> cll))
            A.append(a)
        while len(yr) < tw:  # the padding repeats the last pixel of the row
            yr.append(yr[-1]); cor.append(cor[-1]); cgr.append(cgr[-1])
        Y.append(yr); Co.append(cor); Cg.append(cgr)
    if cs and height & 1:
        Y.append(Y[-1]); Co.append(Co[-1]); Cg.append(Cg[-1])

    def chroma(plane, x, y):
        if not cs:
            return plane[y][x]
        bx, by = x // 2 * 2, y // 2 * 2
        return signed8((plane[by][bx] + plane[by][bx + 1] + plane[by + 1][bx] + plane[by + 1][bx + 1]) >> 2)

    out = bytearray()
    for y in range(height):
        for x in range(width):
            co = signed8(chroma(Co, x, y) << (cll - 1))
            cg = signed8(chroma(Cg, x, y) << (cll - 1))
            l = Y[y][x]
            out += bytes([clamp(l - co - cg), clamp(l + cg), clamp(l + co - cg), A[y * width + x]])
    return out


def main():
    w, h, cll, cs, pixels = open(sys.argv[1]).read().split()
    print(model(int(w), int(h), int(cll), int(cs), bytes.fromhex(pixels)).hex())


if __name__ == "__main__":
    main()
