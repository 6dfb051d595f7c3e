#!/usr/bin/python3
"""A fake VNC server for the clipboard exchanges of a session.

    rfb_clipboard_fake.py plain            RFB 3.8, security None, a plain ServerInit.
    rfb_clipboard_fake.py apple [observe]  RFB 3.889, the same with the Apple ServerInit block
                                           (commands 11, 21 and 31; observe-only when asked).
    rfb_clipboard_fake.py extended         plain, and once the client's SetEncodings names the
                                           extended clipboard (0xC0A1E5CE) it sends its caps
                                           (caps, request, notify, provide; text, 64 KiB).
A SetEncodings naming 1101 is answered with the Apple display information of the screen.

Prints "PORT <n>" and "CONTROL <n>", then one line per client message, decoded with its own
reading of the client message layouts:
    MSG CUT hex=<bytes>                        ClientCutText
    MSG EXT flags=<hex> sizes=<n,..>           extended clipboard caps (the sizes)
    MSG EXT flags=<hex> fields=<hex>           provide: the payload inflated with Python's zlib
    MSG EXT flags=<hex>                        any other extended clipboard message
    MSG APPLE-REQUEST promises=<0|1> id=<hex>  Apple ClipboardRequest
    MSG APPLE-AUTOPASTEBOARD command=<n>       Apple AutoPasteboard
    MSG APPLE-SEND promises=<0|1> scrap=<hex>  Apple ClipboardSend, the scrap inflated
    MSG RICH-AVAILABLE seq=<n> name=<hex> types=<hex>
    MSG RICH-REQUEST id=<hex> first=<hex> second=<hex>
    MSG RICH-DATA id=<n> first=<hex> second=<hex> data=<hex>
    MSG KEY down=<0|1> keysym=<hex>
and "END <reason>" when the client goes or sends what it cannot read.

A client of the control port sends lines, each turned into server messages:
    cut <hex>                      ServerCutText with these bytes
    ext <flags> <hex>              extended clipboard message, the bytes compressed with zlib
    ext-raw <flags> <hex>          extended clipboard message, the bytes as they are
    ext-caps <flags> <size> ...    extended clipboard caps with these sizes
    bell                           Bell
"""

import select
import socket
import struct
import sys
import zlib

WIDTH, HEIGHT = 64, 48
EXTENDED_CLIPBOARD = -1063131698  # 0xC0A1E5CE as a signed encoding number
CAPS, REQUEST, NOTIFY, PROVIDE = 0x1000000, 0x2000000, 0x8000000, 0x10000000


def report(line):
    print(line, flush=True)


class Client:
    def __init__(self, conn):
        self.conn = conn
        self.buffer = b""

    def fill(self):
        piece = self.conn.recv(65536)
        if not piece:
            raise EOFError("client closed")
        self.buffer += piece

    def exactly(self, n):
        while len(self.buffer) < n:
            self.fill()
        data, self.buffer = self.buffer[:n], self.buffer[n:]
        return data

    def text(self):
        (n,) = struct.unpack(">I", self.exactly(4))
        return self.exactly(n)


