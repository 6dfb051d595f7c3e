"""A TCP peer that records every byte the client sends, for tests of
PDUs whose framing the test checks itself (fast-path input has no TPKT header, RFC 1006 aside).

Usage: byte_recorder.py PORT
The client ends what it sends with the four bytes DE AD BE EF; the bytes before them go to
received.hex (lower-case hex, one line) in the working directory, followed by a line "done".
"""
import socket
import sys


def main():
    port = int(sys.argv[1])
    server = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
    server.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
    server.bind(("127.0.0.1", port))
    server.listen(1)
    # Connections that send nothing (a readiness probe) are passed over.
    end = bytes.fromhex("deadbeef")
    received = b""
    while not received.endswith(end):
        conn, _ = server.accept()
        received = b""
        while not received.endswith(end):
            part = conn.recv(65536)
            if not part:
                break
            received += part
        conn.close()
    with open("received.hex", "w") as out:
        out.write(received[:-4].hex() + "\ndone\n")


if __name__ == "__main__":
    main()
