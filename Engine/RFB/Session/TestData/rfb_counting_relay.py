#!/usr/bin/python3
"""A TCP relay on loopback that counts what the client sends, for the tests that must show that
nothing of an authentication left before the user answered.

Usage: rfb_counting_relay.py TARGET_PORT

Listens on 127.0.0.1 and ::1 on one free port and prints "READY <port>". Each accepted
connection n (from 1) is joined to TARGET_PORT on 127.0.0.1. Before client bytes are passed on,
it prints "C<n> <total client bytes so far>", so that a count is out before the server can answer
the bytes it counts; once either side has closed it prints "END<n> <total>". A line on its
standard input is answered with "MARK", after every count printed before it.
"""
import select
import socket
import sys
import threading

target = int(sys.argv[1])
listeners = []
port = 0
for family, host in ((socket.AF_INET, "127.0.0.1"), (socket.AF_INET6, "::1")):
    try:
        listener = socket.socket(family)
        listener.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
        listener.bind((host, port))
        listener.listen(4)
        port = listener.getsockname()[1]
        listeners.append(listener)
    except OSError:
        if not listeners:
            raise
lock = threading.Lock()


def say(text):
    with lock:
        print(text, flush=True)


def relay(number, client):
    total = 0
    try:
        server = socket.create_connection(("127.0.0.1", target), timeout=10)
    except OSError as error:
        say("END%d %d (no server: %s)" % (number, total, error))
        client.close()
        return
    server.settimeout(None)
    try:
        while True:
            ready, _, _ = select.select([client, server], [], [], 60)
            if not ready:
                break
            if client in ready:
                data = client.recv(65536)
                if not data:
                    break
                total += len(data)
                say("C%d %d" % (number, total))
                server.sendall(data)
            if server in ready:
                data = server.recv(65536)
                if not data:
                    break
                client.sendall(data)
    except OSError:
        pass
    say("END%d %d" % (number, total))
    client.close()
    server.close()


print("READY %d" % port, flush=True)
count = 0
while True:
    ready, _, _ = select.select(listeners + [sys.stdin], [], [], 120)
    if not ready:
        break
    for listener in ready:
        if listener is sys.stdin:
            if not sys.stdin.readline():
                sys.exit(0)
            say("MARK")
            continue
        client, _ = listener.accept()
        count += 1
        threading.Thread(target=relay, args=(count, client), daemon=True).start()
