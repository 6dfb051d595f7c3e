"""The agent's side of the HVP channels, served after the transport switch.

Step {"serve": {"channels": {NAME: {...}, ...}}} (hvp_agent.py) answers every
ChannelOpen (control message 50) by its name: with OpenConfirm {channel,
"result"} at once, or, for "result": "cue", only when a cue says so; a name
not configured is refused with -9. A channel's bytes are cut into channel
messages (varint length, then the message), each decoded by the channel's
peer and logged as

  {"channel": {"name", "number", "raw": HEX, "message": {...} | "error": TEXT}}

(a message above 4096 bytes with "length" in place of "raw")

and answered with the channel's "replies": {MESSAGE NAME: [MESSAGE, ...]}, the
messages the peer sends when a client message of that name came in (each name
answered "once" unless "replies_always" is set); a reply {"video_stream": STREAM} sends
that picture as the cue of that name does. ChannelClose (52) is logged as
{"closed": number}. A control packet 1 (ack request) from the client is answered as the client
answers the agent's: an ack (control packet 2) every interval from then on, each logged as
{"event": "ack"}; with "ignore_ack_requests": true beside "channels" (an agent that never acks)
each request is only logged, as {"event": "ack request ignored"}.

The "FILE" channel is served by file_peer.py instead of "replies": {"root": FOLDER
(the agent's folder by default), "separator": "/" | "\\", "stats_progress": N,
"reverse_reads": N, "session_script": [RECORD, ...], "listings": {PATH: [RECORD, ...]}} — with "reverse_reads" the answers to the
first N reads are held and then sent last first; "session_script" is what the agent sends in
answer to a start of a receive session instead of the tree (file_peer.py: records of
messages, {"type": 67, "fill": N} for N bytes of data, {"type": "cut"} to cut the connection there);
"listings" are folders made up as they are listed (file_peer.py).

Cues: the agent creates the FIFO "cues" in its folder; each line written to
it is one JSON step, run as soon as it arrives:
  {"send": NAME, "message": {...}}      a message in the peer's JSON form
  {"send_raw": NAME, "payload": HEX}    channel bytes as they are (no length)
  {"confirm": NAME, "result": N}        the pending open of NAME answered
  {"print_job": NAME, "file": PATH, "pieces": [N, ...] | "piece": N,
   "flags": F, "name": TEXT, "second": TEXT, "id": REQUEST}
      a print job: start, then (with the job number of the client's
      start reply) the file's bytes in pieces of the sizes given, then end
  {"video_stream": NAME, "stream": {...}, "media_type": bool}
      a picture as YVS frames of the agent's encoder, x264's H.264 or NV12:
      the MediaType (unless "media_type" is false) and one FrameData a frame
      (video_frames.py, which also says what it writes into the folder)
  any step of hvp_agent.py (packets, control packets, close)
Each cue, once run, is logged as {"cue": n} (n counting from 1 over all the
clients of the agent).

Peers (their JSON forms are in the classes below): "INPUT", "CLIPBOARD",
"PRINTER", "VIDEO" (video_messages.py) and "SOUND" (sound_messages.py).
"""

import hashlib
import json
import os
import select
import struct
import threading
import time

import file_messages
import sound_messages
import sound_stream
import video_frames
import video_messages
from file_peer import FilePeer
from hvp_wire import cut_frame, decode_body, encode_body, frame, take_varint, write_varint
from tagged_binary import (DATA, FLOAT, DOUBLE, INTEGER, NESTED, NULL, STRING, CodingError, Decoder,
                           Encoder)

CUE_FIFO = "cues"
# Longer messages and clipboard items are logged by length and digest.
RAW_LOG_LIMIT = 4096
ITEM_LOG_LIMIT = 64


def logged_bytes(data):
    if len(data) <= ITEM_LOG_LIMIT:
        return data.hex()
    return {"length": len(data), "sha256": hashlib.sha256(data).hexdigest()}


def typed_value(decoder, index):
    """A capability value of a decoded field in the generic object form."""
    return decoder.value_at(index)


