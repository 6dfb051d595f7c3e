#!/usr/bin/env python3
"""Reads the ICMP echo requests that reach this network namespace, for the ping scanner's tests.

    icmp_echo_reader.py [--answer-as ADDRESS=SOURCE]...

A raw ICMP socket receives every ICMP message; each echo request (type 8) is written to standard
output as one line: the sender, then the ICMP message in hex. A request to ADDRESS is answered
by this reader with an echo reply whose source is SOURCE (the system's own reply to ADDRESS is
meant to be dropped by the test). Once the socket is open the file "port" of the working folder
gets "0" and a line end, as the test helper expects of a peer.
"""

import argparse
import socket
import struct
import sys


def checksum(data):
    if len(data) % 2:
        data += b"\0"
    total = sum(struct.unpack("!%dH" % (len(data) // 2), data))
    while total >> 16:
        total = (total & 0xFFFF) + (total >> 16)
    return ~total & 0xFFFF


def reply_from(source, destination, request):
    message = b"\0\0\0\0" + request[4:]
    message = message[:2] + struct.pack("!H", checksum(message)) + message[4:]
    header = struct.pack("!BBHHHBBH4s4s", 0x45, 0, 20 + len(message), 0, 0, 64, socket.IPPROTO_ICMP, 0,
                         socket.inet_aton(source), socket.inet_aton(destination))
    return header + message


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--answer-as", action="append", default=[])
    arguments = parser.parse_args()
    spoofed = dict(pair.split("=") for pair in arguments.answer_as)
    reader = socket.socket(socket.AF_INET, socket.SOCK_RAW, socket.IPPROTO_ICMP)
    sender_socket = socket.socket(socket.AF_INET, socket.SOCK_RAW, socket.IPPROTO_RAW)
    with open("port", "w") as out:
        out.write("0\n")
    while True:
        packet, (sender, _) = reader.recvfrom(65535)
        header_length = (packet[0] & 0x0F) * 4
        destination = socket.inet_ntoa(packet[16:20])
        message = packet[header_length:]
        if not message or message[0] != 8:
            continue
        print(sender, message.hex(), flush=True)
        if destination in spoofed:
            sender_socket.sendto(reply_from(spoofed[destination], sender, message), (sender, 0))


if __name__ == "__main__":
    sys.exit(main())
