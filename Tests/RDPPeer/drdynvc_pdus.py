#!/usr/bin/env python3
"""The server side of the dynamic virtual channel transport ([MS-RDPEDYC] 2.2) and of the display
control channel ([MS-RDPEDISP] 2.2), written from the protocols' descriptions: it writes the
server's PDUs and reads the client's.

Every drdynvc PDU begins with a header byte: cbId in bits 0-1 (the channel id's size: 0 one byte,
1 two, 2 four), Sp in bits 2-3 (for DATA_FIRST the size of the length field, coded as cbId is; for
a create request the priority), Cmd in bits 4-7 (1 create, 2 data first, 3 data, 4 close,
5 capabilities). Every field is little-endian.

  drdynvc_pdus.py server [FILE]   lines describing server PDUs, one hex line out for each:
      caps VERSION                    capabilities request (version 2 and 3 with four charges)
      create ID NAME                  create request for the named listener
      data ID HEX                     one DATA PDU carrying the bytes
      close ID                        close request
      disp-caps ID MAX A B            a display control capabilities PDU (MaxNumMonitors,
                                      MaxMonitorAreaFactorA and B) in one DATA PDU on channel ID
  drdynvc_pdus.py client [FILE]   hex lines of client PDUs; prints one line for each PDU and one
      for each whole message a DATA_FIRST and its DATA PDUs (or a lone DATA PDU) carried:
      "caps-response VERSION", "create-response ID STATUS", "data-first ID TOTAL CHUNK",
      "data ID CHUNK", "close ID", and "message ID LENGTH" followed, for a display control
      message, by its decoding: "layout COUNT" and one "monitor FLAGS LEFT TOP WIDTH HEIGHT
      PHYSW PHYSH ORIENTATION DESKTOPSCALE DEVICESCALE" line per monitor. A PDU that cannot be
      read gives "error WHAT".
The input is the file named, else standard input.
"""
import struct
import sys

CMD_CREATE, CMD_DATA_FIRST, CMD_DATA, CMD_CLOSE, CMD_CAPS = 1, 2, 3, 4, 5
DISP_CAPS, DISP_MONITOR_LAYOUT = 5, 2


def field_code(value):
    return 0 if value <= 0xFF else 1 if value <= 0xFFFF else 2


def put_field(code, value):
    return struct.pack({0: "<B", 1: "<H", 2: "<I"}[code], value)


def server_pdu(words):
    kind = words[0]
    if kind == "caps":
        version = int(words[1])
        body = struct.pack("<BBH", CMD_CAPS << 4, 0, version)
        if version >= 2:
            body += struct.pack("<HHHH", 936, 3276, 9362, 21845)
        return body
    if kind == "create":
        channel = int(words[1])
        code = field_code(channel)
        return bytes([CMD_CREATE << 4 | code]) + put_field(code, channel) + words[2].encode("ascii") + b"\0"
    if kind == "data":
        channel = int(words[1])
        code = field_code(channel)
        return bytes([CMD_DATA << 4 | code]) + put_field(code, channel) + bytes.fromhex(words[2])
    if kind == "close":
        channel = int(words[1])
        code = field_code(channel)
        return bytes([CMD_CLOSE << 4 | code]) + put_field(code, channel)
    if kind == "disp-caps":
        channel, count, factor_a, factor_b = (int(w) for w in words[1:5])
        message = struct.pack("<IIIII", DISP_CAPS, 20, count, factor_a, factor_b)
        return server_pdu(["data", str(channel), message.hex()])
    raise ValueError("unknown server PDU " + kind)


class ClientReader:
    def __init__(self):
        self.pending = {}

    @staticmethod
    def field(data, at, code):
        size = {0: 1, 1: 2, 2: 4}.get(code)
        if size is None or at + size > len(data):
            raise ValueError("truncated field")
        return struct.unpack_from({1: "<B", 2: "<H", 4: "<I"}[size], data, at)[0], at + size

    def pdu(self, data):
        if not data:
            raise ValueError("empty PDU")
        cb_id, sp, cmd = data[0] & 3, (data[0] >> 2) & 3, data[0] >> 4
        if cmd == CMD_CAPS:
            if len(data) < 4:
                raise ValueError("short caps response")
            return ["caps-response %d" % struct.unpack_from("<H", data, 2)[0]]
        channel, at = self.field(data, 1, cb_id)
        if cmd == CMD_CREATE:
            if at + 4 > len(data):
                raise ValueError("short create response")
            return ["create-response %d %d" % (channel, struct.unpack_from("<i", data, at)[0])]
        if cmd == CMD_CLOSE:
            return ["close %d" % channel]
        if cmd == CMD_DATA_FIRST:
            total, at = self.field(data, at, sp)
            chunk = data[at:]
            self.pending[channel] = (total, bytearray(chunk))
            lines = ["data-first %d %d %d" % (channel, total, len(chunk))]
            return lines + self.finish(channel)
        if cmd == CMD_DATA:
            chunk = data[at:]
            lines = ["data %d %d" % (channel, len(chunk))]
            if channel in self.pending:
                self.pending[channel][1].extend(chunk)
                if len(self.pending[channel][1]) > self.pending[channel][0]:
                    del self.pending[channel]
                    return lines + ["error data past the declared length"]
                return lines + self.finish(channel)
            return lines + message_lines(channel, bytes(chunk))
        raise ValueError("unknown command %d" % cmd)

    def finish(self, channel):
        total, got = self.pending[channel]
        if len(got) < total:
            return []
        del self.pending[channel]
        return message_lines(channel, bytes(got))


def message_lines(channel, message):
    lines = ["message %d %d" % (channel, len(message))]
    if len(message) >= 8:
        kind, length = struct.unpack_from("<II", message, 0)
        if kind == DISP_MONITOR_LAYOUT and length == len(message) and length >= 16:
            size, count = struct.unpack_from("<II", message, 8)
            if size != 40 or 16 + count * size != length:
                return lines + ["error layout of %d monitors of %d bytes in %d" % (count, size, length)]
            lines.append("layout %d" % count)
            for i in range(count):
                values = struct.unpack_from("<IiiIIIIIII", message, 16 + i * 40)
                lines.append("monitor " + " ".join(str(v) for v in values))
    return lines


def main():
    mode = sys.argv[1]
    source = open(sys.argv[2]) if len(sys.argv) > 2 else sys.stdin
    reader = ClientReader()
    for line in source:
        words = line.split()
        if not words:
            continue
        if mode == "server":
            print(server_pdu(words).hex())
            continue
        try:
            for out in reader.pdu(bytes.fromhex(words[0])):
                print(out)
        except ValueError as error:
            print("error %s" % error)


if __name__ == "__main__":
    main()
