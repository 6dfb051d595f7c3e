#!/usr/bin/env python3
"""The server side of the graphics pipeline ([MS-RDPEGFX], the dynamic channel
"Microsoft::Windows::RDS::Graphics"), written from the protocol's description: it writes a session
of server PDUs in RDP_SEGMENTED_DATA messages (RDP 8.0 bulk compressed and not, Tests/RDPCodec/
zgfx.py) and keeps a model of what a client shows on its desktop, the client of this system: mapped
surfaces are shown only after the first ResetGraphics, and at each EndFrame (or after each command
outside a frame) the bounding box of what changed on a surface since it was last shown is copied to
the desktop at the surface's origin, cut at the desktop's edges; MapSurfaceToOutput forgets what
changed before it, ResetGraphics forgets what the mapped surfaces changed and, for a new size,
gives a cleared desktop.

Every field is little-endian. A PDU is cmdId (16 bits), flags (16), pduLength (32, the header
included), then its body (2.2.2). The codecs' data: uncompressed (0x0000, rows of B, G, R, X), planar
(0x000A, Tests/RDPCodec/planar.py, and streams the test program passes in), RemoteFX (0x0003,
messages the test program passes in, modelled by the decoder below), ClearCodec (0x0008,
Tests/RDPCodec/clear.py), progressive (0x0009 in WireToSurface2, Tests/RDPCodec/progressive.py),
alpha (0x000C, ALPHA_CODEC_COMPRESSED runs, 2.2.4.3) and AVC420 (0x000B, an RFX_AVC420_METABLOCK
before the H.264 stream the test program passes in, modelled by Tests/RDPCodec/h264_oracle.py).

Usage: gfx_peer.py SCENARIO [INPUT]
  SCENARIO is "desktop". INPUT holds lines from the test program:
    planar W H STREAM PIXELS   a planar stream (hex) and the B, G, R, A pixels it decodes to
    rfx W H STREAM             a RemoteFX message ([MS-RDPRFX]) of a W x H picture
    avc420 W H STREAM          one H.264 access unit in Annex B framing (hex)
Prints, in order:
  size W H                  the desktop the client starts with
  send HEX                  one message of the channel, to be delivered as it is
  ack FRAMEID TOTAL         the FrameAcknowledge the client must answer an EndFrame with
  desktop W H N BOXES HEX   after the message before it: the model desktop (W x H, B, G, R a
                            pixel, rows top down) and the N boxes "L T R B" the message changed
                            on it (right and bottom exclusive), one a surface shown
"""
import os
import random
import struct
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "RDPCodec"))
import clear  # noqa: E402
import h264_oracle  # noqa: E402
import planar  # noqa: E402
import progressive  # noqa: E402
import rfx_dwt  # noqa: E402
import rfx_quant  # noqa: E402
import rlgr  # noqa: E402
import zgfx  # noqa: E402

PF_XRGB, PF_ARGB = 0x20, 0x21
MAX_SEGMENT = 65535


def pdu(cmd, body):
    return struct.pack("<HHI", cmd, 0, 8 + len(body)) + body


def rect16(r):
    return struct.pack("<HHHH", *r)


class Surface:
    def __init__(self, w, h, fmt):
        self.w, self.h, self.fmt = w, h, fmt
        self.px = bytearray(w * h * 4)
        self.mapped = False
        self.origin = (0, 0)
        self.box = None  # what changed since it was last shown: (l, t, r, b)

    def touch(self, l, t, r, b):
        if r <= l or b <= t:
            return
        self.box = (l, t, r, b) if self.box is None else (
            min(self.box[0], l), min(self.box[1], t), max(self.box[2], r), max(self.box[3], b))

    def put(self, x, y, bgrx):
        i = (y * self.w + x) * 4
        self.px[i:i + 4] = bgrx

    def get(self, x, y):
        i = (y * self.w + x) * 4
        return bytes(self.px[i:i + 4])


