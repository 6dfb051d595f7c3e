#!/usr/bin/python3
"""Fake VNC servers for whole sessions, for the cases no Debian server shows.

    rfb_session_fake.py apple USER PASSWORD  RFB 3.889 with Apple Diffie-Hellman (the exchange of
                                             the reader's own fake, Engine/RFB/Client/TestData),
                                             then ClientInit, ServerInit and one complete frame.
    rfb_session_fake.py past-handshake       no handshake at all: the client's first messages are
                                             read as they come, as on a stream already past it.
    rfb_session_fake.py dies-in-update       RFB 3.8 with type None, then half of the first update,
                                             and the connection closed.
    rfb_session_fake.py bad-cursors          RFB 3.8 with type None and one complete frame, then
                                             Cursor rectangles (-239): 0 by 0, 256 by 256 with a
                                             hot spot of (5, 6), and 4 by 4 whose mask is cut short
                                             by the end of the connection.
    rfb_session_fake.py late-first-update    RFB 3.8 with type None; the first update request is
                                             answered once a second one came, or after a second
                                             without one, and every request in order in the pixel
                                             format of its time, as a whole-screen Raw picture of
                                             0xFF bytes (read in a smaller format, what is left
                                             over is no server message). Ends at the first request
                                             after two pictures of 8 bits a pixel; the result tells
                                             the last pixel format and what came after the last
                                             picture.
    rfb_session_fake.py request-ahead        RFB 3.8 with type None and one complete frame; the
                                             next update is sent in two rectangles, the second
                                             only once the client has asked for the update after
                                             it (or after 5 seconds); then it counts the requests
                                             that come in the half second after, unanswered.

Listens on 127.0.0.1 with a port of the system's choice, prints "PORT <n>", serves one client
and prints one line "RESULT key=value ...": the client's version line, its ClientInit byte, the
credentials check and the types of the client messages that came before the end.
A SetEncodings naming 1101 is answered with the Apple display information of the screen.
"""

import os
import select
import socket
import struct
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "Client", "TestData"))
import rfb_fake_server  # noqa: E402

WIDTH, HEIGHT = 64, 48


class Recording:
    """The client socket, keeping every byte the client sent."""

    def __init__(self, conn):
        self.conn = conn
        self.received = b""

    def recv(self, n):
        data = self.conn.recv(n)
        self.received += data
        return data

    def sendall(self, data):
        self.conn.sendall(data)


def exactly(conn, n):
    return rfb_fake_server.recv_exactly(conn, n)[0]


def server_init(conn):
    # 32 bits a pixel, depth 24, little endian, true colour 8-8-8 at 16, 8, 0.
    pixel_format = struct.pack(">BBBBHHHBBBxxx", 32, 24, 0, 1, 255, 255, 255, 16, 8, 0)
    name = b"fake"
    conn.sendall(struct.pack(">HH", WIDTH, HEIGHT) + pixel_format + struct.pack(">I", len(name)) + name)


def display_info(width, height):
    """An update carrying the Apple display information of the whole screen and no single display
    (so the client keeps showing all displays), which an Apple server sends once the client's
    encodings ask for it (1101)."""
    body = struct.pack(">HHIH", width, height, 0, 0)
    return struct.pack(">BxH", 0, 1) + struct.pack(">HHHHi", 0, 0, width, height, 1101) + body


def client_messages(conn, until_request=True):
    """Reads client messages up to the first update request; their types and the bits per pixel."""
    types, bpp = [], 32
    while True:
        kind = exactly(conn, 1)[0]
        types.append(kind)
        if kind == 0:
            bpp = exactly(conn, 19)[3]
        elif kind == 2:
            count = struct.unpack(">xH", exactly(conn, 3))[0]
            if 1101 in struct.unpack(">%di" % count, exactly(conn, 4 * count)):
                conn.sendall(display_info(WIDTH, HEIGHT))
        elif kind == 3:
            exactly(conn, 9)
            if until_request:
                return types, bpp
        elif kind == 4:
            exactly(conn, 7)
        elif kind == 5:
            exactly(conn, 5)
        else:
            return types, bpp


