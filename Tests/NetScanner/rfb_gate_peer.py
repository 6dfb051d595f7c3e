#!/usr/bin/env python3
"""A VNC banner peer that lets connections through one at a time, for the port scanner's limit.

    rfb_gate_peer.py

It listens on a free port of every address and writes the port and a line end to the file "port"
of its working folder. Connections are accepted and held silent until the file "go" appears in
that folder; from then on the oldest open connection gets "RFB 003.008\\n", and the next one only
after the client has closed it. Each event is a line on standard output: "open N" after an accept
and "closed N" after a close, N being the connections open at that moment. Closes are taken
before accepts (an accept first waits a moment for the close of the answered connection), so N
never counts a connection the client had closed before it opened the next.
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
    state = {"released": None}

    def take_closes(timeout):
        ready, _, _ = select.select(connections, [], [], timeout) if connections else ([], [], [])
        for connection in ready:
            try:
                data = connection.recv(4096)
            except ConnectionError:
                data = b""
            if data:
                continue
            connections.remove(connection)
            connection.close()
            if connection is state["released"]:
                state["released"] = None
            print("closed %d" % len(connections), flush=True)

    while True:
        select.select([listener] + connections, [], [], 0.02)
        take_closes(0)
        while True:
            try:
                connection, _ = listener.accept()
            except BlockingIOError:
                break
            # The client closes the answered connection before it opens the next: that close is
            # counted first, waiting a moment for it when it took another way through the system.
            released = state["released"]
            if released is not None:
                select.select([released], [], [], 0.5)
            take_closes(0)
            connections.append(connection)
            print("open %d" % len(connections), flush=True)
        released = state["released"]
        if released is None and connections and os.path.exists("go"):
            state["released"] = connections[0]
            connections[0].sendall(b"RFB 003.008\n")


if __name__ == "__main__":
    sys.exit(main())
