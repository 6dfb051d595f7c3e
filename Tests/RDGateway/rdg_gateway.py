#!/usr/bin/env python3
"""A Remote Desktop Gateway over HTTP for the tests, written from the gateway's HTTP transport
protocol description: two HTTPS channels per connection, each authorised with NTLM (gss-ntlmssp
through python-gssapi, with the channel's tls-server-end-point bindings), then the tunnel set-up
packets and data packets relayed to the RDP server the channel create names (loopback only).

    rdg_gateway.py --port P --cert PEM --key KEY --users FILE [--mode MODE] [--status STEP:CODE]

It writes "port" (the number and a line end) into its working directory once it listens, and
"checks.log": one line per fact it checked ("ok ...") or found wrong ("FAIL ...").

Modes: relay (the default: relay to the RDP server), first-200 and first-403 (the first answer of
the out channel), refuse-out (403 to the authorised out request), bare-ntlm (a 401 with a bare
"NTLM"), no-challenge (a 401 offering only "Negotiate"), silent-after-tunnel-create, handshake-12 (a 12-byte handshake response), script (after
the channel response, the data-phase script below instead of a relay), oversized-setup (a
handshake response announcing 2^31 bytes). --status STEP:CODE answers the named step
(handshake, tunnel, authorize, channel) with that status.

The script: a keep-alive (the client's answer is awaited), a service message, a data packet of
"ABCDEFGH" written one byte at a time with pauses, a data packet of length 0, a data packet of
"IJ", and a close channel whose status is given by --close-status (its answer is awaited).

With --rpc the gateway speaks the RPC transport instead (written from MS-RPCH, MS-RPCE and MS-TSGU):
the HTTP transport's first request gets a 404, the RPC_IN_DATA and RPC_OUT_DATA channels are
authorised with NTLM as above, the virtual connection is set up with RTS PDUs (CONN/A1, B1 read;
A3, C2 sent), the bind and auth3 complete a second NTLM context (no bindings) that verifies the
signature of every request, and the TsProxy calls create and authorise a tunnel, create a channel
to the RDP server and set up the receive pipe that carries its bytes back. --rpc-mode MODE:
relay (the default), echo (the channel echoes what the client sends instead of reaching a server;
the proxy acknowledges each request's bytes with a FlowControlAck and pings once), recycle (echo,
and the OUT channel is replaced once 20000 bytes went through it), out-401, out-503 (the OUT
channel's answer), c2-first, bind-nak, fault (CreateTunnel answered with the fault of
--fault-status), nap-denied, long-consent (a consent message of 65537 bytes in the tunnel
response), no-message (a tunnel response without its message part), consent-first (the channel's
answer after a consent message), silent-create-tunnel. A request "ECHO" (any mode) makes the
connection a plain TLS echo, the benchmarks' reference.
"""
import argparse
import base64
import hashlib
import os
import re
import socket
import ssl
import struct
import sys
import threading
import time

ARGS = None
LOG_LOCK = threading.Lock()
TUNNELS = {}
TUNNELS_LOCK = threading.Condition()
GUID = re.compile(r"^\{[0-9A-Fa-f]{8}-[0-9A-Fa-f]{4}-[0-9A-Fa-f]{4}-[0-9A-Fa-f]{4}-[0-9A-Fa-f]{12}\}$")
NTLM_OID = "1.3.6.1.4.1.311.2.2.10"


LOG_FILE = None
LOG_HELD = threading.local()  # .lines: a thread's lines held back until it next waits, or None


def log(line):
    held = getattr(LOG_HELD, "lines", None)
    if held is not None:
        held.append(line)
    else:
        write_log([line])


def write_log(lines):
    # One descriptor for the process; the lines are written through at once, since the tests read
    # the file while the gateway runs.
    global LOG_FILE
    with LOG_LOCK:
        if LOG_FILE is None:
            LOG_FILE = os.open("checks.log", os.O_WRONLY | os.O_CREAT | os.O_APPEND, 0o644)
        os.write(LOG_FILE, "".join(line + "\n" for line in lines).encode())


def hold_log():
    """The calling thread's lines are held back until release_log()."""
    if getattr(LOG_HELD, "lines", None) is None:
        LOG_HELD.lines = []


def release_log():
    held, LOG_HELD.lines = getattr(LOG_HELD, "lines", None), None
    if held:
        write_log(held)


def check(condition, what):
    log(("ok " if condition else "FAIL ") + what)
    return condition


def packet(kind, body=b""):
    return struct.pack("<HHI", kind, 0, 8 + len(body)) + body


class Tunnel:
    def __init__(self):
        self.out = None
        self.out_lock = threading.Lock()
        self.answers = threading.Condition()
        self.received = []  # (type, body) of the client's packets after set-up
        self.server = None
        self.after_answer = None

    def send(self, data):
        with self.out_lock:
            self.out.sendall(data)


def tunnel_for(connection_id):
    with TUNNELS_LOCK:
        return TUNNELS.setdefault(connection_id, Tunnel())


def read_head(conn, buffered):
    while b"\r\n\r\n" not in buffered:
        more = conn.recv(65536)
        if not more:
            return None, buffered
        buffered += more
    head, rest = buffered.split(b"\r\n\r\n", 1)
    lines = head.decode("latin-1").split("\r\n")
    method, target, version = lines[0].split(" ", 2)
    fields = {}
    for line in lines[1:]:
        name, _, value = line.partition(":")
        fields[name.strip().lower()] = value.strip()
    return (method, target, fields), rest