def raw_update(bpp, rows):
    header = struct.pack(">BxH", 0, 1) + struct.pack(">HHHHi", 0, 0, WIDTH, HEIGHT, 0)
    return header + bytes(WIDTH * rows * (bpp // 8))


def apple(conn, user, password):
    recording = Recording(conn)
    chosen, got_user, got_password, _, _ = rfb_fake_server.apple(recording, user, password)
    ok = got_user == user and got_password == password
    conn.sendall(struct.pack(">I", 0 if ok else 1))
    if not ok:
        return "credentials=mismatch type=%d" % chosen
    client_init = exactly(conn, 1)[0]
    server_init(conn)
    types, bpp = client_messages(conn)
    conn.sendall(raw_update(bpp, HEIGHT))
    return "credentials=ok type=%d version=%s clientinit=%02x messages=%s" % (
        chosen, recording.received[:11].decode(), client_init, ",".join(map(str, types)))


def past_handshake(conn):
    types, _ = client_messages(conn)
    return "messages=%s" % ",".join(map(str, types))


def dies_in_update(conn):
    none_handshake(conn)
    _, bpp = client_messages(conn)
    conn.sendall(raw_update(bpp, HEIGHT // 2))
    return "sent=half"


def none_handshake(conn):
    conn.sendall(b"RFB 003.008\n")
    exactly(conn, 12)
    conn.sendall(bytes([1, 1]))
    exactly(conn, 1)
    conn.sendall(struct.pack(">I", 0))
    exactly(conn, 1)
    server_init(conn)


def cursor_update(bpp, x, y, width, height, mask_rows=None):
    header = struct.pack(">BxH", 0, 1) + struct.pack(">HHHHi", x, y, width, height, -239)
    pixels = bytes([0x5A]) * (width * height * (bpp // 8))
    rows = height if mask_rows is None else mask_rows
    return header + pixels + bytes([0xFF]) * (((width + 7) // 8) * rows)


def bad_cursors(conn):
    none_handshake(conn)
    _, bpp = client_messages(conn)
    conn.sendall(raw_update(bpp, HEIGHT))
    conn.sendall(cursor_update(bpp, 0, 0, 0, 0))
    conn.sendall(cursor_update(bpp, 5, 6, 256, 256))
    conn.sendall(cursor_update(bpp, 1, 1, 4, 4, mask_rows=2))
    # The end of the stream after the cut mask, and what the client still sends read until it
    # closes: closing with its bytes unread would reset the connection and drop what it had not
    # read yet.
    conn.shutdown(socket.SHUT_WR)
    try:
        while conn.recv(4096):
            pass
    except OSError:
        pass
    return "bpp=%d" % bpp


def late_first_update(conn):
    none_handshake(conn)
    bpp, requests, pictures, after = 32, 0, 0, "end"
    try:
        while True:
            kind = exactly(conn, 1)[0]
            if kind == 0:
                bpp = exactly(conn, 19)[3]
            elif kind == 2:
                count = struct.unpack(">xH", exactly(conn, 3))[0]
                exactly(conn, 4 * count)
            elif kind == 3:
                exactly(conn, 9)
                requests += 1
                if pictures == 2:
                    after = "request"
                    break
                if requests == 1:
                    # A server slow to answer: a client that asks again meanwhile has two
                    # requests on their way, each answered in the format the server knew when it
                    # read it.
                    select.select([conn], [], [], 1.0)
                header = struct.pack(">BxH", 0, 1) + struct.pack(">HHHHi", 0, 0, WIDTH, HEIGHT, 0)
                conn.sendall(header + b"\xff" * (WIDTH * HEIGHT * (bpp // 8)))
                if bpp == 8:
                    pictures += 1
                    after = "picture"
            elif kind == 4:
                exactly(conn, 7)
            elif kind == 5:
                exactly(conn, 5)
            elif kind == 6:
                length = struct.unpack(">xxxi", exactly(conn, 7))[0]
                exactly(conn, abs(length))
            else:
                break
    except (OSError, EOFError):
        pass
    return "bpp=%d then=%s" % (bpp, after)


def request_ahead(conn):
    none_handshake(conn)
    _, bpp = client_messages(conn)
    conn.sendall(raw_update(bpp, HEIGHT))
    client_messages(conn)
    half = WIDTH * (HEIGHT // 2) * (bpp // 8)
    conn.sendall(struct.pack(">BxH", 0, 2) + struct.pack(">HHHHi", 0, 0, WIDTH, HEIGHT // 2, 0) + bytes(half))
    ahead = "no"
    if select.select([conn], [], [], 5.0)[0]:
        client_messages(conn)
        ahead = "yes"
    conn.sendall(struct.pack(">HHHHi", 0, HEIGHT // 2, WIDTH, HEIGHT // 2, 0) + b"\xff" * half)
    more = 0
    while select.select([conn], [], [], 0.5)[0]:
        client_messages(conn)
        more += 1
    return "ahead=%s more=%d" % (ahead, more)


def main():
    kind = sys.argv[1]
    listener = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
    listener.bind(("127.0.0.1", 0))
    listener.listen(1)
    listener.settimeout(20)
    print("PORT %d" % listener.getsockname()[1], flush=True)
    conn, _ = listener.accept()
    conn.settimeout(20)
    if kind == "apple":
        result = apple(conn, sys.argv[2].encode(), sys.argv[3].encode())
    elif kind == "past-handshake":
        result = past_handshake(conn)
    elif kind == "bad-cursors":
        result = bad_cursors(conn)
    elif kind == "late-first-update":
        result = late_first_update(conn)
    elif kind == "request-ahead":
        result = request_ahead(conn)
    else:
        result = dies_in_update(conn)
    print("RESULT " + result, flush=True)
    try:
        conn.shutdown(socket.SHUT_RDWR)
    except OSError:
        pass
    conn.close()


if __name__ == "__main__":
    main()
