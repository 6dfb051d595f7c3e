"""A minimal RDP server side for transport tests, written from RFC 1006 (TPKT) and X.224.

Every TPKT PDU is version 3, a reserved byte, and the big-endian length of the whole PDU. The
first PDU of a connection carries an X.224 Connection Request (length indicator, code 0xE0,
destination and source references, class); the peer answers with a Connection Confirm (code 0xD0)
whose variable part is an RDP negotiation response selecting standard RDP security. After that
every X.224 data PDU (LI 2, code 0xF0, EOT 0x80) is sent back unchanged.

Usage: rdp_peer.py PORT [MODE]
  confirm  answer the request, then echo data PDUs (the default)
  split    as confirm, the confirm written one byte at a time
  refuse   close the connection after reading the request
Each connection's request is appended in hex to requests.txt of the working directory.
"""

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


def connection_confirm():
    # Negotiation response: type 2, flags 0, length 8, selected protocol 0 (standard security).
    negotiation = struct.pack("<BBHI", 2, 0, 8, 0)
    tpdu = bytes([6 + len(negotiation), X224_CC, 0, 0, 0x12, 0x34, 0]) + negotiation
    return struct.pack(">BBH", 3, 0, 4 + len(tpdu)) + tpdu


def serve(conn, mode):
    with conn:
        request = read_tpkt(conn)
        if request is None:
            return
        with open("requests.txt", "a") as log:
            log.write(request.hex() + "\n")
        if len(request) < 7 or request[5] != X224_CR or mode == "refuse":
            return
        confirm = connection_confirm()
        if mode == "split":
            for byte in confirm:
                conn.sendall(bytes([byte]))
        else:
            conn.sendall(confirm)
        while True:
            pdu = read_tpkt(conn)
            if pdu is None:
                return
            if len(pdu) >= 7 and pdu[5] == X224_DATA:
                conn.sendall(pdu)


def main():
    port = int(sys.argv[1])
    mode = sys.argv[2] if len(sys.argv) > 2 else "confirm"
    server = socket.socket()
    server.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
    server.bind(("127.0.0.1", port))
    server.listen(8)
    while True:
        conn, _ = server.accept()
        conn.settimeout(30)
        threading.Thread(target=serve, args=(conn, mode), daemon=True).start()


if __name__ == "__main__":
    main()
