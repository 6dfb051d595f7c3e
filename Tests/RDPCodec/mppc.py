#!/usr/bin/env python3
"""MPPC bulk compression of RDP 4.0 (8 KB history) and RDP 5.0 (64 KB history) as [MS-RDPBCGR]
describes it: an encoder of random literal and copy items with its own model of the receiver's
64 KB history, and a decoder.

The input file's first line is the mode:
  "encode <type 0|1> <seed> <payloads>": prints one line a payload, "<flags> <hex payload>
      <offset out> <hex output>" ('.' stands for no bytes), the flags with 0x20, 0x40, 0x80 as the sequence chose them.
  "decode": the following lines are "<flags> <hex packet>", one a packet of one connection;
      prints "<offset> <hex output>" for each.
"""
import random
import sys

from msb_bits import MsbBits

HISTORY = 65536


def offset_classes(rdp5):
    # prefix bits, prefix, value bits, base
    if rdp5:
        return [(5, 0x1F, 6, 0), (5, 0x1E, 8, 64), (4, 0xE, 11, 320), (3, 0x6, 16, 2368)]
    return [(4, 0xF, 6, 0), (4, 0xE, 8, 64), (3, 0x6, 13, 320)]


def put_literal(w, b):
    if b < 0x80:
        w.put(0, 1)
        w.put(b, 7)
    else:
        w.put(0b10, 2)
        w.put(b & 0x7F, 7)


def put_copy(w, rdp5, offset, length):
    for n, prefix, bits, base in offset_classes(rdp5):
        if base <= offset < base + (1 << bits):
            w.put(prefix, n)
            w.put(offset - base, bits)
            break
    else:
        raise ValueError(offset)
    if length == 3:
        w.put(0, 1)
        return
    k = length.bit_length() - 2  # 2^(k+1) <= length < 2^(k+2)
    w.put((1 << k) - 1, k)
    w.put(0, 1)
    w.put(length - (1 << (k + 1)), k + 1)


class Receiver:
    """The receiver's history and position."""

    def __init__(self):
        self.history = bytearray(HISTORY)
        self.pos = 0

    def start(self, flags):
        offset = self.pos
        if flags & 0x40:
            self.pos = 0
            offset = 0
        if flags & 0x80:
            self.history = bytearray(HISTORY)
            self.pos = 0
            offset = 0
        return offset

    def literal(self, b):
        self.history[self.pos] = b
        self.pos += 1

    def copy(self, offset, length):
        for _ in range(length):
            self.history[self.pos] = self.history[(self.pos - offset) % HISTORY]
            self.pos += 1


def hx(data):
    """Hex of the bytes, '.' for none (so that every line keeps its fields)."""
    return data.hex() or '.'


def encode(rdp5, seed, payloads):
    rng = random.Random(seed)
    rx = Receiver()
    max_length = 65535 if rdp5 else 8191
    max_offset = 65535 + 2368 if rdp5 else 8191 + 320
    max_offset = min(max_offset, HISTORY)
    classes = offset_classes(rdp5)
    for index in range(payloads):
        flags = 0x20 | (1 if rdp5 else 0)
        if index == 0 or rx.pos > 60000 or rng.random() < 0.15:
            flags |= 0x40
        if rng.random() < 0.08:
            flags |= 0x80
        if rng.random() < 0.1:
            flags &= ~0x20
        offset_out = rx.start(flags)
        start = rx.pos
        room = HISTORY - rx.pos
        if not flags & 0x20:
            data = bytes(rng.randrange(256) for _ in range(rng.randint(0, min(room, 500))))
            for b in data:
                rx.literal(b)
            print(flags, hx(data), offset_out, hx(data))
            continue
        w = MsbBits()
        budget = min(room, rng.choice([200, 3000, 20000, room]))
        while budget > 0:
            if rng.random() < 0.45 or budget < 3:
                b = rng.choice([rng.randrange(0x80), 0x80 + rng.randrange(0x80), 0x7F, 0x80, 0xFF, 0])
                put_literal(w, b)
                rx.literal(b)
                budget -= 1
                continue
            n, prefix, bits, base = rng.choice(classes)
            offset = rng.randint(max(base, 1), min(base + (1 << bits) - 1, max_offset))
            top = min(budget, max_length)
            k = rng.randint(0, (max_length + 1).bit_length() - 2)
            length = max(3, min(top, rng.randint(1 << k, (1 << (k + 1)) - 1)))
            if rng.random() < 0.05:
                length = top  # as long as the type and the room allow
            put_copy(w, rdp5, offset, length)
            rx.copy(offset, length)
            budget -= length
        print(flags, hx(w.bytes()), offset_out, hx(bytes(rx.history[start:rx.pos])))


def decode(packets):
    rx = Receiver()
    for flags, data in packets:
        offset = rx.start(flags)
        start = rx.pos
        if not flags & 0x20:
            for b in data:
                rx.literal(b)
        else:
            bits = ''.join(format(b, '08b') for b in data)
            i = 0

            def take(n):
                nonlocal i
                v = int(bits[i:i + n], 2) if n else 0
                i += n
                return v
            while len(bits) - i >= 8:
                if bits[i] == '0':
                    i += 1
                    rx.literal(take(7))
                elif bits[i:i + 2] == '10':
                    i += 2
                    rx.literal(0x80 | take(7))
                else:
                    for n, prefix, vbits, base in offset_classes(True):
                        if bits[i:i + n] == format(prefix, '0%db' % n):
                            i += n
                            off = base + take(vbits)
                            break
                    k = 0
                    while bits[i] == '1':
                        k += 1
                        i += 1
                    i += 1
                    length = 3 if k == 0 else (1 << (k + 1)) + take(k + 1)
                    rx.copy(off, length)
        print(offset, hx(bytes(rx.history[start:rx.pos])))


def main():
    lines = open(sys.argv[1]).read().split('\n')
    words = lines[0].split()
    if words[0] == 'encode':
        encode(words[1] == '1', int(words[2]), int(words[3]))
    else:
        packets = []
        for line in lines[1:]:
            if line.strip():
                flags, data = line.split()
                packets.append((int(flags), b'' if data == '.' else bytes.fromhex(data)))
        decode(packets)


main()
