"""A bit writer for the RDP bulk compression peers: bits go most significant first, as the MPPC
and RDP 8.0 payloads carry them, and the last byte is padded with zeros."""


class MsbBits:
    def __init__(self):
        self.bits = []

    def put(self, value, n):
        for i in range(n - 1, -1, -1):
            self.bits.append((value >> i) & 1)

    def align(self):
        self.bits.extend([0] * self.padding())

    def raw(self, data):
        self.align()
        for b in data:
            self.put(b, 8)

    def padding(self):
        """The zero bits the last byte needs."""
        return -len(self.bits) % 8

    def bytes(self):
        padded = self.bits + [0] * self.padding()
        out = bytearray()
        for i in range(0, len(padded), 8):
            v = 0
            for b in padded[i:i + 8]:
                v = (v << 1) | b
            out.append(v)
        return bytes(out)