class Model:
    def __init__(self, w, h):
        self.w, self.h = w, h
        self.desk = bytearray(w * h * 3)
        self.surfaces = {}
        self.cache = {}
        self.reset = False
        self.in_frame = False
        self.changed = []

    def resize(self, w, h):
        if (w, h) != (self.w, self.h):
            self.w, self.h = w, h
            self.desk = bytearray(w * h * 3)

    def show(self):
        if not self.reset:
            return
        for sid in sorted(self.surfaces):
            s = self.surfaces[sid]
            if not s.mapped or s.box is None:
                continue
            l, t, r, b = s.box
            for y in range(t, b):
                for x in range(l, r):
                    dx, dy = s.origin[0] + x, s.origin[1] + y
                    if 0 <= dx < self.w and 0 <= dy < self.h:
                        i = (dy * self.w + dx) * 3
                        self.desk[i:i + 3] = s.get(x, y)[:3]
            dl, dt = max(s.origin[0] + l, 0), max(s.origin[1] + t, 0)
            dr, db = min(s.origin[0] + r, self.w), min(s.origin[1] + b, self.h)
            if dl < dr and dt < db:
                self.changed.append((dl, dt, dr, db))
            s.box = None

    def after_change(self):
        if not self.in_frame:
            self.show()


class Session:
    """The PDUs of the session, each applied to the model as the client applies it."""

    def __init__(self, model, rng):
        self.m = model
        self.pdus = []
        self.out = []
        self.frame_id = 0
        self.total = 0
        self.encoder = zgfx.Encoder(rng)
        self.compress = False

    def add(self, data):
        self.pdus.append(data)

    # The commands.
    def caps_confirm(self, version, flags):
        self.add(pdu(0x0013, struct.pack("<III", version, 4, flags)))

    def reset_graphics(self, w, h, monitors=((0, 0, None, None, 1),)):
        body = struct.pack("<III", w, h, len(monitors))
        for left, top, right, bottom, flags in monitors:
            body += struct.pack("<iiiiI", left, top, w - 1 if right is None else right,
                                h - 1 if bottom is None else bottom, flags)
        body += bytes(340 - 8 - len(body))
        self.add(pdu(0x000E, body))
        self.m.resize(w, h)
        for s in self.m.surfaces.values():
            if s.mapped:
                s.box = None
        self.m.reset = True

    def create_surface(self, sid, w, h, fmt):
        self.add(pdu(0x0009, struct.pack("<HHHB", sid, w, h, fmt)))
        self.m.surfaces[sid] = Surface(w, h, fmt)

    def delete_surface(self, sid):
        self.add(pdu(0x000A, struct.pack("<H", sid)))
        del self.m.surfaces[sid]

    def map_output(self, sid, x, y):
        self.add(pdu(0x000F, struct.pack("<HHII", sid, 0, x, y)))
        s = self.m.surfaces[sid]
        s.mapped, s.origin, s.box = True, (x, y), None

    def start_frame(self):
        self.frame_id += 1
        self.add(pdu(0x000B, struct.pack("<II", 0x1234, self.frame_id)))
        self.m.in_frame = True

    def end_frame(self):
        self.add(pdu(0x000C, struct.pack("<I", self.frame_id)))
        self.m.show()
        self.m.in_frame = False
        self.total += 1
        self.out.append((self.frame_id, self.total))

    def solid_fill(self, sid, bgrx, rects, padding=0):
        body = struct.pack("<H", sid) + bytes(bgrx) + struct.pack("<H", len(rects)) + b"".join(map(rect16, rects))
        data = pdu(0x0004, body)
        if padding:  # a pduLength beyond the fields: the next PDU starts at the declared end
            data = struct.pack("<HHI", 0x0004, 0, len(data) + padding) + body + bytes([0xEE] * padding)
        self.add(data)
        s = self.m.surfaces[sid]
        for l, t, r, b in rects:
            for y in range(t, b):
                for x in range(l, r):
                    s.put(x, y, bytes(bgrx))
            s.touch(l, t, r, b)
        self.m.after_change()

    def surface_to_surface(self, src, dst, rect, points):
        self.add(pdu(0x0005, struct.pack("<HH", src, dst) + rect16(rect) + struct.pack("<H", len(points)) +
                     b"".join(struct.pack("<HH", *p) for p in points)))
        a, b_ = self.m.surfaces[src], self.m.surfaces[dst]
        l, t, r, b = rect
        for px, py in points:
            block = [[a.get(x, y) for x in range(l, r)] for y in range(t, b)]  # copied as through a buffer
            for j, row in enumerate(block):
                for i, v in enumerate(row):
                    b_.put(px + i, py + j, v)
            b_.touch(px, py, px + r - l, py + b - t)
        self.m.after_change()

    def surface_to_cache(self, sid, slot, rect):
        self.add(pdu(0x0006, struct.pack("<HQH", sid, 0x1122334455667788 + slot, slot) + rect16(rect)))
        s = self.m.surfaces[sid]
        l, t, r, b = rect
        self.m.cache[slot] = [[s.get(x, y) for x in range(l, r)] for y in range(t, b)]

    def cache_to_surface(self, slot, sid, points):
        self.add(pdu(0x0007, struct.pack("<HHH", slot, sid, len(points)) +
                     b"".join(struct.pack("<HH", *p) for p in points)))
        s, entry = self.m.surfaces[sid], self.m.cache[slot]
        for px, py in points:
            for j, row in enumerate(entry):
                for i, v in enumerate(row):
                    s.put(px + i, py + j, v)
            s.touch(px, py, px + len(entry[0]), py + len(entry))
        self.m.after_change()

    def evict(self, slot):
        self.add(pdu(0x0008, struct.pack("<H", slot)))
        del self.m.cache[slot]

    def wire1(self, sid, codec, rect, data, fmt=PF_XRGB):
        self.add(pdu(0x0001, struct.pack("<HHB", sid, codec, fmt) + rect16(rect) + struct.pack("<I", len(data)) + data))

    def wire2(self, sid, codec, context, data, fmt=PF_XRGB):
        self.add(pdu(0x0002, struct.pack("<HHIBI", sid, codec, context, fmt, len(data)) + data))

    # Codecs: the data, and what the surface holds afterwards.
    def uncompressed(self, sid, x, y, w, h, rng):
        data = bytes(rng.randrange(256) for _ in range(w * h * 4))
        self.wire1(sid, 0x0000, (x, y, x + w, y + h), data)
        self.paint(sid, x, y, w, h, data)

    def paint(self, sid, x, y, w, h, bgrx):
        s = self.m.surfaces[sid]
        for j in range(h):
            for i in range(w):
                s.put(x + i, y + j, bgrx[(j * w + i) * 4:(j * w + i) * 4 + 4])
        s.touch(x, y, x + w, y + h)
        self.m.after_change()

    def planar(self, sid, x, y, w, h, stream, bgra):
        self.wire1(sid, 0x000A, (x, y, x + w, y + h), stream)
        self.paint(sid, x, y, w, h, bgra)

    def alpha_runs(self, sid, rect, runs):
        data = struct.pack("<HH", 0x414C, 1)
        for value, count in runs:
            data += bytes([value])
            data += bytes([count]) if count < 0xFF else b"\xff" + (
                struct.pack("<H", count) if count < 0xFFFF else b"\xff\xff" + struct.pack("<I", count))
        self.wire1(sid, 0x000C, rect, data, PF_ARGB)
        self.m.surfaces[sid].touch(*rect)  # the alpha plane changed: the area is shown again
        self.m.after_change()

    def avc420(self, sid, w, h, stream):
        meta = struct.pack("<I", 1) + rect16((0, 0, w, h)) + bytes([22, 100])
        self.wire1(sid, 0x000B, (0, 0, w, h), meta + stream)
        planes = h264_oracle.decode(stream, w, h)[-1]
        self.paint(sid, 0, 0, w, h, h264_oracle.to_bgrx(w, h, planes, 2))

    def remotefx(self, sid, x, y, message):
        """The message at (x, y): its tiles there, where they meet its rectangles."""
        rects, tiles = rfx_decode(message)
        s = self.m.surfaces[sid]
        self.wire1(sid, 0x0003, (x, y, min(x + 64, s.w), min(y + 64, s.h)), message)
        for tx, ty, pixels in tiles:
            for j in range(64):
                for i in range(64):
                    px, py = x + tx + i, y + ty + j
                    if px < s.w and py < s.h and any(
                            rx <= tx + i < rx + rw and ry <= ty + j < ry + rh for rx, ry, rw, rh in rects):
                        s.put(px, py, pixels[(j * 64 + i) * 4:(j * 64 + i) * 4 + 4])
                        s.touch(px, py, px + 1, py + 1)
        self.m.after_change()

    def clear_sequence(self, sid, ox, oy):
        for x, y, w, h, stream, bgr, _ in clear.sequence()[0]:
            self.wire1(sid, 0x0008, (x, y, x + w, y + h), stream)
            s = self.m.surfaces[sid]
            for j in range(y, y + h):
                for i in range(x, x + w):
                    k = (j * clear.SURFACE_W + i) * 4
                    s.put(i, j, bgr[k:k + 4])
            s.touch(x, y, x + w, y + h)
            self.m.after_change()

    def progressive_sequence(self, sid):
        rx = progressive.Receiver(progressive.SURFACE_W, progressive.SURFACE_H)
        s = self.m.surfaces[sid]
        for message in progressive.sequence()[0]:
            self.wire2(sid, 0x0009, 7, message)
            rects = progressive_region_rects(message)
            for column, row, pixels in rx.decode(message):
                for j in range(64):
                    for i in range(64):
                        x, y = column * 64 + i, row * 64 + j
                        if x < s.w and y < s.h and any(l <= x < l + w and t <= y < t + h for l, t, w, h in rects):
                            s.put(x, y, pixels[(j * 64 + i) * 4:(j * 64 + i) * 4 + 4])
                            s.touch(x, y, x + 1, y + 1)
            self.m.after_change()

    # Messages.
    def flush(self, compress=None, segment=MAX_SEGMENT):
        """The PDUs so far as one message: one segment, or several when too long for one."""
        data = b"".join(self.pdus)
        self.pdus = []
        compress = self.compress if compress is None else compress
        self.compress = not self.compress
        if len(data) <= segment:
            message = zgfx.single(self.encoder.segment(data, compress))
        else:
            parts = [data[i:i + segment] for i in range(0, len(data), segment)]
            message = zgfx.multipart([self.encoder.segment(p, compress) for p in parts], len(data))
        print("send " + message.hex())
        for ack in self.out:
            print("ack %d %d" % ack)
        self.out = []
        boxes = " ".join("%d %d %d %d" % c for c in self.m.changed)
        print("desktop %d %d %d %s %s" % (self.m.w, self.m.h, len(self.m.changed), boxes, self.m.desk.hex()))
        self.m.changed = []


