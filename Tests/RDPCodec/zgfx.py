#!/usr/bin/env python3
"""An RDP 8.0 bulk compressor ([MS-RDPEGFX], RDP8_BULK_ENCODED_DATA in RDP_SEGMENTED_DATA blocks),
written from the protocol's token table, with its own model of the 2,500,000-byte history ring.

Run with the path of a file holding one line, "scenario seed"; prints one line a block:
"<hex of the block> <hex of the bytes it must decode to>" (a block the decoder must refuse prints
"<hex> -"). The blocks are decoded in order by one context; "RESET" alone on a line means the
context is reset (its write index rewound) before the next block.
"""
import random
import sys

from msb_bits import MsbBits

HISTORY = 2500000

# prefix length, prefix code, value bits, match (else literal), value base
TOKENS = [
    (1, 0, 8, False, 0), (5, 17, 5, True, 0), (5, 18, 7, True, 32), (5, 19, 9, True, 160),
    (5, 20, 10, True, 672), (5, 21, 12, True, 1696), (5, 24, 0, False, 0x00), (5, 25, 0, False, 0x01),
    (6, 44, 14, True, 5792), (6, 45, 15, True, 22176), (6, 52, 0, False, 0x02), (6, 53, 0, False, 0x03),
    (6, 54, 0, False, 0xFF), (7, 92, 18, True, 54944), (7, 93, 20, True, 317088),
    (7, 110, 0, False, 0x04), (7, 111, 0, False, 0x05), (7, 112, 0, False, 0x06), (7, 113, 0, False, 0x07),
    (7, 114, 0, False, 0x08), (7, 115, 0, False, 0x09), (7, 116, 0, False, 0x0A), (7, 117, 0, False, 0x0B),
    (7, 118, 0, False, 0x3A), (7, 119, 0, False, 0x3B), (7, 120, 0, False, 0x3C), (7, 121, 0, False, 0x3D),
    (7, 122, 0, False, 0x3E), (7, 123, 0, False, 0x3F), (7, 124, 0, False, 0x40), (7, 125, 0, False, 0x80),
    (8, 188, 20, True, 1365664), (8, 189, 21, True, 2414240), (8, 252, 0, False, 0x0C),
    (8, 253, 0, False, 0x38), (8, 254, 0, False, 0x39), (8, 255, 0, False, 0x66),
    (9, 380, 22, True, 4511392), (9, 381, 23, True, 8705696), (9, 382, 24, True, 17094304),
]
SHORT_LITERALS = {base: (n, code) for n, code, bits, match, base in TOKENS if not match and bits == 0}
DISTANCES = [(n, code, bits, base) for n, code, bits, match, base in TOKENS if match]


def payload(w):
    """The bits as an RDP 8.0 payload: the bytes, then the count of padding bits in the last."""
    return w.bytes() + bytes([w.padding()])


class Ring:
    """The decoder's history as the protocol defines it."""

    def __init__(self):
        self.buf = bytearray(HISTORY)
        self.index = 0

    def write(self, data):
        for b in data[-HISTORY:]:
            self.buf[self.index] = b
            self.index = (self.index + 1) % HISTORY

    def match(self, distance, count):
        out = bytearray()
        start = (self.index - distance) % HISTORY
        for i in range(min(count, distance)):
            out.append(self.buf[(start + i) % HISTORY])
        while len(out) < count:
            out.append(out[len(out) - distance] if distance <= len(out) else out[len(out) % distance])
        return bytes(out[:count])


def put_literal(w, b, rng):
    if b in SHORT_LITERALS and rng.random() < 0.8:
        n, code = SHORT_LITERALS[b]
        w.put(code, n)
    else:
        w.put(0, 1)
        w.put(b, 8)


def put_distance(w, distance):
    for n, code, bits, base in DISTANCES:
        if base <= distance < base + (1 << bits):
            w.put(code, n)
            w.put(distance - base, bits)
            return
    raise ValueError(distance)


def put_count(w, count):
    if count == 3:
        w.put(0, 1)
        return
    j = 0
    while count >= 8 << j:
        j += 1
    w.put(1, 1)
    w.put((1 << j) - 1, j)  # j further one bits
    w.put(0, 1)
    w.put(count - (4 << j), 2 + j)


