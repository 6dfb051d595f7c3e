#!/usr/bin/env python3
"""Clipboard virtual channel PDUs ([MS-RDPECLIP] 2.2), encoded and decoded from the protocol's
description: the CLIPRDR_HEADER (msgType, msgFlags, dataLen, all little-endian), the capabilities
PDU with its general set (2.2.2.1), the format list in short (32-byte names) and long
(zero-terminated UTF-16 names) form (2.2.3.1), the data request (2.2.5.1) and response (2.2.5.2).

  cliprdr_pdus.py fixtures        one "name hex" line per server PDU the tests feed
  cliprdr_pdus.py decode FILE     a client PDU as one line of JSON; format-list names are read as
                                  long names when the tests agreed them ("decode-long")
"""
import json
import struct
import sys

CB_MONITOR_READY = 1
CB_FORMAT_LIST = 2
CB_FORMAT_LIST_RESPONSE = 3
CB_FORMAT_DATA_REQUEST = 4
CB_FORMAT_DATA_RESPONSE = 5
CB_CLIP_CAPS = 7
CB_RESPONSE_OK = 0x1
CB_RESPONSE_FAIL = 0x2
CB_ASCII_NAMES = 0x4
CB_CAPSTYPE_GENERAL = 1
CB_USE_LONG_FORMAT_NAMES = 0x2


def pdu(msg_type, flags, data, data_len=None):
    return struct.pack("<HHI", msg_type, flags, len(data) if data_len is None else data_len) + data


def caps(sets):
    body = struct.pack("<HH", len(sets), 0)
    for set_type, payload in sets:
        body += struct.pack("<HH", set_type, 4 + len(payload)) + payload
    return pdu(CB_CLIP_CAPS, 0, body)


def general_set(version, flags):
    return (CB_CAPSTYPE_GENERAL, struct.pack("<II", version, flags))


def long_names(entries, terminate=True):
    body = b""
    for number, name in entries:
        body += struct.pack("<I", number) + name.encode("utf-16-le") + (b"\0\0" if terminate else b"")
    return body


def short_names(entries, ascii_names=False):
    body = b""
    for number, name in entries:
        raw = name.encode("ascii") if ascii_names else name.encode("utf-16-le")
        body += struct.pack("<I", number) + raw[:32].ljust(32, b"\0")
    return body


def fixtures():
    out = {}
    out["monitor_ready"] = pdu(CB_MONITOR_READY, 0, b"")
    out["caps_long_names"] = caps([general_set(2, CB_USE_LONG_FORMAT_NAMES)])
    out["caps_other_then_general"] = caps([(9, b"\1\2\3\4"), general_set(1, CB_USE_LONG_FORMAT_NAMES | 0x10)])
    out["caps_short_names"] = caps([general_set(2, 0)])
    out["list_long"] = pdu(CB_FORMAT_LIST, 0, long_names(
        [(13, ""), (0xC0A3, "HTML Format"), (0xC0B9, "Something Else"), (0xC0C0, "")]))
    out["list_short"] = pdu(CB_FORMAT_LIST, 0, short_names([(13, ""), (0xC0A3, "HTML Format")]))
    out["list_short_ascii"] = pdu(CB_FORMAT_LIST, CB_ASCII_NAMES, short_names(
        [(0xC0A4, "Rich Text Format"), (8, "")], ascii_names=True))
    # 100 bytes: two whole entries and 28 more.
    out["list_short_100"] = pdu(CB_FORMAT_LIST, 0, short_names([(13, ""), (8, "")]) + b"\x07" * 28)
    out["list_short_30"] = pdu(CB_FORMAT_LIST, 0, b"\0" * 30)
    out["data_request_13"] = pdu(CB_FORMAT_DATA_REQUEST, 0, struct.pack("<I", 13))
    out["data_response_fail"] = pdu(CB_FORMAT_DATA_RESPONSE, CB_RESPONSE_FAIL, b"")
    out["data_response_text"] = pdu(CB_FORMAT_DATA_RESPONSE, CB_RESPONSE_OK, "hi\0".encode("utf-16-le"))
    out["list_response"] = pdu(CB_FORMAT_LIST_RESPONSE, CB_RESPONSE_OK, b"")
    out["unknown_type"] = pdu(12, 0, b"\0\0\0\0")
    # Malformed ones.
    out["bad_header"] = b"\x02\x00\x00\x00\x10"
    out["bad_data_len"] = pdu(CB_FORMAT_LIST, 0, short_names([(13, "")]), data_len=72)
    out["bad_caps_length"] = pdu(CB_CLIP_CAPS, 0, struct.pack("<HHHH", 1, 0, CB_CAPSTYPE_GENERAL, 40) + b"\0" * 8)
    out["bad_caps_count"] = pdu(CB_CLIP_CAPS, 0, struct.pack("<HH", 3, 0) +
                                struct.pack("<HHII", CB_CAPSTYPE_GENERAL, 12, 2, CB_USE_LONG_FORMAT_NAMES))
    out["bad_long_name"] = pdu(CB_FORMAT_LIST, 0, long_names([(13, "")]) + long_names([(0xC0A3, "HTML Format")], terminate=False))
    out["bad_data_request"] = pdu(CB_FORMAT_DATA_REQUEST, 0, b"\x0d\x00")
    return out


def decode(data, long):
    msg_type, flags, data_len = struct.unpack_from("<HHI", data, 0)
    body = data[8:]
    out = {"type": msg_type, "flags": flags, "dataLen": data_len, "bytes": len(body)}
    if msg_type == CB_FORMAT_LIST:
        formats = []
        at = 0
        if long:
            while len(body) - at >= 6:
                (number,) = struct.unpack_from("<I", body, at)
                at += 4
                end = at
                while end + 1 < len(body) and body[end:end + 2] != b"\0\0":
                    end += 2
                formats.append([number, body[at:end].decode("utf-16-le")])
                at = end + 2
        else:
            while len(body) - at >= 36:
                (number,) = struct.unpack_from("<I", body, at)
                formats.append([number, body[at + 4:at + 36].decode("utf-16-le").rstrip("\0")])
                at += 36
        out["formats"] = formats
    elif msg_type == CB_CLIP_CAPS:
        count, _ = struct.unpack_from("<HH", body, 0)
        sets = []
        at = 4
        for _ in range(count):
            set_type, length = struct.unpack_from("<HH", body, at)
            version, general_flags = struct.unpack_from("<II", body, at + 4)
            sets.append([set_type, length, version, general_flags])
            at += length
        out["sets"] = sets
    elif msg_type == CB_FORMAT_DATA_REQUEST:
        (out["format"],) = struct.unpack_from("<I", body, 0)
    elif msg_type == CB_FORMAT_DATA_RESPONSE:
        out["hex"] = body.hex()
    return out


def main():
    if sys.argv[1] == "fixtures":
        for name, data in fixtures().items():
            print(name, data.hex())
        return
    with open(sys.argv[2], "rb") as f:
        data = f.read()
    print(json.dumps(decode(data, sys.argv[1] == "decode-long"), separators=(",", ":")))


if __name__ == "__main__":
    main()
