"""The server side of a whole RDP connection up to the capability exchange, written from
MS-RDPBCGR 1.3.1.1 and 2.2.1, for the client's server-redirection tests: X.224 connection confirm
selecting standard RDP security (2.2.1.2), the MCS Connect Response (T.125 BER) with the GCC
Conference Create Response (T.124 PER) and the server core, security and network data blocks
(2.2.1.4), attach user and channel join confirms (2.2.1.6 to 2.2.1.9), the Client Info PDU read
(2.2.1.11), a licensing error PDU with STATUS_VALID_CLIENT (2.2.1.12), and then, by the
connection's action, a server redirection PDU (2.2.13) or the capability exchange and
finalization of rdp_activation_peer.

Usage: rdp_redirect_peer.py PORT HOSTS ACTION [ACTION...]
HOSTS are loopback addresses (comma-separated) to listen on, all on PORT. The Nth client
connection, whichever address it reached, takes the Nth ACTION, a comma-separated list:
  SECURITY  none (encryption level none, no security headers on share PDUs) or rc4 (128-bit RC4,
            a security exchange with the peer's own key; the redirection is then sent in the
            SEC_REDIRECTION_PKT form, encrypted)
  KIND      redirect (send the redirection PDU, then wait for the client to close), activate
            (the capability exchange and finalization, then wait for the client to close) or
            activate-redirect (the redirection PDU once the connection is active)
  noredirect        LB_NOREDIRECT is set in the packet; the connection then goes on as activate
  plain             with rc4 and activate: the Demand Active is sent without SEC_ENCRYPT, which the
                    encryption level (client compatible) does not allow
  addr=A, fqdn=F, netbios=N, user=U, domain=D, lb=HEX, cookie=HEX   the packet's fields
  session=N         the packet's session id
results.txt gets, per connection: "connection N HOST", "request HEX" (the X.224 connection
request TPDU), "info user=U domain=D password=LEN", then "redirected", "active" and "closed" as
they happen, or "error TEXT"; a connection beyond the actions is recorded "unexpected N".
"""
import socket
import struct
import sys

from rdp_activation_peer import demand_active, serve_round
from rdp_peer import accept_client, read_tpkt
from rdp_security_peer import (SEC_ENCRYPT, Key, Rc4Direction, license_pdu, mac, blob, read_pdu, results,
                               security_exchange, send_pdu, session_keys)

SEC_INFO_PKT = 0x0040
SEC_REDIRECTION_PKT = 0x0400
LB_TARGET_NET_ADDRESS = 0x1
LB_LOAD_BALANCE_INFO = 0x2
LB_USERNAME = 0x4
LB_DOMAIN = 0x8
LB_PASSWORD = 0x10
LB_NOREDIRECT = 0x80
LB_TARGET_FQDN = 0x100
LB_TARGET_NETBIOS_NAME = 0x200
SERVER_RANDOM = bytes(range(32))


def ber_length(length):
    if length < 0x80:
        return bytes([length])
    if length < 0x100:
        return bytes([0x81, length])
    return bytes([0x82]) + struct.pack(">H", length)


def ber(tag, body):
    return tag + ber_length(len(body)) + body


def per_length(length):
    return bytes([length]) if length < 0x80 else struct.pack(">H", 0x8000 | length)


def data_block(kind, body):
    return struct.pack("<HH", kind, 4 + len(body)) + body


def x224_data(payload):
    tpdu = b"\x02\xf0\x80" + payload
    return struct.pack(">BBH", 3, 0, 4 + len(tpdu)) + tpdu


def connect_response(requested, security):
    blocks = data_block(0x0C01, struct.pack("<II", 0x00080004, requested))
    if security is None:
        blocks += data_block(0x0C02, struct.pack("<II", 0, 0))
    else:
        key, _ = security
        certificate = key.certificate()
        blocks += data_block(0x0C02, struct.pack("<IIII", 2, 2, len(SERVER_RANDOM), len(certificate)) +
                             SERVER_RANDOM + certificate)
    blocks += data_block(0x0C03, struct.pack("<HH", 1003, 0))
    return mcs_connect_response(blocks)


def mcs_connect_response(blocks):
    """The MCS Connect Response carrying the server's GCC user data blocks."""
    # ConnectGCCPDU: conferenceCreateResponse, node id, tag 1, result success, one user data set
    # keyed h221NonStandard "McDn".
    gcc_pdu = b"\x14\x76\x0a\x01\x01\x00\x01\xc0\x00McDn" + per_length(len(blocks)) + blocks
    gcc = b"\x00\x05\x00\x14\x7c\x00\x01" + per_length(len(gcc_pdu)) + gcc_pdu
    parameters = b"".join(ber(b"\x02", value) for value in
                          (b"\x22", b"\x03", b"\x00", b"\x01", b"\x00", b"\x01", b"\x00\xff\xf8", b"\x02"))
    body = ber(b"\x0a", b"\x00") + ber(b"\x02", b"\x00") + ber(b"\x30", parameters) + ber(b"\x04", gcc)
    return ber(b"\x7f\x66", body)


def unicode_field(text):
    data = text.encode("utf-16-le")
    return struct.pack("<I", len(data)) + data


def bytes_field(data):
    return struct.pack("<I", len(data)) + data


# The packet's optional fields in their wire order: option name, flag, and whether the field is
# text (UTF-16) or bytes given in hex.
REDIRECTION_FIELDS = [
    ("addr", LB_TARGET_NET_ADDRESS, True), ("lb", LB_LOAD_BALANCE_INFO, False), ("user", LB_USERNAME, True),
    ("domain", LB_DOMAIN, True), ("cookie", LB_PASSWORD, False), ("fqdn", LB_TARGET_FQDN, True),
    ("netbios", LB_TARGET_NETBIOS_NAME, True),
]


