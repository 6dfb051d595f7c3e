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


def log(line):
    with LOG_LOCK:
        with open("checks.log", "a") as f:
            f.write(line + "\n")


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
    CHALLENGE, the second request the AUTHENTICATE. True once the context completed."""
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
        return False, buffered
    challenge = ctx.step(base64.b64decode(auth[5:]))
    value = "NTLM " + base64.b64encode(challenge).decode()
    if ARGS.mode in ("bare-ntlm", "no-challenge"):
        value = "NTLM" if ARGS.mode == "bare-ntlm" else "Negotiate"

    respond(conn, 401, "Unauthorized", [("WWW-Authenticate", value), ("Content-Length", "0")])
    request, buffered = read_head(conn, buffered)
    if request is None:
        return False, buffered
    check(request[0] == method, channel + " second request is " + method)
    auth = request[2].get("authorization", "")
    try:
        ctx.step(base64.b64decode(auth[5:]))
    except Exception as error:
        check(False, channel + " authenticate accepted: " + " ".join(str(error).split()))
        respond(conn, 401, "Unauthorized", [("Content-Length", "0")])
        return False, buffered
    check(ctx.complete, channel + " NTLM with channel bindings complete")
    return True, buffered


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
    for i in range(len(data)):
        tunnel.send(data[i:i + 1])
        time.sleep(0.01)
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
        channel = "out" if method == "RDG_OUT_DATA" else "in"
        check(method in ("RDG_OUT_DATA", "RDG_IN_DATA") and target == "/remoteDesktopGateway/",
              channel + " request line")
        connection_id = fields.get("rdg-connection-id", "")
        check(GUID.match(connection_id) is not None, "RDG-Connection-Id carries a braced GUID")
        done, buffered = authorise(conn, method, fields, buffered, channel)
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
