#!/usr/bin/env python3
"""Decoder of the client PDUs of the multitouch input channel ([MS-RDPEI] 2.2), written from the
protocol's description: the variable-length integers (2.2.2) and the CS_READY and TOUCH_EVENT PDUs.

  rdpei_pdus.py ints [FILE]     lines "FORM HEX", FORM one of u16 s16 u32 s32 u64; prints each value
  rdpei_pdus.py decode [FILE]   one PDU; prints its fields, one line per PDU, frame and contact
The input is the file named, else standard input.
"""
import struct
import sys


class Reader:
    def __init__(self, data):
        self.data = data
        self.at = 0

    def byte(self):
        if self.at >= len(self.data):
            raise ValueError("truncated")
        b = self.data[self.at]
        self.at += 1
        return b

    def fixed(self, fmt):
        size = struct.calcsize(fmt)
        if self.at + size > len(self.data):
            raise ValueError("truncated")
        value = struct.unpack_from(fmt, self.data, self.at)[0]
        self.at += size
        return value

    # TWO_BYTE_UNSIGNED_INTEGER: c (1 bit) extra bytes, val1 7 bits, val2 8 bits.
    def u16(self):
        b = self.byte()
        value = b & 0x7F
        if b & 0x80:
            value = (value << 8) | self.byte()
        return value

    # TWO_BYTE_SIGNED_INTEGER: c (1 bit), s (1 bit), val1 6 bits, val2 8 bits.
    def s16(self):
        b = self.byte()
        value = b & 0x3F
        if b & 0x80:
            value = (value << 8) | self.byte()
        return -value if b & 0x40 else value

    # FOUR_BYTE_UNSIGNED_INTEGER: c (2 bits) extra bytes, val1 6 bits, then c bytes.
    def u32(self):
        b = self.byte()
        value = b & 0x3F
        for _ in range(b >> 6):
            value = (value << 8) | self.byte()
        return value

    # FOUR_BYTE_SIGNED_INTEGER: c (2 bits), s (1 bit), val1 5 bits, then c bytes.
    def s32(self):
        b = self.byte()
        value = b & 0x1F
        for _ in range(b >> 6):
            value = (value << 8) | self.byte()
        return -value if b & 0x20 else value

    # EIGHT_BYTE_UNSIGNED_INTEGER: c (3 bits) extra bytes, val1 5 bits, then c bytes.
    def u64(self):
        b = self.byte()
        value = b & 0x1F
        for _ in range(b >> 5):
            value = (value << 8) | self.byte()
        return value


def decode(data):
    r = Reader(data)
    event_id = r.fixed("<H")
    length = r.fixed("<I")
    out = []
    if event_id == 2:
        flags = r.fixed("<I")
        version = r.fixed("<I")
        contacts = r.fixed("<H")
        out.append("ready length %d flags %d version 0x%08x contacts %d" % (length, flags, version, contacts))
    elif event_id == 3:
        encode_time = r.u32()
        frames = r.u16()
        out.append("touch length %d encodeTime %d frames %d" % (length, encode_time, frames))
        for _ in range(frames):
            count = r.u16()
            offset = r.u64()
            out.append("frame contacts %d offset %d" % (count, offset))
            for _ in range(count):
                contact_id = r.byte()
                fields = r.u16()
                x = r.s32()
                y = r.s32()
                flags = r.u32()
                line = "contact %d fields %d x %d y %d flags 0x%02x" % (contact_id, fields, x, y, flags)
                if fields & 1:
                    line += " rect %d %d %d %d" % (r.s16(), r.s16(), r.s16(), r.s16())
                if fields & 2:
                    line += " orientation %d" % r.u32()
                if fields & 4:
                    line += " pressure %d" % r.u32()
                out.append(line)
    else:
        out.append("event %d length %d" % (event_id, length))
    if r.at != len(data) or length != len(data):
        out.append("length mismatch: read %d of %d, header %d" % (r.at, len(data), length))
    return out


def main():
    mode = sys.argv[1] if len(sys.argv) > 1 else ""
    if len(sys.argv) > 2:
        with open(sys.argv[2], "rb") as source:
            data = source.read()
    else:
        data = sys.stdin.buffer.read()
    if mode == "ints":
        for line in data.decode().splitlines():
            if not line.strip():
                continue
            form, hexed = line.split()
            r = Reader(bytes.fromhex(hexed))
            value = getattr(r, form)()
            print(value if r.at == len(r.data) else "trailing")
    elif mode == "decode":
        print("\n".join(decode(data)))
    else:
        sys.exit(__doc__)


if __name__ == "__main__":
    main()
