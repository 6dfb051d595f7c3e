#!/usr/bin/python3
"""A fake Apple screen-sharing server: the Apple RFB extensions as the protocol describes them.

    apple_screen_sharing_peer.py [--security 1|30] [--commands N,N,..|-] [--flags N]
                                 [--session-select USER] [--no-virtual] [--select-status S,S,..]
                                 [--lock-flags N] [--display-info 1|2|none] [--plain]
                                 [--size WxH] [--serve N] [--select-on N,N,..]
                                 [--upload-root FOLDER [--in-session]]

Listens on 127.0.0.1 (ports of the system's choice) and serves one client:
- RFB 3.889 (3.8 with --plain, a server that is not Apple's), the one security type given
  (1 None, 30 Apple Diffie-Hellman with any credentials), SecurityResult 0;
- ServerInit of the size with the Apple extended name block: the server flags, the supported
  commands (default: every client command 0 to 34) and, with --session-select, the session
  information naming the console user (virtual sessions not allowed with --no-virtual); the
  session-select requests are answered with the statuses given, the last one repeated;
- after a SetEncodings naming 1101 the display information (form 1 or 2) of one display of the
  framebuffer's size, with the lock bit from --lock-flags;
- with --serve the connections one after the other (each announced as "CONNECTION <n>"), the
  session selection only on those of --select-on when given; the statuses run on across them;
- with --upload-root only the Apple file copy (message 34, no handshake): uploads are rebuilt in
  the folder and answered with EndStatus, downloads are sent on the control lines "download"
  and "items"; with --in-session as well the file copy comes inside a whole session (the
  handshake and everything above as usual);
- every FramebufferUpdateRequest is answered with Raw pixels of value 0x80 in the client's pixel
  format: the requested rectangle when not incremental, one pixel when incremental.

Prints "PORT <n>" and "CONTROL <n>", then one line per client message (a field "enc=1" marks a
message that came inside the encrypted stream):
    SESSIONSELECT command=<n>
    VIEWERINFO first=<n> values=<n,..> commands=<n,..>
    SETENCRYPTION command=<n> level=<n>
    SETMODE mode=<n>
    ENCODINGS list=<n,..>
    PIXELFORMAT bpp=<n>
    UPDATE incremental=<0|1> rect=<x,y,w,h>
    AUTOUPDATE state=<n> rect=<x,y,w,h>
    SERVERSCALING scale=<f>
    ULTRASCALE factor=<n>
    SETDISPLAY combine=<0|1> id=<hex>
    VISIBILITY action=<n> length=<n> text=<hex>
    VISIBILITY2 command=<n>
    DRAG id=<hex>
    DROP id=<hex> size=<n> scrap=<hex>
    KEY down=<0|1> keysym=<hex>
    POINTER mask=<n> x=<n> y=<n>
    EKEY down=<0|1> keysym=<hex>         an encrypted key event, decrypted with the event key
    EPOINTER mask=<n> x=<n> y=<n>        an encrypted pointer event, decrypted
    FILECOPY field=<n> command=<n> session=<n> payload=<hex>   (with --upload-root: the decoded
                                         fields of the command, "item ..." for a NewItem)
    OTHER type=<n>
and "END <reason>" when the client goes or sends what this server cannot read.

A client of the control port sends lines, each turned into server messages; the server ends when
that client goes:
    displayinfo RW RH W H FLAGS ID:W:H[,ID:W:H..]        DisplayInfo (1101) in an update
    displayinfo2 W H SW SH CURRENT FLAGS ID:L:T:W:H:SL:ST:SW:SH:SCALE[,..]   DisplayInfo2 (1105)
    userinfo W H NAMEHEX ENCODING IMAGEHEX               UserInfo (1102)
    encryptioninfo                                       EncryptionInfo (1103): both directions
                                                         then travel in encrypted packets
    misc CODE                                            ServerMiscStatus
    filerequest PATHHEX                                  ServerFileRequest
    clipboard ID SCRAPHEX                                ServerClipboardResponse (compressed)
    drag ID SCRAPHEX                                     ServerDragEvent (compressed)
    filecopy COMMAND SESSION PAYLOADHEX                  ServerFileCopy
    size W H                                             the framebuffer size updates are made for
    update [BYTE]                                        a Raw update of the whole framebuffer, every
                                                         byte the one given (hex, default 80)
    bell                                                 Bell
    bell-after SECONDS                                   Bell once that long has passed
    raw HEX                                              bytes as they are
    close                                                ends the connection
    hold                                                 reads nothing more of the client (its
                                                         writes back up) until "release"; "HOLD"
                                                         once in effect
    release                                              reads the client again
    download SESSION PATH [compressed]                   the local item as a download (Cancel
                                                         when there is none)
    download-hex SESSION PATHHEX [compressed]            the same for a path in hex (spaces)
    items SESSION JSONHEX                                the commands of a JSON list (FileCopy)
"""

