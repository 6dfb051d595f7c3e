"""The messages of the HVP "FILE" channel, coded as the agent codes them.

A message is a type byte, the id as a zigzag varint and the body of its type. A record is a
dict: "type", "id" and the body's fields by name. Strings are None when absent, byte runs are
hex text, dates of an attribute block are whole milliseconds since 2001-01-01.
"""

import struct

from tagged_binary import CodingError, read_varint, unzigzag, varint, zigzag

ATTRIBUTE_DATES = ["creation", "modification", "attribute_modification", "access", "backup"]


def _v(value):
    return varint(zigzag(value))


def _u32(value):
    return struct.pack("<I", value & 0xFFFFFFFF)


def _string(text):
    data = (text or "").encode("utf-8")
    return _v(len(data)) + data


def _counted(hex_text):
    data = bytes.fromhex(hex_text)
    return _v(len(data)) + data


class Reader:
    def __init__(self, data):
        self.data = data
        self.position = 0

    def left(self):
        return len(self.data) - self.position

    def take(self, count):
        if count < 0 or count > self.left():
            raise CodingError("cut off")
        part = self.data[self.position:self.position + count]
        self.position += count
        return part

    def u8(self):
        return self.take(1)[0]

    def i32(self):
        return struct.unpack("<i", self.take(4))[0]

    def u32(self):
        return struct.unpack("<I", self.take(4))[0]

    def varint(self):
        n, self.position = read_varint(self.data, self.position)
        return unzigzag(n)

    def varuint32(self):
        value = self.varint()
        if value < 0 or value > 0xFFFFFFFF:
            raise CodingError("overflow")
        return value

    def varuint64(self):
        value = self.varint()
        if value < 0:
            raise CodingError("overflow")
        return value

    def string(self):
        count = self.varint()
        if count <= 0:
            return None
        try:
            return self.take(count).decode("utf-8")
        except UnicodeDecodeError:
            return None

    def counted(self, read_length=None):
        return self.take((read_length or self.varuint64)()).hex()


def encode_attributes(attributes):
    bits = 0
    body = b""
    for bit, name in enumerate(ATTRIBUTE_DATES):
        if name in attributes:
            bits |= 1 << bit
            body += _v(attributes[name])
    if attributes.get("permissions"):
        bits |= 1 << 5
        body += _v(attributes["permissions"])
    return _v(bits) + body


def decode_attributes(reader):
    bits = reader.varuint32()
    attributes = {}
    for bit, name in enumerate(ATTRIBUTE_DATES):
        if bits & (1 << bit):
            attributes[name] = reader.varint()
    if bits & (1 << 5):
        attributes["permissions"] = reader.varuint32()
    return attributes


def encode_entry(entry):
    bits = (1 if "size" in entry else 0) | (2 if entry.get("hidden") else 0) | (4 if "link_type" in entry else 0)
    out = _v(bits) + bytes([entry["item_type"]]) + _string(entry["name"])
    if "size" in entry:
        out += _v(entry["size"])
    if "link_type" in entry:
        out += bytes([entry["link_type"]])
    return out


def decode_entry(data):
    reader = Reader(data)
    bits = reader.varuint32()
    entry = {"item_type": reader.u8(), "name": reader.string(), "hidden": bool(bits & 2)}
    if bits & 1:
        entry["size"] = reader.varint()
    if bits & 4:
        entry["link_type"] = reader.u8()
    return entry


def encode_share(share):
    return _string(share["name"]) + _string(share["path"]) + _u32(share["flags"]) + _string(share["native_path"])


def decode_share(data):
    reader = Reader(data)
    return {"name": reader.string(), "path": reader.string(), "flags": reader.u32(), "native_path": reader.string()}


STATS = ["bytes", "files", "forks", "folders", "links"]


