"""A minimal RDP server side for transport tests, written from RFC 1006 (TPKT) and X.224.

Every TPKT PDU is version 3, a reserved byte, and the big-endian length of the whole PDU. The
first PDU of a connection carries an X.224 Connection Request (length indicator, code 0xE0,
destination and source references, class); the peer answers with a Connection Confirm (code 0xD0)
whose variable part is an RDP negotiation response selecting standard RDP security. After that
every X.224 data PDU (LI 2, code 0xF0, EOT 0x80) is sent back unchanged.

A client may send a preconnection PDU (MS-RDPBCGR 2.2.1.3.1: a little-endian u32 cbSize first,
no TPKT framing) before the request; it is recorded as "pcb <hex>".

The negotiation response (type 2, flags, length 8, selectedProtocol u32) and failure (type 3,
flags, length 8, failureCode u32) are those of MS-RDPBCGR 2.2.1.2.2 and 2.2.1.2.3; the request's
negotiation part (type 1, flags, length 8, requestedProtocols u32) sits at the end of the
connection request.

Usage: rdp_peer.py PORT [MODE] [CERT KEY]
  confirm   answer the request selecting standard security, then echo data PDUs (the default)
  split     as confirm, the confirm written one byte at a time
  refuse    close the connection after reading the request
  select:N  answer selecting protocol N
  fail:N    answer with failure code N
  hybrid    failure code 5 (hybrid required) to a request that offers NLA, else select TLS
  bare      a confirm without negotiation data (LI 6)
  short     a negotiation response cut after its type byte
  code:N    a TPDU of code N in place of the confirm
  credssp[:VARIANT]  select NLA, then act as the CredSSP acceptor (MS-CSSP) inside TLS: NTLM
            through python-gssapi over gss-ntlmssp (users from USERS, a DOMAIN:USER:PASSWORD file),
            the TSRequest and TSCredentials structures in pyasn1. It echoes the public key of CERT
            plus one; what it unwraps is recorded as "creds DOMAIN|USER|PASSWORD" and a session
            that ends without credentials as "no credentials"; credentials NTLM refuses are
            answered with errorCode 0xC000006D and recorded as "logon failure". Variants:
              error:N   answer the AUTHENTICATE with errorCode N
              v2        announce version 2 and carry an errorCode the client must not read
              otherkey  echo another key than CERT's
              long      a pubKeyAuth one byte longer than the sealed key
  reply:FILE  select TLS, then answer the first data PDU with the bytes of FILE (a recorded
            server PDU, replayed as it is)
With CERT and KEY (PEM files), a selection of TLS or NLA is followed by a TLS handshake (Python's
ssl as the server) and the echo of data PDUs inside it (CredSSP in the credssp mode).

Usage with CredSSP: rdp_peer.py PORT credssp[:VARIANT] CERT KEY USERS
Each connection's request is appended in hex to requests.txt of the working directory.
"""
import ssl

import os
import select
import socket
import struct
import sys
import threading

X224_CR = 0xE0
X224_CC = 0xD0
X224_DATA = 0xF0


def read_exact(conn, count):
    data = b""
    while len(data) < count:
        part = conn.recv(count - len(data))
        if not part:
            return None
        data += part
    return data


def read_tpkt(conn):
    header = read_exact(conn, 4)
    if header is None or header[0] != 3:
        return None
    (length,) = struct.unpack(">H", header[2:4])
    if length < 4:
        return None
    body = read_exact(conn, length - 4)
    return None if body is None else header + body


def accept_client(listeners):
    """The next connection on any of the listeners that sends a byte, with the address it
    reached; readiness probes, which close without one, are dropped."""
    while True:
        ready, _, _ = select.select(listeners, [], [])
        for listener in ready:
            conn, _ = listener.accept()
            conn.settimeout(0.5)
            try:
                if conn.recv(1, socket.MSG_PEEK) == b"":
                    conn.close()
                    continue
            except socket.timeout:
                pass
            return conn, listener.getsockname()[0]


def tpdu(code, variable):
    body = bytes([6 + len(variable), code, 0, 0, 0x12, 0x34, 0]) + variable
    return struct.pack(">BBH", 3, 0, 4 + len(body)) + body


def requested_protocols(request):
    # The negotiation request, when present, is the last 8 bytes.
    if len(request) >= 19 and request[-8] == 1 and request[-6:-4] == b"\x08\x00":
        return struct.unpack("<I", request[-4:])[0]
    return None