class InputPeer:
    """Input messages, as {"type": NAME, ...fields}:
    from the client ClientCaps {}, Mouse {time, x, y, buttons, flag, dx, dy},
    Keyboard {time, key, down, text?}, Unicode {time, text}, Wheel {time,
    horizontal, vertical, x, y}, SetDisplay {display}, Shortcut {name};
    from the agent ServerCaps {flag, shortcuts?: [...], values?: [...]} and
    Error {code, text?}."""

    NAMES = {0: "ClientCaps", 1: "ServerCaps", 2: "Mouse", 3: "Keyboard", 4: "Unicode", 5: "Wheel",
             7: "SetDisplay", 8: "Error", 9: "Shortcut"}

    def decode(self, data):
        d = Decoder(data)
        kind = d.unsigned(0)
        name = self.NAMES.get(kind)
        if name is None:
            raise CodingError("unknown input message %d" % kind)
        out = {"type": name}
        if name == "Mouse":
            out.update(time=d.floating(1), x=d.floating(2), y=d.floating(3), buttons=d.unsigned(4),
                       flag=bool(d.signed(5)), dx=d.floating(6), dy=d.floating(7))
            self.expect_wires(d, {1: DOUBLE, 2: FLOAT, 3: FLOAT, 6: FLOAT, 7: FLOAT})
        elif name == "Keyboard":
            out.update(time=d.floating(1), key=d.signed(2), down=bool(d.signed(4)))
            if d.has(3):
                out["text"] = d.string(3)
        elif name == "Unicode":
            out.update(time=d.floating(1), text=d.string(2))
        elif name == "Wheel":
            out.update(time=d.floating(1), horizontal=d.floating(2), vertical=d.floating(3),
                       x=d.floating(4), y=d.floating(5))
            self.expect_wires(d, {1: DOUBLE, 2: FLOAT, 3: FLOAT, 4: FLOAT, 5: FLOAT})
        elif name == "SetDisplay":
            out["display"] = d.unsigned(1)
        elif name == "Shortcut":
            out["name"] = d.string(1)
        return out

    @staticmethod
    def expect_wires(decoder, wires):
        for number, wire in wires.items():
            if decoder.find(number).wire != wire:
                raise CodingError("field %d has wire type %d, not %d" % (number, decoder.find(number).wire, wire))

    def encode(self, message):
        name = message["type"]
        e = Encoder()
        if name == "ServerCaps":
            e.uint8(0, 1).uint8(1, 1 if message.get("flag") else 0)
            for shortcut in message.get("shortcuts", []):
                e.string(2, shortcut)
            for value in message.get("values", []):
                e.signed(3, value)
        elif name == "Error":
            e.uint8(0, 8).unsigned(1, message["code"] & 0xFFFFFFFF)
            if "text" in message:
                e.string(2, message["text"])
        else:
            raise ValueError("the agent sends no input message " + name)
        return e.bytes()