def respond(conn, status, reason, fields=(), body=b""):
    head = "HTTP/1.1 %d %s\r\n" % (status, reason)
    for name, value in fields:
        head += "%s: %s\r\n" % (name, value)
    conn.sendall(head.encode() + b"\r\n" + body)


def bindings():
    with open(ARGS.cert) as f:
        der = ssl.PEM_cert_to_DER_cert(f.read())
    return b"tls-server-end-point:" + hashlib.sha256(der).digest()


def authorise(conn, method, first_fields, buffered, channel):
    """The NTLM exchange of one channel: the first request carries the NEGOTIATE, the 401 the
    CHALLENGE, the second request the AUTHENTICATE. True once the context completed, the bytes
    read behind the second request's head and its fields."""
    import gssapi
    import gssapi.raw as raw
    mech = gssapi.OID.from_int_seq(NTLM_OID)
    creds = gssapi.Credentials(usage="accept", mechs=[mech])
    ctx = gssapi.SecurityContext(creds=creds, usage="accept",
                                 channel_bindings=raw.ChannelBindings(application_data=bindings()))
    auth = first_fields.get("authorization", "")
    check(auth.startswith("NTLM "), channel + " first request carries an NTLM token")
    if channel == "out" and ARGS.mode in ("first-200", "first-403"):
        code = 200 if ARGS.mode == "first-200" else 403
        respond(conn, code, "OK" if code == 200 else "Forbidden", [("Content-Length", "0")])
        return False, buffered, {}
    challenge = ctx.step(base64.b64decode(auth[5:]))
    value = "NTLM " + base64.b64encode(challenge).decode()
    if ARGS.mode in ("bare-ntlm", "no-challenge"):
        value = "NTLM" if ARGS.mode == "bare-ntlm" else "Negotiate"

    respond(conn, 401, "Unauthorized", [("WWW-Authenticate", value), ("Content-Length", "0")])
    request, buffered = read_head(conn, buffered)
    if request is None:
        return False, buffered, {}
    check(request[0] == method, channel + " second request is " + method)
    auth = request[2].get("authorization", "")
    try:
        ctx.step(base64.b64decode(auth[5:]))
    except Exception as error:
        check(False, channel + " authenticate accepted: " + " ".join(str(error).split()))
        respond(conn, 401, "Unauthorized", [("Content-Length", "0")])
        return False, buffered, {}
    check(ctx.complete, channel + " NTLM with channel bindings complete")
    return True, buffered, request[2]


def read_chunk(conn, buffered):
    while b"\r\n" not in buffered:
        more = conn.recv(65536)
        if not more:
            return None, buffered
        buffered += more
    line, buffered = buffered.split(b"\r\n", 1)
    text = line.decode("latin-1")
    if not re.fullmatch(r"[0-9A-F]+", text):
        check(False, "chunk size %r is upper-case hexadecimal" % text)
        return None, buffered
    size = int(text, 16)
    while len(buffered) < size + 2:
        more = conn.recv(65536)
        if not more:
            return None, buffered
        buffered += more
    data, trailer, buffered = buffered[:size], buffered[size:size + 2], buffered[size + 2:]
    if trailer != b"\r\n" or len(data) < 8 or struct.unpack_from("<I", data, 4)[0] != size:
        check(False, "chunk of %d bytes holds one whole packet" % size)
        return None, buffered
    return data, buffered


def status_for(step):
    if ARGS.status and ARGS.status.split(":")[0] == step:
        return int(ARGS.status.split(":")[1], 0)
    return 0


def relay_from_server(tunnel):
    while True:
        try:
            data = tunnel.server.recv(16000)
        except OSError:
            data = b""
        if not data:
            break
        tunnel.send(packet(0x0A, struct.pack("<H", len(data)) + data))


def run_script(tunnel):
    tunnel.send(packet(0x0D))
    wait_for(tunnel, 0x0D)
    tunnel.send(packet(0x0B, b"\x01\x00hello"))
    data = packet(0x0A, struct.pack("<H", 8) + b"ABCDEFGH")
    # Pauses long enough that a client slowed by a busy machine still reads the packet in pieces.
    for i in range(len(data)):
        tunnel.send(data[i:i + 1])
        time.sleep(0.05)
    tunnel.send(packet(0x0A, struct.pack("<H", 0)))
    tunnel.send(packet(0x0A, struct.pack("<H", 2) + b"IJ"))
    wait_for(tunnel, 0x0A)  # the client's data, written after it read the above
    tunnel.send(packet(0x10, struct.pack("<I", ARGS.close_status)))
    wait_for(tunnel, 0x11)


def wait_for(tunnel, kind):
    with tunnel.answers:
        ok = tunnel.answers.wait_for(lambda: any(k == kind for k, _ in tunnel.received), timeout=20)
    check(ok, "client answered with packet type 0x%02X" % kind)


