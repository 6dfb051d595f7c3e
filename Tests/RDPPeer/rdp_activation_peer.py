"""The server side of the RDP capability exchange and connection finalization (MS-RDPBCGR
1.3.1.1, 2.2.1.13 to 2.2.1.22, 2.2.3.1), repeated through Deactivate All, for the client's
reactivation tests. One connection over TPKT (RFC 1006) and X.224 data TPDUs with T.125 Send Data
Indications from the server's channel 1002 on the I/O channel 1003; no negotiation, MCS connect or
security (the test puts the client into the capability exchange itself).

Each round: a Demand Active (share id 0x103EA + round) with a General, a Bitmap set giving the
round's desktop size, and an Input set; then the peer reads the client's Confirm Active and its
five finalization PDUs (synchronize, control cooperate, control request, persistent key list, font
list), checks their share control and data PDU types, and answers with synchronize, control
cooperate, control granted and font map; then a Deactivate All, unless it was the last round.

Usage: rdp_activation_peer.py PORT ROUNDS WIDTHxHEIGHT[,WIDTHxHEIGHT...]
The sizes are used in turn, the last one for every remaining round. results.txt gets one line per
round ("round N ok", or what was wrong) and "done" at the end.
"""
import socket
import struct
import sys

from rdp_peer import accept_client, read_tpkt


def results(line):
    with open("results.txt", "a") as out:
        out.write(line + "\n")


def send_pdu(conn, body):
    mcs = bytes([26 << 2, 0, 1, 0x03, 0xEB, 0x70]) + struct.pack(">H", 0x8000 | len(body))
    tpdu = bytes([2, 0xF0, 0x80]) + mcs + body
    conn.sendall(struct.pack(">BBH", 3, 0, 4 + len(tpdu)) + tpdu)


def share_control(pdu_type, body):
    return struct.pack("<HHH", 6 + len(body), pdu_type | 0x10, 1002) + body


def capset(kind, body):
    return struct.pack("<HH", kind, 4 + len(body)) + body


def demand_active(share_id, width, height, bpp=16):
    general = capset(1, struct.pack("<HHHHHHHHHBB", 1, 3, 0x200, 0, 0, 0x0401, 0, 0, 0, 1, 1))
    bitmap = capset(2, struct.pack("<HHHHHHHHHBBHH", bpp, 1, 1, 1, width, height, 0, 1, 1, 0, 0, 1, 0))
    input_set = capset(13, struct.pack("<HHIIII", 0x0029, 0, 0x409, 4, 0, 12) + bytes(64))
    sets = general + bitmap + input_set
    body = struct.pack("<IHH", share_id, 4, 4 + len(sets)) + b"RDP\0" + struct.pack("<HH", 3, 0) + sets
    return share_control(1, body)


def data_pdu(share_id, pdu_type2, body):
    header = struct.pack("<IBBHBBH", share_id, 0, 1, len(body), pdu_type2, 0, 0)
    return share_control(7, header + body)


def client_pdu(conn):
    """The share control type and, for data PDUs, the data PDU type of the client's next PDU."""
    pdu = read_tpkt(conn)
    if pdu is None:
        return None
    body = pdu[15:]
    (pdu_type,) = struct.unpack("<H", body[2:4])
    if pdu_type & 0xF == 7:
        return (7, body[6 + 8])
    return (pdu_type & 0xF, None)


def serve_round(conn, share_id, width, height):
    send_pdu(conn, demand_active(share_id, width, height))
    expected = [(3, None), (7, 31), (7, 20), (7, 20), (7, 43), (7, 39)]
    for want in expected:
        got = client_pdu(conn)
        if got != want:
            return "expected %s, got %s" % (want, got)
    send_pdu(conn, data_pdu(share_id, 31, struct.pack("<HH", 1, 1002)))
    send_pdu(conn, data_pdu(share_id, 20, struct.pack("<HHI", 4, 0, 0)))
    send_pdu(conn, data_pdu(share_id, 20, struct.pack("<HHI", 2, 1007, 1002)))
    send_pdu(conn, data_pdu(share_id, 40, struct.pack("<HHHH", 0, 0, 3, 4)))
    return None


def main():
    port, rounds = int(sys.argv[1]), int(sys.argv[2])
    sizes = [tuple(int(v) for v in size.split("x")) for size in sys.argv[3].split(",")]
    server = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
    server.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
    server.bind(("127.0.0.1", port))
    server.listen(1)
    # A readiness probe closes at once; the client's connection waits for the Demand Active.
    conn, _ = accept_client([server])
    conn.settimeout(30)
    for index in range(rounds):
        share_id = 0x103EA + index
        width, height = sizes[min(index, len(sizes) - 1)]
        wrong = serve_round(conn, share_id, width, height)
        if wrong:
            results("round %d %s" % (index, wrong))
            break
        results("round %d ok" % index)
        if index + 1 < rounds:
            send_pdu(conn, share_control(6, struct.pack("<IH", share_id, 1) + b"\0"))
    results("done")
    conn.close()


if __name__ == "__main__":
    main()