def redirection_packet(options):
    flags = LB_NOREDIRECT if "noredirect" in options else 0
    fields = b""
    for name, flag, text in REDIRECTION_FIELDS:
        if name in options:
            flags |= flag
            fields += unicode_field(options[name]) if text else bytes_field(bytes.fromhex(options[name]))
    length = 12 + len(fields) + 8
    header = struct.pack("<HHII", SEC_REDIRECTION_PKT, length, int(options.get("session", "0")), flags)
    return header + fields + bytes(8)


def parse_action(text):
    parts = text.split(",")
    options = {}
    for part in parts[2:]:
        name, _, value = part.partition("=")
        options[name] = value
    return parts[0], parts[1], options


def info_text(info):
    """The user, domain and password length of a TS_INFO_PACKET."""
    _, _, domain_length, user_length, password_length = struct.unpack("<IIHHH", info[:14])
    at = 18
    domain = info[at:at + domain_length].decode("utf-16-le")
    at += domain_length + 2
    user = info[at:at + user_length].decode("utf-16-le")
    return "info user=%s domain=%s password=%d" % (user, domain, password_length)


def mcs_connect(conn, request, security):
    (requested,) = struct.unpack("<I", request[-4:]) if len(request) >= 19 and request[-8] == 1 else (0,)
    if read_tpkt(conn) is None:
        raise EOFError("no connect initial")
    conn.sendall(x224_data(connect_response(requested, security)))
    joins = 0
    # Erect domain and attach user, then the joins of the user channel and 1003.
    while joins < 2:
        pdu = read_tpkt(conn)
        if pdu is None:
            raise EOFError("closed during the MCS connect")
        choice = pdu[7] >> 2
        if choice == 10:
            conn.sendall(x224_data(b"\x2e\x00\x00\x06"))
        elif choice == 14:
            (channel,) = struct.unpack(">H", pdu[10:12])
            conn.sendall(x224_data(b"\x3e\x00\x00\x06" + struct.pack(">HH", channel, channel)))
            joins += 1


def client_info(conn, security):
    if security is None:
        body = read_pdu(conn)
        (flags,) = struct.unpack("<H", body[:2])
        if not flags & SEC_INFO_PKT:
            raise ValueError("not a client info PDU: flags 0x%04x" % flags)
        return info_text(body[4:])
    key, _ = security
    client_random = security_exchange(conn, key, SERVER_RANDOM)
    mac_key, encrypt_key, decrypt_key, n = session_keys(client_random, SERVER_RANDOM, 2)
    security[1].update(mac_key=mac_key[:n], inbound=Rc4Direction(decrypt_key, n), outbound=Rc4Direction(encrypt_key, n))
    body = read_pdu(conn)
    return info_text(security[1]["inbound"].apply(body[12:]))


def send_redirection(conn, options, security):
    packet = redirection_packet(options)
    if security is None:
        send_pdu(conn, struct.pack("<HHH", 6 + 2 + len(packet) + 1, 10 | 0x10, 1002) + b"\x00\x00" + packet + b"\x00")
        return
    state = security[1]
    data = packet + b"\x00"
    send_pdu(conn, struct.pack("<HH", SEC_REDIRECTION_PKT | SEC_ENCRYPT, 0) + mac(state["mac_key"], data) +
             state["outbound"].apply(data))


def wait_for_close(conn):
    while conn.recv(4096):
        pass
    results("closed")


def serve(conn, action):
    security_name, kind, options = parse_action(action)
    security = (Key(1024), {}) if security_name == "rc4" else None
    request = read_tpkt(conn)
    if request is None:
        raise EOFError("no connection request")
    results("request " + request.hex())
    selected = struct.pack("<BBHI", 2, 0, 8, 0)
    cc = bytes([6 + len(selected), 0xD0, 0, 0, 0x12, 0x34, 0]) + selected
    conn.sendall(struct.pack(">BBH", 3, 0, 4 + len(cc)) + cc)
    mcs_connect(conn, request, security)
    results(client_info(conn, security))
    send_pdu(conn, license_pdu(0xFF, struct.pack("<II", 7, 2) + blob(4, b"")))
    if kind == "redirect":
        send_redirection(conn, options, security)
        results("redirected")
        if "noredirect" not in options:
            wait_for_close(conn)
            return
    if security is not None:
        if "plain" not in options:
            raise ValueError("the activation is only served without encryption")
        # The Demand Active in the clear, although the encryption level enciphers the server's data.
        send_pdu(conn, struct.pack("<HH", 0, 0) + demand_active(0x103EA, 1024, 768))
        results("plain")
        wait_for_close(conn)
        return
    wrong = serve_round(conn, 0x103EA, 1024, 768)
    if wrong:
        raise ValueError(wrong)
    results("active")
    if kind == "activate-redirect":
        send_redirection(conn, options, security)
        results("redirected")
    wait_for_close(conn)


def main():
    port = int(sys.argv[1])
    listeners = []
    for host in sys.argv[2].split(","):
        listener = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
        listener.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
        listener.bind((host, port))
        listener.listen(4)
        listeners.append(listener)
    actions = sys.argv[3:]
    index = 0
    while True:
        conn, host = accept_client(listeners)
        index += 1
        if index > len(actions):
            results("unexpected %d" % index)
            conn.close()
            continue
        results("connection %d %s" % (index, host))
        conn.settimeout(30)
        try:
            serve(conn, actions[index - 1])
        except (OSError, EOFError, ValueError, struct.error) as error:
            results("error %s" % error)
        conn.close()


if __name__ == "__main__":
    main()
