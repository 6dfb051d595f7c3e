"""HVP control messages as the agent writes and reads them.

Every varint is the zigzag form (tagged_binary.zigzag); fixed-width integers
are little-endian; a string is a varint byte count and UTF-8 bytes. Control
messages travel in one of two framings:

  legacy   u16 type, u16 body length, body
  varint   varint L, then L bytes: varint type and body

Core message bodies are dictionaries here, one layout per type (LAYOUTS).
Byte fields are hex text in those dictionaries, so they go through JSON.
"""

import plistlib
import struct

from tagged_binary import CodingError, read_varint, unzigzag, varint, zigzag

FRAME_LIMIT = 16 * 1024 * 1024


def write_varint(value):
    return varint(zigzag(value))


def take_varint(data, position):
    n, position = read_varint(data, position)
    return unzigzag(n), position


def version_text(major, minor, patch):
    return ("HVP%03d.%03d.%03d" % (major, minor, patch)).encode("ascii") + b"\0"


def parse_version_text(data):
    if len(data) != 15 or data[:3] != b"HVP":
        raise CodingError("bad version text")
    parts = data[3:14].decode("ascii", "replace").split(".")
    if len(parts) != 3 or not all(len(p) == 3 and p.isdigit() for p in parts):
        raise CodingError("bad version numbers")
    return [int(p) for p in parts]


class Reader:
    def __init__(self, data):
        self.data = bytes(data)
        self.position = 0

    def remaining(self):
        return len(self.data) - self.position

    def fixed(self, form):
        size = struct.calcsize(form)
        if self.remaining() < size:
            raise CodingError("short body")
        (value,) = struct.unpack_from(form, self.data, self.position)
        self.position += size
        return value

    def varint(self):
        value, self.position = take_varint(self.data, self.position)
        return value

    def raw(self, count):
        if count < 0 or count > self.remaining():
            raise CodingError("count past the body")
        value = self.data[self.position:self.position + count]
        self.position += count
        return value

    def counted(self):
        return self.raw(self.varint())

    def string(self):
        count = self.varint()
        return self.raw(count).decode("utf-8") if count > 0 else ""

    def varints(self):
        return [self.varint() for _ in range(self.varint())]


def string_bytes(text):
    data = text.encode("utf-8")
    return write_varint(len(data)) + data


def varint_list(values):
    return write_varint(len(values)) + b"".join(write_varint(v) for v in values)


def counted_bytes(data):
    return write_varint(len(data)) + data


# type: (name, encoder(dict) -> bytes, decoder(Reader) -> dict)
def _hello(record):
    return version_text(*record["version"])


def _read_hello(reader):
    return {"version": parse_version_text(reader.raw(reader.remaining()))}


def _auth_result(record):
    out = struct.pack("<iB", record["result"], 1 if record.get("token") else 0)
    if record.get("token"):
        out += bytes.fromhex(record["token"])
    if "message" in record:
        out += b"\1" + string_bytes(record["message"])
    elif record.get("hasMessageFlag", True):
        out += b"\0"
    return out


def _read_auth_result(reader):
    record = {"result": reader.fixed("<i")}
    if reader.fixed("<B"):
        record["token"] = reader.raw(64).hex()
    if reader.remaining() and reader.fixed("<B"):
        record["message"] = reader.string()
    return record


def _auth_challenge(record):
    prime, public = bytes.fromhex(record["prime"]), bytes.fromhex(record["public"])
    return struct.pack("<HH", record["generator"], len(prime)) + prime + public


def _read_auth_challenge(reader):
    generator, length = reader.fixed("<H"), reader.fixed("<H")
    return {"generator": generator, "prime": reader.raw(length).hex(), "public": reader.raw(length).hex()}


def _session_list(record):
    return counted_bytes(plistlib.dumps(record["list"], fmt=plistlib.FMT_BINARY))


def _read_session_list(reader):
    data = reader.counted()
    try:
        value = plistlib.loads(data)
    except Exception:  # noqa: BLE001 - a list that does not parse is no session list
        value = None
    return {"list": value if isinstance(value, dict) else None}


def _server_info(record):
    out = string_bytes(record["systemName"]) + string_bytes(record["systemVersion"])
    if "features" in record:
        out += varint_list(record["features"])
        if "messageTypes" in record:
            out += varint_list(record["messageTypes"])
    return out


def _read_server_info(reader):
    record = {"systemName": reader.string(), "systemVersion": reader.string()}
    if reader.remaining():
        record["features"] = reader.varints()
    if reader.remaining():
        record["messageTypes"] = reader.varints()
    return record


def _read_client_info(reader):
    record = {"systemName": reader.string(), "systemVersion": reader.string()}
    if reader.remaining():
        record["features"] = reader.varints()
    if reader.remaining():
        record["configURL"] = reader.string()
    return record


def _client_info(record):
    return (string_bytes(record["systemName"]) + string_bytes(record["systemVersion"])
            + varint_list(record["features"]) + string_bytes(record["configURL"]))