class ClipboardPeer:
    """Clipboard messages, as {"type": NAME, ...}:
    ClientCaps / ServerCaps {"caps": [[KEY, VALUE], ...]} with values in the
    generic object form ({"int": n}, {"uint": n}, {"float": x}, {"double": x},
    {"string": s}, {"data": hex}, {"null": true}); decoded caps are a
    dictionary of key to value;
    Promises / DataRequest / Data {"id": n, "items": [[TYPE, HEX or null], ...]}
    (decoded: the items in message order, data "" when empty, data above 64
    bytes as {"length", "sha256"});
    Status {"id": n, "status": s}."""

    NAMES = {0: "ClientCaps", 1: "ServerCaps", 2: "Promises", 3: "DataRequest", 4: "Data", 5: "Status"}
    TYPES = {name: kind for kind, name in NAMES.items()}

    def decode(self, data):
        d = Decoder(data)
        kind = d.unsigned(0)
        name = self.NAMES.get(kind)
        if name is None:
            raise CodingError("unknown clipboard message %d" % kind)
        out = {"type": name}
        if name in ("ClientCaps", "ServerCaps"):
            keys = [i for i, f in enumerate(d.fields) if f.number == 1]
            values = [i for i, f in enumerate(d.fields) if f.number == 2]
            if len(keys) != len(values):
                raise CodingError("%d keys, %d values" % (len(keys), len(values)))
            out["caps"] = {d.string(1, n): typed_value(d, i) for n, i in enumerate(values)}
        elif name in ("Promises", "DataRequest", "Data"):
            out["id"] = d.unsigned(1)
            inner = d.nested(2)
            items = []
            for n in range(inner.count(0)):
                items.append([inner.string(0, n), logged_bytes(inner.data_field(1, n))])
            out["items"] = items
        else:
            out.update(id=d.unsigned(1), status=d.signed(2))
        return out

    def encode(self, message):
        name = message["type"]
        e = Encoder().uint8(0, self.TYPES[name])
        if name in ("ClientCaps", "ServerCaps"):
            for key, value in message.get("caps", []):
                e.string(1, key)
                e.value(2, value)
        elif name in ("Promises", "DataRequest", "Data"):
            e.unsigned(1, message["id"])
            inner = Encoder()
            for item_type, item_data in message.get("items", []):
                inner.string(0, item_type)
                if item_data is not None or not message.get("omit_empty_data"):
                    inner.data(1, bytes.fromhex(item_data or ""))
            e.nested(2, inner)
        elif name == "Status":
            e.unsigned(1, message["id"]).uint8(2, message["status"])
        return e.bytes()


def printer_string(text):
    raw = text.encode("utf-8")
    return write_varint(len(raw)) + raw


class PrinterPeer:
    """Printer messages: a type byte, a u32 request id, the body. As JSON
    {"type": N, "id": REQUEST, ...}; from the agent 1 {"caps": [...]},
    4 and 6 {"status"}, 10 {"flags", "name"?, "second"?}, 20 {"job", "data":
    HEX}, 30 {"job"}, 100 {"code", "text"}; from the client 0 {}, 2
    {"printers": [[number, name, data HEX], ...]}, 3 {}, 5 {}, 11 {"result",
    "job"}, 21 {"result"}, 31 {"result"}."""

    def decode(self, data):
        if len(data) < 5:
            raise CodingError("printer message of %d bytes" % len(data))
        kind, request = data[0], struct.unpack_from("<I", data, 1)[0]
        out = {"type": kind, "id": request}
        body = data[5:]
        if kind == 2:
            (count,) = struct.unpack_from("<I", body)
            position = 4
            printers = []
            for _ in range(count):
                (number,) = struct.unpack_from("<I", body, position)
                length, position = take_varint(body, position + 4)
                name = body[position:position + length].decode("utf-8")
                length, position = take_varint(body, position + length)
                printers.append([number, name, body[position:position + length].hex()])
                position += length
            out["printers"] = printers
        elif kind == 11:
            out["result"], out["job"] = struct.unpack_from("<iI", body)
        elif kind in (21, 31):
            (out["result"],) = struct.unpack_from("<i", body)
        elif kind not in (0, 3, 5):
            raise CodingError("unknown printer message %d" % kind)
        return out

    def encode(self, message):
        kind = message["type"]
        out = bytes([kind]) + struct.pack("<I", message.get("id", 0))
        if kind == 1:
            caps = message.get("caps", [])
            out += write_varint(len(caps)) + b"".join(write_varint(c) for c in caps)
        elif kind in (4, 6):
            out += write_varint(message["status"])
        elif kind == 10:
            out += write_varint(message.get("flags", 0))
            if message.get("flags", 0) & 1:
                out += printer_string(message.get("name", ""))
            if message.get("flags", 0) & 2:
                out += printer_string(message.get("second", ""))
        elif kind == 20:
            data = bytes.fromhex(message.get("data", ""))
            out += struct.pack("<I", message["job"]) + write_varint(0) + write_varint(len(data)) + data
        elif kind == 30:
            out += struct.pack("<I", message["job"])
        elif kind == 100:
            out += struct.pack("<Ii", 0, message["code"]) + printer_string(message.get("text", ""))
        out += bytes.fromhex(message.get("extra", ""))
        return out


