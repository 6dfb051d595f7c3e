"""Media records that travel inside HVP channel messages, in the tagged binary form.

Each record is a JSON-like dict; encode_* give the message bytes, decode_* take them.

- Media type: field 0 kind (u8), field 1 format (u32), field 2 a nested message
  with one field per attribute (field number = attribute key, generic value).
- Sample: field 0 flags (u32), field 1 time (double) only when flags has 0x8 or
  0x10, field 3 the bytes, field 4 (when there are attachments) a nested message
  whose pair n is field 2n (key string) and 2n+1 (generic value).
- Window: 0 identifier (u32), 1 flag (u8), 2 first value (u32), 3-6 frame x, y,
  width, height (floats), 7 second value (u32), 8 text (only when present).
- Window list: field 0 repeated, one nested window each; an empty list is an error.
- Rectangles: field 0 count (i32), field 1 the rectangles as 32 bytes each
  (x, y, width, height, signed 64-bit little-endian).
"""

import struct

from tagged_binary import CodingError, Decoder, Encoder

TIMED = 0x8 | 0x10


def encode_type(record):
    attributes = Encoder()
    for key, value in record.get("attributes", []):
        attributes.value(key, value)
    return (Encoder().uint8(0, record["kind"]).unsigned(1, record["format"])
            .nested(2, attributes).bytes())


def decode_type(data):
    message = Decoder(data)
    attributes = message.nested(2)
    return {"record": "type", "kind": message.unsigned(0) & 0xFF,
            "format": message.unsigned(1) & 0xFFFFFFFF,
            "attributes": [[field.number, attributes.value_at(index)]
                           for index, field in enumerate(attributes.fields)]}


def encode_sample(record):
    flags = record["flags"] & 0xFFFFFFFF
    message = Encoder().unsigned(0, flags)
    if flags & TIMED:
        message.float64(1, record["time"])
    message.data(3, bytes.fromhex(record.get("bytes", "")))
    pairs = record.get("attachments", [])
    if pairs:
        inner = Encoder()
        for n, (key, value) in enumerate(pairs):
            inner.string(2 * n, key).value(2 * n + 1, value)
        message.nested(4, inner)
    return message.bytes()


def decode_sample(data):
    message = Decoder(data)
    record = {"record": "sample", "flags": message.unsigned(0) & 0xFFFFFFFF}
    if record["flags"] & TIMED:
        record["time"] = message.floating(1)
    record["bytes"] = message.data_field(3).hex()
    if message.has(4):
        inner = message.nested(4)
        record["attachments"] = [
            [inner.string(2 * n), inner.value_at(inner.fields.index(inner.find(2 * n + 1)))]
            for n in range(len(inner.fields) // 2)]
    return record


def window_encoder(window):
    message = (Encoder().unsigned(0, window["id"]).uint8(1, window["flag"])
               .unsigned(2, window["first"]))
    for field, part in zip(range(3, 7), window["frame"]):
        message.float32(field, part)
    message.unsigned(7, window["second"])
    if window.get("text") is not None:
        message.string(8, window["text"])
    return message


def decode_window_message(message):
    return {"record": "window", "id": message.unsigned(0) & 0xFFFFFFFF,
            "flag": message.signed(1) & 0xFF, "first": message.unsigned(2) & 0xFFFFFFFF,
            "frame": [message.floating(field) for field in range(3, 7)],
            "second": message.unsigned(7) & 0xFFFFFFFF,
            "text": message.string(8) if message.has(8) else None}


def encode_window(record):
    return window_encoder(record).bytes()


def decode_window(data):
    return decode_window_message(Decoder(data))


def encode_windows(record):
    if not record["windows"]:
        raise CodingError("an empty window list has no coded form")
    message = Encoder()
    for window in record["windows"]:
        message.nested(0, window_encoder(window))
    return message.bytes()


def decode_windows(data):
    message = Decoder(data)
    if not message.has(0):
        raise CodingError("no windows")
    return {"record": "windows",
            "windows": [decode_window_message(message.nested(0, n)) for n in range(message.count(0))]}


def encode_rects(record):
    rects = record["rects"]
    body = b"".join(struct.pack("<4q", *rect) for rect in rects)
    return Encoder().signed(0, len(rects)).data(1, body).bytes()


def decode_rects(data):
    message = Decoder(data)
    count = message.signed(0)
    body = message.data_field(1)
    if count < 0 or len(body) != 32 * count:
        raise CodingError("%d rectangles in %d bytes" % (count, len(body)))
    return {"record": "rects", "rects": [list(struct.unpack_from("<4q", body, 32 * n)) for n in range(count)]}


ENCODERS = {"type": encode_type, "sample": encode_sample, "window": encode_window,
            "windows": encode_windows, "rects": encode_rects}
DECODERS = {"type": decode_type, "sample": decode_sample, "window": decode_window,
            "windows": decode_windows, "rects": decode_rects}
