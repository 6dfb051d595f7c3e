"""The HVP agent that tests talk to: one connection, one scenario.

  hvp_agent.py SCENARIO    listens on 127.0.0.1 (a free port, written to the file
                           "port"), takes one client and runs the scenario's steps
  hvp_agent.py --picture PNG [--codec yvs|h264] [--user NAME] [--port N] [--bad-frame yes]
                           the same with a built-in scenario: an agent whose one display
                           shows the PNG (width and height multiples of 16), sent once video
                           is asked for; without --user it asks for no authentication, with it
                           for a system logon (the credentials are logged, not checked); the
                           port is also printed on standard output. With --bad-frame (YVS
                           only) the picture's frame comes after one that no decoder can take:
                           a white 16x8 rectangle, then a tile of the invalid type 15

It logs what it receives to "agent.log" in its working directory, one JSON
object a line: {"frame": {"type", "body"}} for control messages in message
mode and {"packet": {"type", "channel", "payload"}} after the client's
StartTransport (type 10) switched the session to transport packets; bytes as
hex. {"event": ...} lines mark the connection and the end of the scenario. The bytes as they
crossed the socket (enciphered, once a step switched encryption on) are appended to "wire_in.bin"
and "wire_out.bin"; what it sent is also appended in the clear to "plain_out.bin".

Scenario: {"steps": [...]}, or {"connections": [{"steps": [...]}, ...]}: then the
agent takes one client after another, each with the next entry's steps (the last
entry serves every later client too), and logs {"connection": n} (n from 1)
after each {"event": "connected"}. Each step one of
  {"frame": TYPE, "fields": {...}, "framing": "legacy" | "varint"}
      "framing" may stand on a step of its own (or with any other): the framing from then on
  {"packet": TYPE, "channel": N, "payload": HEX}
  {"frame_in_packets": TYPE, "fields": {...}, "framing": ..., "pieces": N}
      the framed message cut into N channel-0 data packets
  {"frames_in_one_packet": [[TYPE, {...}], ...], "framing": ...}
  {"await_frame": TYPE}        read until the client sent a message of TYPE
  {"await_packets": N}         read until N packets came in transport mode
  {"drop_mid_packet": TYPE, "channel": N, "payload": HEX}
      sends half of the packet and closes the connection
  {"control": TYPE, ...values}   a control packet on channel 0, coded here:
      1 {"interval"}; 2 {"received", "last_data", "sent"}; 3, 6 {"value"};
      4 {"round_trip", "rate", "buffered"}; 5 {"value", "dict"}; 7 {"value", "byte"};
      8, 11 {}; 9 {"flag", "text"?}; 10 {"a", "b", "value"?}; 12 {"dict"}
  {"close": true}
  {"count_bytes": true}         logs the bytes this connection carried so far, as they went
                               over the socket: {"bytes": {"in": N, "out": N}}
  {"serve": {"channels": {...}}}  answers channel opens and serves the channels until the
                               client closes, with cues from the FIFO "cues" (hvp_channels.py)
Login steps (hvp_login.py):
  {"challenge": "rfc2409" | "rfc3526" | "small", "generator": G, "prime": HEX?, "public": HEX?}
      sends an AuthChallenge over the group (or the prime and public value given)
  {"check_credentials": true}  reads until the AuthResponse came and logs what it holds as
                               {"credentials": {"login", "secret", "block"}} (or "empty", "error")
  {"raw_frame": TYPE, "body": HEX}   a frame with the body as given
  {"decode": TYPE}             logs the last message of TYPE decoded: {"decoded": {...}}
  {"encrypt": KEYHEX}          both directions go through the encrypted stream from here
  {"pipe": PORT}               the rest of the connection is a relay to 127.0.0.1:PORT (an
                               in-place relay), through the encrypted stream when one is on: the
                               client's bytes in the clear are appended to "plain_in.bin"
  {"virtual_dispatcher": {"replies": [[TYPE, {...}], ...]}}
      serves virtual sockets over the connection (virtual_socket_peer's echo mode): the
      connection to port 0 carries control messages, each answered with the next reply; the
      others echo, or with "pipe": PORT are relays to that port (hvp_virtual.py)
After the last step the agent keeps reading (and logging) until the client
closes.
"""

import json
import os
import plistlib
import select
import socket
import struct
import sys
import threading
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