def answer(mode, request):
    """The reply to a request and the protocol it selects (None when none is selected)."""
    requested = requested_protocols(request) or 0
    if mode == "hybrid":
        if requested & 2:
            return tpdu(X224_CC, struct.pack("<BBHI", 3, 0, 8, 5)), None
        mode = "select:1"
    if mode.startswith("credssp"):
        return tpdu(X224_CC, struct.pack("<BBHI", 2, 0, 8, 2)), 2
    if mode.startswith("reply:"):
        return tpdu(X224_CC, struct.pack("<BBHI", 2, 0, 8, 1)), 1
    if mode.startswith("select:"):
        chosen = int(mode[7:], 0)
        return tpdu(X224_CC, struct.pack("<BBHI", 2, 0, 8, chosen)), chosen
    if mode.startswith("fail:"):
        return tpdu(X224_CC, struct.pack("<BBHI", 3, 0, 8, int(mode[5:], 0))), None
    if mode == "bare":
        return tpdu(X224_CC, b""), 0
    if mode == "short":
        return tpdu(X224_CC, b"\x02"), None
    if mode.startswith("code:"):
        return tpdu(int(mode[5:], 0), struct.pack("<BBHI", 2, 0, 8, 0)), None
    return tpdu(X224_CC, struct.pack("<BBHI", 2, 0, 8, 0)), 0


def read_first(conn, log):
    """The connection request, after a preconnection PDU when one comes first."""
    head = read_exact(conn, 4)
    if head is None:
        return None
    if head[0] != 3:
        (size,) = struct.unpack("<I", head)
        rest = read_exact(conn, size - 4) if 4 <= size <= 65536 else None
        if rest is None:
            return None
        log.write("pcb " + (head + rest).hex() + "\n")
        log.flush()
        return read_tpkt(conn)
    (length,) = struct.unpack(">H", head[2:4])
    body = read_exact(conn, length - 4) if length >= 4 else None
    return None if body is None else head + body


def echo(conn):
    while True:
        pdu = read_tpkt(conn)
        if pdu is None:
            return
        if len(pdu) >= 7 and pdu[5] == X224_DATA:
            conn.sendall(pdu)


def reply_with(conn, path):
    pdu = read_tpkt(conn)
    if pdu is None:
        return
    with open(path, "rb") as recorded:
        conn.sendall(recorded.read())
    echo(conn)


def serve(conn, mode, tls):
    with conn:
        with open("requests.txt", "a") as log:
            request = read_first(conn, log)
            if request is None:
                return
            log.write(request.hex() + "\n")
        if len(request) < 7 or request[5] != X224_CR or mode == "refuse":
            return
        reply, chosen = answer(mode, request)
        if mode == "split":
            for byte in reply:
                conn.sendall(bytes([byte]))
        else:
            conn.sendall(reply)
        if tls is not None and chosen in (1, 2):
            try:
                conn = tls.wrap_socket(conn, server_side=True)
            except (ssl.SSLError, OSError):
                return
        try:
            if mode.startswith("credssp"):
                credssp_accept(conn, mode[8:])
            elif mode.startswith("reply:"):
                reply_with(conn, mode[6:])
            else:
                echo(conn)
        except (ssl.SSLError, OSError):
            return


def der_read(conn):
    """One DER element (a TSRequest) from the stream."""
    head = read_exact(conn, 2)
    if head is None:
        return None
    size = head[1]
    extra = b""
    if size & 0x80:
        extra = read_exact(conn, size & 0x7F)
        if extra is None:
            return None
        size = int.from_bytes(extra, "big")
    body = read_exact(conn, size)
    return None if body is None else head + extra + body


def cssp_types():
    from pyasn1.type import namedtype, tag, univ

    def ctx(n):
        return tag.Tag(tag.tagClassContext, tag.tagFormatConstructed, n)

    class NegoItem(univ.Sequence):
        componentType = namedtype.NamedTypes(
            namedtype.NamedType("negoToken", univ.OctetString().subtype(explicitTag=ctx(0))))

    class NegoData(univ.SequenceOf):
        componentType = NegoItem()

    class TSRequest(univ.Sequence):
        componentType = namedtype.NamedTypes(
            namedtype.NamedType("version", univ.Integer().subtype(explicitTag=ctx(0))),
            namedtype.OptionalNamedType("negoTokens", NegoData().subtype(explicitTag=ctx(1))),
            namedtype.OptionalNamedType("authInfo", univ.OctetString().subtype(explicitTag=ctx(2))),
            namedtype.OptionalNamedType("pubKeyAuth", univ.OctetString().subtype(explicitTag=ctx(3))),
            namedtype.OptionalNamedType("errorCode", univ.Integer().subtype(explicitTag=ctx(4))),
            namedtype.OptionalNamedType("clientNonce", univ.OctetString().subtype(explicitTag=ctx(5))))

    class TSPasswordCreds(univ.Sequence):
        componentType = namedtype.NamedTypes(
            namedtype.NamedType("domainName", univ.OctetString().subtype(explicitTag=ctx(0))),
            namedtype.NamedType("userName", univ.OctetString().subtype(explicitTag=ctx(1))),
            namedtype.NamedType("password", univ.OctetString().subtype(explicitTag=ctx(2))))

    class TSCredentials(univ.Sequence):
        componentType = namedtype.NamedTypes(
            namedtype.NamedType("credType", univ.Integer().subtype(explicitTag=ctx(0))),
            namedtype.NamedType("credentials", univ.OctetString().subtype(explicitTag=ctx(1))))

    return NegoItem, NegoData, TSRequest, TSPasswordCreds, TSCredentials