def setup_packet(tunnel, kind, body):
    """The answer to one set-up packet, or None to say nothing."""
    if kind == 0x01:
        check(body == struct.pack("<BBHH", 1, 0, 0, 0), "handshake request fields")
        if ARGS.mode == "handshake-12":
            return packet(0x02, struct.pack("<I", status_for("handshake")))
        if ARGS.mode == "oversized-setup":
            return struct.pack("<HHI", 0x02, 0, 0x80000000) + bytes(8)
        return packet(0x02, struct.pack("<IBBHH", status_for("handshake"), 1, 0, 0, 0))
    if kind == 0x04:
        check(body == struct.pack("<IHH", 1, 0, 0), "tunnel create fields")
        if ARGS.mode == "silent-after-tunnel-create":
            return None
        return packet(0x05, struct.pack("<HIHH", 5, status_for("tunnel"), 0, 0))
    if kind == 0x06:
        fields, length = struct.unpack_from("<HH", body)
        name = body[4:4 + length].decode("utf-16-le")
        check(fields == 0 and length == len(body) - 4 and name, "tunnel authorisation carries the client name")
        log("client-name " + name)
        return packet(0x07, struct.pack("<IHH", status_for("authorize"), 0, 0))
    if kind == 0x08:
        resources, alternates, port, protocol, length = struct.unpack_from("<BBHHH", body)
        raw_host = body[8:8 + length]
        terminated = length == len(body) - 8 and raw_host.endswith(b"\x00\x00")
        host = raw_host.decode("utf-16-le").rstrip("\x00")
        check(resources == 1 and alternates == 0 and protocol == 3 and terminated,
              "channel create names the host in UTF-16 with its terminator")
        log("channel-create %s %d" % (host, port))
        status = status_for("channel")
        if status == 0 and ARGS.mode == "relay":
            if not check(host in ("127.0.0.1", "localhost"), "the server is on loopback"):
                return packet(0x09, struct.pack("<IHH", 0x800759DA, 0, 0))
            tunnel.server = socket.create_connection((host, port), timeout=10)
            tunnel.server.settimeout(None)
            threading.Thread(target=relay_from_server, args=(tunnel,), daemon=True).start()
        if status == 0 and ARGS.mode == "script":
            # The script starts once the channel response is out, in the data phase.
            tunnel.after_answer = threading.Thread(target=run_script, args=(tunnel,), daemon=True)
        return packet(0x09, struct.pack("<IHH", status, 0, 0))
    return None


def in_channel(conn, tunnel, buffered):
    request, buffered = read_head(conn, buffered)
    if request is None:
        return
    fields = request[2]
    check(fields.get("transfer-encoding") == "chunked" and "authorization" not in fields,
          "in channel final request is chunked without Authorization")
    while True:
        data, buffered = read_chunk(conn, buffered)
        if data is None:
            break
        kind = struct.unpack_from("<H", data)[0]
        body = data[8:]
        if kind == 0x0A:
            length = struct.unpack_from("<H", body)[0]
            if tunnel.server:
                tunnel.server.sendall(body[2:2 + length])
        answer = setup_packet(tunnel, kind, body) if kind in (0x01, 0x04, 0x06, 0x08) else None
        with tunnel.answers:
            tunnel.received.append((kind, body))
            tunnel.answers.notify_all()
        if answer:
            tunnel.send(answer)
        if tunnel.after_answer:
            tunnel.after_answer.start()
            tunnel.after_answer = None
    if tunnel.server:
        tunnel.server.close()


def serve(raw_conn, context):
    try:
        conn = context.wrap_socket(raw_conn, server_side=True)
    except (ssl.SSLError, OSError):
        raw_conn.close()
        return
    try:
        request, buffered = read_head(conn, b"")
        if request is None:
            return
        method, target, fields = request
        if method == "ECHO":
            # The benchmarks' reference: TLS straight to this process, every byte sent back.
            conn.sendall(buffered)
            while True:
                data = conn.recv(65536)
                if not data:
                    break
                conn.sendall(data)
            return
        if method.startswith("RPC_"):
            rpc_serve(conn, method, target, fields, buffered)
            return
        if ARGS.rpc:
            respond(conn, 404, "Not Found", [("Content-Length", "0")])
            return
        channel = "out" if method == "RDG_OUT_DATA" else "in"
        check(method in ("RDG_OUT_DATA", "RDG_IN_DATA") and target == "/remoteDesktopGateway/",
              channel + " request line")
        connection_id = fields.get("rdg-connection-id", "")
        check(GUID.match(connection_id) is not None, "RDG-Connection-Id carries a braced GUID")
        done, buffered, _ = authorise(conn, method, fields, buffered, channel)
        if not done:
            return
        tunnel = tunnel_for(connection_id)
        if channel == "out":
            if ARGS.mode == "refuse-out":
                respond(conn, 403, "Forbidden", [("Content-Length", "0")])
                return
            respond(conn, 200, "OK", [("Content-Type", "application/octet-stream")])
            with TUNNELS_LOCK:
                tunnel.out = conn
                TUNNELS_LOCK.notify_all()
            # The out channel stays open; its bytes are written by the in channel's thread.
            while conn.recv(65536):
                pass
        else:
            respond(conn, 200, "OK", [("Content-Length", "0")])
            with TUNNELS_LOCK:
                TUNNELS_LOCK.wait_for(lambda: tunnel.out is not None, timeout=20)
            in_channel(conn, tunnel, buffered)
    except (OSError, ssl.SSLError, ValueError, struct.error) as error:
        log("closed " + " ".join(str(error).split()))
    finally:
        conn.close()


# ---- The RPC transport ------------------------------------------------------------------------