from hvp_channels import CUE_FIFO, ChannelServer  # noqa: E402
from hvp_login import Challenge, CryptLayer  # noqa: E402
from hvp_virtual import AgentPeer  # noqa: E402
from hvp_wire import cut_frame, decode_body, encode_body, frame, take_varint, write_varint  # noqa: E402
from tagged_binary import CodingError  # noqa: E402


def packet(packet_type, channel, payload):
    return bytes([packet_type]) + write_varint(channel) + write_varint(len(payload)) + payload


def cut_packet(data):
    """(type, channel, payload, used) or None while incomplete."""
    if not data:
        return None
    try:
        channel, position = take_varint(data, 1)
        length, position = take_varint(data, position)
    except CodingError:
        return None
    if len(data) < position + length:
        return None
    return data[0], channel, bytes(data[position:position + length]), position + length


def control_payload(step):
    kind = step["control"]
    if kind == 1:
        return write_varint(step["interval"])
    if kind == 2:
        return struct.pack("<III", step["received"], step["last_data"], step["sent"])
    if kind in (3, 6):
        return write_varint(step["value"])
    if kind == 4:
        return b"".join(write_varint(step[k]) for k in ("round_trip", "rate", "buffered"))
    if kind == 5:
        listing = plistlib.dumps(step["dict"], fmt=plistlib.FMT_BINARY) if step.get("dict") is not None else b""
        return write_varint(step["value"]) + write_varint(len(listing)) + listing
    if kind == 7:
        return write_varint(step["value"]) + bytes([step["byte"]])
    if kind in (8, 11):
        return b""
    if kind == 9:
        out = bytes([step["flag"]])
        if "text" in step:
            text = step["text"].encode("utf-8")
            out += write_varint(len(text)) + text
        return out
    if kind == 10:
        out = bytes([step["a"], step["b"]])
        return out + (write_varint(step["value"]) if "value" in step else b"")
    if kind == 12:
        return plistlib.dumps(step["dict"], fmt=plistlib.FMT_BINARY)
    raise ValueError("no coding for control packet %d" % kind)


