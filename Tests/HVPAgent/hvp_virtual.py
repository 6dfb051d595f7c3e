"""Virtual sockets over the agent's connection after a VirtualDispatcherReply, as the peer
dispatcher of Tests/VirtualSocketPeer serves them (echo mode: ports 0 and 1 accepted, data
echoed). The connection to port 0 is the control channel: its data are framed control
messages, logged like the others and answered with the scenario's replies in order. With a
"pipe" port, a connection to virtual port 1 is a relay to that port of 127.0.0.1 instead of an
echo (the client's bytes in the clear are appended to "plain_in.bin")."""

import os
import socket
import struct
import sys
import threading

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "VirtualSocketPeer"))

from hvp_wire import cut_frame, encode_body, frame  # noqa: E402
from virtual_socket_peer import DATA, DISCONNECT, REQUEST, Peer  # noqa: E402


class _SessionLink:
    """The session's streams (encrypted or not) with the bytes it read ahead first."""

    def __init__(self, session):
        self.session = session

    def recv(self, count):
        if not self.session.pending:
            try:
                self.session.pending = self.session.receive()
            except EOFError:
                return b""
        data, self.session.pending = self.session.pending[:count], self.session.pending[count:]
        return data

    def sendall(self, data):
        self.session.send(data)


class AgentPeer(Peer):
    def __init__(self, session, replies, pipe=None):
        super().__init__(_SessionLink(session), "echo")
        self.session = session
        self.replies = list(replies)
        self.control = None
        self.control_bytes = b""
        self.pipe = pipe
        self.servers = {}

    def connect_pipe(self, number):
        server = socket.create_connection(("127.0.0.1", self.pipe))
        self.servers[number] = server

        def from_server():
            try:
                while True:
                    data = server.recv(16384)
                    if not data:
                        break
                    self.send(DATA, number, data)
            except OSError:
                pass

        threading.Thread(target=from_server, daemon=True).start()

    def handle(self, kind, number, payload):
        if kind == REQUEST and len(payload) >= 2 and struct.unpack("<H", payload[:2])[0] == 0 \
                and self.control is None:
            self.control = number
        if kind == DATA and number == self.control:
            self.control_message(payload)
            return
        if kind == DATA and number in self.servers:
            self.session.capture("plain_in.bin", payload)
            self.servers[number].sendall(payload)
            return
        if kind == DISCONNECT and number in self.servers:
            self.servers.pop(number).close()
        super().handle(kind, number, payload)
        if kind == REQUEST and self.pipe and number in self.connections and number != self.control \
                and number not in self.servers:
            self.connect_pipe(number)

    def control_message(self, payload):
        self.control_bytes += payload
        while True:
            cut = cut_frame(self.control_bytes, self.session.varint)
            if cut is None:
                return
            message_type, body, used = cut
            self.control_bytes = self.control_bytes[used:]
            self.session.record({"frame": {"type": message_type, "body": body.hex(), "channel": 0}})
            if self.replies:
                reply_type, fields = self.replies.pop(0)
                self.send(DATA, self.control, frame(reply_type, encode_body(reply_type, fields), self.session.varint))
