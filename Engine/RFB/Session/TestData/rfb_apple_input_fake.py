#!/usr/bin/python3
"""A fake Apple screen-sharing server that records the input and settings messages of a session.

    rfb_apple_input_fake.py PORT SECURITY COMMANDS [close] [rfb38]

Listens on 127.0.0.1:PORT, serves one client: RFB 3.889 offering the one security type SECURITY
(1 for None, or 30, 31, 32 for Apple Diffie-Hellman, whose key also decrypts the encrypted input
events), SecurityResult 0, ServerInit of a 64 x 48 screen with the extended name block announcing
the client commands in COMMANDS (numbers joined by commas, "-" for none). Every update request is
answered with a Raw rectangle in the client's pixel format (the whole screen when not incremental);
once the client's encodings list MVS (1011) at 32 bits a pixel, a full update is one MVS rectangle
of the whole screen made by rfb_mvs_encoder (printed as MVSPICTURE with the picture's RGB bytes
in hex) and an incremental one has no rectangles.
A SetEncodings naming 1101 is answered with the Apple display information of the screen when
COMMANDS has one of 11, 12 and 13 (older servers have no display messages).
With "close" the connection ends after the first full update; with "rfb38" the server speaks
RFB 3.8, as a server that is not Apple's.

Prints one line for each client message, flushed at once:
    ENCODINGS n,n,...           SetEncodings (signed numbers)
    PIXELFORMAT bpp             SetPixelFormat
    UPDATE incremental          FramebufferUpdateRequest (0 or 1)
    KEY down keysym             KeyEvent (keysym in hex)
    POINTER mask x y            PointerEvent
    EKEY flag down keysym td kbd code   encrypted key event, decrypted
    EPOINTER mask x y td        encrypted pointer event, decrypted
    GESTURE kind bytes          GestureEvent with its total size
    AUTOUPDATE state            Apple AutoFramebufferUpdate (its state field)
    VISIBILITY2 command         Apple ChangeSessionVisibility2
    MVSPICTURE hex              the picture an MVS full update means, RGB rows from the top
    OTHER type                  anything else (then the connection ends)
"""

import hashlib
import os
import socket
import struct
import sys
import warnings

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "Client", "TestData"))
import rfb_fake_server  # noqa: E402
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import rfb_mvs_encoder  # noqa: E402

warnings.simplefilter("ignore")
from cryptography.hazmat.primitives.ciphers import Cipher, algorithms, modes  # noqa: E402

WIDTH, HEIGHT = 64, 48
recv = rfb_fake_server.recv_exactly


def say(text):
    print(text, flush=True)


def agree_event_key(conn):
    """The server side of Apple Diffie-Hellman: the AES key of the credentials and the events."""
    prime, length = rfb_fake_server.PRIME, 128
    private = int.from_bytes(os.urandom(length), "big") % (prime - 3) + 2
    public = pow(2, private, prime)
    conn.sendall(struct.pack(">HH", 2, length) + prime.to_bytes(length, "big") + public.to_bytes(length, "big"))
    response = recv(conn, 128 + length)[0]
    shared = pow(int.from_bytes(response[128:], "big"), private, prime)
    return hashlib.md5(shared.to_bytes(length, "big")).digest()


