#!/usr/bin/env python3
"""Secondary and alternate secondary drawing orders written from [MS-RDPEGDI] 2.2.2.2.1.2 and
2.2.2.2.1.3: Cache Bitmap of the three revisions, Cache Color Table, Cache Glyph of both
revisions with their Unicode characters, Cache Brush (1 bit, compressed and plain colour
brushes), Create Offscreen Bitmap with its delete list, Switch Surface, the streamed bitmap and
GDI+ orders (framed by their own sizes), Frame Marker, and a secondary order of a type nobody
reads.

Usage:
  secondary_orders.py records   One order a line: "order KIND HEX FIELD=VALUE ...": KIND names
                                what the receiver holds after it (cacheBitmap, cacheBitmapV2,
                                cacheBitmapV3, colorTable, glyph, glyphV2, brush, offscreen,
                                switch, streamFirst, streamNext, gdiplusFirst, gdiplusNext,
                                gdiplusEnd, gdiplusCacheFirst, gdiplusCacheNext, gdiplusCacheEnd,
                                frame, none), HEX the order's bytes. A VALUE is a decimal number,
                                "#" and hex for bytes, or a comma list. A glyphV2 line is read
                                with the second revision of Cache Glyph negotiated, every other
                                with the first.
  secondary_orders.py caches    Prints "surface W H", "orders COUNT HEX" and "pixels HEX" as
                                drawing_orders.py does, for a picture drawn from the caches these
                                orders fill: a Cache Bitmap blitted, offscreen surfaces drawn on
                                after a Switch Surface and blitted to the screen (one of them
                                gone by a later delete list), a cached brush, with frame markers,
                                streamed bitmaps and GDI+ records in between, which draw nothing.
"""
import struct
import sys

from drawing_orders import H, MEMBLT, OPAQUERECT, PATBLT, W, Sender, Surface, four_byte_unsigned, glyph_bytes, glyph_data, two_byte_signed, two_byte_unsigned

# Secondary order types (2.2.2.2.1.2.1.1)
CACHE_BITMAP, CACHE_COLOR_TABLE, CACHE_BITMAP_COMPRESSED, CACHE_GLYPH = 0, 1, 2, 3
CACHE_BITMAP_REV2, CACHE_BITMAP_COMPRESSED_REV2, CACHE_BRUSH, CACHE_BITMAP_REV3 = 4, 5, 7, 8
# Alternate secondary order types (2.2.2.2.1.3.1.1)
SWITCH_SURFACE, CREATE_OFFSCREEN_BITMAP, STREAM_BITMAP_FIRST, STREAM_BITMAP_NEXT = 0, 1, 2, 3
GDIPLUS_FIRST, GDIPLUS_NEXT, GDIPLUS_END = 5, 6, 7
GDIPLUS_CACHE_FIRST, GDIPLUS_CACHE_NEXT, GDIPLUS_CACHE_END, FRAME_MARKER = 8, 9, 10, 13

NO_BITMAP_COMPRESSION_HDR = 0x0400  # extraFlags of the first revision; CBR2_ flags sit at bit 7
CBR2_HEIGHT_SAME_AS_WIDTH, CBR2_PERSISTENT_KEY_PRESENT = 0x01, 0x02
CBR2_NO_BITMAP_COMPRESSION_HDR, CBR2_DO_NOT_CACHE = 0x08, 0x10
BITMAPCACHE_WAITING_LIST_INDEX = 0x7FFF
# Bits per pixel of CBR2_/CBR3_BPP ids and of BMF_ ids
BPP_ID = {8: 3, 16: 4, 24: 5, 32: 6}
BMF = {1: 1, 8: 3, 16: 4, 24: 5, 32: 6}
STREAM_BITMAP_V2 = 0x04


def fill(n, seed):
    return bytes((seed + i * 37) & 0xFF for i in range(n))


def hexed(data):
    return "#" + bytes(data).hex()


