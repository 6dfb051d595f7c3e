#!/usr/bin/env python3
"""The AVC444 arrangement of a full-chroma YUV frame over two 4:2:0 frames, from [MS-RDPEGFX]
(YUV420p stream combination for YUV444 mode), as a second opinion for the client's routines.

Main view: the luma plane, and chroma subsampled over 2 x 2 blocks (their average).
Auxiliary view, luma plane (padded to 16-row groups): in each group of 16 rows, row i of 0-7
carries row 2 * (8 * group + i) + 1 of U, and row 8 + i the same row of V.
Auxiliary view, chroma planes: the odd columns of the even rows of U and V.
Decoding rebuilds each even-row, even-column sample from the block average and the three
samples the auxiliary view carried, clamped to 0..255.

Input file: little-endian u32 width, u32 height, u8 mode, then planes row by row:
  mode 0 (combine): main Y (w x h), main U, V (cw x ch), auxiliary Y (w x H16), auxiliary U, V
                    (cw x ch), destination Y, U, V (w x h) as they are before the call; a flag byte
                    before each frame says whether it takes part (1) or is left out (0).
  mode 1 (split): full Y, U, V (w x h).
with cw = ceil(w / 2), ch = ceil(h / 2), H16 = h rounded up to a multiple of 16.
Output: the hex of each resulting plane, one a line (combine: Y, U, V; split: main Y, U, V,
auxiliary Y, U, V).
"""
import struct
import sys


def read_plane(data, pos, w, h):
    rows = [bytearray(data[pos + y * w: pos + (y + 1) * w]) for y in range(h)]
    return rows, pos + w * h


def clamp(v):
    return 0 if v < 0 else 255 if v > 255 else v


def aux_row_target(r):
    group, i = divmod(r, 16)
    plane = 1 if i < 8 else 2
    return plane, 2 * (8 * group + (i % 8)) + 1


def combine(w, h, main, aux, dst):
    if main is not None:
        my, mu, mv = main
        for y in range(h):
            for x in range(w):
                dst[0][y][x] = my[y][x]
                dst[1][y][x] = mu[y // 2][x // 2]
                dst[2][y][x] = mv[y // 2][x // 2]
    if aux is not None:
        ay, au, av = aux
        for r in range(len(ay)):
            plane, target = aux_row_target(r)
            if target < h:
                dst[plane][target][:] = ay[r][:w]
        for plane, src in ((1, au), (2, av)):
            for j in range((h + 1) // 2):
                for k in range(w // 2):
                    dst[plane][2 * j][2 * k + 1] = src[j][k]
        for plane in (1, 2):
            p = dst[plane]
            for y in range(0, h - 1, 2):
                for x in range(0, w - 1, 2):
                    p[y][x] = clamp(4 * p[y][x] - p[y][x + 1] - p[y + 1][x] - p[y + 1][x + 1])
    return dst


def split(w, h, full):
    cw, ch, h16 = (w + 1) // 2, (h + 1) // 2, (h + 15) // 16 * 16
    fy, fu, fv = full
    main_y = [bytearray(row) for row in fy]
    main_c = []
    for src in (fu, fv):
        plane = [bytearray(cw) for _ in range(ch)]
        for by in range(ch):
            for bx in range(cw):
                samples = [src[y][x] for y in range(2 * by, min(2 * by + 2, h))
                           for x in range(2 * bx, min(2 * bx + 2, w))]
                plane[by][bx] = sum(samples) // len(samples)
        main_c.append(plane)
    aux_y = []
    for r in range(h16):
        plane, source = aux_row_target(r)
        aux_y.append(bytearray(full[plane][source]) if source < h else bytearray(w))
    aux_c = []
    for src in (fu, fv):
        plane = [bytearray(cw) for _ in range(ch)]
        for j in range(ch):
            for k in range(cw):
                plane[j][k] = src[2 * j][2 * k + 1] if 2 * k + 1 < w else 0
        aux_c.append(plane)
    return [main_y] + main_c + [aux_y] + aux_c


def main():
    data = open(sys.argv[1], 'rb').read()
    w, h, mode = struct.unpack_from('<IIB', data, 0)
    pos = 9
    cw, ch, h16 = (w + 1) // 2, (h + 1) // 2, (h + 15) // 16 * 16
    if mode == 0:
        frames = []
        for dims in (((w, h), (cw, ch), (cw, ch)), ((w, h16), (cw, ch), (cw, ch))):
            present = data[pos]
            pos += 1
            planes = []
            for pw, ph in dims:
                plane, pos = read_plane(data, pos, pw, ph)
                planes.append(plane)
            frames.append(planes if present else None)
        dst = []
        for _ in range(3):
            plane, pos = read_plane(data, pos, w, h)
            dst.append(plane)
        out = combine(w, h, frames[0], frames[1], dst)
    else:
        full = []
        for _ in range(3):
            plane, pos = read_plane(data, pos, w, h)
            full.append(plane)
        out = split(w, h, full)
    for plane in out:
        print(b''.join(bytes(row) for row in plane).hex())


if __name__ == "__main__":
    main()