def progressive_region_rects(message):
    """The rectangles (x, y, w, h) of the message's region block."""
    at, rects = 0, []
    while at + 6 <= len(message):
        kind, length = struct.unpack_from("<HI", message, at)
        if kind == 0xCCC4:
            count = struct.unpack_from("<H", message, at + 7)[0]
            first = at + 6 + 12
            rects += [struct.unpack_from("<HHHH", message, first + 8 * i) for i in range(count)]
        at += length
    return rects


def rfx_pixels(planes):
    """Y, Cb, Cr with 5 fractional bits to B, G, R, 0xFF in fixed point: y = 65536 Y + 2^28,
    red (y + 91947 Cr) >> 21, green (y - 22544 Cb - 46792 Cr) >> 21, blue (y + 115998 Cb) >> 21."""
    def channel(v):
        v = ((v + 0x80000000) & 0xFFFFFFFF) - 0x80000000  # a signed 32-bit sum
        return min(max(v >> 21, 0), 255)
    out = bytearray()
    for luma, cb, cr in zip(*planes):
        y = luma * 65536 + 0x10000000
        out += bytes([channel(y + 115998 * cb), channel(y - 22544 * cb - 46792 * cr), channel(y + 91947 * cr), 0xFF])
    return bytes(out)


def rfx_decode(message):
    """The rectangles (x, y, w, h) and decoded tiles (x, y, B, G, R, 0xFF pixels) of a RemoteFX
    message ([MS-RDPRFX] 2.2.2): blocks of blockType and blockLen, a codec-channel header in those
    from WBT_CONTEXT on; per tile component RLGR (mode from the context's entropy field), the LL3
    band's differences, dequantisation, the inverse wavelet and the colour conversion."""
    at, mode, rects, tiles = 0, 1, [], []
    while at + 6 <= len(message):
        kind, length = struct.unpack_from("<HI", message, at)
        body = message[at + 6 + (2 if kind >= 0xCCC3 else 0):at + length]
        if kind == 0xCCC3:
            entropy = (struct.unpack_from("<H", body, 3)[0] >> 9) & 0xF
            mode = 1 if entropy == 1 else 3
        elif kind == 0xCCC6:
            count = struct.unpack_from("<H", body, 1)[0]
            rects = [struct.unpack_from("<HHHH", body, 3 + 8 * i) for i in range(count)]
        elif kind == 0xCCC7:
            _, _, _, num_quant, _, num_tiles, _ = struct.unpack_from("<HHHBBHI", body, 0)
            quants = []
            for q in range(num_quant):
                raw = body[14 + 5 * q:19 + 5 * q]
                quants.append([v for b in raw for v in (b & 0xF, b >> 4)])
            t = 14 + 5 * num_quant
            for _ in range(num_tiles):
                _, tile_len, qy, qcb, qcr, xi, yi, ly, lcb, lcr = struct.unpack_from("<HIBBBHHHHH", body, t)
                data = body[t + 19:t + tile_len]
                planes, start = [], 0
                for q, n in ((qy, ly), (qcb, lcb), (qcr, lcr)):
                    c = rlgr.decode(mode, data[start:start + n], 4096)
                    c += [0] * (4096 - len(c))
                    start += n
                    for i in range(4033, 4096):
                        c[i] = rfx_quant.s16(c[i - 1] + c[i])
                    planes.append(rfx_dwt.idwt(rfx_quant.dequant(c, quants[q])))
                tiles.append((xi * 64, yi * 64, rfx_pixels(planes)))
                t += tile_len
        at += length
    return rects, tiles