RPC_URI = "/rpc/rpcproxy.dll?localhost:3388"
RESOURCE = "ResourceTypeUuid=44e265dd-7daf-42cd-8560-3cdb6e7a2729"
SESSION = RESOURCE + ", SessionId=fbd9c34f-397d-471d-a109-1b08cc554624"
TSPROXY = bytes.fromhex("dd65e244af7dcd4285603cdb6e7a2729") + struct.pack("<HH", 1, 3)
NDR = bytes.fromhex("045d888aeb1cc9119fe808002b104860") + struct.pack("<I", 2)
PROXY_MAX_XMIT = 5840
PROXY_MAX_RECV = 4088
CONNECTIONS = {}
CONNECTIONS_LOCK = threading.Condition()
RTS_TYPES_BODY = {0: 4, 1: 24, 2: 4, 3: 16, 4: 4, 5: 4, 6: 4, 7: 0, 9: 0, 10: 0, 12: 16, 13: 4, 14: 4}


def mic(ctx, data):
    # The raw call: the high-level one checks its arguments in Python at every use, which costs
    # more than the signature.
    return gssapi_raw().get_mic(ctx, data)


def verify_mic(ctx, data, signature):
    gssapi_raw().verify_mic(ctx, data, signature)


def gssapi_raw():
    global GSSAPI_RAW
    if GSSAPI_RAW is None:
        import gssapi.raw
        GSSAPI_RAW = gssapi.raw
    return GSSAPI_RAW


GSSAPI_RAW = None


def rpc_mode(*names):
    return ARGS.rpc_mode in names


def rts(flags, *commands):
    body = b"".join(commands)
    return struct.pack("<BBBB4sHHIHH", 5, 0, 20, 3, b"\x10\0\0\0", 20 + len(body), 0, 0, flags,
                       len(commands)) + body


def cmd(kind, payload=b""):
    return struct.pack("<I", kind) + payload


def u32cmd(kind, value):
    return cmd(kind, struct.pack("<I", value))


def parse_rts(pdu):
    """(flags, [(type, body)]) of an RTS PDU, or None when it is not one or runs past its length."""
    if len(pdu) < 20 or pdu[2] != 20:
        return None
    flags, count = struct.unpack_from("<HH", pdu, 16)
    pos, commands = 20, []
    for _ in range(count):
        if pos + 4 > len(pdu):
            return None
        kind = struct.unpack_from("<I", pdu, pos)[0]
        size = RTS_TYPES_BODY.get(kind)
        if size is None or pos + 4 + size > len(pdu):
            return None
        commands.append((kind, pdu[pos + 4:pos + 4 + size]))
        pos += 4 + size
    return flags, commands


def recv_exact(conn, buffered, size):
    while len(buffered) < size:
        more = conn.recv(65536)
        if not more:
            return None, buffered
        buffered += more
    return buffered[:size], buffered[size:]


def whole_pdu(buffered):
    return len(buffered) >= 16 and len(buffered) >= struct.unpack_from("<H", buffered, 8)[0]


def read_pdu(conn, buffered):
    header, buffered = recv_exact(conn, buffered, 16)
    if header is None:
        return None, buffered
    length = struct.unpack_from("<H", header, 8)[0]
    if length < 16:
        return None, buffered
    rest, buffered = recv_exact(conn, buffered, length - 16)
    if rest is None:
        return None, buffered
    return header + rest, buffered


class OutChannel:
    def __init__(self, conn, cookie):
        self.conn = conn
        self.cookie = cookie
        self.sent_responses = 0  # bytes of response PDUs written to it


class Connection:
    """One virtual connection: its channels, the bound security context and the tunnel."""

    def __init__(self, cookie):
        self.cookie = cookie
        self.lock = threading.RLock()  # serialises writes on the OUT channel and the context's use
        self.events = threading.Condition()
        self.out = None
        self.channels = {}  # cookie -> OutChannel
        self.in_cookie = None
        self.successor = None
        self.successor_c1 = False
        self.a7 = False
        self.ctx = None
        self.pipe_call = None
        self.pending_message_call = None
        self.server = None
        self.requests_received = 0
        self.data_calls = 0  # TsProxySendToServer calls
        self.last_ack = 0
        self.pinged = False
        self.ping_answered = False
        self.recycled = False
        self.recycling = False
        self.held = []  # echoed data held back while the OUT channel is replaced
        self.echoed = 0
        self.tunnel = b"\0" * 4 + os.urandom(16)
        self.channel = b"\0" * 4 + os.urandom(16)
        self.corked = False
        self.pending = []  # (OUT channel, bytes) written while corked, in their order

    def write(self, data, response=False):
        with self.lock:
            self.send_on(self.out, data)
            if response:
                self.out.sent_responses += len(data)

    def send_on(self, channel, data):
        """Writes to one OUT channel. While the IN channel's thread works through the PDUs it
        already read, the writes are gathered and go out together before it waits for more, as
        one TLS record rather than one for each PDU."""
        with self.lock:
            if self.corked:
                self.pending.append((channel, data))
            else:
                channel.conn.sendall(data)

    def cork(self):
        """Called by the IN channel's thread, whose log lines are held back as well."""
        hold_log()
        with self.lock:
            self.corked = True

    def flush(self):
        try:
            with self.lock:
                self.corked = False
                pending, self.pending = self.pending, []
                while pending:
                    channel = pending[0][0]
                    count = next((i for i, (c, _) in enumerate(pending) if c is not channel), len(pending))
                    channel.conn.sendall(b"".join(data for _, data in pending[:count]))
                    pending = pending[count:]
        finally:
            release_log()

    def signed_response(self, call_id, stub, flags=3):
        with self.lock:
            offset = 24 + len(stub)
            pad = (4 - offset % 4) % 4
            length = offset + pad + 8 + 16
            head = struct.pack("<BBBB4sHHIIHBB", 5, 0, 2, flags, b"\x10\0\0\0", length, 16, call_id,
                               len(stub), 0, 0, 0)
            data = head + stub + b"\0" * pad + struct.pack("<BBBBI", 0x0A, 5, pad, 0, 0)
            pdu = data + mic(self.ctx, data)
            self.send_on(self.out, pdu)
            self.out.sent_responses += len(pdu)

    def pipe(self, data, first):
        """The server's bytes as fragments of the receive pipe's response."""
        most = PROXY_MAX_XMIT - 24 - 8 - 16 - 4
        while data:
            piece, data = data[:most], data[most:]
            self.signed_response(self.pipe_call, piece, 1 if first else 0)
            first = False
        return first