def handshake(client, kind, observe):
    # Apple servers say 3.889; the client takes the server kind from it.
    client.conn.sendall(b"RFB 003.889\n" if kind == "apple" else b"RFB 003.008\n")
    client.exactly(12)
    client.conn.sendall(bytes([1, 1]))
    client.exactly(1)
    client.conn.sendall(struct.pack(">I", 0))
    client.exactly(1)
    pixel_format = struct.pack(">BBBBHHHBBBxxx", 32, 24, 0, 1, 255, 255, 255, 16, 8, 0)
    if kind == "apple":
        commands = bytearray(16)
        for n in (11, 21, 31):
            commands[n // 8] |= 0x80 >> (n % 8)
        name = b"\0\0" + struct.pack(">I", 1 if observe else 0) + bytes(commands) + b"fake"
    else:
        name = b"fake"
    client.conn.sendall(struct.pack(">HH", WIDTH, HEIGHT) + pixel_format + struct.pack(">I", len(name)) + name)


def display_info(width, height):
    """An update carrying the Apple display information of the whole screen and no single display
    (so the client keeps showing all displays), which an Apple server sends once the client's
    encodings ask for it (1101)."""
    body = struct.pack(">HHIH", width, height, 0, 0)
    return struct.pack(">BxH", 0, 1) + struct.pack(">HHHHi", 0, 0, width, height, 1101) + body


def extended_message(flags, payload):
    return struct.pack(">BxxxiI", 3, -(4 + len(payload)), flags) + payload


def client_message(client, kind):
    """Reads one client message and reports it; False when reading should stop."""
    t = client.exactly(1)[0]
    if t == 0:
        client.exactly(19)
    elif t == 2:
        (count,) = struct.unpack(">xH", client.exactly(3))
        encodings = struct.unpack(">%di" % count, client.exactly(4 * count))
        if 1101 in encodings:
            client.conn.sendall(display_info(WIDTH, HEIGHT))
        if kind == "extended" and EXTENDED_CLIPBOARD in encodings:
            client.conn.sendall(extended_message(CAPS | REQUEST | NOTIFY | PROVIDE | 1, struct.pack(">I", 65536)))
    elif t == 3:
        client.exactly(9)
    elif t == 4:
        down, keysym = struct.unpack(">BxxI", client.exactly(7))
        report("MSG KEY down=%d keysym=%x" % (down, keysym))
    elif t == 5:
        client.exactly(5)
    elif t == 6:
        (length,) = struct.unpack(">xxxi", client.exactly(7))
        if length >= 0:
            report("MSG CUT hex=" + client.exactly(length).hex())
        else:
            payload = client.exactly(-length)
            (flags,) = struct.unpack(">I", payload[:4])
            rest = payload[4:]
            if flags & CAPS:
                sizes = struct.unpack(">%dI" % (len(rest) // 4), rest)
                report("MSG EXT flags=%08x sizes=%s" % (flags, ",".join(map(str, sizes))))
            elif flags & PROVIDE:
                fields = zlib.decompressobj().decompress(rest)
                report("MSG EXT flags=%08x fields=%s" % (flags, fields.hex()))
            else:
                report("MSG EXT flags=%08x" % flags)
    elif t == 9:
        client.exactly(15)
    elif t == 11:
        promises, request_id = struct.unpack(">BxxI", client.exactly(7))
        report("MSG APPLE-REQUEST promises=%d id=%08x" % (promises, request_id))
    elif t == 21:
        (command,) = struct.unpack(">xHxxxx", client.exactly(7))
        report("MSG APPLE-AUTOPASTEBOARD command=%d" % command)
    elif t == 31:
        promises, size, compressed = struct.unpack(">xBxxxxxII", client.exactly(15))
        scrap = zlib.decompressobj().decompress(client.exactly(compressed))
        if len(scrap) != size:
            report("END scrap of %d bytes announced as %d" % (len(scrap), size))
            return False
        report("MSG APPLE-SEND promises=%d scrap=%s" % (promises, scrap.hex()))
    elif t == 131:
        (sequence,) = struct.unpack(">xxxI", client.exactly(7))
        name, types = client.text(), client.text()
        report("MSG RICH-AVAILABLE seq=%d name=%s types=%s" % (sequence, name.hex(), types.hex()))
    elif t == 132:
        (request_id,) = struct.unpack(">xxxI", client.exactly(7))
        first, second = client.text(), client.text()
        report("MSG RICH-REQUEST id=%08x first=%s second=%s" % (request_id, first.hex(), second.hex()))
    elif t == 133:
        (data_id,) = struct.unpack(">xxxI", client.exactly(7))
        first, second, data = client.text(), client.text(), client.text()
        report("MSG RICH-DATA id=%d first=%s second=%s data=%s" % (data_id, first.hex(), second.hex(), data.hex()))
    else:
        report("END unknown client message %d" % t)
        return False
    return True


def control_line(conn, line):
    words = line.split()
    if not words:
        return
    if words[0] == "cut":
        data = bytes.fromhex(words[1]) if len(words) > 1 else b""
        conn.sendall(struct.pack(">BxxxI", 3, len(data)) + data)
    elif words[0] == "ext":
        compressor = zlib.compressobj()
        payload = compressor.compress(bytes.fromhex(words[2])) + compressor.flush(zlib.Z_SYNC_FLUSH)
        conn.sendall(extended_message(int(words[1], 16), payload))
    elif words[0] == "ext-raw":
        conn.sendall(extended_message(int(words[1], 16), bytes.fromhex(words[2]) if len(words) > 2 else b""))
    elif words[0] == "ext-caps":
        sizes = b"".join(struct.pack(">I", int(w)) for w in words[2:])
        conn.sendall(extended_message(int(words[1], 16), sizes))
    elif words[0] == "bell":
        conn.sendall(bytes([2]))


def serve(kind, observe):
    listener = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
    listener.bind(("127.0.0.1", 0))
    listener.listen(1)
    control = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
    control.bind(("127.0.0.1", 0))
    control.listen(1)
    report("PORT %d" % listener.getsockname()[1])
    report("CONTROL %d" % control.getsockname()[1])
    listener.settimeout(30)
    conn, _ = listener.accept()
    conn.settimeout(30)
    client = Client(conn)
    handshake(client, kind, observe)
    control_conn, pending = None, b""
    while True:
        sockets = [conn] + ([control_conn] if control_conn else [control])
        readable, _, _ = select.select(sockets, [], [], 30)
        if not readable:
            report("END idle")
            return
        if control in readable:
            control_conn, _ = control.accept()
        if control_conn and control_conn in readable:
            piece = control_conn.recv(65536)
            if not piece:
                control_conn = None
            pending += piece
            while b"\n" in pending:
                line, pending = pending.split(b"\n", 1)
                control_line(conn, line.decode())
        if conn in readable:
            try:
                client.fill()
                while client.buffer:
                    saved = client.buffer
                    try:
                        if not client_message(client, kind):
                            return
                    except BlockingIOError:
                        client.buffer = saved
                        break
            except (EOFError, ConnectionError, socket.timeout) as error:
                report("END " + str(error))
                return


def main():
    kind = sys.argv[1]
    observe = len(sys.argv) > 2 and sys.argv[2] == "observe"
    serve(kind, observe)


if __name__ == "__main__":
    main()