def read_input(path):
    items = {"planar": [], "avc420": [], "rfx": []}
    if path and os.path.exists(path):
        for line in open(path):
            f = line.split()
            if f and f[0] in items:
                items[f[0]].append((int(f[1]), int(f[2]), *(bytes.fromhex(x) for x in f[3:])))
    return items


def desktop(inputs):
    rng = random.Random(101)
    m = Model(128, 96)
    print("size %d %d" % (m.w, m.h))
    g = Session(m, rng)

    # Before the first ResetGraphics nothing reaches the desktop.
    g.caps_confirm(0x000A0002, 0)
    g.create_surface(1, 128, 96, PF_XRGB)
    g.map_output(1, 0, 0)
    g.start_frame()
    g.solid_fill(1, (0, 0, 0xFF, 0xFF), [(0, 0, 20, 20)])
    g.end_frame()
    g.flush(False)

    # Then only what changes; a fill of B 1, G 2, R 3, XA 4; a PDU longer than its fields.
    g.reset_graphics(128, 96)
    g.start_frame()
    g.solid_fill(1, (1, 2, 3, 4), [(30, 10, 50, 20)], padding=6)
    g.solid_fill(1, (9, 8, 7, 6), [(60, 10, 62, 12), (64, 10, 66, 12)])
    g.end_frame()
    g.flush()

    # Surface 0 with an alpha plane, drawn before its mapping: only later changes show. Copies
    # within one surface overlapping downwards and upwards, through cache slots 1 and 25600.
    g.create_surface(0, 40, 30, PF_ARGB)
    g.start_frame()
    g.uncompressed(0, 0, 0, 40, 30, rng)
    g.uncompressed(1, 0, 40, 64, 48, rng)
    g.end_frame()
    g.map_output(0, 84, 60)
    g.start_frame()
    g.surface_to_surface(1, 1, (0, 40, 64, 80), [(8, 44)])
    g.surface_to_surface(1, 1, (10, 50, 40, 70), [(4, 42)])
    g.surface_to_surface(0, 1, (0, 0, 10, 10), [(100, 0), (110, 5)])
    g.uncompressed(0, 2, 2, 8, 6, rng)
    g.end_frame()
    g.flush(segment=5000)

    g.start_frame()
    g.surface_to_cache(1, 1, (0, 40, 16, 56))
    g.surface_to_cache(0, 25600, (4, 4, 20, 12))
    g.cache_to_surface(1, 1, [(100, 50)])
    g.cache_to_surface(25600, 0, [(0, 20), (20, 0)])
    g.evict(1)
    g.alpha_runs(0, (0, 0, 40, 30), [(0x80, 40), (0x00, 300), (0xFF, 860)])
    g.end_frame()
    g.flush()

    # A larger desktop: the codecs, each on a surface of its own.
    g.reset_graphics(320, 240)
    g.create_surface(2, clear.SURFACE_W, clear.SURFACE_H, PF_XRGB)
    g.map_output(2, 0, 100)
    g.create_surface(3, progressive.SURFACE_W, progressive.SURFACE_H, PF_XRGB)
    g.map_output(3, 110, 130)
    g.start_frame()
    g.solid_fill(1, (0x40, 0x41, 0x42, 0xFF), [(0, 0, 4, 4)])
    g.solid_fill(2, (0x5A, 0x5A, 0x5A, 0x5A), [(0, 0, clear.SURFACE_W, clear.SURFACE_H)])
    g.clear_sequence(2, 0, 100)
    g.end_frame()
    g.flush()
    g.start_frame()
    g.progressive_sequence(3)
    g.end_frame()
    g.flush()

    g.create_surface(4, 40, 30, PF_XRGB)
    g.map_output(4, 180, 0)
    g.start_frame()
    prng = random.Random(7)
    stream, bgra = planar.ycocg_stream(33, 4, planar.picture(prng, 33, 4), 3, True, False)
    g.planar(4, 1, 2, 33, 4, stream, bgra)
    for w, h, stream, bgra in inputs["planar"]:
        g.planar(4, 0, 8, w, h, stream, bgra)
    g.end_frame()
    g.flush()

    for n, (w, h, stream) in enumerate(inputs["avc420"]):
        sid = 5 + n
        g.create_surface(sid, w, h, PF_XRGB)
        g.map_output(sid, 230, 0)
        g.start_frame()
        g.avc420(sid, w, h, stream)
        g.end_frame()
        g.flush()
        g.delete_surface(sid)

    g.create_surface(9, 64, 48, PF_XRGB)
    g.map_output(9, 0, 190)
    for w, h, message in inputs["rfx"]:
        g.start_frame()
        g.remotefx(9, 0, 0, message)
        g.remotefx(9, 30, 20, message)
        g.end_frame()
        g.flush()

    # Outside a frame each command shows at once; an emptied surface and slot go.
    g.solid_fill(4, (0x22, 0x33, 0x44, 0xFF), [(30, 20, 40, 30)])
    g.delete_surface(2)
    g.evict(25600)
    g.start_frame()
    g.solid_fill(3, (0x10, 0x20, 0x30, 0xFF), [(190, 90, 200, 100)])
    g.end_frame()
    g.flush()


def main():
    if len(sys.argv) < 2 or sys.argv[1] != "desktop":
        sys.exit(__doc__)
    desktop(read_input(sys.argv[2] if len(sys.argv) > 2 else None))


if __name__ == "__main__":
    main()
