#!/usr/bin/env python3
"""An HTTP peer on the Intel AMT port for the WS-Management probe's tests.

    wsman_peer.py --answer MODE

It listens on a free port of 127.0.0.1 and writes the port and a line end to the file "port" of
its working folder. Each request's head is appended, as received, to the file "requests" (a line
"----" after each). The answer, chosen by MODE:
    amt        401, Server "Intel(R) Active Management Technology 11.8.50"
    other401   401, Server "Apache/2.4.57 (Debian)"
    ok         200, Server naming Intel
    noserver   401 without a Server field
    endless    a 401 status line, then header fields without end
    badstatus  a status line without a code
    trailing   the AMT 401, then more bytes that are no reply
    chatty     200, then bytes without end
The connection is then held open until the client closes it.
"""

import argparse
import socket
import sys
import threading

INTEL = b"Intel(R) Active Management Technology 11.8.50"


def reply(mode):
    if mode == "badstatus":
        return b"HTTP/1.1\r\n\r\n"
    if mode == "endless":
        return None
    status = b"200 OK" if mode in ("ok", "chatty") else b"401 Unauthorized"
    server = {"amt": INTEL, "trailing": INTEL, "ok": INTEL, "other401": b"Apache/2.4.57 (Debian)"}.get(mode)
    head = b"HTTP/1.1 " + status + b"\r\n"
    if server:
        head += b"Server: " + server + b"\r\n"
    head += b"WWW-Authenticate: Digest realm=\"Digest:0000\", nonce=\"abc\", qop=\"auth\"\r\n"
    head += b"Content-Length: 0\r\n\r\n"
    if mode == "trailing":
        head += b"HTTP/1.1 200 OK\r\n" * 64
    return head


def serve(connection, mode, lock):
    with connection:
        request = b""
        while b"\r\n\r\n" not in request:
            data = connection.recv(4096)
            if not data:
                return
            request += data
        with lock:
            with open("requests", "ab") as out:
                out.write(request + b"----\n")
        answer = reply(mode)
        try:
            if answer is None:
                connection.sendall(b"HTTP/1.1 401 Unauthorized\r\n")
                while True:
                    connection.sendall(b"X-Filler: " + b"f" * 1000 + b"\r\n")
            connection.sendall(answer)
            while mode == "chatty":
                connection.sendall(b"x" * 1000)
            while connection.recv(4096):
                pass
        except OSError:
            pass


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--answer", required=True)
    arguments = parser.parse_args()
    listener = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
    listener.bind(("127.0.0.1", 0))
    listener.listen(16)
    with open("port", "w") as out:
        out.write("%d\n" % listener.getsockname()[1])
    lock = threading.Lock()
    while True:
        connection, _ = listener.accept()
        threading.Thread(target=serve, args=(connection, arguments.answer, lock), daemon=True).start()


if __name__ == "__main__":
    sys.exit(main())
