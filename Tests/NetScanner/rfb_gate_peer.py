#!/usr/bin/env python3
"""A VNC banner peer that lets connections through one at a time, for the port scanner's limit.

    rfb_gate_peer.py

It listens on a free port of every address and writes the port and a line end to the file "port"
of its working folder. Connections are accepted and held silent until the file "go" appears in
that folder; from then on the oldest open connection gets "RFB 003.008\\n", and the next one only
after the client has closed it. Each event is a line on standard output: "open N" after an accept
and "closed N" after a close, N being the connections open at that moment. Closes are taken
before accepts, so N never counts a connection the client has already closed.
"""

import os
import select
import socket
import sys


def main():
    listener = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
    listener.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
    listener.bind(("0.0.0.0", 0))
    listener.listen(128)
    listener.setblocking(False)
    with open("port", "w") as out:
        out.write("%d\n" % listener.getsockname()[1])
    connections = []
    released = None
    while True:
        ready, _, _ = select.select([listener] + connections, [], [], 0.02)
        for connection in [c for c in connections if c in ready]:
            try:
                data = connection.recv(4096)
            except ConnectionError:
                data = b""
            if not data:
                connections.remove(connection)
                connection.close()
                if connection is released:
                    released = None
                print("closed %d" % len(connections), flush=True)
        if listener in ready:
            while True:
                try:
                    connection, _ = listener.accept()
                except BlockingIOError:
                    break
                connections.append(connection)
                print("open %d" % len(connections), flush=True)
        if released is None and connections and os.path.exists("go"):
            released = connections[0]
            released.sendall(b"RFB 003.008\n")


if __name__ == "__main__":
    sys.exit(main())