class FileChannelPeer:
    """The FILE channel: messages in file_messages.py's records, answered by a FilePeer."""

    def __init__(self, config):
        self.peer = FilePeer(config.get("root", os.getcwd()), separator=config.get("separator", "/"),
                             stats_progress=config.get("stats_progress", 3),
                             session_script=config.get("session_script"), listings=config.get("listings"))
        self.reverse_reads = config.get("reverse_reads", 0)
        self.held = []

    def decode(self, data):
        return file_messages.decode_message(data)

    def encode(self, message):
        return file_messages.encode_message(message)

    def answer(self, data):
        answers = self.peer.handle(data)
        if self.reverse_reads and data[0] == 12:
            self.held.append(answers)
            if len(self.held) < self.reverse_reads:
                return []
            self.reverse_reads = 0
            answers = [message for held in reversed(self.held) for message in held]
        return answers


class VideoPeer:
    """Video messages in the forms of video_messages.py; a FrameData sample may name its bytes
    by "file" (a path the agent reads) instead of "bytes"."""

    def decode(self, data):
        return video_messages.decode(data)

    def encode(self, message):
        sample = message.get("sample")
        if sample is not None and "file" in sample:
            with open(sample["file"], "rb") as source:
                sample = dict(sample, bytes=source.read().hex())
            message = dict(message, sample=sample)
        return video_messages.encode(message)


class SoundPeer:
    """Sound messages in the forms of sound_messages.py."""

    def decode(self, data):
        return sound_messages.decode(data)

    def encode(self, message):
        return sound_messages.encode(message)


PEERS = {"INPUT": InputPeer, "CLIPBOARD": ClipboardPeer, "PRINTER": PrinterPeer, "VIDEO": VideoPeer,
         "SOUND": SoundPeer}
# Peers that take the channel's configuration.
CONFIGURED_PEERS = {"FILE": FileChannelPeer}


class Channel:
    def __init__(self, name, number, config):
        self.name, self.number, self.config = name, number, config
        if name in CONFIGURED_PEERS:
            self.peer = CONFIGURED_PEERS[name](config)
        else:
            self.peer = PEERS[name]() if name in PEERS else None
        self.pending = b""
        self.messages = []
        self.answered = set()


