#!/usr/bin/env python3
"""A YUDP peer that answers with what a sound peer never sends, written from the datagram tables.

Connection packets: type byte, "YUDP102" and a zero byte, then for request and accept a 16-bit
attempt number, a reserved byte and a 32-bit window (16 bytes); reject and disconnect stop after
the reserved byte (12 bytes). Data: type 3, sequence number, transmission number, channel byte,
payload. Acknowledgement: type 4, cumulative number, echoed transmission number, arrival time,
send time, window, then pairs of 16-bit range ends. Every field big-endian.

Usage: yudp_fixture.py MODE
  reject       answers every connection request with a reject
  broken-acks  accepts, waits for three data packets, then sends in order: an acknowledgement
               whose range part is 6 bytes long, one with a range beyond what was sent, one
               whose cumulative number is beyond it, a good one (cumulative 1, the third
               packet's echo, window 50000) and one with an older echo (window 0, cumulative 3)
Writes its port to the file "port" of the working directory and what it did to "events".
"""

import os
import socket
import struct
import sys

SIGNATURE = b"YUDP102\x00"


def control(kind, window=1048576):
    if kind in (0, 1):
        return struct.pack(">B8sHBI", kind, SIGNATURE, 0, 0, window)
    return struct.pack(">B8sHB", kind, SIGNATURE, 0, 0)


def ack(cumulative, echo, window, ranges=b""):
    return struct.pack(">BHHIII", 4, cumulative, echo, 0, 0, window) + ranges


def main():
    mode = sys.argv[1]
    s = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
    s.bind(("127.0.0.1", 0))
    s.settimeout(30)
    events = open("events", "a", buffering=1)
    with open("port.tmp", "w") as f:
        f.write("%d\n" % s.getsockname()[1])
    os.rename("port.tmp", "port")
    echoes = {}
    while True:
        datagram, peer = s.recvfrom(4096)
        kind = datagram[0]
        if kind == 0 and len(datagram) == 16 and datagram[1:9] == SIGNATURE:
            s.sendto(control(2 if mode == "reject" else 1), peer)
            events.write("answered request\n")
            continue
        if mode != "broken-acks" or kind != 3 or len(datagram) <= 6:
            continue
        sequence, transmission = struct.unpack(">HH", datagram[1:5])
        echoes[sequence] = transmission
        if len(echoes) < 3:
            continue
        third = echoes[3]
        s.sendto(ack(0, third, 4000, struct.pack(">HHH", 2, 2, 3)), peer)
        s.sendto(ack(0, third, 4000, struct.pack(">HH", 10, 12)), peer)
        s.sendto(ack(9, third, 7777), peer)
        s.sendto(ack(1, third, 50000), peer)
        s.sendto(ack(3, echoes[2], 0), peer)
        events.write("sent acks\n")
        return 0


if __name__ == "__main__":
    sys.exit(main())
