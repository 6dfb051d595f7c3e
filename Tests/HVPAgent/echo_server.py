"""A plain TCP echo server: listens on 127.0.0.1 (a free port, written to "port"), serves
one connection at a time and sends back what it receives."""

import os
import socket

listener = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
listener.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
listener.bind(("127.0.0.1", 0))
listener.listen(4)
with open("port.tmp", "w") as port:
    port.write("%d\n" % listener.getsockname()[1])
os.rename("port.tmp", "port")
while True:
    connection, _ = listener.accept()
    with connection:
        while True:
            data = connection.recv(65536)
            if not data:
                break
            connection.sendall(data)
