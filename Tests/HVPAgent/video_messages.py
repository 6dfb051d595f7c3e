"""The messages of the HVP video channel, as the agent codes them.

A message is {"type": NAME, ...fields} (field 0 of the coded form holds the
type number). Rectangles are [x, y, width, height] and sizes [width, height],
each coded as a nested message of 32-bit integers; media types, samples and
window lists are the records of media_records.py. The forms:

  ClientHello {"version"}
  ServerInfo {"value", "formats": [...], "features": [...], "extra": [...]}
  ClientInfo {"codecs": [...], "h264": [profile, level, width, height],
              "flags": [...], "slots", "hevc": [a, b, width, height]}
              (decoded without "hevc" parts the message lacks: "hevc_limits"
              and "hevc_size" appear only when fields 8 and 10 are there)
  DisplayInfo {"main", "physical", "logical", "custom": bool, "displays":
              [{"id", "physical", "logical", "mode", "modes": [{"id",
              "physical": size, "logical": size, "scale", "rate"?, "bpp"?,
              "interlaced"?}]}]}
  StartVideo {"display", "logical", "physical": size, "quality"?}
  MediaType {"value", "media": type record}
  FrameData {"value", "sample": sample record, "ack": bool, "timing"?: {
              "capture", "encoding", "quality"?, "encoder"?, "encoder_delay",
              "input"?, "rate"?, "processing"}}
  FrameAck {"time", "arrival", "delay"}
  Error {"code", "text"?}
  WindowList {"windows": windows record}
  LockScreen {"lock", "text"?}         LockScreenStatus {"state", "available"}
  FrameMarker {"flag"}                 CursorLocation {"x", "y"}
  NewCursorImage {"width", "height", "format", "pixels": HEX, "hot": [x, y],
              "slot"?, "scale"?}
  UseCachedCursor {"slot"}             CursorVisibility {"visible"}
  Beep {}                              StateChange {"state"}
  SetScreenSize {"width", "height"}
  SetDisplayMode {"display", "mode", "value", "size"}
"""

import media_records
from tagged_binary import CodingError, Decoder, Encoder

TYPES = {"ClientHello": 0, "ServerInfo": 1, "ClientInfo": 2, "DisplayInfo": 3, "StartVideo": 4, "MediaType": 6,
         "FrameData": 7, "FrameAck": 8, "Error": 9, "WindowList": 11, "LockScreen": 12, "LockScreenStatus": 13,
         "FrameMarker": 14, "CursorLocation": 15, "NewCursorImage": 16, "UseCachedCursor": 17,
         "CursorVisibility": 18, "Beep": 19, "StateChange": 20, "SetScreenSize": 21, "SetDisplayMode": 30}
NAMES = {number: name for name, number in TYPES.items()}


def ints(values):
    inner = Encoder()
    for n, value in enumerate(values):
        inner.signed(n, value)
    return inner


def read_ints(decoder, field, count):
    inner = decoder.nested(field)
    values = []
    for n in range(count):
        value = inner.signed(n) & 0xFFFFFFFF
        values.append(value - (1 << 32) if value >= 1 << 31 else value)
    return values


def encode_mode(mode):
    e = (Encoder().unsigned(0, mode["id"]).nested(1, ints(mode["physical"])).nested(2, ints(mode["logical"]))
         .float64(3, mode["scale"]))
    if "rate" in mode:
        e.float64(4, mode["rate"])
    if "bpp" in mode:
        e.unsigned(5, mode["bpp"])
    if "interlaced" in mode:
        e.uint8(6, 1 if mode["interlaced"] else 0)
    return e


def decode_mode(d):
    mode = {"id": d.unsigned(0), "physical": read_ints(d, 1, 2), "logical": read_ints(d, 2, 2), "scale": d.floating(3)}
    if d.has(4):
        mode["rate"] = d.floating(4)
    if d.has(5):
        mode["bpp"] = d.unsigned(5)
    if d.has(6):
        mode["interlaced"] = bool(d.signed(6))
    return mode