def certificate_key(pem_path):
    """The RSAPublicKey (PKCS #1 DER) of the certificate, as the openssl tool gives it."""
    import subprocess

    public = subprocess.run(["openssl", "x509", "-in", pem_path, "-pubkey", "-noout"], capture_output=True,
                            check=True).stdout
    return subprocess.run(["openssl", "rsa", "-pubin", "-RSAPublicKey_out", "-outform", "DER"], input=public,
                          capture_output=True, check=True).stdout


def credssp_accept(conn, variant):
    import gssapi
    from pyasn1.codec.der import decoder, encoder

    NegoItem, NegoData, TSRequest, TSPasswordCreds, TSCredentials = cssp_types()
    version = 2 if variant == "v2" else 3

    def send(token=None, pub_key_auth=None, error=None):
        request = TSRequest()
        request["version"] = version
        if token is not None:
            item = NegoItem()
            item["negoToken"] = token
            request["negoTokens"].setComponentByPosition(0, item)
        if pub_key_auth is not None:
            request["pubKeyAuth"] = pub_key_auth
        if error is not None:
            request["errorCode"] = error
        conn.sendall(encoder.encode(request))

    def receive():
        data = der_read(conn)
        return None if data is None else decoder.decode(data, asn1Spec=TSRequest())[0]

    def record(line):
        with open("requests.txt", "a") as log:
            log.write(line + "\n")

    ntlm = gssapi.OID.from_int_seq("1.3.6.1.4.1.311.2.2.10")
    ctx = gssapi.SecurityContext(creds=gssapi.Credentials(usage="accept", mechs=[ntlm]), usage="accept")
    first = receive()
    record("client version %d" % int(first["version"]))
    send(token=ctx.step(bytes(first["negoTokens"][0]["negoToken"])))
    second = receive()
    try:
        ctx.step(bytes(second["negoTokens"][0]["negoToken"]))
    except gssapi.exceptions.GSSError:
        # Credentials the acceptor refuses: STATUS_LOGON_FAILURE in errorCode, as an acceptor of
        # version 3 and later reports a failed logon.
        record("logon failure")
        send(error=0xC000006D)
        return
    if variant.startswith("error:"):
        send(error=int(variant[6:], 0))
        return
    key = ctx.unwrap(bytes(second["pubKeyAuth"])).message
    expected = certificate_key(CERT_PATH)
    record("public key " + ("matches" if key == expected else "differs"))
    if variant == "otherkey":
        key = bytes([key[0] ^ 0x55]) + key[1:]
    echoed = ((int.from_bytes(key, "little") + 1) % (1 << (8 * len(key)))).to_bytes(len(key), "little")
    sealed = ctx.wrap(echoed, True).message
    if variant == "long":
        sealed += b"\x00"
    send(pub_key_auth=sealed, error=0xC000006D if variant == "v2" else None)
    third = receive()
    if third is None or not third["authInfo"].hasValue():
        record("no credentials")
        return
    creds = decoder.decode(ctx.unwrap(bytes(third["authInfo"])).message, asn1Spec=TSCredentials())[0]
    password = decoder.decode(bytes(creds["credentials"]), asn1Spec=TSPasswordCreds())[0]
    fields = [bytes(password[name]).decode("utf-16-le") for name in ("domainName", "userName", "password")]
    record("creds %d %s" % (int(creds["credType"]), "|".join(fields)))


CERT_PATH = None


def main():
    port = int(sys.argv[1])
    mode = sys.argv[2] if len(sys.argv) > 2 else "confirm"
    tls = None
    if len(sys.argv) > 4:
        tls = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
        tls.load_cert_chain(sys.argv[3], sys.argv[4])
        global CERT_PATH
        CERT_PATH = sys.argv[3]
    if len(sys.argv) > 5:
        os.environ["NTLM_USER_FILE"] = sys.argv[5]
    server = socket.socket()
    server.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
    server.bind(("127.0.0.1", port))
    server.listen(8)
    while True:
        conn, _ = server.accept()
        conn.settimeout(30)
        threading.Thread(target=serve, args=(conn, mode, tls), daemon=True).start()


if __name__ == "__main__":
    main()