def connection_for(cookie, create):
    with CONNECTIONS_LOCK:
        if create:
            CONNECTIONS[cookie] = Connection(cookie)
            CONNECTIONS_LOCK.notify_all()
        else:
            CONNECTIONS_LOCK.wait_for(lambda: cookie in CONNECTIONS, timeout=20)
        return CONNECTIONS.get(cookie)


def rpc_serve(conn, method, target, fields, buffered):
    channel = "rpc-out" if method == "RPC_OUT_DATA" else "rpc-in"
    conn.setsockopt(socket.IPPROTO_TCP, socket.TCP_NODELAY, 1)
    check(target == RPC_URI and fields.get("user-agent") == "MSRPC" and fields.get("accept") == "application/rpc",
          channel + " request line and fields")
    check(fields.get("pragma") == (SESSION if channel == "rpc-out" else RESOURCE), channel + " pragma")
    check("rdg-connection-id" not in fields and "transfer-encoding" not in fields,
          channel + " has no RDG-Connection-Id and no Transfer-Encoding")
    check(fields.get("content-length") == "0", channel + " first request announces no body")
    done, buffered, final = authorise(conn, method, fields, buffered, channel)
    if not done:
        return
    length = final.get("content-length")
    if channel == "rpc-in":
        check(length == "1073741824", "rpc-in final request announces 1073741824 bytes")
        rpc_in_channel(conn, buffered)
    else:
        check(length in ("76", "120"), "rpc-out final request announces %s bytes" % length)
        log("rpc-out-length " + str(length))
        if length == "120":
            rpc_replacement_channel(conn, buffered)
        else:
            rpc_out_channel(conn, buffered)


def rpc_out_channel(conn, buffered):
    pdu, buffered = recv_exact(conn, buffered, 76)
    parsed = parse_rts(pdu) if pdu else None
    kinds = [k for k, _ in parsed[1]] if parsed else []
    if not check(parsed is not None and parsed[0] == 0 and kinds == [6, 3, 3, 0] and
                 struct.unpack("<I", parsed[1][3][1])[0] == 65536, "CONN/A1 read"):
        return
    vc = connection_for(parsed[1][1][1], True)
    vc.out = OutChannel(conn, parsed[1][2][1])
    vc.channels[vc.out.cookie] = vc.out
    with vc.events:
        got_b1 = vc.events.wait_for(lambda: vc.in_cookie is not None, timeout=20)
    if not check(got_b1, "CONN/B1 arrived on the IN channel"):
        return
    if rpc_mode("out-401"):
        respond(conn, 401, "Unauthorized", [("Content-Length", "0")])
        return
    if rpc_mode("out-503"):
        respond(conn, 503, "Service Unavailable", [("Content-Length", "0")])
        return
    head = "HTTP/1.1 200 Success\r\nContent-Type: application/rpc\r\n\r\n".encode()
    a3 = rts(0, u32cmd(2, 120000))
    c2 = rts(0, u32cmd(6, 1), u32cmd(0, 65536), u32cmd(2, 120000))
    vc.write(head + (c2 + a3 if rpc_mode("c2-first") else a3 + c2))
    drain(conn)


def drain(conn):
    try:
        while conn.recv(65536):
            pass
    except OSError:
        pass


def rpc_replacement_channel(conn, buffered):
    pdu, buffered = recv_exact(conn, buffered, 96)
    parsed = parse_rts(pdu) if pdu else None
    kinds = [k for k, _ in parsed[1]] if parsed else []
    if not check(parsed is not None and parsed[0] == 4 and kinds == [6, 3, 3, 3, 0], "OUT_R1/A3 read"):
        return
    vc = connection_for(parsed[1][1][1], False)
    if not check(vc is not None and parsed[1][2][1] == vc.out.cookie, "OUT_R1/A3 names the connection and the old channel"):
        return
    conn.sendall("HTTP/1.1 200 Success\r\nContent-Type: application/rpc\r\n\r\n".encode())
    with vc.events:
        vc.successor = OutChannel(conn, parsed[1][3][1])
        vc.channels[vc.successor.cookie] = vc.successor
        vc.events.notify_all()
    pdu, buffered = recv_exact(conn, buffered, 24)
    parsed = parse_rts(pdu) if pdu else None
    check(parsed is not None and parsed[0] == 1 and [k for k, _ in parsed[1]] == [7], "OUT_R2/C1 read")
    with vc.events:
        vc.successor_c1 = True
        vc.events.notify_all()
    drain(conn)