def encode_display(display):
    e = (Encoder().unsigned(0, display["id"]).nested(1, ints(display["physical"])).nested(2, ints(display["logical"])))
    if "mode" in display:
        e.unsigned(3, display["mode"])
    for mode in display.get("modes", []):
        e.nested(4, encode_mode(mode))
    return e


def decode_display(d):
    return {"id": d.unsigned(0), "physical": read_ints(d, 1, 4), "logical": read_ints(d, 2, 4), "mode": d.unsigned(3),
            "modes": [decode_mode(d.nested(4, n)) for n in range(d.count(4))]}


def encode(message):
    name = message["type"]
    e = Encoder().uint8(0, TYPES[name])
    m = message
    if name == "ClientHello":
        e.signed(1, m["version"])
    elif name == "ServerInfo":
        e.signed(1, m.get("value", 0))
        for field, key in ((2, "formats"), (3, "features"), (4, "extra")):
            for value in m.get(key, []):
                e.signed(field, value)
    elif name == "ClientInfo":
        for value in m["codecs"]:
            e.signed(1, value)
        for field, value in zip(range(2, 6), m["h264"]):
            e.signed(field, value)
        for value in m.get("flags", []):
            e.signed(6, value)
        e.signed(7, m["slots"])
        for field, value in zip(range(8, 12), m.get("hevc", [])):
            e.signed(field, value)
    elif name == "DisplayInfo":
        e.unsigned(1, m["main"]).nested(2, ints(m["physical"])).nested(3, ints(m["logical"]))
        for display in m.get("displays", []):
            e.nested(4, encode_display(display))
        e.uint8(5, 1 if m.get("custom") else 0).uint8(6, 0)
    elif name == "StartVideo":
        e.unsigned(1, m["display"]).nested(2, ints(m["logical"])).nested(3, ints(m["physical"]))
        if "quality" in m:
            e.signed(4, m["quality"])
    elif name == "MediaType":
        e.signed(1, m.get("value", 0)).nested(2, media_records.encode_type(m["media"]))
    elif name == "FrameData":
        e.unsigned(1, m.get("value", 0)).unsigned(2, 0).nested(3, media_records.encode_sample(m["sample"]))
        if "ack" in m:
            e.uint8(4, 1 if m["ack"] else 0)
        t = m.get("timing")
        if t is not None:
            e.signed(5, t.get("capture", 0)).signed(6, t.get("encoding", 0))
            if "quality" in t:
                e.float64(7, t["quality"])
            if "encoder" in t:
                e.string(8, t["encoder"])
            e.signed(9, t.get("encoder_delay", 0))
            if "input" in t:
                e.string(10, t["input"])
            if "rate" in t:
                e.signed(11, t["rate"])
            e.signed(12, t.get("processing", 0))
    elif name == "FrameAck":
        e.float64(1, m["time"]).float64(2, m["arrival"]).float64(3, m["delay"])
    elif name == "Error":
        e.unsigned(1, m["code"] & 0xFFFFFFFF)
        if "text" in m:
            e.string(2, m["text"])
    elif name == "WindowList":
        e.nested(1, media_records.encode_windows(m["windows"]))
    elif name == "LockScreen":
        e.uint8(1, m["lock"])
        if "text" in m:
            e.string(2, m["text"])
    elif name == "LockScreenStatus":
        e.uint8(1, m["state"]).uint8(2, 1 if m["available"] else 0)
    elif name == "FrameMarker":
        e.signed(1, 1 if m["flag"] else 0)
    elif name == "CursorLocation":
        e.float32(1, m["x"]).float32(2, m["y"])
    elif name == "NewCursorImage":
        bitmap = ints([m["width"], m["height"], m["format"]]).data(3, bytes.fromhex(m["pixels"]))
        e.nested(1, bitmap).signed(2, m["hot"][0]).signed(3, m["hot"][1])
        if "slot" in m:
            e.signed(4, m["slot"])
        if "scale" in m:
            e.float64(5, m["scale"])
    elif name == "UseCachedCursor":
        e.signed(1, m["slot"])
    elif name == "CursorVisibility":
        e.uint8(1, 1 if m["visible"] else 0)
    elif name == "StateChange":
        e.uint8(1, 1 if m["state"] else 0)
    elif name == "SetScreenSize":
        e.signed(1, m["width"]).signed(2, m["height"])
    elif name == "SetDisplayMode":
        e.unsigned(1, m["display"]).unsigned(2, m["mode"]).float64(3, m["value"]).nested(4, ints(m["size"]))
    return e.bytes()