class Encoder:
    def __init__(self, rng):
        self.rng = rng
        self.ring = Ring()
        self.positions = {}  # 3 bytes -> absolute position of their last sighting
        self.written = bytearray()  # everything written since the last reset, for matching
        self.base = 0  # absolute position of written[0]

    def reset(self):
        self.ring.index = 0
        self.positions = {}
        self.written = bytearray()
        self.base = 0

    def remember(self, data):
        start = self.base + len(self.written)
        self.written += data
        for i in range(max(0, len(self.written) - len(data) - 2), len(self.written) - 2):
            self.positions[bytes(self.written[i:i + 3])] = self.base + i
        if len(self.written) > 4 * 65536:  # keep the matching window small
            cut = len(self.written) - 2 * 65536
            self.written = self.written[cut:]
            self.base += cut
        self.ring.write(data)

    def segment(self, data, compress=True):
        if not compress:
            self.remember(data)
            return bytes([0x04]) + bytes(data)
        w = MsbBits()
        i = 0
        produced = bytearray()
        while i < len(data):
            r = self.rng.random()
            key = bytes(data[i:i + 3])
            here = self.base + len(self.written)
            at = self.positions.get(key) if len(key) == 3 else None
            if at is not None and at < self.base:
                at = None
            if r < 0.05 and len(data) - i > 4:
                n = self.rng.randint(1, min(300, len(data) - i))
                put_distance(w, 0)
                w.put(n, 15)
                w.raw(data[i:i + n])
                chunk = bytes(data[i:i + n])
            elif at is not None and here - at <= HISTORY - 65536:
                distance = here - at
                n = 3
                while i + n < len(data) and n < 60000:
                    src = at + n
                    expected = self.written[src - self.base] if src - self.base < len(self.written) else data[i + (src - here)]
                    if expected != data[i + n]:
                        break
                    n += 1
                put_distance(w, distance)
                put_count(w, n)
                chunk = bytes(data[i:i + n])
                assert self.ring.match(distance, n) == chunk
            else:
                put_literal(w, data[i], self.rng)
                chunk = bytes(data[i:i + 1])
            self.remember(chunk)
            produced += chunk
            i += len(chunk)
        assert produced == data
        return bytes([0x24]) + payload(w)


def single(segment):
    return bytes([0xE0]) + segment


def multipart(segments, total):
    out = bytearray([0xE1]) + len(segments).to_bytes(2, 'little') + total.to_bytes(4, 'little')
    for s in segments:
        out += len(s).to_bytes(4, 'little') + s
    return bytes(out)


def screen_like(rng, n):
    out = bytearray()
    row = bytes(rng.randrange(256) for _ in range(64))
    while len(out) < n:
        kind = rng.random()
        if kind < 0.4:
            out += row * rng.randint(1, 4)
        elif kind < 0.7:
            out += b'The quick brown fox %d jumps ' % rng.randrange(1000)
        elif kind < 0.8:
            out += bytes([rng.choice([0, 0xFF, 0x01, 0x66])]) * rng.randint(3, 400)
        else:
            out += bytes(rng.randrange(256) for _ in range(rng.randint(1, 80)))
    return bytes(out[:n])


def emit(block, expected):
    print(block.hex(), expected.hex() if expected is not None else '-')


def main():
    scenario, seed = open(sys.argv[1]).read().split()
    rng = random.Random(int(seed))
    enc = Encoder(rng)
    if scenario == 'roundtrip':
        for _ in range(12):
            data = screen_like(rng, rng.randint(1, 30000)) if rng.random() < 0.7 else \
                bytes(rng.randrange(256) for _ in range(rng.randint(1, 3000)))
            if rng.random() < 0.3:
                parts = []
                pos = 0
                while pos < len(data):
                    n = min(len(data) - pos, rng.randint(1, 20000))
                    parts.append(enc.segment(data[pos:pos + n], rng.random() < 0.8))
                    pos += n
                emit(multipart(parts, len(data)), data)
            else:
                emit(single(enc.segment(data)), data)
    elif scenario == 'wrap':
        # Past the ring's end: fill it with plain segments, then match across the seam.
        filler = 0
        while filler < HISTORY - 1000:
            n = min(65535, HISTORY - 1000 - filler)
            data = screen_like(rng, n)
            emit(single(enc.segment(data, compress=False)), data)
            filler += n
        for _ in range(4):
            data = screen_like(rng, 20000)
            emit(single(enc.segment(data)), data)
        # After a reset the write index is 0: a match reaches behind it into the ring's end.
        print('RESET')
        enc.ring.index = 0
        w = MsbBits()
        put_distance(w, 10)
        put_count(w, 10)
        expected = enc.ring.match(10, 10)
        enc.ring.write(expected)
        emit(single(bytes([0x24]) + payload(w)), expected)


if __name__ == "__main__":
    main()
