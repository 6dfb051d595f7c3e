#!/usr/bin/env python3
"""Reads the UDP datagrams that reach this network namespace for one port, for the NetBIOS
scanner's tests.

    udp_reader.py --port PORT

A raw UDP socket receives a copy of every UDP datagram; each one to PORT is written to standard
output as one line: the sender's address, its source port, then the UDP payload in hex. The
datagram still reaches whatever listens on PORT. Once the socket is open the file "port" of the
working folder gets "0" and a line end, as the test helper expects of a peer.
"""

import argparse
import socket
import struct
import sys


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--port", type=int, required=True)
    arguments = parser.parse_args()
    reader = socket.socket(socket.AF_INET, socket.SOCK_RAW, socket.IPPROTO_UDP)
    with open("port", "w") as out:
        out.write("0\n")
    while True:
        packet, (sender, _) = reader.recvfrom(65535)
        header_length = (packet[0] & 0x0F) * 4
        source_port, destination_port, length = struct.unpack("!HHH", packet[header_length:header_length + 6])
        if destination_port != arguments.port:
            continue
        payload = packet[header_length + 8:header_length + length]
        print(sender, source_port, payload.hex(), flush=True)


if __name__ == "__main__":
    sys.exit(main())