def recycle(vc):
    """Replaces the OUT channel: A2 on the old one, the successor's A3, A6, C1 and A7, then B3.
    The pipe's bytes echoed meanwhile are held back and go out on the successor."""
    with vc.lock:
        vc.recycling = True
        vc.write(rts(4, u32cmd(13, 0)))
    with vc.events:
        ok = vc.events.wait_for(lambda: vc.successor is not None, timeout=20)
    if not check(ok, "a replacement OUT channel connected"):
        return
    vc.write(rts(0, u32cmd(13, 0), cmd(10)))
    with vc.events:
        ok = vc.events.wait_for(lambda: vc.successor_c1 and vc.a7, timeout=20)
    if not check(ok, "OUT_R2/C1 and OUT_R2/A7 arrived"):
        return
    with vc.lock:
        vc.send_on(vc.out, rts(0x20, cmd(10)))
        vc.out = vc.successor
        vc.recycling = False
        log("ok OUT channel recycled")
        for data in vc.held:
            echo(vc, data)
        vc.held = []


def rpc_in_channel(conn, buffered):
    pdu, buffered = recv_exact(conn, buffered, 104)
    parsed = parse_rts(pdu) if pdu else None
    kinds = [k for k, _ in parsed[1]] if parsed else []
    if not check(parsed is not None and parsed[0] == 0 and kinds == [6, 3, 3, 4, 5, 12] and
                 struct.unpack("<I", parsed[1][3][1])[0] == 0x40000000 and
                 struct.unpack("<I", parsed[1][4][1])[0] == 300000, "CONN/B1 read"):
        return
    vc = connection_for(parsed[1][1][1], False)
    if not check(vc is not None, "CONN/B1 names the connection of CONN/A1"):
        return
    with vc.events:
        vc.in_cookie = parsed[1][2][1]
        vc.events.notify_all()
    try:
        while True:
            if not whole_pdu(buffered):
                vc.flush()
            pdu, buffered = read_pdu(conn, buffered)
            if pdu is None:
                break
            vc.cork()
            if not rpc_in_pdu(vc, pdu):
                break
    finally:
        vc.flush()
    if vc.server:
        vc.server.close()


def rpc_in_pdu(vc, pdu):
    kind = pdu[2]
    if kind == 11:
        return rpc_bind(vc, pdu)
    if kind == 16:
        return rpc_auth3(vc, pdu)
    if kind == 20:
        return rpc_in_rts(vc, pdu)
    if kind == 0:
        return rpc_request(vc, pdu)
    check(False, "PDU type %d expected on the IN channel" % kind)
    return False


def auth_token(pdu):
    auth_length = struct.unpack_from("<H", pdu, 10)[0]
    trailer = pdu[len(pdu) - auth_length - 8:len(pdu) - auth_length]
    return trailer, pdu[len(pdu) - auth_length:]


def rpc_bind(vc, pdu):
    import gssapi
    flags, call_id = pdu[3], struct.unpack_from("<I", pdu, 12)[0]
    contexts = pdu[24]
    check(flags == 0x17 and call_id == 2 and contexts == 2 and pdu[32:52] == TSPROXY and pdu[52:72] == NDR,
          "bind names TsProxy 1.3 over NDR")
    trailer, token = auth_token(pdu)
    check(trailer[0] == 0x0A and trailer[1] == 5, "bind's security trailer is NTLM, packet privacy")
    if rpc_mode("bind-nak"):
        vc.write(struct.pack("<BBBB4sHHIHBBB", 5, 0, 13, 3, b"\x10\0\0\0", 21, 0, call_id, 0, 1, 5, 0))
        return True
    mech = gssapi.OID.from_int_seq(NTLM_OID)
    creds = gssapi.Credentials(usage="accept", mechs=[mech])
    vc.ctx = gssapi.SecurityContext(creds=creds, usage="accept")
    challenge = vc.ctx.step(token)
    body = struct.pack("<HHI", PROXY_MAX_XMIT, PROXY_MAX_RECV, 0x1234)
    body += struct.pack("<H", 0) + b"\0\0"  # secondary address, aligned
    body += struct.pack("<BBH", 2, 0, 0) + struct.pack("<HH", 0, 0) + NDR + struct.pack("<HH", 3, 3) + bytes(20)
    pad = (4 - (16 + len(body)) % 4) % 4
    body += b"\0" * pad + struct.pack("<BBBBI", 0x0A, 5, pad, 0, 0)
    length = 16 + len(body) + len(challenge)
    vc.write(struct.pack("<BBBB4sHHI", 5, 0, 12, 3, b"\x10\0\0\0", length, len(challenge), call_id) + body +
             challenge)
    return True


def rpc_auth3(vc, pdu):
    trailer, token = auth_token(pdu)
    try:
        vc.ctx.step(token)
    except Exception as error:
        check(False, "auth3 accepted: " + " ".join(str(error).split()))
        return False
    check(pdu[3] == 0x13 and vc.ctx.complete, "bind and auth3 complete the NTLM context")
    return True


def rpc_in_rts(vc, pdu):
    parsed = parse_rts(pdu)
    if not check(parsed is not None, "RTS PDU on the IN channel is well formed"):
        return False
    flags, commands = parsed
    kinds = [k for k, _ in commands]
    if flags == 2 and kinds == [13, 1]:
        destination = struct.unpack("<I", commands[0][1])[0]
        received, window = struct.unpack_from("<II", commands[1][1])
        cookie = commands[1][1][8:24]
        with vc.lock:
            acknowledged = vc.channels.get(cookie)
            sent = acknowledged.sent_responses if acknowledged else 0
        check(destination == 3 and window == 65536 and acknowledged is not None and 32768 < received <= sent,
              "flow-control acknowledgement to the OUT proxy")
        log("flow-ack %d" % received)
    elif flags == 1 and not commands:
        with vc.events:
            vc.ping_answered = True
            vc.events.notify_all()
        log("ok ping answered")
    elif kinds == [13, 3, 6]:
        check(vc.successor is not None and commands[1][1] == vc.successor.cookie and
              struct.unpack("<I", commands[0][1])[0] == 2, "OUT_R2/A7 names the new OUT channel")
        with vc.events:
            vc.a7 = True
            vc.events.notify_all()
    else:
        check(False, "known RTS PDU on the IN channel (flags 0x%x, commands %r)" % (flags, kinds))
    return True