def decode(data):
    d = Decoder(data)
    number = d.signed(0)
    name = NAMES.get(number)
    if name is None:
        raise CodingError("unknown video message %d" % number)
    out = {"type": name}
    if name == "ClientHello":
        out["version"] = d.signed(1)
    elif name == "ServerInfo":
        out.update(value=d.signed(1), formats=[d.signed(2, n) for n in range(d.count(2))],
                   features=[d.signed(3, n) for n in range(d.count(3))], extra=[d.signed(4, n) for n in range(d.count(4))])
    elif name == "ClientInfo":
        out.update(codecs=[d.signed(1, n) for n in range(d.count(1))], h264=[d.signed(f) for f in range(2, 6)],
                   flags=[d.signed(6, n) for n in range(d.count(6))], slots=d.signed(7))
        if d.has(8):
            out["hevc_limits"] = [d.signed(8), d.signed(9)]
        if d.has(10):
            out["hevc_size"] = [d.signed(10), d.signed(11)]
    elif name == "DisplayInfo":
        out.update(main=d.unsigned(1), physical=read_ints(d, 2, 4), logical=read_ints(d, 3, 4),
                   displays=[decode_display(d.nested(4, n)) for n in range(d.count(4))], custom=bool(d.signed(5)))
    elif name == "StartVideo":
        out.update(display=d.unsigned(1), logical=read_ints(d, 2, 4), physical=read_ints(d, 3, 2))
        if d.has(4):
            out["quality"] = d.signed(4)
    elif name == "MediaType":
        out["media"] = media_records.decode_type(d.data[d.find(2).start:d.find(2).end])
    elif name == "FrameData":
        sample = d.find(3, wires=(6,))
        out.update(sample=media_records.decode_sample(d.data[sample.start:sample.end]), ack=bool(d.signed(4)))
    elif name == "FrameAck":
        out.update(time=d.floating(1), arrival=d.floating(2), delay=d.floating(3))
    elif name == "Error":
        out["code"] = d.unsigned(1)
        if d.has(2):
            out["text"] = d.string(2)
    elif name == "LockScreen":
        out["lock"] = d.signed(1)
        if d.has(2):
            out["text"] = d.string(2)
    elif name == "LockScreenStatus":
        out.update(state=d.signed(1), available=bool(d.signed(2)))
    elif name == "CursorLocation":
        out.update(x=d.floating(1), y=d.floating(2))
    elif name == "NewCursorImage":
        bitmap = d.nested(1)
        out.update(width=bitmap.signed(0), height=bitmap.signed(1), format=bitmap.signed(2),
                   pixels=bitmap.data_field(3).hex(), hot=[d.signed(2), d.signed(3)])
        if d.has(4):
            out["slot"] = d.signed(4)
        if d.has(5):
            out["scale"] = d.floating(5)
    elif name == "SetScreenSize":
        out.update(width=d.signed(1), height=d.signed(2))
    elif name == "SetDisplayMode":
        out.update(display=d.unsigned(1), mode=d.unsigned(2), value=d.floating(3), size=read_ints(d, 4, 2))
    elif name in ("UseCachedCursor", "CursorVisibility", "StateChange", "FrameMarker"):
        key = {"UseCachedCursor": "slot", "CursorVisibility": "visible", "StateChange": "state", "FrameMarker": "flag"}[name]
        value = d.signed(1)
        out[key] = value if name == "UseCachedCursor" else bool(value)
    return out


def encode_record(record):
    return encode(record["message"])


def decode_record(data):
    return {"record": "video", "message": decode(data)}