def _read_auth_response(reader):
    count = reader.varint()
    if count > 65535:
        raise CodingError("response over 65535 bytes")
    return {"data": reader.raw(count).hex()}


def _fixed(form, *names):
    def encode(record):
        return struct.pack(form, *[record[n] for n in names])

    def decode(reader):
        return {n: reader.fixed("<" + f) for n, f in zip(names, form[1:])}
    return encode, decode


def _varints(*names):
    def encode(record):
        return b"".join(write_varint(record[n]) for n in names)

    def decode(reader):
        return {n: reader.varint() for n in names}
    return encode, decode


def _bytes_field(name):
    def encode(record):
        return counted_bytes(bytes.fromhex(record[name]))

    def decode(reader):
        return {name: reader.counted().hex()}
    return encode, decode


def _empty():
    return (lambda record: b""), (lambda reader: {})


LAYOUTS = {
    0: ("ClientHello", _hello, _read_hello),
    1: ("ServerHello", _hello, _read_hello),
    2: ("RelayRequest",) + _fixed("<BBH", "encrypted", "inPlace", "port"),
    3: ("RelayReply",) + _fixed("<iB", "result", "encrypted"),
    6: ("EncryptionRequest",) + _fixed("<B", "enable"),
    7: ("EncryptionReply",) + _fixed("<iB", "result", "flag"),
    8: ("VirtualDispatcherRequest",) + _empty(),
    9: ("VirtualDispatcherReply",) + _fixed("<i", "result"),
    10: ("StartTransport",) + _empty(),
    11: ("AuthTypesRequest",) + _bytes_field("kinds"),
    12: ("AuthTypes",) + _bytes_field("types"),
    13: ("AuthRequest",) + _fixed("<B", "authType"),
    14: ("AuthChallenge", _auth_challenge, _read_auth_challenge),
    16: ("AuthResult", _auth_result, _read_auth_result),
    17: ("AuthResponse", _bytes_field("data")[0], _read_auth_response),
    18: ("EncryptionStart",) + _fixed("<B", "enable"),
    19: ("EncryptionStarted",) + _fixed("<iB", "result", "flag"),
    40: ("ClientInfo", _client_info, _read_client_info),
    41: ("ServerInfo", _server_info, _read_server_info),
    42: ("SessionListRequest",) + _empty(),
    43: ("SessionList", _session_list, _read_session_list),
    44: ("SessionSelect", lambda r: string_bytes(r["sessionID"]), lambda rd: {"sessionID": rd.string()}),
    45: ("SessionSelectResult",) + _varints("result"),
    50: ("ChannelOpen", lambda r: write_varint(r["channel"]) + counted_bytes(bytes.fromhex(r["parameters"])),
         lambda rd: {"channel": rd.varint(), "parameters": rd.counted().hex()}),
    51: ("OpenConfirm",) + _varints("channel", "result"),
    52: ("ChannelClose",) + _varints("channel"),
    60: ("RoundTripInfo", lambda r: struct.pack("<i", r["value"]) + write_varint(r["roundTrip"]),
         lambda rd: {"value": rd.fixed("<i"), "roundTrip": rd.varint()}),
    101: ("ServerError", lambda r: write_varint(r["code"]) + string_bytes(r["text"]),
          lambda rd: {"code": rd.varint(), "text": rd.string()}),
}


def encode_body(message_type, record):
    if message_type not in LAYOUTS:
        raise CodingError("no layout for type %d" % message_type)
    return LAYOUTS[message_type][1](record)


def decode_body(message_type, body):
    if message_type not in LAYOUTS:
        raise CodingError("no layout for type %d" % message_type)
    reader = Reader(body)
    record = LAYOUTS[message_type][2](reader)
    if reader.remaining():
        raise CodingError("%d bytes left after the body" % reader.remaining())
    return record


def frame(message_type, body, varint_framing):
    if varint_framing:
        inner = write_varint(message_type) + body
        return write_varint(len(inner)) + inner
    if len(body) > 65535:
        raise CodingError("legacy body over 65535 bytes")
    return struct.pack("<HH", message_type, len(body)) + body


def cut_frame(data, varint_framing):
    """(type, body, bytes used), or None while the frame is incomplete."""
    if not varint_framing:
        if len(data) < 4:
            return None
        message_type, length = struct.unpack_from("<HH", data)
        if len(data) < 4 + length:
            return None
        return message_type, bytes(data[4:4 + length]), 4 + length
    try:
        length, position = take_varint(data, 0)
    except CodingError:
        if len(data) >= 10:
            raise CodingError("bad varint")
        return None
    if length < 0 or length > FRAME_LIMIT:
        raise CodingError("frame length %d refused" % length)
    if len(data) < position + length:
        return None
    inner = bytes(data[position:position + length])
    message_type, type_end = take_varint(inner, 0)
    return message_type, inner[type_end:], position + length
