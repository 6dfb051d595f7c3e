"""The server side of whole RDP sessions over TLS, written from MS-RDPBCGR 1.3.1.1, 2.2.1 to 2.2.9,
2.2.10.1 (Save Session Info), 2.2.5.1 (Set Error Info) and 5.5 (automatic reconnection), for
the session's tests: the X.224 confirm selecting TLS, the TLS handshake (Python's ssl as the
server), the MCS connect with one channel id for every static channel the client asks for (joined,
then left silent), the joins, the Client Info read, a licensing error PDU with STATUS_VALID_CLIENT,
and the capability exchange and finalization of rdp_activation_peer; then the session goes on as
the connection's action says.

Usage: rdp_session_peer.py PORT CERT KEY ACTION [ACTION...]
With PORT 0 the peer takes a free port and, once it listens, writes its number and a line end to
the file "port" of its working folder.
The Nth client connection takes the Nth ACTION:
  refuse      close the connection after reading the connection request
  stall       read the connection request and send nothing more, until the client goes
  tls-broken  select TLS, then answer the client's TLS hello with bytes that are no TLS record
  session[,OPTION...]  the whole sequence to the active state, then, in this order:
    security=S    how the X.224 confirm answers the client's offer: tls (the default), rdp (a
                  negotiation response selecting standard RDP security, PROTOCOL_RDP) or bare (a
                  confirm without a negotiation response); without TLS the session runs in the
                  clear, the server security data saying encryption method and level none
    bpp=N         the Demand Active's Bitmap set asks for N bits a pixel (16 by default)
    size=WxH      the desktop size of the Demand Active (1024x768 by default)
    fill          the whole desktop painted quickly for large desktops: the test picture's first
                  band of rows sent again at every band's place (the picture itself is checked at
                  small sizes with picture)
    noise         fast-path output a client passes over: an update of the unknown code 15
                  (MS-RDPBCGR 2.2.9.1.2.1)
    picture       the whole desktop painted at the session's depth with the test picture (below),
                  after a palette update when the depth is 8
    cookie=HEX    a Save Session Info PDU (logon extended info) carrying an auto-reconnect cookie
                  (ARC_SC_PRIVATE_PACKET, logon id 7) with these 16 random bytes
    logon=L       the log-on's outcome told as a server refusing it would, then the MCS Disconnect
                  Provider Ultimatum (rn-user-requested) without a Set Error Info: refused (nothing
                  before the ultimatum, as xrdp does) or error:TYPE:DATA (a Save Session Info PDU,
                  logon extended info with only the Logon Errors field, 2.2.10.1.1.4.1.1: the
                  notification type and data in hex)
    dvc=stray     on the static channel "drdynvc" ([MS-RDPEDYC], drdynvc_pdus): the capabilities
                  (version 1) and, once answered, PDUs a client must drop and survive: DATA,
                  DATA_FIRST and CLOSE for channel 77 that was never created, a create request
                  cut inside its channel id, an empty message and one of command 6 (compressed
                  data); then a create request for channel 3, the display control channel
                  ("Microsoft::Windows::RDS::DisplayControl"), and once answered its close and
                  a DATA PDU for it after the close
    paint         a bitmap update: a 16 x 16 block at (0, 0), 16 bits per pixel
    twice         once the client sent its first input PDU, two fast-path output PDUs back to
                  back, each one bitmap update of the whole desktop in one colour at 16 bits per
                  pixel (5-6-5): 0x3186, then 0xC618
    sound=HZ      on the static channel "rdpsnd" ([MS-RDPEA], rdpsnd_pdus): the server's formats
                  (16-bit stereo PCM at 44100 Hz), and once the client answered them, a training;
                  once confirmed, two seconds of a sine of HZ at half of full scale in 20 wave
                  blocks, each message in chunks of 1600 bytes; once every block is confirmed, a
                  close
    then, once the client sent its first input PDU (fast-path or slow-path), END:
    end=drop      the connection closed with no goodbye (FIN, then the client's bytes are read
                  until it goes)
    end=logoff    Set Error Info with ERRINFO_LOGOFF_BY_USER, then the MCS Disconnect Provider
                  Ultimatum (rn-user-requested), then the client is awaited
    end=WxH[xBPP] Deactivate All, then a new capability exchange and finalization at that size (and
                  depth, 16 by default); with picture the new screen is painted again at the new
                  depth, after a palette update when it is 8 unless palette=before
    palette=before  the palette update goes out before the Deactivate All instead of after the
                  reactivation
    end=dvc-broken  on "drdynvc", a message announced as 40 bytes whose last chunk ends it at 12:
                  the channel's own framing is lost; then the client is awaited
    (no end)      the client is awaited
The test picture: pixel (x, y) is red (4x) % 256, green (5y) % 256, blue (2(x + y)) % 256; at 8
bits a pixel it is index (x + 3y) % 256 of a palette whose entry i is red i, green 255 - i, blue
(7i) % 256. At 15 and 16 bits each channel keeps its top 5 (green 6 at 16) bits.
results.txt gets, per connection: "connection N", then as they happen: "tls" (or "standard
security" or "no negotiation (requested P)", P the protocols of the client's negotiation request,
None without one), "info cookie none"
or "info cookie L VERIFIER" (the logon id, and ok or wrong: HMAC-MD5 keyed with the 16 random
bytes of the cookie this peer sent last, over 32 zero bytes, as enhanced security asks), "active",
"cookie sent", "logon refused", "dvc caps-response V", "dvc strays sent", "dvc create-response ID STATUS",
"painted", "sound formats N" (the formats the client takes), "sound trained", "sound confirmed",
"input", "dropped", "logged off", "reactivated WxH[xBPP]", "pictured again", "dvc broken",
"closed", or
"error TEXT". A connection beyond the actions is
recorded "unexpected N" and closed.
"""
import hashlib
import hmac
import math
import os
import select
import socket
import ssl
import struct
import sys

