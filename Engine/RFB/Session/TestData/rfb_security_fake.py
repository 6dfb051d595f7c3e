#!/usr/bin/python3
"""A VNC server for the security negotiation tests, one connection on a loopback port.

Modes:
  vino             type 18 (rfbTLS), anonymous TLS 1.2 with ECDH at @SECLEVEL=0, the types
                   again over TLS (only None), then no SecurityResult, ServerInit and updates.
  vencrypt-version VeNCrypt answering version 0.1.
  vencrypt-256     VeNCrypt offering only the sub-type 256.
  vencrypt-refuse  VeNCrypt offering TLSNone and refusing it when chosen.
  vencrypt-silent  VeNCrypt accepting TLSNone, then never answering the TLS handshake.

Prints "READY <port>" once it listens, then one line per step it saw, and "EXTRA <n>" with the
bytes the client sent after the server's last step, once the client has closed.
"""
import socket
import ssl
import struct
import sys


def anonymous_context():
    # The elliptic-curve anonymous suites, which the client offers first and every OpenSSL build
    # has (some have no finite-field DH).
    context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
    context.set_ciphers("AECDH:@SECLEVEL=0")
    context.maximum_version = ssl.TLSVersion.TLSv1_2
    return context


mode = sys.argv[1]
# Made before the port is announced, so that a TLS library without the suites fails the start with
# its own message.
tls_context = anonymous_context() if mode == "vino" else None
listener = socket.socket()
listener.bind(("127.0.0.1", 0))
listener.listen(1)
print("READY %d" % listener.getsockname()[1], flush=True)
listener.settimeout(20)
conn, _ = listener.accept()
conn.settimeout(20)


def say(text):
    print(text, flush=True)


def read_exactly(stream, n):
    data = b""
    while len(data) < n:
        chunk = stream.recv(n - len(data))
        if not chunk:
            raise EOFError("closed after %d of %d bytes" % (len(data), n))
        data += chunk
    return data


def drain(stream):
    total = 0
    try:
        while True:
            chunk = stream.recv(4096)
            if not chunk:
                break
            total += len(chunk)
    except (OSError, ssl.SSLError):
        pass
    say("EXTRA %d" % total)


def anonymous_tls(stream):
    return tls_context.wrap_socket(stream, server_side=True)


def serve_updates(stream, width=4, height=4):
    bytes_per_pixel = 4
    while True:
        kind = stream.recv(1)
        if not kind:
            return
        kind = kind[0]
        if kind == 0:
            fmt = read_exactly(stream, 19)
            bytes_per_pixel = fmt[3] // 8
        elif kind == 2:
            count = struct.unpack(">xH", read_exactly(stream, 3))[0]
            read_exactly(stream, 4 * count)
        elif kind == 3:
            read_exactly(stream, 9)
            pixels = b"\x00" * (width * height * bytes_per_pixel)
            stream.sendall(struct.pack(">BxHHHHHi", 0, 1, 0, 0, width, height, 0) + pixels)
        elif kind == 4:
            read_exactly(stream, 7)
        elif kind == 5:
            read_exactly(stream, 5)
        elif kind == 6:
            length = struct.unpack(">3xI", read_exactly(stream, 7))[0]
            read_exactly(stream, length)
        else:
            say("unknown message %d" % kind)
            return


def server_init(stream, width=4, height=4):
    name = b"fake"
    pixel_format = struct.pack(">BBBBHHHBBB3x", 32, 24, 0, 1, 255, 255, 255, 16, 8, 0)
    stream.sendall(struct.pack(">HH", width, height) + pixel_format + struct.pack(">I", len(name)) + name)


def vencrypt(stream, version=(0, 2), subtypes=(257,), accept=True):
    stream.sendall(bytes([1, 19]))
    say("type %d" % read_exactly(stream, 1)[0])
    stream.sendall(bytes(version))
    if version < (0, 2):
        return False
    say("client version %d.%d" % tuple(read_exactly(stream, 2)))
    stream.sendall(b"\x00" + bytes([len(subtypes)]) + b"".join(struct.pack(">I", t) for t in subtypes))
    if not any(257 <= t <= 262 for t in subtypes):
        return False
    say("chosen %d" % struct.unpack(">I", read_exactly(stream, 4))[0])
    stream.sendall(b"\x01" if accept else b"\x00")
    return accept


try:
    conn.sendall(b"RFB 003.008\n")
    say("client " + read_exactly(conn, 12).decode().strip())
    if mode == "vino":
        conn.sendall(bytes([1, 18]))
        say("type %d" % read_exactly(conn, 1)[0])
        tls = anonymous_tls(conn)
        say("tls " + tls.version())
        tls.sendall(bytes([1, 1]))
        say("choice %d" % read_exactly(tls, 1)[0])
        say("clientinit %d" % read_exactly(tls, 1)[0])
        server_init(tls)
        serve_updates(tls)
        say("closed")
    elif mode == "vencrypt-version":
        vencrypt(conn, version=(0, 1))
        drain(conn)
    elif mode == "vencrypt-256":
        vencrypt(conn, subtypes=(256,))
        drain(conn)
    elif mode == "vencrypt-refuse":
        vencrypt(conn, accept=False)
        drain(conn)
    elif mode == "vencrypt-silent":
        vencrypt(conn)
        say("handshake pending")
        drain(conn)
except (EOFError, OSError, ssl.SSLError) as error:
    say("ended: %s" % error)