class ChannelServer:

    # Cues count across the clients of one agent, so that each number is logged once.
    cues_run = 0
    def __init__(self, session, config):
        self.session = session
        self.config = config.get("channels", {})
        self.channels = {}
        self.waiting = {}
        self.control = b""
        self.seen_packets = 0
        self.cue_buffer = b""
        self.fifo = os.open(CUE_FIFO, os.O_RDWR | os.O_NONBLOCK)
        # The client's ack request, answered as the client's own transport answers the agent's:
        # an ack of the bytes received every interval (seconds), the first one interval after it.
        self.ack_interval = None
        self.next_ack = None
        self.ignore_ack_requests = config.get("ignore_ack_requests", False)

    # Reading

    def serve(self):
        try:
            # Packets that came in one read with the end of the login are already taken apart;
            # they are served before the first wait, which would otherwise wait for them forever.
            self.dispatch()
            while self.session.connection is not None:
                self.step()
        finally:
            os.close(self.fifo)

    def step(self):
        wait = None if self.next_ack is None else max(0.0, self.next_ack - time.monotonic())
        readable, _, _ = select.select([self.session.connection, self.fifo], [], [], wait)
        self.send_due_ack()
        if self.fifo in readable:
            self.read_cues()
        if self.session.connection is not None and self.session.connection in readable:
            self.session.read_more()
            self.dispatch()

    def stream_made_while_answering(self, stream):
        """The stream's messages, made on a thread of their own: the encoder, in Python, takes
        seconds, and an agent's transport goes on answering the client's ack requests meanwhile,
        which a client that hears nothing for long takes for a lost connection."""
        made = {}

        def make():
            try:
                made["messages"] = video_frames.stream_messages(stream, os.getcwd())
            except BaseException as error:  # handed to the serving thread below
                made["error"] = error

        worker = threading.Thread(target=make, daemon=True)
        worker.start()
        while worker.is_alive():
            readable, _, _ = select.select([self.session.connection], [], [], 0.05)
            if readable:
                self.session.read_more()
                self.answer_ack_requests()
            self.send_due_ack()
        if "error" in made:
            raise made["error"]
        return made["messages"]

    def answer_ack_requests(self):
        """Takes the ack requests among the packets not served yet, leaving the rest for dispatch."""
        for packet_type, channel, payload in self.session.packets[self.seen_packets:]:
            if packet_type == 1 and channel == 0:
                self.ack_request(payload)
        self.session.packets[self.seen_packets:] = [
            p for p in self.session.packets[self.seen_packets:] if not (p[0] == 1 and p[1] == 0)]

    def wait_for(self, predicate):
        while not predicate():
            self.session.read_more()
            self.dispatch()

    def dispatch(self):
        packets = self.session.packets
        while self.seen_packets < len(packets):
            packet_type, channel, payload = packets[self.seen_packets]
            self.seen_packets += 1
            if packet_type == 1 and channel == 0:
                self.ack_request(payload)
            if packet_type != 0:
                continue
            if channel == 0:
                self.control += payload
                self.control_messages()
            elif channel in self.channels:
                self.channel_data(self.channels[channel], payload)

    def ack_request(self, payload):
        if self.ignore_ack_requests:
            self.session.record({"event": "ack request ignored"})
            return
        interval, _ = take_varint(payload, 0)
        if interval < 0:
            self.ack_interval = self.next_ack = None
            return
        self.ack_interval = interval / 1e6
        self.next_ack = time.monotonic() + self.ack_interval

    def send_due_ack(self):
        if self.next_ack is None or time.monotonic() < self.next_ack or self.session.connection is None:
            return
        now = int(time.monotonic() * 1e6)
        ack = struct.pack("<III", self.session.bytes_in & 0xFFFFFFFF, now % 1000000, now % 1000000)
        self.session.send(write_packet(2, 0, ack))
        self.session.record({"event": "ack"})
        self.next_ack = time.monotonic() + self.ack_interval

    def control_messages(self):
        while True:
            cut = cut_frame(self.control, self.session.varint)
            if cut is None:
                return
            message_type, body, used = cut
            self.control = self.control[used:]
            if message_type == 50:
                self.open(decode_body(50, body))
            elif message_type == 52:
                number = decode_body(52, body)["channel"]
                self.session.record({"closed": number})
                self.channels.pop(number, None)

    def open(self, request):
        name = bytes.fromhex(request["parameters"]).decode("ascii", "replace")
        number = request["channel"]
        config = self.config.get(name)
        self.session.record({"open": {"name": name, "number": number}})
        if config is None:
            self.confirm(number, -9)
            return
        self.channels[number] = Channel(name, number, config)
        if config.get("result", 0) == "cue":
            self.waiting[name] = number
        else:
            self.confirm(number, config.get("result", 0))

    def confirm(self, number, result):
        self.send_control(51, {"channel": number, "result": result})

    def send_control(self, message_type, fields):
        data = frame(message_type, encode_body(message_type, fields), self.session.varint)
        self.session.send(write_packet(0, 0, data))

    def channel_data(self, channel, payload):
        channel.pending += payload
        while True:
            try:
                length, position = take_varint(channel.pending, 0)
            except CodingError:
                return
            if len(channel.pending) < position + length:
                return
            message = channel.pending[position:position + length]
            channel.pending = channel.pending[position + length:]
            self.channel_message(channel, message)

    def channel_message(self, channel, message):
        entry = {"name": channel.name, "number": channel.number}
        if len(message) <= RAW_LOG_LIMIT:
            entry["raw"] = message.hex()
        else:
            entry["length"] = len(message)
        decoded = None
        try:
            decoded = channel.peer.decode(message) if channel.peer else None
            entry["message"] = decoded
        except (CodingError, struct.error, UnicodeDecodeError, IndexError, KeyError) as error:
            entry["error"] = str(error)
        channel.messages.append(decoded)
        self.session.record({"channel": entry})
        if decoded is not None and hasattr(channel.peer, "answer"):
            for data in channel.peer.answer(message):
                if data is None:
                    self.session.cut()
                    return
                self.send_data(channel, data)
        elif decoded is not None:
            self.reply(channel, str(decoded["type"]))

    def reply(self, channel, name):
        replies = channel.config.get("replies", {})
        if name not in replies:
            return
        if name in channel.answered and not channel.config.get("replies_always"):
            return
        channel.answered.add(name)
        for message in replies[name]:
            if "video_stream" in message:
                for coded in self.stream_made_while_answering(message["video_stream"]):
                    self.send_message(channel, coded)
            else:
                self.send_message(channel, message)

    # Sending

    def channel_by_name(self, name):
        for channel in self.channels.values():
            if channel.name == name:
                return channel
        raise ValueError("no open channel " + name)

    def send_message(self, channel, message):
        self.send_data(channel, channel.peer.encode(message))

    def send_data(self, channel, data):
        self.session.send(write_packet(0, channel.number, write_varint(len(data)) + data))

    def read_cues(self):
        try:
            self.cue_buffer += os.read(self.fifo, 65536)
        except BlockingIOError:
            return
        while b"\n" in self.cue_buffer:
            line, self.cue_buffer = self.cue_buffer.split(b"\n", 1)
            if line.strip():
                self.run_cue(json.loads(line))
                ChannelServer.cues_run += 1
                self.session.record({"cue": ChannelServer.cues_run})
                if self.session.connection is None:
                    return

    def run_cue(self, cue):
        if "send" in cue:
            self.send_message(self.channel_by_name(cue["send"]), cue["message"])
        elif "send_raw" in cue:
            channel = self.channel_by_name(cue["send_raw"])
            self.session.send(write_packet(0, channel.number, bytes.fromhex(cue["payload"])))
        elif "confirm" in cue:
            self.confirm(self.waiting.pop(cue["confirm"]), cue["result"])
        elif "print_job" in cue:
            self.print_job(self.channel_by_name(cue["print_job"]), cue)
        elif "video_stream" in cue:
            channel = self.channel_by_name(cue["video_stream"])
            messages = video_frames.stream_messages(cue["stream"], os.getcwd())
            for message in messages[0 if cue.get("media_type", True) else 1:]:
                self.send_message(channel, message)
        elif "sound_stream" in cue:
            self.sound_stream(self.channel_by_name(cue["sound_stream"]), cue)
        else:
            self.session.run(cue)

    def sound_stream(self, channel, cue):
        gap = cue.get("gap", 0.02)
        start = time.monotonic()
        for n, message in enumerate(sound_stream.stream_messages(cue["stream"], os.getcwd())):
            # Each sample when the one before it has played, whatever the sending took.
            wait = start + n * gap - time.monotonic()
            if wait > 0:
                time.sleep(wait)
            self.send_message(channel, message)

    def print_job(self, channel, cue):
        with open(cue["file"], "rb") as source:
            data = source.read()
        request = cue.get("id", 0)
        start = {"type": 10, "id": request, "flags": cue.get("flags", 0)}
        for key in ("name", "second"):
            if key in cue:
                start[key] = cue[key]
        before = len(channel.messages)
        self.send_message(channel, start)
        self.wait_for(lambda: any(m and m["type"] == 11 for m in channel.messages[before:]))
        job = [m for m in channel.messages[before:] if m and m["type"] == 11][0]["job"]
        sizes = cue.get("pieces") or []
        position = 0
        while position < len(data):
            size = sizes.pop(0) if sizes else cue.get("piece", len(data))
            piece = data[position:position + size]
            position += len(piece)
            self.send_message(channel, {"type": 20, "id": request, "job": job, "data": piece.hex()})
        self.send_message(channel, {"type": 30, "id": request, "job": job})


def write_packet(packet_type, channel, payload):
    return bytes([packet_type]) + write_varint(channel) + write_varint(len(payload)) + payload