import argparse
import hashlib
import json
import os
import select
import socket
import struct
import sys
import time
import warnings
import zlib

warnings.simplefilter("ignore")
from cryptography.hazmat.primitives.ciphers import Cipher, algorithms, modes  # noqa: E402

# The 1024-bit MODP group of RFC 2409 (Oakley group 2).
PRIME = int(
    "FFFFFFFFFFFFFFFFC90FDAA22168C234C4C6628B80DC1CD129024E088A67CC74020BBEA63B139B22514A08798E3404DD"
    "EF9519B3CD3A431B302B0A6DF25F14374FE1356D6D51C245E485B576625E7EC6F44C42E9A637ED6B0BFF5CB6F406B7ED"
    "EE386BFB5A899FA5AE9F24117C4B1FE649286651ECE65381FFFFFFFFFFFFFFFF", 16)


def report(line):
    print(line, flush=True)


def aes_ecb(key):
    return Cipher(algorithms.AES(key), modes.ECB())


class Peer:
    """One client: the raw socket bytes, the plain bytes the messages are read from, and the
    encrypted stream once it started."""

    def __init__(self, conn, args, number, state):
        self.conn = conn
        self.args = args
        self.number = number
        self.state = state
        self.raw = b""
        self.plain = b""
        self.width, self.height = args.width, args.height
        self.bpp = 32
        self.holding = False
        self.event_key = None
        self.stream_key = None
        self.decryptor = None
        self.encryptor = None
        self.counter_in = 0
        self.counter_out = 0
        self.pending_stream = None
        self.encrypted_in = False
        self.bell_at = None

    # Input ------------------------------------------------------------------------------------

    def fill(self):
        piece = self.conn.recv(65536)
        if not piece:
            raise EOFError("client closed")
        self.raw += piece
        self.pump()

    def pump(self):
        if not self.decryptor:
            self.plain += self.raw
            self.raw = b""
            return
        while len(self.raw) >= 2:
            (length,) = struct.unpack(">H", self.raw[:2])
            if length % 16 or length < 32:
                raise EOFError("bad packet length %d" % length)
            if len(self.raw) < 2 + length:
                return
            body = self.decryptor.update(self.raw[2:2 + length])
            self.raw = self.raw[2 + length:]
            (n,) = struct.unpack(">H", body[:2])
            digest = hashlib.sha1(struct.pack(">I", self.counter_in) + body[:length - 20]).digest()
            self.counter_in += 1
            if n > length - 22 or digest != body[length - 20:]:
                raise EOFError("encrypted packet corrupt")
            self.plain += body[2:2 + n]

    def exactly(self, n):
        while len(self.plain) < n:
            self.fill()
        data, self.plain = self.plain[:n], self.plain[n:]
        return data

    def start_decryption(self):
        # Whatever followed the switch in the same read was already encrypted.
        self.raw = self.plain + self.raw
        self.plain = b""
        key, iv = self.pending_stream
        self.decryptor = Cipher(algorithms.AES(key), modes.CBC(iv)).decryptor()
        self.pump()

    # Output -----------------------------------------------------------------------------------

    def send(self, data):
        if not self.encryptor:
            self.conn.sendall(data)
            return
        out = b""
        for start in range(0, len(data), 32768):
            chunk = data[start:start + 32768]
            length = (len(chunk) + 22 + 15) // 16 * 16
            body = struct.pack(">H", len(chunk)) + chunk + os.urandom(length - len(chunk) - 22)
            body += hashlib.sha1(struct.pack(">I", self.counter_out) + body).digest()
            self.counter_out += 1
            out += struct.pack(">H", length) + self.encryptor.update(body)
        self.conn.sendall(out)

    def update(self, rects):
        self.send(struct.pack(">BxH", 0, len(rects)) + b"".join(rects))

    def raw_rect(self, x, y, w, h, value=0x80):
        return struct.pack(">HHHHi", x, y, w, h, 0) + bytes([value]) * (w * h * self.bpp // 8)

    # Handshake --------------------------------------------------------------------------------

    def agree_event_key(self):
        length = 128
        private = int.from_bytes(os.urandom(length), "big") % (PRIME - 3) + 2
        public = pow(2, private, PRIME)
        self.send(struct.pack(">HH", 2, length) + PRIME.to_bytes(length, "big") + public.to_bytes(length, "big"))
        response = self.exactly(128 + length)
        shared = pow(int.from_bytes(response[128:], "big"), private, PRIME)
        self.event_key = hashlib.md5(shared.to_bytes(length, "big")).digest()

    def server_init(self):
        fmt = struct.pack(">BBBBHHHBBB3x", 32, 24, 0, 1, 255, 255, 255, 16, 8, 0)
        if self.args.plain:
            name = b"plain"
        else:
            bitmap = bytearray(16)
            for n in self.args.command_list:
                bitmap[n // 8] |= 0x80 >> (n % 8)
            flags = self.args.flags | (4 if self.selects() else 0)
            name = b"\0\0" + struct.pack(">I", flags) + bytes(bitmap) + b"Fake Mac\0"
        self.send(struct.pack(">HH", self.width, self.height) + fmt + struct.pack(">I", len(name)) + name)
        if self.selects():
            self.send(self.session_info())

    def selects(self):
        if self.args.session_select is None:
            return False
        return not self.args.select_on or self.number in self.args.select_on

    def session_info(self):
        allowed = 1 if self.args.no_virtual else 3
        user = self.args.session_select.encode()[:63].ljust(64, b"\0")
        return struct.pack(">xxHIxxxx", 1, allowed) + user

    def select_sessions(self):
        statuses = self.args.status_list
        while True:
            request = self.exactly(74)
            length, version, command = struct.unpack(">HH4xB", request[:9])
            name = request[10:74].rstrip(b"\0")
            report("SESSIONSELECT command=%d length=%d version=%d viewer=%s" % (
                command, length, version, name.decode(errors="replace")))
            # The statuses run on across connections.
            status = statuses[min(self.state["turn"], len(statuses) - 1)]
            self.state["turn"] += 1
            self.send(struct.pack(">HHBx", 80, 0, status) + self.session_info())
            if status == 0:
                return

    def handshake(self):
        if self.args.upload_root is not None:
            # The file copy alone: the test's client speaks nothing else.
            self.files = FileCopy(self, self.args.upload_root)
            if not self.args.in_session:
                return
        self.send(b"RFB 003.008\n" if self.args.plain else b"RFB 003.889\n")
        self.exactly(12)
        self.send(bytes([1, self.args.security]))
        self.exactly(1)
        if self.args.security == 30:
            self.agree_event_key()
        self.send(struct.pack(">I", 0))
        self.exactly(1)
        self.server_init()
        if self.selects():
            self.select_sessions()

    # Server messages --------------------------------------------------------------------------

    def display_info(self):
        if self.args.display_info == "2":
            self.control("displayinfo2 %d %d %d %d 1 %d 1:0:0:%d:%d:0:0:%d:%d:1.0" % (
                self.width, self.height, self.width, self.height, self.args.lock_flags,
                self.width, self.height, self.width, self.height))
        elif self.args.display_info == "1":
            self.control("displayinfo %d %d %d %d %d 1:%d:%d" % (
                self.width, self.height, self.width, self.height, self.args.lock_flags, self.width, self.height))

    def encryption_info(self):
        key, iv = os.urandom(16), os.urandom(16)
        block = aes_ecb(self.event_key).encryptor()
        body = struct.pack(">I", 1) + block.update(key) + block.update(iv)
        self.update([struct.pack(">HHHHi", 0, 0, 0, 0, 1103) + body])
        # Everything after the rectangle is encrypted; the client's answer still comes plain.
        self.encryptor = Cipher(algorithms.AES(key), modes.CBC(iv)).encryptor()
        self.pending_stream = (key, iv)

    def control(self, line):
        words = line.split()
        if not words:
            return
        kind, rest = words[0], words[1:]
        if kind == "displayinfo":
            rw, rh, w, h, flags = (int(v) for v in rest[:5])
            records = [r.split(":") for r in rest[5].split(",")] if len(rest) > 5 else []
            body = struct.pack(">HHIH", w, h, flags, len(records))
            fmt = struct.pack(">BBBBHHHBBB3x", 32, 24, 0, 1, 255, 255, 255, 16, 8, 0)
            for ident, dw, dh in records:
                body += struct.pack(">IHHI", int(ident, 16), int(dw), int(dh), 0x2A) + fmt
            self.update([struct.pack(">HHHHi", 0, 0, rw, rh, 1101) + body])
        elif kind == "displayinfo2":
            w, h, sw, sh, current, flags = (int(v, 16) if i == 4 else int(v) for i, v in enumerate(rest[:6]))
            records = [r.split(":") for r in rest[6].split(",")] if len(rest) > 6 else []
            body = struct.pack(">HHHHHHIIH", 0, 1, w, h, sw, sh, current, flags, len(records))
            for r in records:
                ident = int(r[0], 16)
                left, top, dw, dh, sleft, stop, sdw, sdh = (int(v) for v in r[1:9])
                scale = float(r[9])
                body += struct.pack(">ddI", 2.0, scale, ident)
                body += struct.pack(">hhhh", top, left, top + dh, left + dw)
                body += struct.pack(">hhhh", stop, sleft, stop + sdh, sleft + sdw)
                body += struct.pack(">I16x", 0)
            self.update([struct.pack(">HHHHi", 0, 0, 0, 0, 1105) + body])
        elif kind == "userinfo":
            w, h = int(rest[0]), int(rest[1])
            name = bytes.fromhex(rest[2]) if rest[2] != "-" else b""
            body = struct.pack(">H", len(name)) + name
            if w > 0 and h > 0:
                image = bytes.fromhex(rest[4]) if rest[4] != "-" else b""
                body += struct.pack(">II", len(image), int(rest[3])) + image
            self.update([struct.pack(">HHHHi", 0, 0, w, h, 1102) + body])
        elif kind == "encryptioninfo":
            self.encryption_info()
        elif kind == "misc":
            self.send(struct.pack(">BxHHH", 20, 0, 0, int(rest[0])))
        elif kind == "filerequest":
            path = bytes.fromhex(rest[0]) if rest else b""
            self.send(struct.pack(">BBBBII", 30, 0, 0, 0, 1, len(path)) + path)
        elif kind in ("clipboard", "drag"):
            scrap = bytes.fromhex(rest[1]) if len(rest) > 1 else b""
            packed = zlib.compress(scrap) if scrap else b""
            self.send(struct.pack(">B3xIII", 31 if kind == "clipboard" else 32, int(rest[0], 16), len(scrap),
                                  len(packed)) + packed)
        elif kind == "filecopy":
            payload = bytes.fromhex(rest[2]) if len(rest) > 2 else b""
            self.send(struct.pack(">BxIHHI", 34, 8 + len(payload), 1, int(rest[0]), int(rest[1])) + payload)
        elif kind == "size":
            self.width, self.height = int(rest[0]), int(rest[1])
        elif kind == "update":
            value = int(rest[0], 16) if rest else 0x80
            self.update([self.raw_rect(0, 0, self.width, self.height, value)])
        elif kind == "bell":
            self.send(bytes([2]))
        elif kind == "bell-after":
            self.bell_at = time.monotonic() + float(rest[0])
        elif kind == "raw":
            self.send(bytes.fromhex(rest[0]))
        elif kind == "download":
            self.files.send_tree(int(rest[0]), rest[1], compressed="compressed" in rest[2:])
        elif kind == "download-hex":
            path = bytes.fromhex(rest[1]).decode()
            self.files.send_tree(int(rest[0]), path, compressed="compressed" in rest[2:])
        elif kind == "items":
            self.files.send_items(int(rest[0]), json.loads(bytes.fromhex(rest[1]).decode()))

    # Client messages --------------------------------------------------------------------------

    def decrypt_event(self, flag, block):
        plain = aes_ecb(self.event_key).decryptor().update(block)
        if plain[0] == 0xFF:
            down, keysym = struct.unpack(">BI", plain[1:6])
            return "EKEY down=%d keysym=%x" % (down, keysym)
        mask, x, y = struct.unpack(">BHH", plain[11:16])
        return "EPOINTER mask=%d x=%d y=%d" % (mask, x, y)

    def message(self):
        """Reads and reports one client message; False when reading should stop."""
        t = self.exactly(1)[0]
        enc = " enc=1" if self.decryptor else ""
        line = None
        if t == 0:
            self.bpp = self.exactly(19)[3]
            line = "PIXELFORMAT bpp=%d" % self.bpp
        elif t == 2:
            (count,) = struct.unpack(">xH", self.exactly(3))
            numbers = struct.unpack(">%di" % count, self.exactly(4 * count))
            line = "ENCODINGS list=" + ",".join(str(n) for n in numbers)
            report(line + enc)
            if 1101 in numbers:
                self.display_info()
            return True
        elif t == 3:
            incremental, x, y, w, h = struct.unpack(">BHHHH", self.exactly(9))
            report("UPDATE incremental=%d rect=%d,%d,%d,%d%s" % (incremental, x, y, w, h, enc))
            if incremental:
                self.update([self.raw_rect(0, 0, 1, 1)])
            else:
                w, h = max(0, min(w, self.width - x)), max(0, min(h, self.height - y))
                self.update([self.raw_rect(x, y, w, h)])
            return True
        elif t == 4:
            down, keysym = struct.unpack(">BxxI", self.exactly(7))
            line = "KEY down=%d keysym=%x" % (down, keysym)
        elif t == 5:
            line = "POINTER mask=%d x=%d y=%d" % struct.unpack(">BHH", self.exactly(5))
        elif t == 6:
            (length,) = struct.unpack(">xxxi", self.exactly(7))
            self.exactly(abs(length))
            line = "CUT length=%d" % length
        elif t == 8 and self.args.plain:
            line = "ULTRASCALE factor=%d" % self.exactly(3)[0]
        elif t == 8:
            (scale,) = struct.unpack(">xd", self.exactly(9))
            line = "SERVERSCALING scale=%.4f" % scale
        elif t == 9:
            one, state, x, y, w, h = struct.unpack(">xHIHHHH", self.exactly(15))
            line = "AUTOUPDATE state=%d rect=%d,%d,%d,%d" % (state, x, y, w, h)
        elif t == 10:
            line = "SETMODE mode=%d" % struct.unpack(">xH", self.exactly(3))
        elif t == 11:
            promises, request = struct.unpack(">BxxI", self.exactly(7))
            line = "CLIPREQUEST promises=%d id=%08x" % (promises, request)
        elif t == 12:
            action, length = struct.unpack(">xHH", self.exactly(5))
            text = self.exactly(length)
            line = "VISIBILITY action=%d length=%d text=%s" % (action, length, text.hex())
        elif t == 13:
            combine, ident = struct.unpack(">BxxI", self.exactly(7))
            line = "SETDISPLAY combine=%d id=%x" % (combine, ident)
        elif t == 14:
            line = "DRAG id=%x" % struct.unpack(">xxxI", self.exactly(7))
        elif t == 16:
            body = self.exactly(17)
            line = self.decrypt_event(body[0], body[1:]) if self.event_key else "EVENT without a key"
        elif t == 18:
            command, level = struct.unpack(">xHH", self.exactly(5))
            self.exactly(6 if command == 1 else 2)
            report("SETENCRYPTION command=%d level=%d%s" % (command, level, enc))
            if command == 2 and self.pending_stream:
                self.event_key = self.pending_stream[0]
                self.start_decryption()
            return True
        elif t == 20:
            line = "VISIBILITY2 command=%d" % struct.unpack(">xHHH", self.exactly(7))[2]
        elif t == 21:
            line = "AUTOPASTEBOARD command=%d" % struct.unpack(">xH4x", self.exactly(7))
        elif t == 23:
            (length,) = struct.unpack(">xH", self.exactly(3))
            self.exactly(length)
            line = "GESTURE length=%d" % length
        elif t == 31:
            promises, size, packed = struct.unpack(">xBxxxxxII", self.exactly(15))
            self.exactly(packed)
            line = "CLIPSEND promises=%d size=%d" % (promises, size)
        elif t == 32:
            ident, size, packed = struct.unpack(">xxxIII", self.exactly(15))
            scrap = zlib.decompressobj().decompress(self.exactly(packed)) if packed else b""
            line = "DROP id=%x size=%d scrap=%s" % (ident, size, scrap.hex())
        elif t == 33:
            (length,) = struct.unpack(">xH", self.exactly(3))
            body = self.exactly(length)
            first = struct.unpack(">H", body[:2])[0]
            values = struct.unpack(">7I", body[2:30])
            bits = body[30:62]
            commands = [n for n in range(256) if bits[n // 8] & (0x80 >> (n % 8))]
            line = "VIEWERINFO first=%d values=%s commands=%s" % (
                first, ",".join(map(str, values)), ",".join(map(str, commands)))
        elif t == 34:
            length, field, command, session = struct.unpack(">xIHHI", self.exactly(13))
            payload = self.exactly(length - 8)
            if self.args.upload_root is None:
                line = "FILECOPY field=%d command=%d session=%d payload=%s" % (field, command, session, payload.hex())
            else:
                line = self.files.client_command(field, command, session, payload)
        else:
            report("OTHER type=%d" % t)
            report("END unknown client message %d" % t)
            return False
        report(line + enc)
        return True


def serve(args):
    listener = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
    listener.bind(("127.0.0.1", 0))
    listener.listen(1)
    control = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
    control.bind(("127.0.0.1", 0))
    control.listen(1)
    report("PORT %d" % listener.getsockname()[1])
    report("CONTROL %d" % control.getsockname()[1])
    listener.settimeout(30)
    state = {"control": None, "pending": b"", "turn": 0}
    for number in range(1, args.serve + 1):
        if not wait_for_client(listener, control, state):
            return
        conn, _ = listener.accept()
        conn.settimeout(30)
        report("CONNECTION %d" % number)
        peer = Peer(conn, args, number, state)
        try:
            peer.handshake()
            serve_connection(peer, control, state)
        except (EOFError, OSError) as error:
            report("END " + str(error))
        conn.close()



# The Apple file copy (message 34) --------------------------------------------------------------

START_FILE_SEND, START_FILE_RECEIVE, CANCEL = 1, 2, 5
SESSION_INFO, NEW_ITEM, FILE_DATA, COMPRESSED_FILE_DATA, SESSION_END = 100, 101, 102, 103, 104
END_STATUS = 200
SECONDS_1904_TO_1970 = 2082844800


def date_bytes(unix_seconds):
    seconds = int(unix_seconds) + SECONDS_1904_TO_1970
    return struct.pack(">HIH", seconds >> 32, seconds & 0xFFFFFFFF, 0)


def read_date(data):
    if data == bytes(8):
        return None
    high, low, _ = struct.unpack(">HIH", data)
    return ((high << 32) | low) - SECONDS_1904_TO_1970


def new_item(kind, name, level, size=0, mode=0o644, target=b"", mtime=0):
    """A NewItem payload as the message table lays it out."""
    finder = b"slnkrhap\x80" + bytes(7) if kind == 3 else bytes(16)
    body = struct.pack(">BB", kind, 0) + finder + bytes(16) + bytes(8) + struct.pack(">Q", size)
    body += date_bytes(mtime) * 4 + bytes(8)
    body += struct.pack(">IHIHH", level, mode, 0, len(name), len(target) - 1 if target else 0)
    return body + name + b"\0" + target


class FileCopy:
    """Receives uploads into a folder and answers them with EndStatus; sends downloads of local
    trees and of item lists a test writes (the hostile ones among them)."""

    def __init__(self, peer, root):
        self.peer = peer
        self.root = root
        self.uploads = {}

    def frame(self, command, session, payload=b""):
        return struct.pack(">BxIHHI", 34, 8 + len(payload), 1, command, session) + payload

    def send(self, command, session, payload=b""):
        self.peer.send(self.frame(command, session, payload))

    def client_command(self, field, command, session, payload):
        line = "FILECOPY field=%d command=%d session=%d length=%d" % (field, command, session, len(payload))
        if command in (START_FILE_SEND, START_FILE_RECEIVE):
            first, second, length = struct.unpack(">IIH", payload[:10])
            path = payload[10:10 + length].decode()
            line += " first=%d second=%d path=%s zero=%d" % (first, second, path, payload[10 + length])
            if command == START_FILE_RECEIVE:
                self.uploads[session] = {"stack": [self.root], "name": None, "file": None}
        elif command == SESSION_INFO:
            values = struct.unpack(">IIQQQQQI", payload)
            line += " size=%d padded=%d files=%d forks=%d folders=%d alloc=%d" % values[2:]
        elif command == NEW_ITEM:
            line += " " + self.receive_item(session, payload)
        elif command == FILE_DATA:
            (length,) = struct.unpack(">I", payload[:4])
            upload = self.uploads[session]
            with open(upload["file"], "ab") as out:
                out.write(payload[4:4 + length])
            line += " chunk=%d" % length
        elif command == SESSION_END:
            name = self.uploads[session]["name"] or ""
            self.send(END_STATUS, session, struct.pack(">HH", 0, len(name.encode())) + name.encode())
        return line

    def receive_item(self, session, payload):
        upload = self.uploads[session]
        kind = payload[0]
        finder = payload[2:18]
        size = struct.unpack(">Q", payload[42:50])[0]
        dates = [read_date(payload[50 + 8 * i:58 + 8 * i]) for i in range(5)]
        level, mode, _, name_length, target_field = struct.unpack(">IHIHH", payload[90:104])
        name = payload[104:104 + name_length].decode()
        target = payload[105 + name_length:106 + name_length + target_field].decode() if kind == 3 else ""
        stack = upload["stack"]
        del stack[level + 1:]
        path = os.path.join(stack[-1], name)
        if level == 0:
            upload["name"] = name
        if kind == 2:
            os.mkdir(path)
            stack.append(path)
        elif kind == 1:
            open(path, "wb").close()
            upload["file"] = path
        elif kind == 3:
            os.symlink(target, path)
        return "item type=%d level=%d name=%s size=%d mode=%o finder=%s mtime=%s target=%s" % (
            kind, level, name, size, mode, finder.hex(), dates[1], target)

    def send_tree(self, session, path, compressed=False):
        """A download of the local item: SessionInfo, the items depth first, SessionEnd; an item
        that is not there (gone since it was dragged, or one the server will not give) is
        answered with Cancel alone."""
        if not os.path.lexists(path):
            self.send(CANCEL, session)
            return
        files = folders = total = 0
        for folder, subfolders, names in os.walk(path):
            folders += 1
            for name in names:
                full = os.path.join(folder, name)
                if not os.path.islink(full):
                    files += 1
                    total += os.path.getsize(full)
        if os.path.isfile(path):
            files, folders, total = 1, 0, os.path.getsize(path)
        self.send(SESSION_INFO, session, struct.pack(">IIQQQQQI", 1, 0, total, (total + 4095) // 4096 * 4096,
                                                       files, files, folders, 0))
        self.send_item(session, path, 0, compressed)
        self.send(SESSION_END, session)

    def send_item(self, session, path, level, compressed):
        name = os.path.basename(path).encode()
        info = os.lstat(path)
        mode = info.st_mode & 0o7777
        if os.path.islink(path):
            self.send(NEW_ITEM, session, new_item(3, name, level, target=os.readlink(path).encode()))
        elif os.path.isdir(path):
            self.send(NEW_ITEM, session, new_item(2, name, level, mode=mode, mtime=info.st_mtime))
            for entry in sorted(os.listdir(path)):
                self.send_item(session, os.path.join(path, entry), level + 1, compressed)
        else:
            with open(path, "rb") as source:
                data = source.read()
            self.send(NEW_ITEM, session, new_item(1, name, level, size=len(data), mode=mode, mtime=info.st_mtime))
            for start in range(0, len(data), 65536):
                chunk = data[start:start + 65536]
                if compressed:
                    packed = zlib.compress(chunk)
                    self.send(COMPRESSED_FILE_DATA, session, struct.pack(">HII", 1, len(chunk), len(packed)) + packed)
                else:
                    self.send(FILE_DATA, session, struct.pack(">I", len(chunk)) + chunk)

    def send_items(self, session, items):
        """Commands a test lists: ["info", total], ["item", kind, name, level, mode, target],
        ["data", text], ["end"], ["raw", command, hex]."""
        for item in items:
            if item[0] == "info":
                self.send(SESSION_INFO, session, struct.pack(">IIQQQQQI", 1, 0, item[1], item[1], 1, 1, 0, 0))
            elif item[0] == "item":
                kind, name, level, mode, target = item[1:6]
                self.send(NEW_ITEM, session, new_item(kind, name.encode(), level, mode=mode, target=target.encode()))
            elif item[0] == "data":
                data = item[1].encode()
                self.send(FILE_DATA, session, struct.pack(">I", len(data)) + data)
            elif item[0] == "end":
                self.send(SESSION_END, session)
            elif item[0] == "raw":
                self.send(item[1], session, bytes.fromhex(item[2]))

def wait_for_client(listener, control, state):
    """True once a client is at the listener; False when the test went or nothing came."""
    while True:
        watched = [listener, state["control"] or control]
        readable, _, _ = select.select(watched, [], [], 30)
        if not readable:
            report("END no client")
            return False
        if listener in readable:
            return True
        if control in readable and not state["control"]:
            state["control"], _ = control.accept()
        elif state["control"] in readable:
            piece = state["control"].recv(65536)
            if not piece:
                report("END control closed")
                return False
            state["pending"] += piece


def serve_connection(peer, control, state):
    conn = peer.conn
    control_conn, pending = state["control"], state["pending"]
    while True:
        state["control"], state["pending"] = control_conn, pending
        timeout = 30.0
        if peer.bell_at is not None:
            timeout = max(0.0, peer.bell_at - time.monotonic())
        sockets = ([] if peer.holding else [conn]) + ([control_conn] if control_conn else [control])
        readable, _, _ = select.select(sockets, [], [], timeout)
        if peer.bell_at is not None and time.monotonic() >= peer.bell_at:
            peer.bell_at = None
            peer.send(bytes([2]))
            continue
        if not readable:
            report("END idle")
            return
        if control in readable:
            control_conn, _ = control.accept()
        if control_conn and control_conn in readable:
            piece = control_conn.recv(65536)
            if not piece:
                # The test is done with this server.
                report("END control closed")
                sys.exit(0)
            pending += piece
            while b"\n" in pending:
                line, pending = pending.split(b"\n", 1)
                if line.strip() in (b"hold", b"release"):
                    peer.holding = line.strip() == b"hold"
                    if peer.holding:
                        report("HOLD")
                    continue
                if line.strip() == b"close":
                    state["control"], state["pending"] = control_conn, pending
                    report("END closed")
                    return
                peer.control(line.decode())
        if conn in readable:
            try:
                peer.fill()
                # The client writes whole messages: the rest of one begun here follows at once.
                while peer.plain:
                    if not peer.message():
                        return
            except (EOFError, ConnectionError, socket.timeout) as error:
                report("END " + str(error))
                return


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--security", type=int, default=1)
    parser.add_argument("--commands", default=",".join(str(n) for n in range(35)))
    parser.add_argument("--flags", type=int, default=0)
    parser.add_argument("--session-select", default=None)
    parser.add_argument("--no-virtual", action="store_true")
    parser.add_argument("--select-status", default="0")
    parser.add_argument("--lock-flags", type=int, default=0)
    parser.add_argument("--display-info", default="1")
    parser.add_argument("--plain", action="store_true")
    parser.add_argument("--size", default="64x48")
    parser.add_argument("--serve", type=int, default=1)
    parser.add_argument("--select-on", default="")
    parser.add_argument("--upload-root", default=None)
    parser.add_argument("--in-session", action="store_true")
    args = parser.parse_args()
    args.command_list = [] if args.commands == "-" else [int(n) for n in args.commands.split(",")]
    args.status_list = [int(n) for n in args.select_status.split(",")]
    args.width, args.height = (int(v) for v in args.size.split("x"))
    args.select_on = [int(n) for n in args.select_on.split(",")] if args.select_on else []
    serve(args)


if __name__ == "__main__":
    main()
