#!/usr/bin/env python3
"""The planar bitmap codec of [MS-RDPEGDI] 2.2.2.5.1 and 3.1.9: RDP6_BITMAP_STREAM with raw or
RLE planes (RDP6_RLE_SEGMENTS: control bytes of raw count and run length, delta-coded rows
after the first), and the YCoCg colour space with colour loss reduction.

Usage:
  planar.py ycocg FILE   FILE is ignored; prints "width height stream-hex pixels-hex" lines of
                         YCoCg streams (colour loss 1 to 7, raw and RLE planes, with and without
                         alpha) and the B, G, R, A pixels, rows top down, a receiver must make.
  planar.py decode FILE  FILE holds "width height stream-hex"; prints the header byte, the four
                         planes in stream row order (alpha is "-" when absent) and the control
                         bytes of the RLE planes, or "error <why>" for a stream that breaks the rules.
"""
import random
import sys


def signed8(b):
    return b - 256 if b >= 128 else b


def clamp(v):
    return max(0, min(255, v))


# RLE planes --------------------------------------------------------------------------------

def rle_decode(data, at, width, height, controls):
    rows = []
    for y in range(height):
        row, last = [], 0
        while len(row) < width:
            if at >= len(data):
                raise ValueError("plane past the stream")
            c = data[at]
            at += 1
            controls.append(c)
            raw, run = c >> 4, c & 0x0F
            if run == 1:
                raw, run = 0, 16 + raw
            elif run == 2:
                raw, run = 0, 32 + raw
            if len(row) + raw + run > width:
                raise ValueError("row past the width")
            for _ in range(raw):
                if at >= len(data):
                    raise ValueError("raw bytes past the stream")
                b = data[at]
                at += 1
                if y == 0:
                    last = b
                else:
                    last = -(b >> 1) - 1 if b & 1 else b >> 1
                row.append(last if y == 0 else (rows[-1][len(row)] + last) & 0xFF)
            for _ in range(run):
                row.append(last if y == 0 else (rows[-1][len(row)] + last) & 0xFF)
        rows.append(row)
    return [b for r in rows for b in r], at


def rle_encode(plane, width, height):
    """Delta-codes the rows after the first, then writes each row as raw bytes and runs."""
    out = bytearray()
    for y in range(height):
        row = plane[y * width:(y + 1) * width]
        if y:
            above = plane[(y - 1) * width:y * width]
            coded = []
            for a, b in zip(row, above):
                d = signed8((a - b) & 0xFF)
                coded.append(2 * d if d >= 0 else -2 * d - 1)
            row = coded
        x, last = 0, 0
        while x < width:
            raw = []
            while x < width and len(raw) < 15:
                n = 0
                while x + n < width and row[x + n] == last:
                    n += 1
                if n >= 3:
                    break
                last = row[x]
                raw.append(row[x])
                x += 1
            run = 0
            while x < width and row[x] == last and run < 15:
                run += 1
                x += 1
            if run in (1, 2):  # too short to be a run: give the bytes back
                x -= run
                run = 0
                if not raw:  # cannot happen: a run of 1 or 2 after no raw bytes ends the row
                    raise AssertionError
            out.append((len(raw) << 4) | run)
            out += bytes(raw)
            # longer runs go on with runs of 16 to 47
            while x < width and row[x] == last:
                n = 0
                while x + n < width and row[x + n] == last and n < 47:
                    n += 1
                if n < 16:
                    if n < 3:
                        break
                    out.append(n)
                else:
                    out.append(((n - 32) << 4) | 2 if n >= 32 else ((n - 16) << 4) | 1)
                x += n
    return bytes(out)


# YCoCg -------------------------------------------------------------------------------------

def ycocg_stream(width, height, pixels, cll, use_rle, alpha):
    """pixels: rows top down of (r, g, b, a). Planes list rows top down (no flip at decode)."""
    ys, cos, cgs, als = [], [], [], []
    for r, g, b, a in pixels:
        co = r - b
        t = b + (co >> 1)
        cg = g - t
        ys.append(t + (cg >> 1))
        cos.append((co >> cll) & 0xFF)
        cgs.append((cg >> cll) & 0xFF)
        als.append(a)
    header = cll | (0x10 if use_rle else 0) | (0 if alpha else 0x20)
    planes = ([als] if alpha else []) + [ys, cos, cgs]
    out = bytearray([header])
    for p in planes:
        out += rle_encode(p, width, height) if use_rle else bytes(p)
    if not use_rle:
        out.append(0)
    expected = bytearray()
    for y, co, cg, a in zip(ys, cos, cgs, als):
        co = signed8(co) << cll  # colour loss restored: the full chroma values
        cg = signed8(cg) << cll
        r = y + co // 2 - cg // 2
        g = y + cg // 2
        b = y - co // 2 - cg // 2
        expected += bytes([clamp(b), clamp(g), clamp(r), a if alpha else 0xFF])
    return bytes(out), bytes(expected)


def picture(rng, width, height):
    px = []
    for y in range(height):
        for x in range(width):
            if (x // 4 + y // 3) % 3 == 0:
                px.append((200, 30, 90, 255))  # flat areas give runs
            else:
                px.append((rng.randrange(256), rng.randrange(256), rng.randrange(256), rng.randrange(256)))
    return px


def ycocg_cases():
    rng = random.Random(5)
    for cll in range(1, 8):
        for use_rle in (False, True):
            for alpha in (True, False):
                w, h = rng.choice([(7, 5), (16, 9), (33, 4)])
                stream, expected = ycocg_stream(w, h, picture(rng, w, h), cll, use_rle, alpha)
                print(w, h, stream.hex(), expected.hex())


def decode(path):
    width, height, stream = open(path).read().split()
    width, height, data = int(width), int(height), bytes.fromhex(stream)
    header = data[0]
    rle, alpha = header & 0x10, not header & 0x20
    planes, controls, at = [], [], 1
    try:
        for p in range(4 if alpha else 3):
            if rle:
                plane, at = rle_decode(data, at, width, height, controls)
            else:
                plane = list(data[at:at + width * height])
                if len(plane) != width * height:
                    raise ValueError("raw plane past the stream")
                at += width * height
            planes.append(bytes(plane).hex())
        if not rle:
            if at >= len(data) or data[at] != 0:
                raise ValueError("no pad byte")
            at += 1
        if at != len(data):
            raise ValueError("bytes after the planes")
    except ValueError as e:
        print("error", str(e).replace(" ", "_"))
        return
    if not alpha:
        planes.insert(0, "-")
    print("%02x" % header, " ".join(planes), bytes(controls).hex() or "-")


if __name__ == "__main__":
    if sys.argv[1] == "ycocg":
        ycocg_cases()
    else:
        decode(sys.argv[2])
