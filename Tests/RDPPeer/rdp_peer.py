"""A minimal RDP server side for transport tests, written from RFC 1006 (TPKT) and X.224.

Every TPKT PDU is version 3, a reserved byte, and the big-endian length of the whole PDU. The
first PDU of a connection carries an X.224 Connection Request (length indicator, code 0xE0,
destination and source references, class); the peer answers with a Connection Confirm (code 0xD0)
whose variable part is an RDP negotiation response selecting standard RDP security. After that
every X.224 data PDU (LI 2, code 0xF0, EOT 0x80) is sent back unchanged.

A client may send a preconnection PDU (MS-RDPBCGR 2.2.1.3.1: a little-endian u32 cbSize first,
no TPKT framing) before the request; it is recorded as "pcb <hex>".

The negotiation response (type 2, flags, length 8, selectedProtocol u32) and failure (type 3,
flags, length 8, failureCode u32) are those of MS-RDPBCGR 2.2.1.2.2 and 2.2.1.2.3; the request's
negotiation part (type 1, flags, length 8, requestedProtocols u32) sits at the end of the
connection request.

Usage: rdp_peer.py PORT [MODE] [CERT KEY]
  confirm   answer the request selecting standard security, then echo data PDUs (the default)
  split     as confirm, the confirm written one byte at a time
  refuse    close the connection after reading the request
  select:N  answer selecting protocol N
  fail:N    answer with failure code N
  hybrid    failure code 5 (hybrid required) to a request that offers NLA, else select TLS
  bare      a confirm without negotiation data (LI 6)
  short     a negotiation response cut after its type byte
  code:N    a TPDU of code N in place of the confirm
With CERT and KEY (PEM files), a selection of TLS or NLA is followed by a TLS handshake (Python's
ssl as the server) and the echo of data PDUs inside it.
Each connection's request is appended in hex to requests.txt of the working directory.
"""
import ssl

import socket
import struct
import sys
import threading

X224_CR = 0xE0
X224_CC = 0xD0
X224_DATA = 0xF0


def read_exact(conn, count):
    data = b""
    while len(data) < count:
        part = conn.recv(count - len(data))
        if not part:
            return None
        data += part
    return data


def read_tpkt(conn):
    header = read_exact(conn, 4)
    if header is None or header[0] != 3:
        return None
    (length,) = struct.unpack(">H", header[2:4])
    if length < 4:
        return None
    body = read_exact(conn, length - 4)
    return None if body is None else header + body


def tpdu(code, variable):
    body = bytes([6 + len(variable), code, 0, 0, 0x12, 0x34, 0]) + variable
    return struct.pack(">BBH", 3, 0, 4 + len(body)) + body


def requested_protocols(request):
    # The negotiation request, when present, is the last 8 bytes.
    if len(request) >= 19 and request[-8] == 1 and request[-6:-4] == b"\x08\x00":
        return struct.unpack("<I", request[-4:])[0]
    return None


def answer(mode, request):
    """The reply to a request and the protocol it selects (None when none is selected)."""
    requested = requested_protocols(request) or 0
    if mode == "hybrid":
        if requested & 2:
            return tpdu(X224_CC, struct.pack("<BBHI", 3, 0, 8, 5)), None
        mode = "select:1"
    if mode.startswith("select:"):
        chosen = int(mode[7:], 0)
        return tpdu(X224_CC, struct.pack("<BBHI", 2, 0, 8, chosen)), chosen
    if mode.startswith("fail:"):
        return tpdu(X224_CC, struct.pack("<BBHI", 3, 0, 8, int(mode[5:], 0))), None
    if mode == "bare":
        return tpdu(X224_CC, b""), 0
    if mode == "short":
        return tpdu(X224_CC, b"\x02"), None
    if mode.startswith("code:"):
        return tpdu(int(mode[5:], 0), struct.pack("<BBHI", 2, 0, 8, 0)), None
    return tpdu(X224_CC, struct.pack("<BBHI", 2, 0, 8, 0)), 0


def read_first(conn, log):
    """The connection request, after a preconnection PDU when one comes first."""
    head = read_exact(conn, 4)
    if head is None:
        return None
    if head[0] != 3:
        (size,) = struct.unpack("<I", head)
        rest = read_exact(conn, size - 4) if 4 <= size <= 65536 else None
        if rest is None:
            return None
        log.write("pcb " + (head + rest).hex() + "\n")
        log.flush()
        return read_tpkt(conn)
    (length,) = struct.unpack(">H", head[2:4])
    body = read_exact(conn, length - 4) if length >= 4 else None
    return None if body is None else head + body


def echo(conn):
    while True:
        pdu = read_tpkt(conn)
        if pdu is None:
            return
        if len(pdu) >= 7 and pdu[5] == X224_DATA:
            conn.sendall(pdu)


def serve(conn, mode, tls):
    with conn:
        with open("requests.txt", "a") as log:
            request = read_first(conn, log)
            if request is None:
                return
            log.write(request.hex() + "\n")
        if len(request) < 7 or request[5] != X224_CR or mode == "refuse":
            return
        reply, chosen = answer(mode, request)
        if mode == "split":
            for byte in reply:
                conn.sendall(bytes([byte]))
        else:
            conn.sendall(reply)
        if tls is not None and chosen in (1, 2):
            try:
                conn = tls.wrap_socket(conn, server_side=True)
            except (ssl.SSLError, OSError):
                return
        try:
            echo(conn)
        except (ssl.SSLError, OSError):
            return


def main():
    port = int(sys.argv[1])
    mode = sys.argv[2] if len(sys.argv) > 2 else "confirm"
    tls = None
    if len(sys.argv) > 4:
        tls = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
        tls.load_cert_chain(sys.argv[3], sys.argv[4])
    server = socket.socket()
    server.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
    server.bind(("127.0.0.1", port))
    server.listen(8)
    while True:
        conn, _ = server.accept()
        conn.settimeout(30)
        threading.Thread(target=serve, args=(conn, mode, tls), daemon=True).start()


if __name__ == "__main__":
    main()
