#!/usr/bin/env python3
"""Sends one UDP datagram from a given address and port, for the NetBIOS scanner's tests.

    udp_send.py SOURCE:PORT DESTINATION:PORT HEX
"""

import socket
import sys


def endpoint(text):
    host, port = text.rsplit(":", 1)
    return host, int(port)


def main():
    source, destination, payload = sys.argv[1:4]
    sender = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
    sender.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
    sender.bind(endpoint(source))
    sender.sendto(bytes.fromhex(payload), endpoint(destination))


if __name__ == "__main__":
    sys.exit(main())