def ts_cd_header(main_body, scan_width, uncompressed):
    """TS_CD_HEADER: cbCompFirstRowSize (always 0), cbCompMainBodySize, cbScanWidth, cbUncompressedSize."""
    return struct.pack("<HHHH", 0, main_body, scan_width, uncompressed)


def cache_bitmap(s, cache_id, width, height, bpp, index, data, compressed=False, header=None):
    """TS_CACHE_BITMAP_ORDER: bitmapLength counts the compression header and the data; a compressed
    bitmap without the header says so by NO_BITMAP_COMPRESSION_HDR."""
    head = header or b""
    body = struct.pack("<BBBBBHH", cache_id, 0, width, height, bpp, len(head) + len(data), index)
    extra = NO_BITMAP_COMPRESSION_HDR if compressed and header is None else 0
    s.secondary(CACHE_BITMAP_COMPRESSED if compressed else CACHE_BITMAP, extra, body + head + data)


def cache_bitmap_v2(s, cache_id, bpp, flags, width, height, index, data, key=None, header=None, compressed=False):
    """TS_CACHE_BITMAP_REV2_ORDER: cacheId, bitsPerPixelId and the CBR2_ flags in the extra flags;
    width, height, length and index in their variable-length encodings."""
    if key is not None:
        flags |= CBR2_PERSISTENT_KEY_PRESENT
    if compressed and header is None:
        flags |= CBR2_NO_BITMAP_COMPRESSION_HDR
    body = struct.pack("<II", *key) if key is not None else b""
    body += two_byte_unsigned(width)
    if not flags & CBR2_HEIGHT_SAME_AS_WIDTH:
        body += two_byte_unsigned(height)
    head = header or b""
    body += four_byte_unsigned(len(head) + len(data)) + two_byte_unsigned(index) + head + data
    order_type = CACHE_BITMAP_COMPRESSED_REV2 if compressed else CACHE_BITMAP_REV2
    s.secondary(order_type, cache_id | BPP_ID[bpp] << 3 | flags << 7, body)


def cache_bitmap_v3(s, cache_id, bpp, flags, index, key, data_bpp, codec, width, height, data):
    """TS_CACHE_BITMAP_V3_ORDER with a TS_BITMAP_DATA_EX of no extended header (flags 0)."""
    body = struct.pack("<HII", index, *key)
    body += struct.pack("<BBBBHHI", data_bpp, 0, 0, codec, width, height, len(data)) + data
    s.secondary(CACHE_BITMAP_REV3, cache_id | BPP_ID[bpp] << 3 | flags << 7, body)


def color_table(s, index, colours):
    """TS_CACHE_COLOR_TABLE_ORDER: 256 TS_COLOR_QUADs (blue, green, red, pad) of (r, g, b)."""
    quads = b"".join(bytes([b, g, r, 0]) for r, g, b in colours)
    s.secondary(CACHE_COLOR_TABLE, 0, struct.pack("<BH", index, len(colours)) + quads)


def brush_rows_bottom_up(rows):
    """Brush bits travel bottom row first: the receiver's row 0 is the last one sent."""
    return b"".join(reversed(rows))


def cache_brush(s, index, bpp, rows, compressed_palette=None, length=None, cx=8, cy=8):
    """TS_CACHE_BRUSH_ORDER. rows: 8 rows top to bottom of the brush's pixel bytes (1 bpp: one
    byte a row). With a palette the brush goes compressed (2.2.2.2.1.2.7.1): rows are then lists
    of 8 palette indexes, sent as 2 bits a pixel, leftmost pixel in the high bits, bottom row
    first, and the 4 palette entries follow."""
    if compressed_palette is not None:
        data = b""
        for row in reversed(rows):
            for half in (row[:4], row[4:]):
                data += bytes([half[0] << 6 | half[1] << 4 | half[2] << 2 | half[3]])
        data += b"".join(compressed_palette)
    else:
        data = brush_rows_bottom_up(rows)
    i_bytes = len(data) if length is None else length
    s.secondary(CACHE_BRUSH, 0, struct.pack("<BBBBBB", index, BMF[bpp], cx, cy, 0, i_bytes) + data)