from drdynvc_pdus import ClientReader, server_pdu
import rdpsnd_pdus
from rdp_activation_peer import data_pdu, demand_active, share_control
from rdp_peer import accept_client, read_exact, read_tpkt, requested_protocols
from rdp_redirect_peer import data_block, mcs_connect_response, x224_data
from rdp_security_peer import blob, license_pdu, results

SEC_INFO_PKT = 0x0040
SHARE_ID = 0x103EA
IO_CHANNEL = 1003
USER_CHANNEL = 1040  # above every static channel (31 at most)
FIRST_CHANNEL = 1004
LOGON_ID = 7
ERRINFO_LOGOFF_BY_USER = 0x0000000C
CHANNEL_FLAG_FIRST, CHANNEL_FLAG_LAST = 0x01, 0x02
DISPLAY_CONTROL = "Microsoft::Windows::RDS::DisplayControl"


class Peer:
    """One client connection: its socket, the cookie last sent and the input read ahead."""

    def __init__(self, conn, cookie):
        self.conn = conn
        self.cookie = cookie
        self.pending = []
        self.channels = []  # the client's static channel names, in the order of their ids

    # Server PDUs: MCS Send Data Indications from the server's channel 1002 to a channel.
    def send_mcs(self, channel, body):
        mcs = bytes([26 << 2]) + struct.pack(">HH", 1002 - 1001, channel) + b"\x70" + struct.pack(">H", 0x8000 | len(body))
        self.conn.sendall(x224_data(mcs + body))

    def send_share(self, body):
        self.send_mcs(IO_CHANNEL, body)

    # One chunk of a static channel message: CHANNEL_PDU_HEADER (total length, flags), the bytes.
    def send_chunk(self, name, data, flags, total):
        channel = FIRST_CHANNEL + self.channels.index(name)
        self.send_mcs(channel, struct.pack("<II", total, flags) + data)

    def send_static(self, name, data):
        self.send_chunk(name, data, CHANNEL_FLAG_FIRST | CHANNEL_FLAG_LAST, len(data))

    def read_static(self, name):
        """The next whole message the client sends on the named static channel; what comes on
        other channels before it is kept for later reads."""
        channel = FIRST_CHANNEL + self.channels.index(name)
        kept = []
        message = b""
        try:
            while True:
                pdu = self.read()
                if pdu is None:
                    raise EOFError("closed while waiting on " + name)
                if pdu[0] != "mcs" or pdu[2] != channel:
                    kept.append(pdu)
                    continue
                (_, flags) = struct.unpack("<II", pdu[3][:8])
                message += pdu[3][8:]
                if flags & CHANNEL_FLAG_LAST:
                    return message
        finally:
            self.pending = kept + self.pending

    # Client PDUs: ("fastpath", BYTES), ("mcs", CHOICE, CHANNEL, BODY), or None when it closed;
    # input read ahead during an activation comes first.
    def read(self):
        return self.pending.pop(0) if self.pending else self.receive()

    def receive(self):
        head = read_exact(self.conn, 2)
        if head is None:
            return None
        if head[0] == 3:
            rest = read_exact(self.conn, 2)
            if rest is None:
                return None
            (length,) = struct.unpack(">H", rest)
            body = read_exact(self.conn, length - 4)
            if body is None:
                return None
            mcs = body[3:]
            choice = mcs[0] >> 2
            if choice != 25:
                return ("mcs", choice, None, mcs)
            (channel,) = struct.unpack(">H", mcs[3:5])
            at = 6
            at += 2 if mcs[at] & 0x80 else 1
            return ("mcs", choice, channel, mcs[at:])
        length = head[1]
        if length & 0x80:
            more = read_exact(self.conn, 1)
            if more is None:
                return None
            length = ((length & 0x7F) << 8) | more[0]
            rest = read_exact(self.conn, length - 3)
        else:
            rest = read_exact(self.conn, length - 2)
        return None if rest is None else ("fastpath", head + rest)

    def read_share(self):
        """The share control type and, for data PDUs, the data PDU type and the body behind its
        share data header, of the client's next PDU on the I/O channel (others are passed)."""
        while True:
            pdu = self.receive()
            if pdu is None:
                return None
            if pdu[0] == "mcs" and pdu[2] == IO_CHANNEL:
                body = pdu[3]
                (pdu_type,) = struct.unpack("<H", body[2:4])
                if pdu_type & 0xF == 7:
                    return (7, body[6 + 8], body[6 + 12:])
                return (pdu_type & 0xF, None, body[6:])
            if pdu[0] == "fastpath":
                # Input before the finalization ends is kept for the session that follows.
                self.pending.append(pdu)


