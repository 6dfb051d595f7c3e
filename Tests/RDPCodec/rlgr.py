#!/usr/bin/env python3
"""RLGR entropy coding of [MS-RDPRFX] (RLGR1 and RLGR3), after the encoder and decoder
pseudo-code of the document: adaptive run-length coding of zeros while k > 0, Golomb-Rice coding
otherwise, with kp and krp scaled by 8 (LSGR 3) and kept within 0..80.

Run with the path of a file of lines:
  enc MODE HEX        codes the little-endian int16 values; prints the bytes as hex
  dec MODE COUNT HEX  decodes up to COUNT values; prints them as little-endian int16 hex
MODE is 1 (RLGR1) or 3 (RLGR3).
"""
import struct
import sys

LSGR, KPMAX = 3, 80
UP_GR, DN_GR, UQ_GR, DQ_GR = 4, 6, 3, 3


def update(param, delta):
    param = max(0, min(KPMAX, param + delta))
    return param, param >> LSGR


class Writer:
    def __init__(self):
        self.bits = []

    def bit(self, b):
        self.bits.append(b)

    def value(self, v, n):
        for i in reversed(range(n)):
            self.bits.append((v >> i) & 1)

    def data(self):
        bits = self.bits + [0] * (-len(self.bits) % 8)
        return bytes(int(''.join(map(str, bits[i:i + 8])), 2) for i in range(0, len(bits), 8))


class Reader:
    def __init__(self, data):
        self.bits = [(byte >> (7 - i)) & 1 for byte in data for i in range(8)]
        self.pos = 0

    def left(self):
        return len(self.bits) - self.pos

    def bit(self):
        if self.pos >= len(self.bits):
            raise EOFError
        self.pos += 1
        return self.bits[self.pos - 1]

    def value(self, n):
        v = 0
        for _ in range(n):
            v = (v << 1) | self.bit()
        return v


class Coder:
    def __init__(self):
        self.k, self.kp, self.kr, self.krp = 1, 1 << LSGR, 1, 1 << LSGR

    def update_kr(self, vk):
        if vk == 0:
            self.krp, self.kr = update(self.krp, -2)
        elif vk > 1:
            self.krp, self.kr = update(self.krp, vk)

    def code_gr(self, w, val):
        kr = self.krp >> LSGR
        vk = val >> kr
        for _ in range(vk):
            w.bit(1)
        w.bit(0)
        if kr:
            w.value(val & ((1 << kr) - 1), kr)
        self.update_kr(vk)

    def get_gr(self, r):
        kr = self.krp >> LSGR
        vk = 0
        while r.bit() == 1:
            vk += 1
        val = (vk << kr) | r.value(kr)
        self.update_kr(vk)
        return val


def two_ms(v):
    return 2 * v if v >= 0 else -2 * v - 1


def from_two_ms(c):
    return -((c + 1) >> 1) if c & 1 else c >> 1


def min_bits(v):
    return v.bit_length()


def encode(mode, data):
    c, w, i = Coder(), Writer(), 0
    while i < len(data):
        if c.k:
            zeros = 0
            while i < len(data) and data[i] == 0:
                zeros, i = zeros + 1, i + 1
            runmax = 1 << c.k
            while zeros >= runmax:
                w.bit(0)
                zeros -= runmax
                c.kp, c.k = update(c.kp, UP_GR)
                runmax = 1 << c.k
            if i == len(data):
                if zeros:
                    w.bit(1)
                    w.value(zeros, c.k)
                break
            w.bit(1)
            w.value(zeros, c.k)
            v = data[i]
            i += 1
            w.bit(1 if v < 0 else 0)
            c.code_gr(w, abs(v) - 1)
            c.kp, c.k = update(c.kp, -DN_GR)
        elif mode == 1:
            m = two_ms(data[i])
            i += 1
            c.code_gr(w, m)
            c.kp, c.k = update(c.kp, UQ_GR if m == 0 else -DQ_GR)
        else:
            m1 = two_ms(data[i])
            m2 = two_ms(data[i + 1]) if i + 1 < len(data) else 0
            i += 2
            total = m1 + m2
            c.code_gr(w, total)
            w.value(m1, min_bits(total))
            if m1 and m2:
                c.kp, c.k = update(c.kp, -2 * DQ_GR)
            elif not m1 and not m2:
                c.kp, c.k = update(c.kp, 2 * UQ_GR)
    return w.data()


def decode(mode, data, count):
    c, r, out = Coder(), Reader(data), []
    try:
        while len(out) < count and r.left() > 0:
            if c.k:
                while r.bit() == 0:
                    out.extend([0] * (1 << c.k))
                    c.kp, c.k = update(c.kp, UP_GR)
                    if len(out) >= count:
                        raise EOFError
                out.extend([0] * r.value(c.k))
                if len(out) >= count:
                    break
                sign = r.bit()
                mag = c.get_gr(r) + 1
                out.append(-mag if sign else mag)
                c.kp, c.k = update(c.kp, -DN_GR)
            elif mode == 1:
                m = c.get_gr(r)
                out.append(from_two_ms(m))
                c.kp, c.k = update(c.kp, UQ_GR if m == 0 else -DQ_GR)
            else:
                total = c.get_gr(r)
                m1 = r.value(min_bits(total))
                m2 = total - m1
                out.extend([from_two_ms(m1), from_two_ms(m2)])
                if m1 and m2:
                    c.kp, c.k = update(c.kp, -2 * DQ_GR)
                elif not m1 and not m2:
                    c.kp, c.k = update(c.kp, 2 * UQ_GR)
    except EOFError:
        pass
    return out[:count]


def main():
    for line in open(sys.argv[1]).read().splitlines():
        words = line.split()
        if not words:
            continue
        mode = int(words[1])
        if words[0] == 'enc':
            raw = bytes.fromhex(words[2]) if len(words) > 2 else b''
            print(encode(mode, list(struct.unpack('<%dh' % (len(raw) // 2), raw))).hex())
        else:
            raw = bytes.fromhex(words[3]) if len(words) > 3 else b''
            values = decode(mode, raw, int(words[2]))
            print(struct.pack('<%dh' % len(values), *values).hex())


if __name__ == '__main__':
    main()
