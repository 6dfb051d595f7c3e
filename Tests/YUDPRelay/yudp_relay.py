#!/usr/bin/env python3
"""A UDP relay between one YUDP client and its peer that reorders, duplicates, delays and drops.

Written from the YUDP datagram tables alone: a datagram's type is its first byte (0 request,
1 accept, 2 reject, 3 data, 4 acknowledgement, 5 disconnect, 6-9 message fragments, 10 shift);
data and fragments carry their 16-bit big-endian sequence number at bytes 1-2, a shift its shift
point there.

The client sends to the relay's port; the relay sends on to the target from a socket of its own,
so the target sees the relay as its peer, and sends the answers back to the client's address.
Every choice comes from one seeded generator, so a run repeats.

Usage: yudp_relay.py TARGET_PORT SEED [--reorder P] [--duplicate P] [--delay MS] [--drop-type T]
                     [--loss P]
With --loss every data datagram and acknowledgement (types 3 and 4), either way, is dropped with
the probability P; connection set-up and disconnects pass.
Writes its port to the file "port" of the working directory once it listens and appends what it
did to special packets to the file "events" ("drop type 9 seq 5", "shift 5").
"""

import argparse
import heapq
import random
import select
import socket
import sys
import time


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("target_port", type=int)
    parser.add_argument("seed", type=int)
    parser.add_argument("--reorder", type=float, default=0.0)
    parser.add_argument("--duplicate", type=float, default=0.0)
    parser.add_argument("--delay", type=float, default=0.0, help="largest extra delay in ms")
    parser.add_argument("--drop-type", type=int, default=-1, help="drop the first datagram of this type from the client")
    parser.add_argument("--loss", type=float, default=0.0, help="share of data and acknowledgements dropped")
    args = parser.parse_args()

    rng = random.Random(args.seed)
    front = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
    front.bind(("127.0.0.1", 0))
    back = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
    back.bind(("127.0.0.1", 0))
    for s in (front, back):
        s.setsockopt(socket.SOL_SOCKET, socket.SO_RCVBUF, 4 << 20)
        s.setblocking(False)
    target = ("127.0.0.1", args.target_port)
    events = open("events", "a", buffering=1)
    with open("port.tmp", "w") as f:
        f.write("%d\n" % front.getsockname()[1])
    import os
    os.rename("port.tmp", "port")

    client = None
    dropped = False
    pending = []  # (due, order, socket, datagram, address)
    held = {}  # direction -> datagram held back to go after the next one
    order = 0

    def schedule(out, datagram, address):
        nonlocal order
        due = time.monotonic() + rng.uniform(0, args.delay) / 1000.0
        order += 1
        heapq.heappush(pending, (due, order, out, datagram, address))

    def forward(direction, out, datagram, address):
        if datagram and datagram[0] in (3, 4) and rng.random() < args.loss:
            return
        if datagram and datagram[0] == 10 and len(datagram) >= 3:
            events.write("shift %d\n" % int.from_bytes(datagram[1:3], "big"))
        if rng.random() < args.duplicate:
            schedule(out, datagram, address)
        if direction not in held and rng.random() < args.reorder:
            held[direction] = (out, datagram, address)
            return
        schedule(out, datagram, address)
        if direction in held:
            schedule(*held.pop(direction))

    while True:
        timeout = 1.0
        if pending:
            timeout = max(0.0, pending[0][0] - time.monotonic())
        readable, _, _ = select.select([front, back], [], [], timeout)
        for s in readable:
            while True:
                try:
                    datagram, address = s.recvfrom(4096)
                except BlockingIOError:
                    break
                if s is front:
                    client = address
                    if not dropped and args.drop_type >= 0 and datagram and datagram[0] == args.drop_type:
                        dropped = True
                        seq = int.from_bytes(datagram[1:3], "big") if len(datagram) >= 3 else -1
                        events.write("drop type %d seq %d\n" % (datagram[0], seq))
                        continue
                    forward("out", back, datagram, target)
                elif client is not None:
                    forward("in", front, datagram, client)
        now = time.monotonic()
        while pending and pending[0][0] <= now:
            _, _, out, datagram, address = heapq.heappop(pending)
            try:
                out.sendto(datagram, address)
            except (BlockingIOError, OSError):
                pass
        # A datagram held back with nothing after it goes once nothing else comes.
        if not readable and not pending:
            for direction in list(held):
                schedule(*held.pop(direction))


if __name__ == "__main__":
    sys.exit(main())