def is_input(share_body):
    (pdu_type,) = struct.unpack("<H", share_body[2:4])
    return pdu_type & 0xF == 7 and share_body[6 + 8] == 28


def client_channels(connect_initial):
    """The channel names of the client's network data (CS_NET) in the GCC user data."""
    at = connect_initial.find(b"Duca")
    if at < 0:
        return []
    at += 4
    at += 2 if connect_initial[at] & 0x80 else 1
    names = []
    while at + 4 <= len(connect_initial):
        kind, length = struct.unpack("<HH", connect_initial[at:at + 4])
        if length < 4:
            break
        if kind == 0xC003:
            (count,) = struct.unpack("<I", connect_initial[at + 4:at + 8])
            for index in range(count):
                start = at + 8 + 12 * index
                names.append(connect_initial[start:start + 8].split(b"\0")[0].decode("ascii", "replace"))
        at += length
    return names


def connect_response(requested, channel_count):
    ids = [FIRST_CHANNEL + index for index in range(channel_count)]
    network = struct.pack("<HH", IO_CHANNEL, channel_count) + b"".join(struct.pack("<H", i) for i in ids)
    if channel_count % 2:
        network += b"\0\0"
    blocks = (data_block(0x0C01, struct.pack("<II", 0x00080004, requested)) +
              data_block(0x0C02, struct.pack("<II", 0, 0)) + data_block(0x0C03, network))
    return mcs_connect_response(blocks)


def read_tpkt_body(conn):
    header = read_exact(conn, 4)
    if header is None or header[0] != 3:
        raise EOFError("closed during the MCS connect")
    (length,) = struct.unpack(">H", header[2:4])
    body = read_exact(conn, length - 4)
    if body is None:
        raise EOFError("closed during the MCS connect")
    return body


def mcs_connect(peer, requested):
    initial = read_tpkt_body(peer.conn)
    names = client_channels(initial[3:])
    peer.channels = names
    response = connect_response(requested, len(names))
    peer.conn.sendall(x224_data(response))
    joins = 0
    # Erect domain and attach user, then the joins of the user channel, 1003 and each channel.
    while joins < 2 + len(names):
        mcs = read_tpkt_body(peer.conn)[3:]
        choice = mcs[0] >> 2
        if choice == 10:
            peer.conn.sendall(x224_data(b"\x2e\x00\x00" + bytes([USER_CHANNEL - 1001])))
        elif choice == 14:
            (channel,) = struct.unpack(">H", mcs[3:5])
            peer.conn.sendall(x224_data(b"\x3e\x00\x00" + bytes([USER_CHANNEL - 1001]) + struct.pack(">HH", channel, channel)))
            joins += 1


