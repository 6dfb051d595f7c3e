#!/usr/bin/python3
# A virtual-socket dispatcher from plain sockets, the other end of a link that carries many
# byte-stream connections. Every frame is a 5-byte little-endian header (type: 1 byte,
# connection number: 2 bytes, payload length: 2 bytes) and its payload:
#   0 connection request  payload: the target virtual port, 2 bytes little-endian
#   1 connection accept   2 connection reject   3 data   4 disconnect
#   5 error               the number is unknown to the sender
# It listens on 127.0.0.1 at a port of its own, writes the number and a line end to "port" in
# its working folder and serves one link. Every frame it receives and sends is written to
# "frames.log" as it goes: "R" or "S", the header in hex, then the payload in hex (payloads over
# 64 bytes: "len=N"), one line each.
#
# Modes (first argument):
#   echo      listens on virtual ports 0 and 1 (no backlog limit) and accepts every request to
#             them; rejects requests to other ports; sends data back on the connection it came
#             on; answers frames for numbers it does not have with an error frame.
#   requests  as echo, and opens connections of its own once the link is up: number 1 to port
#             9, numbers 2 and 3 to port 1.
#   talk      as echo, and once the link is up opens connection 1 to port 1; when it is
#             accepted, sends "hello" on it and then a disconnect.
#   error     as echo, but answers the first data frame with an error frame for its number.
#   stopread  as echo until it has accepted two connections; then it never reads the link again.
#   bad       once the link is up sends a frame of type 9 with a 3-byte payload, data for
#             number 77 that nobody asked for, and later (after the error frame that answers
#             it) a connection request with a 1-byte payload.
import os, socket, struct, sys, threading

HEADER = struct.Struct('<BHH')
REQUEST, ACCEPT, REJECT, DATA, DISCONNECT, ERROR = range(6)


class Peer:
    def __init__(self, conn, mode):
        self.conn = conn
        self.mode = mode
        self.log = open('frames.log', 'a', buffering=1)
        self.lock = threading.Lock()
        self.connections = set()
        self.accepted = 0
        self.errors_sent = 0

    def record(self, direction, header, payload):
        shown = payload.hex() if len(payload) <= 64 else 'len=%d' % len(payload)
        self.log.write('%s %s %s\n' % (direction, header.hex(), shown))

    def send(self, kind, number, payload=b''):
        header = HEADER.pack(kind, number, len(payload))
        with self.lock:
            self.conn.sendall(header + payload)
            self.record('S', header, payload)

    def read_exactly(self, count):
        data = b''
        while len(data) < count:
            piece = self.conn.recv(count - len(data))
            if not piece:
                return None
            data += piece
        return data

    def start(self):
        if self.mode == 'requests':
            self.send(REQUEST, 1, struct.pack('<H', 9))
            self.send(REQUEST, 2, struct.pack('<H', 1))
            self.send(REQUEST, 3, struct.pack('<H', 1))
        elif self.mode == 'talk':
            self.send(REQUEST, 1, struct.pack('<H', 1))
        elif self.mode == 'bad':
            self.send(9, 0, b'abc')
            self.send(DATA, 77, b'xyz')

    def serve(self):
        self.start()
        while True:
            header = self.read_exactly(HEADER.size)
            if header is None:
                return
            kind, number, length = HEADER.unpack(header)
            payload = self.read_exactly(length) if length else b''
            if payload is None:
                return
            self.record('R', header, payload)
            self.handle(kind, number, payload)
            if self.mode == 'stopread' and self.accepted >= 2:
                threading.Event().wait()

    def handle(self, kind, number, payload):
        if kind == REQUEST:
            port = struct.unpack('<H', payload[:2])[0] if len(payload) >= 2 else None
            if port in (0, 1) and number not in self.connections:
                self.connections.add(number)
                self.accepted += 1
                self.send(ACCEPT, number)
            else:
                self.send(REJECT, number)
        elif kind == ACCEPT:
            self.connections.add(number)
            if self.mode == 'talk' and number == 1:
                self.send(DATA, 1, b'hello')
                self.send(DISCONNECT, 1)
                self.connections.discard(1)
        elif kind == REJECT:
            pass
        elif kind == DATA:
            if self.mode == 'error' and self.errors_sent == 0:
                self.errors_sent += 1
                self.send(ERROR, number)
            elif number in self.connections:
                self.send(DATA, number, payload)
            else:
                self.send(ERROR, number)
        elif kind == DISCONNECT:
            self.connections.discard(number)
        elif kind == ERROR:
            if self.mode == 'bad':
                self.send(REQUEST, 5, b'\x01')


def main():
    mode = sys.argv[1] if len(sys.argv) > 1 else 'echo'
    listener = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
    listener.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
    listener.bind(('127.0.0.1', 0))
    listener.listen(1)
    with open('port.tmp', 'w') as out:
        out.write('%d\n' % listener.getsockname()[1])
    os.rename('port.tmp', 'port')
    conn, _ = listener.accept()
    Peer(conn, mode).serve()
    conn.close()


if __name__ == '__main__':
    main()
