"""The messages of the HVP sound channel, as the agent codes them.

A message is {"type": NAME, ...fields} (field 0 of the coded form holds the
type number); media types and samples are the records of media_records.py.
The forms:

  ClientHello {"value"}
  ServerFormats {"param", "formats": [type record...], "params": [...]}
  ClientFormats {"param", "formats": [type record...]}
  Sample {"index", "sample": sample record, "delay"?, "text"?}
  SampleAck {"time", "buffered"}
  Training {"stamp", "payload"?: HEX}    (or "size": N bytes of filler)
  TrainingAck {"stamp", "size"}
  Error {"code", "message"}
  Reinit {}
  Unknown {"number"}                     a message of that type number alone

Decoding gives the same forms; a Sample or Training without its optional
fields decodes without those keys. A format element may be given as "raw": HEX
to send bytes that are not a type record.
"""

import media_records
from tagged_binary import CodingError, Decoder, Encoder

TYPES = {"ClientHello": 0, "ServerFormats": 1, "ClientFormats": 2, "Sample": 3, "SampleAck": 4, "Training": 5,
         "TrainingAck": 6, "Error": 7, "Reinit": 8}
NAMES = {number: name for name, number in TYPES.items()}


def encode_format(record):
    if "raw" in record:
        return bytes.fromhex(record["raw"])
    return media_records.encode_type(record)


def decode_formats(d, field):
    return [media_records.decode_type(d.data[f.start:f.end]) for f in d.fields if f.number == field]


def encode(message):
    name = message["type"]
    m = message
    if name == "Unknown":
        return Encoder().uint8(0, m["number"]).bytes()
    e = Encoder().uint8(0, TYPES[name])
    if name == "ClientHello":
        e.signed(1, m["value"])
    elif name == "ServerFormats":
        e.signed(1, m.get("param", 0))
        for record in m.get("formats", []):
            e.nested(2, encode_format(record))
        for value in m.get("params", []):
            e.signed(3, value)
    elif name == "ClientFormats":
        e.unsigned(1, m.get("param", 0))
        for record in m.get("formats", []):
            e.nested(2, encode_format(record))
    elif name == "Sample":
        e.signed(1, m.get("index", 0)).nested(2, media_records.encode_sample(m["sample"]))
        if "delay" in m:
            e.signed(3, m["delay"])
        if "text" in m:
            e.string(4, m["text"])
    elif name == "SampleAck":
        e.float64(1, m["time"]).signed(2, m["buffered"])
    elif name == "Training":
        e.signed(1, m["stamp"])
        if "payload" in m:
            e.data(2, bytes.fromhex(m["payload"]))
        elif "size" in m:
            e.data(2, bytes(n & 0xFF for n in range(m["size"])))
    elif name == "TrainingAck":
        e.signed(1, m["stamp"]).signed(2, m["size"])
    elif name == "Error":
        e.signed(1, m["code"]).string(2, m["message"])
    return e.bytes()


def decode(data):
    d = Decoder(data)
    number = d.signed(0)
    name = NAMES.get(number)
    if name is None:
        raise CodingError("unknown sound message %d" % number)
    out = {"type": name}
    if name == "ClientHello":
        out["value"] = d.signed(1)
    elif name == "ServerFormats":
        out.update(param=d.signed(1), formats=decode_formats(d, 2), params=[d.signed(3, n) for n in range(d.count(3))])
    elif name == "ClientFormats":
        out.update(param=d.unsigned(1), formats=decode_formats(d, 2))
    elif name == "Sample":
        sample = d.find(2, wires=(6,))
        out.update(index=d.signed(1), sample=media_records.decode_sample(d.data[sample.start:sample.end]))
        if d.has(3):
            out["delay"] = d.signed(3)
        if d.has(4):
            out["text"] = d.string(4)
    elif name == "SampleAck":
        out.update(time=d.floating(1), buffered=d.signed(2))
    elif name == "Training":
        out["stamp"] = d.signed(1)
        if d.has(2):
            out["payload"] = d.data_field(2).hex()
    elif name == "TrainingAck":
        out.update(stamp=d.signed(1), size=d.signed(2))
    elif name == "Error":
        out.update(code=d.signed(1), message=d.string(2))
    elif name == "Reinit" and d.fields[1:]:
        raise CodingError("a Reinit has no fields")
    return out


def encode_record(record):
    return encode(record["message"])


def decode_record(data):
    return {"record": "sound", "message": decode(data)}
