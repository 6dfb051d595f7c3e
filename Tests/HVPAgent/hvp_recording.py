"""Session recordings (".hvrec") as the agent writes and checks them.

  header   "HVP" + "%03d.%03d.%03d" + one zero byte (15 bytes)
  records  u8 type (0x80 data, 0x81 channel open, 0x82 channel close,
           0x83 reconnect marker, 0x84 recording end), varint channel,
           varint timestamp (microseconds), varint length, payload
  trailer  varint 2, a binary property list (a dictionary), u32 LE count of
           the varint and the list together
"""

import plistlib
import struct

from hvp_wire import parse_version_text, take_varint, version_text, write_varint
from tagged_binary import CodingError

DATA, CHANNEL_OPEN, CHANNEL_CLOSE, RECONNECT_MARKER, RECORDING_END = range(0x80, 0x85)


def record(packet_type, channel, timestamp, payload=b""):
    return (bytes([packet_type]) + write_varint(channel) + write_varint(timestamp)
            + write_varint(len(payload)) + payload)


def data_record(channel, timestamp, message):
    return record(DATA, channel, timestamp, write_varint(len(message)) + message)


def open_record(channel, timestamp, parameters):
    return record(CHANNEL_OPEN, 0, timestamp, write_varint(channel) + write_varint(len(parameters)) + parameters)


def close_record(channel, timestamp):
    return record(CHANNEL_CLOSE, 0, timestamp, write_varint(channel))


def trailer(info, tag=2):
    body = write_varint(tag) + plistlib.dumps(info, fmt=plistlib.FMT_BINARY)
    return body + struct.pack("<I", len(body))


def recording(version, records, info, tag=2):
    return version_text(*version) + b"".join(records) + trailer(info, tag)


def read(data):
    """{"version", "records": [[type, channel, timestamp, payload hex]], "trailer", "trailerCount"}."""
    version = parse_version_text(bytes(data[:15]))
    if len(data) < 19:
        raise CodingError("no trailer")
    (count,) = struct.unpack_from("<I", data, len(data) - 4)
    start = len(data) - 4 - count
    if count < 1 or start < 15:
        raise CodingError("trailer length past the file")
    tag, position = take_varint(data, start)
    if tag != 2:
        raise CodingError("trailer tag %d" % tag)
    info = plistlib.loads(bytes(data[position:len(data) - 4]))
    if not isinstance(info, dict):
        raise CodingError("trailer holds no dictionary")
    records = []
    position = 15
    while position < start:
        packet_type = data[position]
        channel, position = take_varint(data, position + 1)
        timestamp, position = take_varint(data, position)
        length, position = take_varint(data, position)
        if length < 0 or position + length > start:
            raise CodingError("record past the records")
        records.append([packet_type, channel, timestamp, bytes(data[position:position + length]).hex()])
        position += length
    return {"version": version, "records": records, "trailer": info, "trailerCount": count}
