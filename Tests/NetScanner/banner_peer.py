#!/usr/bin/env python3
"""A TCP peer for the discovery probes' tests: it greets every connection with fixed bytes.

    banner_peer.py [--host ADDRESS] [--port PORT] [--send HEX] [--then hold|close|reset]

It listens on the port (a free one by default) of the address (127.0.0.1 by default) and, once listening, writes the
port and a line end to the file "port" of its working folder. Each connection gets the bytes
(none by default), then is held open until the client closes it ("hold"), closed ("close"), or
reset with an RST once the client has sent a byte ("reset"). Every accepted connection is logged as "accepted" on standard output.
"""

import argparse
import socket
import struct
import sys
import threading


def serve(connection, data, then):
    with connection:
        if data:
            connection.sendall(data)
        if then == "close":
            return
        if then == "reset":
            # Only once the client has sent a byte: it then knows its connect completed.
            connection.recv(1)
            connection.setsockopt(socket.SOL_SOCKET, socket.SO_LINGER, struct.pack("ii", 1, 0))
            return
        while connection.recv(4096):
            pass


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--host", default="127.0.0.1")
    parser.add_argument("--port", type=int, default=0)
    parser.add_argument("--send", default="")
    parser.add_argument("--then", choices=["hold", "close", "reset"], default="hold")
    arguments = parser.parse_args()
    data = bytes.fromhex(arguments.send)
    listener = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
    listener.bind((arguments.host, arguments.port))
    listener.listen(64)
    with open("port", "w") as out:
        out.write("%d\n" % listener.getsockname()[1])
    while True:
        connection, _ = listener.accept()
        print("accepted", flush=True)
        threading.Thread(target=serve, args=(connection, data, arguments.then), daemon=True).start()


if __name__ == "__main__":
    sys.exit(main())