def rpc_request(vc, pdu):
    length, auth_length, call_id = struct.unpack_from("<HHI", pdu, 8)
    opnum = struct.unpack_from("<H", pdu, 22)[0]
    data, signature = pdu[:length - auth_length], pdu[length - auth_length:]
    pad = pdu[length - auth_length - 6]
    stub = pdu[24:length - auth_length - 8 - pad]
    vc.requests_received += len(pdu)
    if length > PROXY_MAX_RECV:
        check(False, "request of %d bytes fits the fragment size %d" % (length, PROXY_MAX_RECV))
    try:
        with vc.lock:
            verify_mic(vc.ctx, data, signature)
    except Exception as error:
        check(False, "request signature of call %d: %s" % (call_id, " ".join(str(error).split())))
        return False
    if (pdu[3] & 3) != 3 or struct.unpack_from("<I", pdu, 16)[0] != len(stub):
        check(False, "request is one whole fragment with its allocation hint")
    handler = TS_PROXY_CALLS.get(opnum)
    if handler is None:
        check(False, "known opnum %d" % opnum)
        return False
    if opnum != 9 or not vc.data_calls:
        log("call %d opnum %d" % (call_id, opnum))  # of the data calls only the first
    vc.data_calls += opnum == 9
    return handler(vc, call_id, stub)


def utf16z(text):
    return (text + "\0").encode("utf-16-le")


def string_message(text, length=None):
    encoded = text.encode("utf-16-le")
    count = len(text)
    return (struct.pack("<IIII", 0, 0, len(encoded) if length is None else length, 0x00020014) +
            struct.pack("<III", count, 0, count) + encoded)


def align(data, to):
    return data + b"\0" * ((to - len(data) % to) % to)


def ts_create_tunnel(vc, call_id, stub):
    expected = struct.pack("<IIIHHIIHHHHIIII", 0x5643, 0x5643, 0x00020000, 0x5452, 0x5643, 0x00020004, 1, 1, 1, 0,
                           0, 1, 1, 1, 0x1F)
    check(len(stub) == 108 and stub[:48] == expected, "TsProxyCreateTunnel asks for the NAP capabilities")
    if rpc_mode("silent-create-tunnel"):
        return True
    if rpc_mode("fault"):
        vc.write(struct.pack("<BBBB4sHHIIHBBII", 5, 0, 3, 3, b"\x10\0\0\0", 32, 0, call_id, 0, 0, 0, 0,
                             ARGS.fault_status, 0))
        return True
    message_type = 0 if rpc_mode("no-message") else (1 if rpc_mode("long-consent") else 2)
    b = struct.pack("<IIII", 0x00020000, 0x4350, 0x4350, 0x00020004)
    b += struct.pack("<III", 0, 0, 0) + os.urandom(16)  # flags, no certificate chain, nonce
    if message_type:
        b += struct.pack("<I", 0x00020008)
        b += struct.pack("<IIIII", 0, message_type, 1, message_type, 0x0002000C)
    else:
        b += struct.pack("<II", 0x00020010, 0)  # no message response: its pointer is null
    b += struct.pack("<HHIIHHH", 0x5452, 0x5643, 0x00020010, 1, 1, 1, 0)
    b = align(b, 4) + struct.pack("<IIII", 1, 1, 1, 0x1F)
    if message_type:
        b += string_message("Welcome" if message_type == 2 else "Consent", 65537 if rpc_mode("long-consent") else None)
    b = align(b, 4) + vc.tunnel + struct.pack("<II", 7, 0)
    vc.signed_response(call_id, b)
    return True


def ts_authorize_tunnel(vc, call_id, stub):
    ok = stub[:20] == vc.tunnel and struct.unpack_from("<III", stub, 20) == (0x5152, 0x5152, 0x00020000)
    count = struct.unpack_from("<I", stub, 40)[0]
    name = stub[64:64 + 2 * count]
    check(ok and name.endswith(b"\0\0") and struct.unpack_from("<I", stub, 60)[0] == count,
          "TsProxyAuthorizeTunnel names this computer")
    log("machine-name " + name.decode("utf-16-le").rstrip("\0"))
    if rpc_mode("nap-denied"):
        vc.signed_response(call_id, struct.pack("<II", 0, 0x800759DB))
        return True
    b = struct.pack("<IIIIIIII", 0x00020000, 0x5052, 0x5052, 0x00020004, 0x5152, 0, 0x00020008, 0)
    b += bytes(32) + struct.pack("<I", 0) + struct.pack("<I", 0)
    vc.signed_response(call_id, b)
    return True


def message_packet(kind, text):
    encoded = text.encode("utf-16-le")
    b = struct.pack("<IIIIIIIII", 0x00020000, 0x4750, 0x4750, 0x00020004, 1, kind, 1, kind, 0x00020008)
    b += struct.pack("<IIII", 0, 0, len(encoded), 0x0002000C) + struct.pack("<III", len(text), 0, len(text))
    return align(b + encoded, 4) + struct.pack("<I", 0)