def info_cookie(info, last_cookie):
    """What the Client Info's auto-reconnect cookie holds, checked against the last one sent."""
    _, flags, *sizes = struct.unpack("<II5H", info[:18])
    at = 18 + sum(size + 2 for size in sizes)
    if len(info) < at + 2:
        return "info cookie none (no extra info)"
    at += 2  # clientAddressFamily
    for _ in range(2):  # clientAddress, clientDir
        (size,) = struct.unpack("<H", info[at:at + 2])
        at += 2 + size
    at += 172 + 4 + 4  # clientTimeZone, clientSessionId, performanceFlags
    (cookie_length,) = struct.unpack("<H", info[at:at + 2])
    if cookie_length == 0:
        return "info cookie none"
    cb, version, logon = struct.unpack("<III", info[at + 2:at + 14])
    verifier = info[at + 14:at + 30]
    expected = hmac.new(last_cookie, bytes(32), hashlib.md5).digest() if last_cookie else None
    return "info cookie %d %s length %d version %d" % (logon, "ok" if verifier == expected else "wrong", cb, version)


def activate(peer, share_id, width, height, bpp=16):
    """A Demand Active at the size and depth, the client's Confirm Active up to its Font List, and
    the server's finalization PDUs."""
    peer.send_share(demand_active(share_id, width, height, bpp))
    first = peer.read_share()
    if first is None or first[0] != 3:
        raise ValueError("expected a Confirm Active, got %s" % (first,))
    while True:
        got = peer.read_share()
        if got is None:
            raise EOFError("closed during the finalization")
        if got[:2] == (7, 39):
            break
    peer.send_share(data_pdu(share_id, 31, struct.pack("<HH", 1, 1002)))
    peer.send_share(data_pdu(share_id, 20, struct.pack("<HHI", 4, 0, 0)))
    peer.send_share(data_pdu(share_id, 20, struct.pack("<HHI", 2, USER_CHANNEL, 1002)))
    peer.send_share(data_pdu(share_id, 40, struct.pack("<HHHH", 0, 0, 3, 4)))


def save_session_cookie(random_bits):
    cookie = struct.pack("<III", 28, 1, LOGON_ID) + random_bits
    fields = struct.pack("<I", 1) + struct.pack("<I", len(cookie)) + cookie
    extended = struct.pack("<H", 2 + len(fields)) + fields + bytes(570)
    return data_pdu(SHARE_ID, 38, struct.pack("<I", 3) + extended)


def refuse_logon(peer, how):
    if how.startswith("error:"):
        _, kind, data = how.split(":")
        field = struct.pack("<III", 8, int(kind, 16), int(data, 16))
        fields = struct.pack("<I", 2) + field  # LOGON_EX_LOGONERRORS only
        extended = struct.pack("<H", 2 + len(fields)) + fields + bytes(570)
        peer.send_share(data_pdu(SHARE_ID, 38, struct.pack("<I", 3) + extended))
    elif how != "refused":
        raise ValueError("unknown logon " + how)
    peer.conn.sendall(x224_data(bytes([(8 << 2) | (3 >> 1), (3 & 1) << 7])))
    results("logon refused")


def bitmap_update():
    # One uncompressed 16 x 16 rectangle at 16 bits per pixel (5-6-5), rows from the bottom.
    pixels = struct.pack("<H", 0xF800) * (16 * 16)
    rectangle = struct.pack("<9H", 0, 0, 15, 15, 16, 16, 16, 0, len(pixels)) + pixels
    return data_pdu(SHARE_ID, 2, struct.pack("<HH", 1, 1) + rectangle)


def solid_update(width, height, pixel):
    # The whole desktop in one uncompressed rectangle of one 16-bit pixel.
    pixels = struct.pack("<H", pixel) * (width * height)
    rectangle = struct.pack("<9H", 0, 0, width - 1, height - 1, width, height, 16, 0, len(pixels)) + pixels
    return struct.pack("<HH", 1, 1) + rectangle


