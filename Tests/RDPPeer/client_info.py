"""Decodes a Client Info PDU body (TS_INFO_PACKET, MS-RDPBCGR 2.2.1.11.1.1) from a file, field by
field, one line each. With ARC_KEY_HEX and DATA_HEX the auto-reconnect verifier is checked as
HMAC-MD5 keyed with the server's random bits over the 32 data bytes (MS-RDPBCGR 5.5).

Usage: client_info.py [ARC_KEY_HEX DATA_HEX] FILE
"""
import hashlib
import hmac
import struct
import sys


class Reader:
    def __init__(self, data):
        self.data = data
        self.at = 0

    def take(self, count):
        part = self.data[self.at:self.at + count]
        if len(part) < count:
            raise ValueError("short at %d" % self.at)
        self.at += count
        return part

    def u16(self):
        return struct.unpack("<H", self.take(2))[0]

    def u32(self):
        return struct.unpack("<I", self.take(4))[0]

    def rest(self):
        return len(self.data) - self.at


def text(raw):
    return raw.decode("utf-16-le")


def main():
    with open(sys.argv[-1], "rb") as source:
        r = Reader(source.read())
    out = []
    out.append("codepage %d" % r.u32())
    out.append("flags 0x%08x" % r.u32())
    names = ["domain", "user", "password", "shell", "dir"]
    sizes = [r.u16() for _ in names]
    out.append("sizes " + " ".join(str(s) for s in sizes))
    for name, size in zip(names, sizes):
        value = r.take(size)
        nul = r.take(2)
        out.append("%s %r nul %s" % (name, text(value) if name != "password" else value.hex(), nul == b"\0\0"))
    if r.rest():
        out.append("family %d" % r.u16())
        for name in ("address", "clientdir"):
            size = r.u16()
            value = r.take(size)
            out.append("%s %d %r" % (name, size, text(value)))
        zone = r.take(172)
        bias, = struct.unpack("<I", zone[:4])
        standard = zone[4:68]
        daylight = zone[88:152]
        out.append("timezone bias %d standard %r daylight %r" % (
            bias, text(standard).rstrip("\0"), text(daylight).rstrip("\0")))
        out.append("standard units %s" % standard.hex())
        out.append("session %d performance 0x%08x" % (r.u32(), r.u32()))
        cookie = r.u16()
        out.append("cookie %d" % cookie)
        if cookie:
            cb, version, logon = struct.unpack("<III", r.take(12))
            verifier = r.take(16)
            out.append("client cookie %d %d %d" % (cb, version, logon))
            if len(sys.argv) > 3:
                expected = hmac.new(bytes.fromhex(sys.argv[1]), bytes.fromhex(sys.argv[2]), hashlib.md5).digest()
                out.append("verifier %s" % ("ok" if verifier == expected else "wrong"))
            out.append("reserved %d %d" % (r.u16(), r.u16()))
    out.append("rest %d" % r.rest())
    print("\n".join(out))


if __name__ == "__main__":
    main()