def ts_make_tunnel_call(vc, call_id, stub):
    procedure = struct.unpack_from("<I", stub, 20)[0]
    check(stub[:20] == vc.tunnel and len(stub) == 40 and
          struct.unpack_from("<IIII", stub, 24) == (0x4752, 0x4752, 0x00020000, 1),
          "TsProxyMakeTunnelCall fields")
    log("make-tunnel-call %d" % procedure)
    if procedure == 1:
        vc.pending_message_call = call_id
    else:
        vc.signed_response(call_id, struct.pack("<I", 0))
    return True


def ts_create_channel(vc, call_id, stub):
    maximum, offset, count = struct.unpack_from("<III", stub, 48)
    host_raw = stub[60:60 + 2 * count]
    protocol, port = struct.unpack_from("<HH", stub, 36)
    check(stub[:20] == vc.tunnel and len(stub) == 60 + 2 * count and host_raw.endswith(b"\0\0") and protocol == 3
          and maximum == count and offset == 0,
          "TsProxyCreateChannel names the server in UTF-16 with its terminator")
    host = host_raw.decode("utf-16-le").rstrip("\0")
    log("rpc-channel-create %s %d" % (host, port))
    if rpc_mode("relay"):
        if not check(host in ("127.0.0.1", "localhost"), "the server is on loopback"):
            return False
        vc.server = socket.create_connection((host, port), timeout=10)
        vc.server.settimeout(None)
    if rpc_mode("consent-first") and vc.pending_message_call is not None:
        vc.signed_response(vc.pending_message_call, message_packet(1, "Please agree"))
    vc.signed_response(call_id, vc.channel + struct.pack("<II", 3, 0))
    return True


def ts_close(vc, call_id, stub):
    check(stub in (vc.channel, vc.tunnel), "close names the channel or the tunnel")
    log("close %s" % ("channel" if stub == vc.channel else "tunnel"))
    if stub == vc.channel and vc.server:
        vc.server.close()
    vc.signed_response(call_id, stub + struct.pack("<I", 0))
    return True


def ts_setup_pipe(vc, call_id, stub):
    check(stub == vc.channel, "TsProxySetupReceivePipe names the channel")
    vc.pipe_call = call_id
    if vc.server:
        threading.Thread(target=relay_pipe, args=(vc,), daemon=True).start()
    elif rpc_mode("echo", "recycle"):
        vc.write(rts(1))  # a ping, answered on the IN channel
    return True


def relay_pipe(vc):
    first = True
    while True:
        try:
            data = vc.server.recv(16000)
        except OSError:
            data = b""
        if not data:
            break
        first = vc.pipe(data, first)
    try:
        vc.signed_response(vc.pipe_call, struct.pack("<I", 0), 2)
    except OSError:
        pass


def ts_send_to_server(vc, call_id, stub):
    total, buffers, length = struct.unpack_from(">III", stub, 20)
    data = stub[32:]
    if not (stub[:20] == vc.channel and buffers == 1 and length == len(data) and total == length + 4):
        check(False, "TsProxySendToServer carries one buffer of its length")
        return False
    vc.signed_response(call_id, struct.pack("<I", 0))
    if vc.server:
        vc.server.sendall(data)
        return True
    # Echo: the proxy acknowledges the request bytes it received, then the data comes back.
    vc.write(rts(2, cmd(1, struct.pack("<II", vc.requests_received, 65536) + vc.in_cookie)))
    with vc.lock:
        if vc.recycling:
            vc.held.append(data)
        else:
            echo(vc, data)
    if rpc_mode("recycle") and vc.echoed >= 20000 and not vc.recycled:
        vc.recycled = True
        threading.Thread(target=recycle, args=(vc,), daemon=True).start()
    return True


def echo(vc, data):
    """The data back as pipe fragments; "END" ends the pipe after it."""
    vc.pipe(data, vc.echoed == 0)
    vc.echoed += len(data)
    if data == b"END":
        vc.signed_response(vc.pipe_call, struct.pack("<I", 0), 2)


TS_PROXY_CALLS = {1: ts_create_tunnel, 2: ts_authorize_tunnel, 3: ts_make_tunnel_call, 4: ts_create_channel,
                  6: ts_close, 7: ts_close, 8: ts_setup_pipe, 9: ts_send_to_server}


def main():
    global ARGS
    parser = argparse.ArgumentParser()
    parser.add_argument("--port", type=int, required=True)
    parser.add_argument("--cert", required=True)
    parser.add_argument("--key", required=True)
    parser.add_argument("--users", required=True)
    parser.add_argument("--mode", default="relay")
    parser.add_argument("--status", default="")
    parser.add_argument("--close-status", type=lambda v: int(v, 0), default=0)
    parser.add_argument("--rpc", action="store_true")
    parser.add_argument("--rpc-mode", default="relay")
    parser.add_argument("--fault-status", type=lambda v: int(v, 0), default=0x1C000001)
    ARGS = parser.parse_args()
    os.environ["NTLM_USER_FILE"] = ARGS.users
    context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
    context.load_cert_chain(ARGS.cert, ARGS.key)
    listener = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
    listener.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
    listener.bind(("127.0.0.1", ARGS.port))
    listener.listen(8)
    with open("port", "w") as f:
        f.write("%d\n" % ARGS.port)
    while True:
        conn, _ = listener.accept()
        threading.Thread(target=serve, args=(conn, context), daemon=True).start()


if __name__ == "__main__":
    main()