def encode_body(record):
    t = record["type"]
    if t == 1:
        return _u32(record["flags"])
    if t == 2:
        out = _u32(record["flags"]) + _v(len(record["values"])) + b"".join(_v(v) for v in record["values"])
        return out + (_v(record["capability"]) if "capability" in record else b"")
    if t == 3:
        bits = (1 if record.get("first") is not None else 0) | (2 if record.get("second") is not None else 0)
        out = _v(record["result"]) + _v(bits)
        if bits & 1:
            out += _string(record["first"])
        if bits & 2:
            out += _string(record["second"])
        return out
    if t == 10:
        return bytes([record["disposition"], record["access"]]) + _string(record["path"])
    if t == 11:
        return _u32(record["result"]) + _u32(record["handle"]) + _v(record["size"])
    if t == 12:
        return _u32(record["handle"]) + _v(record["offset"]) + _v(record["length"])
    if t == 13:
        return _u32(record["result"]) + _counted(record["data"])
    if t == 14:
        return _u32(record["handle"]) + _v(record["offset"]) + _counted(record["data"])
    if t == 15:
        return _u32(record["result"]) + _v(record["written"])
    if t in (18, 34):
        return _u32(record["handle"])
    if t in (19, 30, 40, 43):
        return _string(record["path"])
    if t == 20:
        bits = (1 if "cache_id" in record else 0) | (2 if "data" in record else 0)
        out = _v(bits)
        if bits & 1:
            out += _v(record["cache_id"])
        if bits & 2:
            out += _counted(record["data"])
        return out
    if t == 31:
        return _u32(record["result"]) + _u32(record["handle"])
    if t == 32:
        return _u32(record["handle"]) + _v(record["maximum"])
    if t == 33:
        out = _u32(record["result"])
        if "entries" in record:
            out += _u32(len(record["entries"]))
            for entry in record["entries"]:
                coded = encode_entry(entry)
                out += _v(len(coded)) + coded
        return out
    if t == 36:
        return _string(record["path"]) + bytes([1 if record["intermediates"] else 0])
    if t == 42:
        return _string(record["source"]) + _string(record["destination"])
    if t == 44:
        return b"".join(_v(record[name]) for name in STATS) + _v(record["final"])
    if t in (50, 62, 64, 68):
        return b""
    if t == 51:
        out = _v(len(record["shares"]))
        for share in record["shares"]:
            coded = encode_share(share)
            out += _v(len(coded)) + coded
        return out
    if t == 60:
        return _string(record["folder"])
    if t == 61:
        return _v(len(record["paths"])) + b"".join(_string(p) for p in record["paths"])
    if t == 65:
        return b"".join(_v(record[name]) for name in STATS)
    if t == 66:
        out = bytes([record["kind"]]) + _string(record["name"])
        if record["kind"] == 0:
            out += _v(record["size"])
        if record["kind"] == 1:
            out += _string(record["target"])
        block = encode_attributes(record.get("attributes", {}))
        return out + _v(len(block)) + block
    if t == 67:
        return _counted(record["data"])
    raise CodingError("unknown type %d" % t)


def encode_message(record):
    return bytes([record["type"]]) + _v(record.get("id", 0)) + encode_body(record)


def decode_body(t, reader):
    r = {"type": t}
    if t == 1:
        r["flags"] = reader.u32()
    elif t == 2:
        r["flags"] = reader.u32()
        r["values"] = [reader.varint() & 0xFF for _ in range(reader.varint())]
        r["capability"] = reader.varint() & 0xFFFF if reader.left() else 0
    elif t == 3:
        r["result"] = reader.varint()
        bits = reader.varint()
        r["first"] = reader.string() if bits & 1 else None
        r["second"] = reader.string() if bits & 2 else None
    elif t == 10:
        r["disposition"], r["access"], r["path"] = reader.u8(), reader.u8(), reader.string()
    elif t == 11:
        r["result"], r["handle"], r["size"] = reader.i32(), reader.u32(), reader.varuint64()
    elif t == 12:
        r["handle"], r["offset"], r["length"] = reader.u32(), reader.varuint64(), reader.varuint64()
    elif t == 13:
        r["result"], r["data"] = reader.i32(), reader.counted()
    elif t == 14:
        r["handle"], r["offset"], r["data"] = reader.u32(), reader.varuint64(), reader.counted()
    elif t == 15:
        r["result"], r["written"] = reader.i32(), reader.varuint64()
    elif t in (18, 34):
        r["handle"] = reader.u32()
    elif t in (19, 30, 40, 43):
        r["path"] = reader.string()
    elif t == 20:
        bits = reader.varuint32()
        if bits & 1:
            r["cache_id"] = reader.varuint64()
        if bits & 2:
            r["data"] = reader.counted()
    elif t == 31:
        r["result"], r["handle"] = reader.i32(), reader.u32()
    elif t == 32:
        r["handle"], r["maximum"] = reader.u32(), reader.varuint32()
    elif t == 33:
        r["result"] = reader.i32()
        if reader.left():
            r["entries"] = [decode_entry(bytes.fromhex(reader.counted(reader.varint))) for _ in range(reader.u32())]
    elif t == 36:
        r["path"], r["intermediates"] = reader.string(), reader.u8() != 0
    elif t == 42:
        r["source"], r["destination"] = reader.string(), reader.string()
    elif t == 44:
        for name in STATS:
            r[name] = reader.varuint64()
        r["final"] = reader.varint()
    elif t in (50, 62, 64, 68):
        pass
    elif t == 51:
        r["shares"] = [decode_share(bytes.fromhex(reader.counted(reader.varuint32))) for _ in range(reader.varuint32())]
    elif t == 60:
        r["folder"] = reader.string()
    elif t == 61:
        r["paths"] = [reader.string() for _ in range(reader.varint())]
    elif t == 65:
        for name in STATS:
            r[name] = reader.varuint64()
    elif t == 66:
        r["kind"], r["name"] = reader.u8(), reader.string()
        if r["kind"] == 0:
            r["size"] = reader.varint()
        if r["kind"] == 1:
            r["target"] = reader.string()
        r["attributes"] = decode_attributes(Reader(bytes.fromhex(reader.counted(reader.varint))))
    elif t == 67:
        r["data"] = reader.counted(reader.varint)
    else:
        raise CodingError("unknown type %d" % t)
    return r


def decode_message(data):
    reader = Reader(data)
    t = reader.u8()
    message_id = reader.varint()
    record = decode_body(t, reader)
    record["id"] = message_id
    return record