def dvc_answer(peer):
    lines = ClientReader().pdu(peer.read_static("drdynvc"))
    results("dvc " + lines[0])


def dvc_strays(peer):
    peer.send_static("drdynvc", server_pdu(["caps", "1"]))
    dvc_answer(peer)
    for pdu in (server_pdu(["data", "77", "0102"]), bytes([0x20, 77, 8, 1]), server_pdu(["close", "77"]),
                bytes([0x12, 3, 0]), b"", bytes([0x60, 3, 0])):
        peer.send_static("drdynvc", pdu)
    results("dvc strays sent")
    peer.send_static("drdynvc", server_pdu(["create", "3", DISPLAY_CONTROL]))
    dvc_answer(peer)
    peer.send_static("drdynvc", server_pdu(["close", "3"]))
    peer.send_static("drdynvc", server_pdu(["data", "3", "05000000"]))


def dvc_broken(peer):
    pdu = server_pdu(["data", "3", "010203"])
    peer.send_chunk("drdynvc", pdu, CHANNEL_FLAG_FIRST, 40)
    peer.send_chunk("drdynvc", pdu, CHANNEL_FLAG_LAST, 40)
    results("dvc broken")


def send_sound(peer, data):
    """A message on "rdpsnd" in chunks of 1600 bytes, as a server sends them."""
    for at in range(0, len(data), 1600):
        flags = (CHANNEL_FLAG_FIRST if at == 0 else 0) | (CHANNEL_FLAG_LAST if at + 1600 >= len(data) else 0)
        peer.send_chunk("rdpsnd", data[at:at + 1600], flags, len(data))


def read_sound(peer, wanted):
    """The client's next rdpsnd PDU of the wanted type (others, the quality mode, passed)."""
    while True:
        data = peer.read_static("rdpsnd")
        if data[0] == wanted:
            return data


def tone_blocks(frequency, count, frames):
    """The tone's wave blocks, each of FRAMES stereo frames."""
    blocks = []
    for block in range(count):
        samples = []
        for i in range(frames):
            n = block * frames + i
            value = int(round(16384 * math.sin(2 * math.pi * frequency * n / 44100)))
            samples.append(struct.pack("<hh", value, value))
        blocks.append(b"".join(samples))
    return blocks


def sound_tone(peer, frequency):
    # Made before the first block goes: computed between sends, a block could come later than
    # the client has sound to play on a loaded machine, a gap that is the peer's, not the client's.
    blocks = tone_blocks(frequency, 20, 4410)
    send_sound(peer, rdpsnd_pdus.server_formats([rdpsnd_pdus.PCM_44100_STEREO], 6))
    answer = read_sound(peer, rdpsnd_pdus.SNDC_FORMATS)
    (count,) = struct.unpack_from("<H", answer, 4 + 14)
    results("sound formats %d" % count)
    send_sound(peer, rdpsnd_pdus.training(0x2345, 1024))
    read_sound(peer, rdpsnd_pdus.SNDC_TRAINING)
    results("sound trained")
    for block, samples in enumerate(blocks):
        info, wave = rdpsnd_pdus.wave_pair(block * 100, 0, block, samples)
        send_sound(peer, info)
        send_sound(peer, wave)
    for _ in range(20):
        read_sound(peer, rdpsnd_pdus.SNDC_WAVECONFIRM)
    results("sound confirmed")
    send_sound(peer, rdpsnd_pdus.pdu(rdpsnd_pdus.SNDC_CLOSE, b""))


def picture_pixel(x, y, bpp):
    """The test picture's pixel at (x, y) in the wire's form for that depth."""
    if bpp == 8:
        return bytes([(x + 3 * y) % 256])
    red, green, blue = (4 * x) % 256, (5 * y) % 256, (2 * (x + y)) % 256
    if bpp == 15:
        return struct.pack("<H", (red >> 3) << 10 | (green >> 3) << 5 | blue >> 3)
    if bpp == 16:
        return struct.pack("<H", (red >> 3) << 11 | (green >> 2) << 5 | blue >> 3)
    if bpp == 24:
        return bytes([blue, green, red])
    return bytes([blue, green, red, 0xFF])