def server_init(commands):
    bitmap = bytearray(16)
    for n in commands:
        bitmap[n // 8] |= 0x80 >> (n % 8)
    name = b"\0\0" + struct.pack(">I", 0) + bytes(bitmap) + b"Fake Apple\0"
    fmt = struct.pack(">BBBBHHHBBB3x", 32, 24, 0, 1, 255, 255, 255, 16, 8, 0)
    return struct.pack(">HH", WIDTH, HEIGHT) + fmt + struct.pack(">I", len(name)) + name


def display_info(width, height):
    """An update carrying the Apple display information of the whole screen and no single display
    (so the client keeps showing all displays), which an Apple server sends once the client's
    encodings ask for it (1101)."""
    body = struct.pack(">HHIH", width, height, 0, 0)
    return struct.pack(">BxH", 0, 1) + struct.pack(">HHHHi", 0, 0, width, height, 1101) + body


def update(bpp, full):
    w, h = (WIDTH, HEIGHT) if full else (1, 1)
    rect = struct.pack(">HHHHi", 0, 0, w, h, 0) + b"\x80" * (w * h * bpp // 8)
    return struct.pack(">BxH", 0, 1) + rect


def mvs_update(full):
    """An MVS full update of the whole screen, or an update without rectangles."""
    if not full:
        return struct.pack(">BxH", 0, 0)
    message, picture = rfb_mvs_encoder.sample_picture(WIDTH, HEIGHT)
    say("MVSPICTURE " + bytes(c for row in picture for pixel in row for c in pixel).hex())
    rect = struct.pack(">HHHHiI", 0, 0, WIDTH, HEIGHT, 1011, len(message)) + message
    return struct.pack(">BxH", 0, 1) + rect


def decrypt_event(key, flag, block):
    plain = Cipher(algorithms.AES(key), modes.ECB()).decryptor().update(block)
    if plain[0] == 0xFF:
        down, keysym, td, _, kbd, code = struct.unpack(">BIIHHH", plain[1:])
        return "EKEY %d %d %x %d %d %d" % (flag, down, keysym, td, kbd, code)
    td, marker, mask, x, y = struct.unpack(">6xIBBHH", plain)
    return "EPOINTER %d %d %d %d" % (mask, x, y, td)


def serve(conn, security, commands, close, version):
    conn.sendall(version)
    recv(conn, 12)
    conn.sendall(bytes([1, security]))
    recv(conn, 1)
    key = agree_event_key(conn) if security in (30, 31, 32) else None
    conn.sendall(struct.pack(">I", 0))
    recv(conn, 1)
    conn.sendall(server_init(commands))
    bpp = 32
    mvs = False
    while True:
        kind = recv(conn, 1)[0][0]
        if kind == 0:
            bpp = recv(conn, 19)[0][3]
            say("PIXELFORMAT %d" % bpp)
        elif kind == 2:
            count = struct.unpack(">xH", recv(conn, 3)[0])[0]
            numbers = struct.unpack(">%di" % count, recv(conn, 4 * count)[0])
            say("ENCODINGS " + ",".join(str(n) for n in numbers))
            mvs = 1011 in numbers
            # Servers older than the display messages (none of 11, 12, 13) send none.
            if 1101 in numbers and set(commands) & {11, 12, 13}:
                conn.sendall(display_info(WIDTH, HEIGHT))
        elif kind == 3:
            incremental = recv(conn, 9)[0][0]
            say("UPDATE %d" % incremental)
            conn.sendall(mvs_update(not incremental) if mvs and bpp == 32 else update(bpp, not incremental))
            if close and not incremental:
                return
        elif kind == 4:
            down, keysym = struct.unpack(">B2xI", recv(conn, 7)[0])
            say("KEY %d %x" % (down, keysym))
        elif kind == 5:
            say("POINTER %d %d %d" % struct.unpack(">BHH", recv(conn, 5)[0]))
        elif kind == 16:
            body = recv(conn, 17)[0]
            say(decrypt_event(key, body[0], body[1:]) if key else "EVENT without a key")
        elif kind == 9:
            say("AUTOUPDATE %d" % struct.unpack(">xHIHHHH", recv(conn, 15)[0])[1])
        elif kind == 20:
            say("VISIBILITY2 %d" % struct.unpack(">x2xHH", recv(conn, 7)[0])[1])
        elif kind == 23:
            length = struct.unpack(">xH", recv(conn, 3)[0])[0]
            rest = recv(conn, length)[0]
            say("GESTURE %d %d" % (struct.unpack(">H", rest[2:4])[0], length + 4))
        else:
            say("OTHER %d" % kind)
            return


def main():
    port, security = int(sys.argv[1]), int(sys.argv[2])
    commands = [] if sys.argv[3] == "-" else [int(n) for n in sys.argv[3].split(",")]
    close = "close" in sys.argv[4:]
    version = b"RFB 003.008\n" if "rfb38" in sys.argv[4:] else b"RFB 003.889\n"
    listener = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
    listener.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
    listener.bind(("127.0.0.1", port))
    listener.listen(1)
    listener.settimeout(30)
    # The first connection may be the readiness probe of the test: serve the first that speaks.
    while True:
        conn, _ = listener.accept()
        conn.settimeout(30)
        try:
            serve(conn, security, commands, close, version)
            break
        except (EOFError, OSError):
            continue
        finally:
            conn.close()
    say("END")


if __name__ == "__main__":
    main()
