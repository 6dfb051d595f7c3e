"""The tagged binary coder of HVP channel messages and the media records inside them.

A message is a plain sequence of fields, each a key and a payload. The key is
field number * 8 + wire type, written as a zigzag varint. Wire types: 0 integer
(varint), 1 float (4 bytes LE), 2 double (8 bytes LE), 3 data, 4 UTF-8 string,
6 nested message (each: varint length, then the bytes), 5 null (no payload),
7 invalid. Signed values and lengths use the zigzag mapping; unsigned 32- and
64-bit values the unsigned one (the value rotated left by one bit, which equals
2v below 2**63).
"""

import struct

INTEGER, FLOAT, DOUBLE, DATA, STRING, NULL, NESTED, INVALID = range(8)
MASK64 = (1 << 64) - 1


class CodingError(Exception):
    """Malformed bytes, or a field that is missing or of another type."""


def zigzag(value):
    return ((value << 1) ^ (value >> 63)) & MASK64


def unzigzag(n):
    value = (n >> 1) ^ (-(n & 1) & MASK64)
    return value - (1 << 64) if value >= 1 << 63 else value


def rotate_left(value):
    value &= MASK64
    return ((value << 1) | (value >> 63)) & MASK64


def rotate_right(n):
    return ((n >> 1) | ((n & 1) << 63)) & MASK64


def varint(n):
    out = bytearray()
    while n >= 0x80:
        out.append((n & 0x7F) | 0x80)
        n >>= 7
    out.append(n)
    return bytes(out)


def read_varint(data, position):
    n = 0
    for count in range(10):
        if position >= len(data):
            raise CodingError("varint cut off")
        byte = data[position]
        position += 1
        n |= (byte & 0x7F) << (7 * count)
        if not byte & 0x80:
            return n & MASK64, position
    raise CodingError("varint longer than 10 bytes")


class Encoder:
    """Writes fields in the order they are given."""

    def __init__(self):
        self.out = bytearray()

    def key(self, field, wire):
        self.out += varint(zigzag(field * 8 + wire))

    def signed(self, field, value):
        self.key(field, INTEGER)
        self.out += varint(zigzag(value))
        return self

    def unsigned(self, field, value):
        self.key(field, INTEGER)
        self.out += varint(rotate_left(value))
        return self

    def uint8(self, field, value):
        # Zero-extended, then the signed mapping (the same bytes as unsigned below 2**63).
        return self.signed(field, value & 0xFF)

    def float32(self, field, value):
        self.key(field, FLOAT)
        self.out += struct.pack("<f", value)
        return self

    def float64(self, field, value):
        self.key(field, DOUBLE)
        self.out += struct.pack("<d", value)
        return self

    def data(self, field, value):
        self.key(field, DATA)
        self.out += varint(zigzag(len(value))) + bytes(value)
        return self

    def string(self, field, text):
        raw = text.encode("utf-8")
        self.key(field, STRING)
        self.out += varint(zigzag(len(raw))) + raw
        return self

    def null(self, field):
        self.key(field, NULL)
        return self

    def nested(self, field, inner):
        body = inner.bytes() if isinstance(inner, Encoder) else bytes(inner)
        self.key(field, NESTED)
        self.out += varint(zigzag(len(body))) + body
        return self

    def value(self, field, typed):
        """A value in the generic object form: {"int": n}, {"uint": n}, {"float": x},
        {"double": x}, {"data": hex}, {"string": s} or {"null": true}."""
        (kind, payload), = typed.items()
        if kind == "int":
            return self.signed(field, payload)
        if kind == "uint":
            return self.unsigned(field, payload)
        if kind == "float":
            return self.float32(field, payload)
        if kind == "double":
            return self.float64(field, payload)
        if kind == "data":
            return self.data(field, bytes.fromhex(payload))
        if kind == "string":
            return self.string(field, payload)
        if kind == "null":
            return self.null(field)
        raise ValueError("unknown value kind " + kind)

    def bytes(self):
        return bytes(self.out)


class Field:
    def __init__(self, number, wire, start, end):
        self.number, self.wire, self.start, self.end = number, wire, start, end


class Decoder:
    """Indexes a whole message; fields are then looked up by number and occurrence."""

    def __init__(self, data):
        self.data = bytes(data)
        self.fields = []
        position = 0
        while position < len(self.data):
            key, position = read_varint(self.data, position)
            key = unzigzag(key)
            number, wire = key >> 3, key & 7
            start = position
            if wire == INTEGER:
                _, position = read_varint(self.data, position)
            elif wire == FLOAT:
                position += 4
            elif wire == DOUBLE:
                position += 8
            elif wire in (DATA, STRING, NESTED):
                length, position = read_varint(self.data, position)
                length = unzigzag(length)
                if length < 0:
                    raise CodingError("negative length")
                start = position
                position += length
            elif wire == INVALID:
                raise CodingError("unknown tag 7")
            if position > len(self.data):
                raise CodingError("field %d runs past the end" % number)
            self.fields.append(Field(number, wire, start, position))

    def numbers(self):
        return [f.number for f in self.fields]

    def count(self, number):
        return sum(1 for f in self.fields if f.number == number)

    def has(self, number):
        return self.count(number) > 0

    def find(self, number, occurrence=0, wires=None):
        matching = [f for f in self.fields if f.number == number]
        if occurrence >= len(matching):
            raise CodingError("field %d not found" % number)
        field = matching[occurrence]
        if wires is not None and field.wire not in wires:
            raise CodingError("field %d has wire type %d" % (number, field.wire))
        return field

    def _raw(self, number, occurrence):
        field = self.find(number, occurrence, (INTEGER,))
        return read_varint(self.data, field.start)[0]

    def signed(self, number, occurrence=0):
        return unzigzag(self._raw(number, occurrence))

    def unsigned(self, number, occurrence=0):
        return rotate_right(self._raw(number, occurrence))

    def floating(self, number, occurrence=0):
        field = self.find(number, occurrence, (FLOAT, DOUBLE))
        raw = self.data[field.start:field.end]
        return struct.unpack("<f" if field.wire == FLOAT else "<d", raw)[0]

    def data_field(self, number, occurrence=0):
        field = self.find(number, occurrence, (DATA,))
        return self.data[field.start:field.end]

    def string(self, number, occurrence=0):
        field = self.find(number, occurrence, (STRING,))
        return self.data[field.start:field.end].decode("utf-8")

    def nested(self, number, occurrence=0):
        field = self.find(number, occurrence, (NESTED,))
        return Decoder(self.data[field.start:field.end])

    def value_at(self, index):
        """The field at an index in the generic object form (see Encoder.value); integers as
        {"int": n}, since the wire does not tell signed from unsigned."""
        field = self.fields[index]
        raw = self.data[field.start:field.end]
        if field.wire == INTEGER:
            return {"int": unzigzag(read_varint(self.data, field.start)[0])}
        if field.wire == FLOAT:
            return {"float": struct.unpack("<f", raw)[0]}
        if field.wire == DOUBLE:
            return {"double": struct.unpack("<d", raw)[0]}
        if field.wire == DATA:
            return {"data": raw.hex()}
        if field.wire == STRING:
            return {"string": raw.decode("utf-8")}
        if field.wire == NULL:
            return {"null": True}
        raise CodingError("field %d is no plain value" % field.number)