def palette_update():
    entries = b"".join(bytes([i, 255 - i, (7 * i) % 256]) for i in range(256))
    return data_pdu(SHARE_ID, 2, struct.pack("<HHI", 2, 0, 256) + entries)


def picture_updates(width, height, bpp):
    """Bitmap updates of the test picture, uncompressed, a band of rows each; rows from the bottom.
    The width is expected to be a multiple of 4, so that no row needs padding."""
    band = max(1, 12000 // (width * ((bpp + 7) // 8)))
    updates = []
    for top in range(0, height, band):
        rows = min(band, height - top)
        pixels = b"".join(picture_pixel(x, y, bpp) for y in reversed(range(top, top + rows)) for x in range(width))
        rectangle = struct.pack("<9H", 0, top, width - 1, top + rows - 1, width, rows, bpp, 0, len(pixels)) + pixels
        updates.append(data_pdu(SHARE_ID, 2, struct.pack("<HH", 1, 1) + rectangle))
    return updates


def fill_updates(width, height, bpp):
    """Bitmap updates covering the desktop with the picture's first band at every band's place,
    made once and sent as often as the desktop needs (a large desktop's picture would take
    minutes to compute)."""
    band = max(1, 12000 // (width * ((bpp + 7) // 8)))
    pixels = b"".join(picture_pixel(x, y, bpp) for y in reversed(range(band)) for x in range(width))
    for top in range(0, height, band):
        rows = min(band, height - top)
        data = pixels[len(pixels) - rows * width * ((bpp + 7) // 8):]
        rectangle = struct.pack("<9H", 0, top, width - 1, top + rows - 1, width, rows, bpp, 0, len(data)) + data
        yield data_pdu(SHARE_ID, 2, struct.pack("<HH", 1, 1) + rectangle)


def fast_path_output(updates):
    """A fast-path output PDU (no encryption) of (update code, data) pairs, unfragmented."""
    body = b"".join(bytes([code]) + struct.pack("<H", len(data)) + data for code, data in updates)
    total = len(body) + 3
    return bytes([0, 0x80 | (total >> 8), total & 0xFF]) + body


def wait_for_input(peer):
    while True:
        pdu = peer.read()
        if pdu is None:
            raise EOFError("closed before any input")
        if pdu[0] == "fastpath" or (pdu[0] == "mcs" and pdu[2] == IO_CHANNEL and is_input(pdu[3])):
            results("input")
            return


def wait_for_close(peer):
    peer.conn.settimeout(None)
    try:
        while peer.conn.recv(4096):
            pass
    except (OSError, ssl.SSLError):
        pass
    results("closed")


def serve_session(peer, request, options, tls):
    security = options.get("security", "tls")
    if security == "tls":
        peer.conn.sendall(confirm(1))
        peer.conn = tls.wrap_socket(peer.conn, server_side=True)
        results("tls")
    elif security == "rdp":
        peer.conn.sendall(confirm(0))
        results("standard security")
    elif security == "bare":
        peer.conn.sendall(bare_confirm())
        results("no negotiation (requested %s)" % requested_protocols(request))
    else:
        raise ValueError("unknown security " + security)
    # The server core data repeats the protocols the request offered.
    mcs_connect(peer, requested_protocols(request) or 0)
    body = peer.read()
    if body is None or body[0] != "mcs":
        raise EOFError("no client info")
    (flags,) = struct.unpack("<H", body[3][:2])
    if not flags & SEC_INFO_PKT:
        raise ValueError("not a client info PDU: flags 0x%04x" % flags)
    results(info_cookie(body[3][4:], peer.cookie))
    peer.send_mcs(IO_CHANNEL, license_pdu(0xFF, struct.pack("<II", 7, 2) + blob(4, b"")))
    width, height = (int(v) for v in options.get("size", "1024x768").split("x"))
    bpp = int(options.get("bpp", "16"))
    activate(peer, SHARE_ID, width, height, bpp)
    results("active")
    if "noise" in options:
        peer.conn.sendall(fast_path_output([(15, b"\0" * 4)]))
        results("noise")
    if "picture" in options:
        if bpp == 8:
            peer.send_share(palette_update())
        for update in picture_updates(width, height, bpp):
            peer.send_share(update)
        results("pictured")
    if "fill" in options:
        for update in fill_updates(width, height, bpp):
            peer.send_share(update)
        results("filled")
    if "cookie" in options:
        peer.cookie = bytes.fromhex(options["cookie"])
        peer.send_share(save_session_cookie(peer.cookie))
        results("cookie sent")
    if "logon" in options:
        refuse_logon(peer, options["logon"])
        wait_for_close(peer)
        return
    if options.get("dvc") == "stray":
        dvc_strays(peer)
    if "paint" in options:
        peer.send_share(bitmap_update())
        results("painted")
    if "sound" in options:
        sound_tone(peer, float(options["sound"]))
    if "twice" in options:
        wait_for_input(peer)
        peer.conn.sendall(fast_path_output([(1, solid_update(width, height, 0x3186))]) +
                          fast_path_output([(1, solid_update(width, height, 0xC618))]))
        results("sent twice")
    end = options.get("end")
    if end:
        wait_for_input(peer)
    if end == "drop":
        peer.conn.shutdown(socket.SHUT_WR)
        results("dropped")
    elif end == "logoff":
        peer.send_share(data_pdu(SHARE_ID, 47, struct.pack("<I", ERRINFO_LOGOFF_BY_USER)))
        # Disconnect Provider Ultimatum, reason rn-user-requested (3).
        peer.conn.sendall(x224_data(bytes([(8 << 2) | (3 >> 1), (3 & 1) << 7])))
        results("logged off")
    elif end == "dvc-broken":
        dvc_broken(peer)
    elif end:
        width, height, *depth = (int(v) for v in end.split("x"))
        bpp = depth[0] if depth else 16
        palette_before = options.get("palette") == "before"
        if palette_before:
            peer.send_share(palette_update())
        peer.send_share(share_control(6, struct.pack("<IH", SHARE_ID, 1) + b"\0"))
        activate(peer, SHARE_ID + 1, width, height, bpp)
        results("reactivated " + end)
        if "picture" in options:
            if bpp == 8 and not palette_before:
                peer.send_share(palette_update())
            for update in picture_updates(width, height, bpp):
                peer.send_share(update)
            results("pictured again")
    wait_for_close(peer)


def confirm(selected):
    negotiation = struct.pack("<BBHI", 2, 0, 8, selected)
    tpdu = bytes([6 + len(negotiation), 0xD0, 0, 0, 0x12, 0x34, 0]) + negotiation
    return struct.pack(">BBH", 3, 0, 4 + len(tpdu)) + tpdu


def bare_confirm():
    tpdu = bytes([6, 0xD0, 0, 0, 0x12, 0x34, 0])
    return struct.pack(">BBH", 3, 0, 4 + len(tpdu)) + tpdu


def serve(peer, action, tls):
    kind, _, rest = action.partition(",")
    options = {}
    for part in rest.split(",") if rest else []:
        name, _, value = part.partition("=")
        options[name] = value
    request = read_tpkt(peer.conn)
    if request is None:
        raise EOFError("no connection request")
    if kind == "refuse":
        return
    if kind == "stall":
        wait_for_close(peer)
        return
    if kind == "tls-broken":
        peer.conn.sendall(confirm(1))
        select.select([peer.conn], [], [], 30)
        peer.conn.sendall(b"HTTP/1.1 400 Bad Request\r\n\r\n")
        wait_for_close(peer)
        return
    serve_session(peer, request, options, tls)


def main():
    port = int(sys.argv[1])
    tls = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
    tls.load_cert_chain(sys.argv[2], sys.argv[3])
    actions = sys.argv[4:]
    listener = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
    listener.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
    listener.bind(("127.0.0.1", port))
    listener.listen(4)
    if port == 0:
        with open("port.tmp", "w") as out:
            out.write("%d\n" % listener.getsockname()[1])
        os.rename("port.tmp", "port")
    index = 0
    cookie = None
    while True:
        conn, _ = accept_client([listener])
        index += 1
        if index > len(actions):
            results("unexpected %d" % index)
            conn.close()
            continue
        results("connection %d" % index)
        conn.settimeout(30)
        peer = Peer(conn, cookie)
        try:
            serve(peer, actions[index - 1], tls)
        except (OSError, EOFError, ValueError, struct.error, ssl.SSLError) as error:
            results("error %s" % error)
        cookie = peer.cookie
        peer.conn.close()


if __name__ == "__main__":
    main()
