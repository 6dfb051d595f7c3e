#!/usr/bin/env python3
"""A second opinion on the graphics pipeline's H.264 updates: ffmpeg decodes the Annex B stream
(H.264 decoding is exact, so any conforming decoder gives the same planes), and the pixels follow
from the YUV conversion (blue = (256 Y + 475 U - 60800) >> 8, green = (256 Y - 48 U - 120 V +
0x5400) >> 8, red = (256 Y + 403 V - 51584) >> 8, each clamped to 0..255) and, for AVC444, the
[MS-RDPEGFX] combination of the main and auxiliary views (yuv444_layout.py).

Usage:
  h264_oracle.py avc420 FILE   FILE: u32 width, u32 height, the stream. Prints the B, G, R, 0xFF
                               pixels of each decoded picture, one hex line each.
  h264_oracle.py avc444 FILE   FILE: u32 width, u32 height, u32 update count, per update u8 LC
                               (0 main and auxiliary, 1 main, 2 auxiliary) and u16 left, top, right,
                               bottom of the box it combines over, then the stream (its pictures in
                               the order the updates take them). Prints the pixels of the whole
                               full-chroma frame (zero at first) after each update.
"""
import os
import struct
import subprocess
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import yuv444_layout  # noqa: E402


def clamp(v):
    return 0 if v < 0 else 255 if v > 255 else v


def decode(stream, w, h):
    raw = subprocess.run(["ffmpeg", "-loglevel", "error", "-f", "h264", "-i", "-", "-f", "rawvideo",
                          "-pix_fmt", "yuv420p", "-"], input=stream, stdout=subprocess.PIPE, check=True).stdout
    cw, ch = (w + 1) // 2, (h + 1) // 2
    size = w * h + 2 * cw * ch
    frames = []
    for at in range(0, len(raw) - size + 1, size):
        y = [raw[at + r * w:at + (r + 1) * w] for r in range(h)]
        u0 = at + w * h
        u = [raw[u0 + r * cw:u0 + (r + 1) * cw] for r in range(ch)]
        v0 = u0 + cw * ch
        v = [raw[v0 + r * cw:v0 + (r + 1) * cw] for r in range(ch)]
        frames.append((y, u, v))
    return frames


def pixel(y, u, v):
    return bytes([clamp((256 * y + 475 * u - 60800) >> 8), clamp((256 * y - 48 * u - 120 * v + 0x5400) >> 8),
                  clamp((256 * y + 403 * v - 51584) >> 8), 0xFF])


def to_bgrx(w, h, planes, chroma_scale):
    y, u, v = planes
    return b"".join(pixel(y[r][c], u[r // chroma_scale][c // chroma_scale], v[r // chroma_scale][c // chroma_scale])
                    for r in range(h) for c in range(w))


def crop(planes, left, top, w, h, chroma):
    y, u, v = planes
    out = [[bytearray(row[left:left + w]) for row in y[top:top + h]]]
    for p in (u, v):
        out.append([bytearray(row[left // 2:]) for row in p[top // 2:]] if chroma else [])
    return out


def avc444(w, h, updates, frames):
    full = [[bytearray(w) for _ in range(h)] for _ in range(3)]
    lines = []
    for lc, (left, top, right, bottom) in updates:
        bw, bh = right - left, bottom - top
        main = aux = None
        if lc in (0, 1):
            main = crop(frames.pop(0), left, top, bw, bh, True)
        if lc in (0, 2):
            aux_frame = frames.pop(0)
            # The auxiliary luma rows are taken from the box's origin down, as many as the
            # 16-row groups of the box's height visit.
            ay = [bytearray(row[left:left + bw]) for row in aux_frame[0][top:]]
            aux = [ay] + crop(aux_frame, left, top, bw, bh, True)[1:]
        box = [[bytearray(row[left:left + bw]) for row in p[top:top + bh]] for p in full]
        box = yuv444_layout.combine(bw, bh, main, aux, box)
        for p in range(3):
            for r in range(bh):
                full[p][top + r][left:left + bw] = box[p][r]
        lines.append(to_bgrx(w, h, full, 1))
    return lines


def main():
    mode, path = sys.argv[1], sys.argv[2]
    data = open(path, "rb").read()
    w, h = struct.unpack_from("<II", data, 0)
    if mode == "avc420":
        for planes in decode(data[8:], w, h):
            print(to_bgrx(w, h, planes, 2).hex())
        return
    count, = struct.unpack_from("<I", data, 8)
    at, updates = 12, []
    for _ in range(count):
        lc, left, top, right, bottom = struct.unpack_from("<BHHHH", data, at)
        updates.append((lc, (left, top, right, bottom)))
        at += 9
    for line in avc444(w, h, updates, decode(data[at:], w, h)):
        print(line.hex())


if __name__ == "__main__":
    main()