def glyph_fields(glyphs):
    out = {}
    for n, (index, x, y, cx, cy, rows) in enumerate(glyphs, 1):
        g = f"g{n}_"
        out.update({g + "index": index, g + "x": x, g + "y": y, g + "cx": cx, g + "cy": cy,
                    g + "cb": glyph_bytes(cx, cy), g + "bits": hexed(glyph_data(cx, cy, rows))})
    return out


def offscreen(s, ident, cx, cy, delete=None):
    """CREATE_OFFSCREEN_BITMAP_ORDER: the id in 15 bits, 0x8000 when a delete list follows."""
    flags = ident | (0x8000 if delete is not None else 0)
    body = struct.pack("<HHH", flags, cx, cy)
    if delete is not None:
        body += struct.pack("<H", len(delete)) + b"".join(struct.pack("<H", i) for i in delete)
    s.alternate(CREATE_OFFSCREEN_BITMAP, body)


def bitmap_cases():
    s, out = Sender(), []

    def add(kind, **held):
        out.append((kind, s.orders[-1], held))

    # First revision: plain, compressed behind its TS_CD_HEADER, compressed without a header.
    plain = fill(4 * 2 * 2, 1)
    cache_bitmap(s, 1, 4, 2, 16, 0x0123, plain)
    add("cacheBitmap", cacheId=1, bitmapWidth=4, bitmapHeight=2, bitmapBpp=16, bitmapLength=16, cacheIndex=0x0123,
        compressed=0, data=hexed(plain))
    body = fill(11, 2)
    header = ts_cd_header(len(body), 12, 36)
    cache_bitmap(s, 2, 6, 3, 16, 7, body, compressed=True, header=header)
    add("cacheBitmap", cacheId=2, bitmapWidth=6, bitmapHeight=3, bitmapBpp=16, bitmapLength=11, cacheIndex=7,
        compressed=1, header=hexed(header), data=hexed(body))
    body = fill(5, 3)
    cache_bitmap(s, 0, 2, 2, 8, 0x7FFF, body, compressed=True)
    add("cacheBitmap", cacheId=0, bitmapLength=5, cacheIndex=0x7FFF, compressed=1, data=hexed(body))

    # Second revision: a persistent key; the height-same-as-width and do-not-cache flags with a
    # length in two bytes of the 4-byte form (0x41 0x02); one of three; a compression header.
    plain = fill(3 * 2, 4)
    cache_bitmap_v2(s, 1, 8, 0, 3, 2, 0x1234, plain, key=(0x11223344, 0x55667788))
    add("cacheBitmapV2", cacheId=1, bitmapBpp=8, bitmapFlags=CBR2_PERSISTENT_KEY_PRESENT, key1=0x11223344,
        key2=0x55667788, bitmapWidth=3, bitmapHeight=2, bitmapLength=6, cacheIndex=0x1234, compressed=0,
        data=hexed(plain))
    body = fill(0x102, 5)
    cache_bitmap_v2(s, 2, 24, CBR2_HEIGHT_SAME_AS_WIDTH | CBR2_DO_NOT_CACHE, 0x102, 0x102, 5, body, compressed=True)
    assert s.orders[-1][6:12] == bytes([0x81, 0x02, 0x41, 0x02, 0x05]) + body[:1]
    add("cacheBitmapV2", cacheId=2, bitmapBpp=24, bitmapWidth=0x102, bitmapHeight=0x102, bitmapLength=0x102,
        cacheIndex=BITMAPCACHE_WAITING_LIST_INDEX, compressed=1, data=hexed(body))
    # A 64 x 64 tile at 32 bits: 16384 takes three bytes of the 4-byte form (0x80 0x40 0x00).
    body = fill(64 * 64 * 4, 6)
    cache_bitmap_v2(s, 0, 32, CBR2_HEIGHT_SAME_AS_WIDTH, 64, 64, 9, body)
    assert s.orders[-1][7:10] == bytes([0x80, 0x40, 0x00])
    add("cacheBitmapV2", cacheId=0, bitmapBpp=32, bitmapWidth=64, bitmapHeight=64, bitmapLength=16384, cacheIndex=9,
        compressed=0, data=hexed(body))
    body = fill(20, 7)
    cache_bitmap_v2(s, 1, 16, 0, 8, 8, 300, body, header=ts_cd_header(20, 16, 128), compressed=True)
    add("cacheBitmapV2", cacheId=1, bitmapBpp=16, bitmapWidth=8, bitmapHeight=8, bitmapLength=20, cacheIndex=300,
        compressed=1, cbCompFirstRowSize=0, cbCompMainBodySize=20, cbScanWidth=16, cbUncompressedSize=128,
        data=hexed(body))

    # Third revision: the keys always, the bitmap behind a TS_BITMAP_DATA_EX.
    body = fill(40, 8)
    cache_bitmap_v3(s, 2, 32, CBR2_DO_NOT_CACHE, 0x7FFF, (0xCAFEBABE, 0x01020304), 32, 3, 64, 48, body)
    add("cacheBitmapV3", cacheId=2, bpp=32, bitmapFlags=CBR2_DO_NOT_CACHE, cacheIndex=0x7FFF, key1=0xCAFEBABE,
        key2=0x01020304, dataBpp=32, codecID=3, width=64, height=48, length=40, data=hexed(body))
    return out


