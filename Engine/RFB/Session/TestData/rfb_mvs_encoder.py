#!/usr/bin/python3
"""An MVS encoder for the fake servers, written from the format of the MVS full update: a picture
of 8 by 8 blocks built from white blocks, copies of the previous and the upper block, white and
black masks, two-colour masks and solid colours, encoded as one full-update message, together
with the RGB picture the blocks mean.

A block is a tuple: ("white",), ("previous",), ("above",), ("mask", rows, [row bytes]),
("colors", fg, bg, rows, [row bytes]), ("solid", colour), or ("unknown", index), a cache
reference to an index no refinement stored, which a client that does not fail on it shows as the
last pixel block it produced. A colour is (Y, Cb, Cr) with Cb and Cr of 6 bits.
"""


class BitWriter:
    def __init__(self):
        self.bits = []

    def put(self, value, n):
        for i in range(n - 1, -1, -1):
            self.bits.append((value >> i) & 1)

    def data(self):
        out = bytearray()
        for at in range(0, len(self.bits), 8):
            chunk = self.bits[at:at + 8] + [0] * (8 - len(self.bits[at:at + 8]))
            out.append(int("".join(str(b) for b in chunk), 2))
        return bytes(out)


def clamp(v):
    return max(0, min(255, v))


def rgb_of(colour):
    """The single-colour conversion of the format (JFIF in integer tables), Cb and Cr times 4."""
    y, cb, cr = colour[0], colour[1] * 4 - 128, colour[2] * 4 - 128
    r = clamp(y + ((91881 * cr + 32768) >> 16))
    g = clamp(y + ((-22554 * cb + 32768 - 46802 * cr) >> 16))
    b = clamp(y + ((116130 * cb + 32768) >> 16))
    return (r, g, b)


WHITE, BLACK = (255, 255, 255), (0, 0, 0)
TYPES = {"white": 0, "previous": 1, "above": 2, "mask": 3, "colors": 4, "solid": 4, "unknown": 6}


def run_header(w, block_type):
    w.put(block_type, 3)
    w.put(0, 1)  # a run of one block


def mask_block(w, rows, row_bytes, set_colour, clear_colour):
    w.put(rows, 8)
    pixels = []
    for row in range(8):
        if rows & (0x80 >> row):
            pixels.append([set_colour] * 8)
        else:
            w.put(row_bytes[row], 8)
            pixels.append([set_colour if row_bytes[row] & (0x80 >> i) else clear_colour for i in range(8)])
    return pixels


def encode(width, height, blocks):
    """The full-update message for a picture of width x height (multiples of 8) and the picture
    as rows of (r, g, b)."""
    commands, data = BitWriter(), BitWriter()
    commands.put(0, 1)
    picture = [[(0, 0, 0)] * width for _ in range(height)]
    last_pixels = [[WHITE] * 8 for _ in range(8)]
    previous = (0, 0)
    walk = [(x, y) for y in range(0, height, 8) for x in range(0, width, 8)]
    assert len(walk) == len(blocks)
    for (x, y), block in zip(walk, blocks):
        kind = block[0]
        run_header(commands, TYPES[kind])
        pixels = None
        if kind == "white":
            pixels = [[WHITE] * 8 for _ in range(8)]
        elif kind in ("previous", "above"):
            sx, sy = previous if kind == "previous" else (x, y - 8)
            for row in range(8):
                picture[y + row][x:x + 8] = picture[sy + row][sx:sx + 8]
        elif kind == "mask":
            pixels = mask_block(data, block[1], block[2], WHITE, BLACK)
        elif kind == "colors":
            data.put(0b10, 2)
            for colour in block[1:3]:
                data.put(colour[0], 8)
                data.put(colour[1], 6)
                data.put(colour[2], 6)
            pixels = mask_block(data, block[3], block[4], rgb_of(block[1]), rgb_of(block[2]))
        elif kind == "solid":
            data.put(0b00, 2)
            colour = block[1]
            data.put(colour[0], 8)
            data.put(colour[1], 6)
            data.put(colour[2], 6)
            pixels = [[rgb_of(colour)] * 8 for _ in range(8)]
        elif kind == "unknown":
            data.put(block[1], 16)
            pixels = last_pixels
        if pixels is not None:
            last_pixels = pixels
            for row in range(8):
                picture[y + row][x:x + 8] = pixels[row]
        previous = (x, y)
    data.put(0x6D, 8)
    command_bytes = commands.data()
    offset = 6 + len(command_bytes)
    message = bytes([0, 0, 0, offset >> 16, (offset >> 8) & 0xFF, offset & 0xFF]) + command_bytes + data.data()
    return message, picture


def sample_picture(width, height):
    """Blocks of every kind for a screen of width x height."""
    kinds = [
        ("white",),
        ("solid", (100, 32, 32)),
        ("solid", (120, 10, 50)),
        ("previous",),
        ("mask", 0b10010000, [0xF0, 0, 0, 0x0F, 0, 0, 0x81, 0x3C]),
        ("colors", (200, 20, 40), (40, 50, 12), 0b01000000, [0xAA, 0, 0x55, 0xFF, 0, 0x18, 0x24, 0x42]),
        ("unknown", 300),
        ("above",),
    ]
    columns = width // 8
    blocks = []
    for index in range((width // 8) * (height // 8)):
        kind = kinds[(index + index // columns) % len(kinds)]
        if kind[0] == "above" and index < columns:
            kind = ("white",)
        blocks.append(kind)
    return encode(width, height, blocks)
