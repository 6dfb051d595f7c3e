#!/usr/bin/python3
# What crosses a test's network namespace by UDP, as anybody on the path between two computers
# would read it: every IPv4 UDP datagram seen on any interface of the namespace it runs in.
#
# Usage: udp_capture.py
# Run in a folder of its own (the test's daemon folder), as root of a network namespace (it opens
# a packet socket). Each datagram's payload is appended to "udp.bin" as it comes, and one line
# "<source port> <destination port> <size>" to "udp.log"; a datagram crossing the loopback is
# seen twice (leaving and arriving). Once the socket is open, "port" gets 0 (ready).
import os, socket, struct

ETH_P_IP = 0x0800


def datagram(packet):
    """(source port, destination port, payload) of an IPv4 UDP packet, or None."""
    if len(packet) < 20 or packet[0] >> 4 != 4 or packet[9] != socket.IPPROTO_UDP:
        return None
    header = (packet[0] & 0x0F) * 4
    total = struct.unpack('>H', packet[2:4])[0]
    if header < 20 or len(packet) < header + 8 or total < header + 8:
        return None
    source, destination, length = struct.unpack('>HHH', packet[header:header + 6])
    end = min(len(packet), total, header + max(length, 8))
    return source, destination, bytes(packet[header + 8:end])


def main():
    capture = socket.socket(socket.AF_PACKET, socket.SOCK_DGRAM, socket.htons(ETH_P_IP))
    with open('port', 'w') as f:
        f.write('0\n')
    with open('udp.bin', 'ab', buffering=0) as payloads, open('udp.log', 'a', buffering=1) as log:
        while True:
            found = datagram(capture.recv(65536))
            if found is None:
                continue
            source, destination, payload = found
            payloads.write(payload)
            log.write('%d %d %d\n' % (source, destination, len(payload)))


if __name__ == '__main__':
    os.umask(0o022)
    main()