def cache_cases():
    s, out = Sender(), []

    def add(kind, **held):
        out.append((kind, s.orders[-1], held))

    colours = [(i, 255 - i, (i * 7) & 0xFF) for i in range(256)]
    color_table(s, 3, colours)
    held = {f"c{i}": r | g << 8 | b << 16 for i, (r, g, b) in enumerate(colours) if i in (0, 1, 128, 255)}
    add("colorTable", cacheIndex=3, numberColors=256, **held)

    a = (4, -1, -9, 9, 2, [[0xFF, 0x80], [0x80, 0x80]])
    b = (9, 2, 300, 3, 3, [[0xA0], [0x40], [0xA0]])
    s.cache_glyphs(7, [a, b], unicode="ab")
    add("glyph", cacheId=7, cGlyphs=2, **glyph_fields([a, b]))
    s.cache_glyphs(8, [b])
    add("glyph", cacheId=8, cGlyphs=1, **glyph_fields([b]))
    c = (200, -70, 5, 130, 1, [[0xFF] * 16 + [0xC0]])
    s.cache_glyphs(3, [a, c], rev2=True, unicode="xy")
    add("glyphV2", cacheId=3, flags=1, cGlyphs=2, **glyph_fields([a, c]))
    s.cache_glyphs(9, [b], rev2=True)
    add("glyphV2", cacheId=9, flags=0, cGlyphs=1, **glyph_fields([b]))

    # 1 bit per pixel, rows bottom-up on the wire.
    rows = [bytes([0x80 >> i]) for i in range(8)]
    cache_brush(s, 2, 1, rows)
    add("brush", cacheIndex=2, bpp=1, cx=8, cy=8, length=8, data=hexed(b"".join(rows)))
    # Compressed: 8, 16 and 32 bits, 2-bit indexes into four palette entries; the first row's
    # first index byte is 0x1B (entries 0, 1, 2, 3).
    indexes = [[(x + y) % 4 if y else [0, 1, 2, 3][x % 4] for x in range(8)] for y in range(8)]
    for bpp in (8, 16, 32):
        size = bpp // 8
        palette = [bytes((0x10 * (e + 1) + k) & 0xFF for k in range(size)) for e in range(4)]
        cache_brush(s, bpp // 8, bpp, indexes, compressed_palette=palette)
        assert s.orders[-1][-2 - 4 * size] == 0x1B  # the top row goes last
        pixels = b"".join(palette[i] for row in indexes for i in row)
        add("brush", cacheIndex=bpp // 8, bpp=bpp, cx=8, cy=8, length=16 + 4 * size, data=hexed(pixels))
    # Plain colour brushes: 8 rows of 8 pixels, bottom-up (32 bits only go compressed: 256 bytes
    # do not fit iBytes).
    for bpp in (8, 16, 24):
        rows = [fill(8 * bpp // 8, 9 * y + bpp) for y in range(8)]
        cache_brush(s, 10 + bpp // 8, bpp, rows)
        add("brush", cacheIndex=10 + bpp // 8, bpp=bpp, length=8 * len(rows[0]), data=hexed(b"".join(rows)))
    # The receiver reads a 24-bit brush of 28 bytes as plain too: 192 bytes follow.
    rows = [fill(24, 50 + y) for y in range(8)]
    cache_brush(s, 20, 24, rows, length=28)
    add("brush", cacheIndex=20, bpp=24, length=28, data=hexed(b"".join(rows)))
    # Brushes that are not 8 x 8 bring no pixels; a 1-bit brush of 7 bytes is refused.
    cache_brush(s, 21, 8, [], cx=16)
    add("brush", cacheIndex=21, bpp=8, cx=16, cy=8, length=0)
    cache_brush(s, 22, 1, [b"\x01"] * 7 + [b""], length=7)
    add("brush", cacheIndex=22, bpp=1, cx=8, length=7)

    # A secondary order of type 6 (no such order): orderLength 20 frames 33 bytes.
    s.secondary(6, 0, fill(27, 10))
    assert len(s.orders[-1]) == 33 and s.orders[-1][1:3] == b"\x14\x00"
    add("none")
    return out


def alternate_cases():
    s, out = Sender(), []

    def add(kind, **held):
        out.append((kind, s.orders[-1], held))

    offscreen(s, 5, 64, 32, delete=[3, 4, 0x7FFF])
    add("offscreen", id=5, cx=64, cy=32, cIndices=3, deleteList="3,4,32767")
    offscreen(s, 0x7FFE, 1, 2)
    add("offscreen", id=0x7FFE, cx=1, cy=2, cIndices=0, deleteList="")
    many = list(range(100, 140))
    offscreen(s, 6, 8, 8, delete=many)
    add("offscreen", id=6, cIndices=40, deleteList=",".join(map(str, many)))
    offscreen(s, 7, 8, 8, delete=[])
    add("offscreen", id=7, cIndices=0, deleteList="")
    s.alternate(SWITCH_SURFACE, struct.pack("<H", 5))
    add("switch", bitmapId=5)
    s.alternate(SWITCH_SURFACE, struct.pack("<H", 0xFFFF))
    add("switch", bitmapId=0xFFFF)

    # Streamed bitmaps: the block is skipped by its size; BitmapSize is 4 bytes with
    # STREAM_BITMAP_V2.
    s.alternate(STREAM_BITMAP_FIRST, struct.pack("<BBHHHHH", 0x02, 32, 0x02, 100, 50, 20000, 6) + fill(6, 11))
    add("streamFirst", bitmapFlags=2, bitmapBpp=32, bitmapType=2, bitmapWidth=100, bitmapHeight=50, bitmapSize=20000,
        bitmapBlockSize=6)
    s.alternate(STREAM_BITMAP_FIRST,
                struct.pack("<BBHHHIH", STREAM_BITMAP_V2, 16, 0x01, 300, 200, 120000, 3) + fill(3, 12))
    add("streamFirst", bitmapFlags=STREAM_BITMAP_V2, bitmapBpp=16, bitmapType=1, bitmapSize=120000, bitmapBlockSize=3)
    s.alternate(STREAM_BITMAP_NEXT, struct.pack("<BHH", 0x01, 0x02, 9) + fill(9, 13))
    add("streamNext", bitmapFlags=1, bitmapType=2, bitmapBlockSize=9)

    # GDI+ records: each begins with a pad byte or its cache fields, and its EMF bytes are skipped.
    s.alternate(GDIPLUS_FIRST, struct.pack("<BHII", 0, 5, 15, 40) + fill(5, 14))
    add("gdiplusFirst", cbSize=5, cbTotalSize=15, cbTotalEmfSize=40)
    s.alternate(GDIPLUS_NEXT, struct.pack("<BH", 0, 6) + fill(6, 15))
    add("gdiplusNext", cbSize=6)
    s.alternate(GDIPLUS_END, struct.pack("<BHII", 0, 4, 15, 40) + fill(4, 16))
    add("gdiplusEnd", cbSize=4, cbTotalSize=15, cbTotalEmfSize=40)
    s.alternate(GDIPLUS_CACHE_FIRST, struct.pack("<BHHHI", 1, 2, 30, 3, 10) + fill(3, 17))
    add("gdiplusCacheFirst", flags=1, cacheType=2, cacheIndex=30, cbSize=3, cbTotalSize=10)
    s.alternate(GDIPLUS_CACHE_NEXT, struct.pack("<BHHH", 0, 3, 31, 4) + fill(4, 18))
    add("gdiplusCacheNext", flags=0, cacheType=3, cacheIndex=31, cbSize=4)
    s.alternate(GDIPLUS_CACHE_END, struct.pack("<BHHHI", 1, 4, 32, 2, 9) + fill(2, 19))
    add("gdiplusCacheEnd", flags=1, cacheType=4, cacheIndex=32, cbSize=2, cbTotalSize=9)

    # Frame markers: TS_FRAME_START 0, TS_FRAME_END 1.
    for action in (0, 1):
        s.alternate(FRAME_MARKER, struct.pack("<I", action))
        add("frame", action=action)
    return out


class Offscreen:
    """An offscreen surface of the receiver: (r, g, b) per pixel, black when made."""

    def __init__(self, w, h):
        self.w, self.h = w, h
        self.px = [[(0, 0, 0)] * w for _ in range(h)]

    def fill(self, x, y, w, h, c):
        for j in range(max(y, 0), min(y + h, self.h)):
            for i in range(max(x, 0), min(x + w, self.w)):
                self.px[j][i] = c


def blit(out, dx, dy, w, h, pixel):
    for j in range(h):
        for i in range(w):
            out.put(dx + i, dy + j, pixel(i, j))


def skipped_orders(s):
    """Orders a receiver frames and skips: a streamed bitmap in two blocks and a GDI+ record in
    three parts."""
    s.alternate(STREAM_BITMAP_FIRST, struct.pack("<BBHHHHH", 0x02, 32, 0x02, 10, 10, 8, 4) + fill(4, 30))
    s.alternate(STREAM_BITMAP_NEXT, struct.pack("<BHH", 0x01, 0x02, 4) + fill(4, 31))
    s.alternate(GDIPLUS_FIRST, struct.pack("<BHII", 0, 3, 9, 9) + fill(3, 32))
    s.alternate(GDIPLUS_NEXT, struct.pack("<BH", 0, 3) + fill(3, 33))
    s.alternate(GDIPLUS_END, struct.pack("<BHII", 0, 3, 9, 9) + fill(3, 34))


def caches():
    s, out = Sender(), Surface()
    surfaces = {}
    s.alternate(FRAME_MARKER, struct.pack("<I", 0))
    # A 32-bit bitmap of the first revision, rows bottom-up, blitted whole.
    rows = [bytes(v for i in range(5) for v in (0x30 * j, 0x28 * i, 0x90, 0)) for j in range(4)]
    cache_bitmap(s, 0, 5, 4, 32, 3, b"".join(reversed(rows)))
    s.primary(MEMBLT, cache=0x0000, left=2, top=2, width=5, height=4, rop=0xCC, srcx=0, srcy=0, index=3)
    blit(out, 2, 2, 5, 4, lambda i, j: (rows[j][i * 4 + 2], rows[j][i * 4 + 1], rows[j][i * 4]))
    skipped_orders(s)
    # An offscreen surface drawn on while selected, then blitted to the screen (cacheId 0xFF).
    offscreen(s, 4, 16, 8)
    surfaces[4] = Offscreen(16, 8)
    s.alternate(SWITCH_SURFACE, struct.pack("<H", 4))
    s.primary(OPAQUERECT, left=0, top=0, width=16, height=8, red=0x20, green=0x40, blue=0x60)
    surfaces[4].fill(0, 0, 16, 8, (0x20, 0x40, 0x60))
    s.primary(OPAQUERECT, left=4, top=2, width=4, height=4, red=0xF0, green=0xE0, blue=0x10)
    surfaces[4].fill(4, 2, 4, 4, (0xF0, 0xE0, 0x10))
    s.alternate(SWITCH_SURFACE, struct.pack("<H", 0xFFFF))
    s.primary(MEMBLT, cache=0x00FF, left=30, top=2, width=16, height=8, rop=0xCC, srcx=0, srcy=0, index=4)
    blit(out, 30, 2, 16, 8, lambda i, j: surfaces[4].px[j][i])
    # A compressed 32-bit brush (palette entries blue, green, red, pad) for a PatBlt naming it by
    # style 0x80 | BMF_32BPP and its index in the hatch byte.
    indexes = [[(x // 2 + y) % 4 for x in range(8)] for y in range(8)]
    palette = [(0xFF, 0, 0), (0, 0xFF, 0), (0, 0, 0xFF), (0x80, 0x80, 0x80)]
    cache_brush(s, 1, 32, indexes, compressed_palette=[bytes([b, g, r, 0]) for r, g, b in palette])
    s.primary(PATBLT, left=8, top=16, width=16, height=8, rop=0xF0, back=0, fore=0, orgx=0, orgy=0,
              style=0x80 | BMF[32], hatch=1)
    blit(out, 8, 16, 16, 8, lambda i, j: palette[indexes[j % 8][i % 8]])
    skipped_orders(s)
    # A second surface whose delete list removes the first: a blit from the first draws nothing.
    offscreen(s, 5, 8, 8, delete=[4])
    del surfaces[4]
    surfaces[5] = Offscreen(8, 8)
    s.alternate(SWITCH_SURFACE, struct.pack("<H", 5))
    s.primary(OPAQUERECT, left=0, top=0, width=8, height=8, red=0x0C, green=0xC0, blue=0x0C)
    surfaces[5].fill(0, 0, 8, 8, (0x0C, 0xC0, 0x0C))
    s.alternate(SWITCH_SURFACE, struct.pack("<H", 0xFFFF))
    s.primary(MEMBLT, cache=0x00FF, left=2, top=30, width=16, height=8, rop=0xCC, srcx=0, srcy=0, index=4)
    s.primary(MEMBLT, cache=0x00FF, left=50, top=30, width=8, height=8, rop=0xCC, srcx=0, srcy=0, index=5)
    blit(out, 50, 30, 8, 8, lambda i, j: surfaces[5].px[j][i])
    s.alternate(FRAME_MARKER, struct.pack("<I", 1))
    return s, out


def main():
    what = sys.argv[1] if len(sys.argv) > 1 else "records"
    if what == "records":
        for kind, data, held in bitmap_cases() + cache_cases() + alternate_cases():
            print(f"order {kind} {data.hex()} " + " ".join(f"{k}={v}" for k, v in held.items()))
    elif what == "caches":
        s, out = caches()
        print(f"surface {W} {H}")
        print(f"orders {len(s.orders)} {s.hex()}")
        print(f"pixels {out.hex()}")
    else:
        sys.exit("usage: secondary_orders.py records | caches")


if __name__ == "__main__":
    main()