class Session:
    def __init__(self, connection, log):
        self.connection = connection
        self.log = log
        self.pending = b""
        self.transport = False
        self.varint = False
        self.frames = []
        self.packets = []
        self.crypt = None
        self.challenge = None
        self.bytes_in = 0
        self.bytes_out = 0

    def close_gracefully(self):
        """Ends the connection with a FIN the client reads after everything sent before it.

        Closing a socket that still holds unread bytes of the client makes the kernel answer with
        a reset, and a reset can throw away what the client had not read yet. So the sending side
        is shut first and what the client still sends is read until it closes too, or until it
        has been silent for two seconds (ten at most).
        """
        try:
            self.connection.shutdown(socket.SHUT_WR)
            deadline = time.monotonic() + 10.0
            while time.monotonic() < deadline:
                ready, _, _ = select.select([self.connection], [], [], 2.0)
                if not ready or not self.connection.recv(65536):
                    break
        except OSError:
            pass
        self.connection.close()

    def cut(self):
        """Drops the connection at once, with what is unread, as a failed network would."""
        self.record({"event": "cut"})
        try:
            self.connection.shutdown(socket.SHUT_RDWR)
        except OSError:
            pass
        self.connection.close()
        self.connection = None

    def send(self, data):
        self.capture("plain_out.bin", data)
        wire = self.crypt.seal(data) if self.crypt else data
        self.connection.sendall(wire)
        self.bytes_out += len(wire)
        self.capture("wire_out.bin", wire)

    @staticmethod
    def capture(name, wire):
        with open(name, "ab") as out:
            out.write(wire)

    def receive(self):
        """The next plain bytes from the client; EOFError at its end."""
        while True:
            data = self.connection.recv(65536)
            if not data:
                raise EOFError
            self.bytes_in += len(data)
            self.capture("wire_in.bin", data)
            if not self.crypt:
                return data
            plain = self.crypt.open(data)
            if plain:
                return plain

    def await_frame(self, message_type):
        while not any(t == message_type for t, _ in self.frames):
            self.read_more()
        return [body for t, body in self.frames if t == message_type][-1]

    def record(self, entry):
        self.log.write(json.dumps(entry, sort_keys=True) + "\n")
        self.log.flush()

    def read_more(self):
        self.pending += self.receive()
        while True:
            if self.transport:
                cut = cut_packet(self.pending)
                if cut is None:
                    return
                packet_type, channel, payload, used = cut
                self.packets.append((packet_type, channel, payload))
                self.record({"packet": {"type": packet_type, "channel": channel, "payload": payload.hex()}})
            else:
                cut = cut_frame(self.pending, self.varint)
                if cut is None:
                    return
                message_type, body, used = cut
                self.frames.append((message_type, body))
                self.record({"frame": {"type": message_type, "body": body.hex()}})
                if message_type == 10:
                    self.transport = True
            self.pending = self.pending[used:]

    def pipe(self, port):
        server = socket.create_connection(("127.0.0.1", port))

        def from_server():
            try:
                while True:
                    data = server.recv(65536)
                    if not data:
                        break
                    self.send(data)
            except OSError:
                pass
            finally:
                try:
                    self.connection.shutdown(socket.SHUT_RDWR)
                except OSError:
                    pass

        copier = threading.Thread(target=from_server, daemon=True)
        copier.start()
        try:
            while True:
                data, self.pending = self.pending, b""
                if data:
                    self.capture("plain_in.bin", data)
                    server.sendall(data)
                self.pending = self.receive()
        except (EOFError, OSError):
            pass
        server.close()
        copier.join(30)
        self.record({"event": "pipe ended"})
        self.connection.close()
        self.connection = None

    def framed(self, step, message_type, fields):
        return frame(message_type, encode_body(message_type, fields), self.varint)

    def run(self, step):
        if "framing" in step:
            self.varint = step["framing"] == "varint"
        if "frame" in step:
            self.send(self.framed(step, step["frame"], step.get("fields", {})))
        elif "packet" in step:
            self.send(packet(step["packet"], step.get("channel", 0), bytes.fromhex(step.get("payload", ""))))
        elif "control" in step:
            self.send(packet(step["control"], 0, control_payload(step)))
        elif "raw_frame" in step:
            self.send(frame(step["raw_frame"], bytes.fromhex(step.get("body", "")), self.varint))
        elif "challenge" in step:
            self.challenge = Challenge(step["challenge"], step.get("generator", 2), step.get("prime"), step.get("public"))
            self.send(self.framed(step, 14, self.challenge.fields))
        elif "check_credentials" in step:
            response = decode_body(17, self.await_frame(17))
            self.record({"credentials": self.challenge.read_credentials(bytes.fromhex(response["data"]))})
        elif "decode" in step:
            self.record({"decoded": decode_body(step["decode"], self.await_frame(step["decode"]))})
        elif "encrypt" in step:
            self.crypt = CryptLayer(bytes.fromhex(step["encrypt"]))
        elif "pipe" in step:
            self.pipe(step["pipe"])
        elif "virtual_dispatcher" in step:
            AgentPeer(self, step["virtual_dispatcher"].get("replies", []), step["virtual_dispatcher"].get("pipe")).serve()
            self.connection.close()
            self.connection = None
        elif "frame_in_packets" in step:
            data = self.framed(step, step["frame_in_packets"], step.get("fields", {}))
            pieces = step["pieces"]
            size = -(-len(data) // pieces)
            self.send(b"".join(packet(0, 0, data[i:i + size]) for i in range(0, len(data), size)))
        elif "frames_in_one_packet" in step:
            data = b"".join(self.framed(step, t, f) for t, f in step["frames_in_one_packet"])
            self.send(packet(0, 0, data))
        elif "await_frame" in step:
            self.await_frame(step["await_frame"])
        elif "await_packets" in step:
            while len(self.packets) < step["await_packets"]:
                self.read_more()
        elif "drop_mid_packet" in step:
            data = packet(step["drop_mid_packet"], step.get("channel", 0), bytes.fromhex(step.get("payload", "")))
            self.connection.sendall(data[:len(data) // 2])
            self.connection.shutdown(socket.SHUT_RDWR)
            self.connection.close()
            self.connection = None
        elif "serve" in step:
            ChannelServer(self, step["serve"]).serve()
        elif step.get("count_bytes"):
            self.record({"bytes": {"in": self.bytes_in, "out": self.bytes_out}})
        elif step.get("close"):
            self.close_gracefully()
            self.connection = None
        elif set(step) != {"framing"}:
            raise ValueError("unknown step %r" % step)


# White tiles at the top left, then a tile whose type (15) the format does not have.
BAD_YVS_FRAME = {"factor": 4, "clear": True, "rects": [
    {"x": 0, "y": 0, "w": 16, "h": 8, "tiles": [{"t": "white"}, {"t": "white"}]},
    {"x": 0, "y": 1, "w": 8, "h": 8, "tiles": [{"t": "raw", "type": 15}]}]}


def picture_scenario(png, codec, user, bad_frame=False):
    """The steps of an agent that shows the PNG on its one display."""
    from PIL import Image

    with Image.open(png) as image:
        width, height = image.size
    size = [0, 0, width, height]
    display = {"type": "DisplayInfo", "main": 1, "physical": size, "logical": size, "custom": False,
               "displays": [{"id": 1, "physical": size, "logical": size, "mode": 1,
                             "modes": [{"id": 1, "physical": [width, height], "logical": [width, height],
                                        "scale": 1.0, "rate": 60.0}]}]}
    frame = {"ack": True, "time": 0.5}
    frames = [frame]
    if codec == "yvs":
        frame["yvs"] = {"tables": "default", "factor": 4, "rects": [{"x": 0, "y": 0, "w": width, "h": height}]}
        if bad_frame:
            frames.insert(0, {"ack": True, "time": 0.25, "yvs": BAD_YVS_FRAME})
    video = {"result": 0, "replies": {
        "ClientHello": [{"type": "ServerInfo", "value": 1, "formats": [2, 1], "features": [1]}],
        "ClientInfo": [display],
        "StartVideo": [{"video_stream": {"codec": codec, "png": os.path.abspath(png), "frames": frames}}]}}
    login = [{"challenge": "small"}, {"check_credentials": True}] if user else []
    return {"steps": [
        {"await_frame": 0}, {"frame": 1, "fields": {"version": [1, 3, 0]}, "framing": "legacy"},
        {"await_frame": 11, "framing": "varint"}, {"frame": 12, "fields": {"types": "06" if user else "00"}},
        {"await_frame": 13}] + login + [
        {"frame": 16, "fields": {"result": 0}}, {"await_frame": 40},
        {"frame": 41, "fields": {"systemName": "agentOS", "systemVersion": "1", "features": [], "messageTypes": []}},
        {"await_frame": 10},
        {"serve": {"channels": {"VIDEO": video, "INPUT": {"result": 0, "replies": {"ClientCaps": [{"type": "ServerCaps", "flag": True}]}},
                                               "CLIPBOARD": {"result": 0}}}}]}


def options(arguments):
    """The scenario and the port of the command line."""
    if arguments[0] != "--picture":
        with open(arguments[0]) as source:
            return json.load(source), 0
    values = {"--codec": "yvs", "--user": None, "--port": "0", "--bad-frame": None}
    picture = arguments[1]
    rest = arguments[2:]
    for i in range(0, len(rest) - 1, 2):
        values[rest[i]] = rest[i + 1]
    return (picture_scenario(picture, values["--codec"], values["--user"], values["--bad-frame"] == "yes"),
            int(values["--port"]))


def main(arguments):
    scenario, port_wanted = options(arguments)
    listener = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
    listener.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
    listener.bind(("127.0.0.1", port_wanted))
    listener.listen(1)
    # Made before the port is announced, so a test's first cue finds it.
    os.mkfifo(CUE_FIFO)
    with open("port.tmp", "w") as port:
        port.write("%d\n" % listener.getsockname()[1])
    os.rename("port.tmp", "port")
    print("listening on 127.0.0.1:%d" % listener.getsockname()[1], flush=True)
    connections = scenario.get("connections")
    number = 0
    while True:
        connection, _ = listener.accept()
        number += 1
        steps = connections[min(number, len(connections)) - 1]["steps"] if connections else scenario["steps"]
        with open("agent.log", "a") as log:
            serve_client(Session(connection, log), steps, number if connections else None)
        if not connections:
            return 0


def serve_client(session, steps, number):
    session.record({"event": "connected"})
    if number is not None:
        session.record({"connection": number})
    try:
        for step in steps:
            session.run(step)
            if session.connection is None:
                break
        session.record({"event": "done"})
        while session.connection is not None:
            session.read_more()
    except (EOFError, ConnectionError):
        session.record({"event": "closed"})
    if session.connection is not None:
        session.connection.close()


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
