#!/usr/bin/python3
# The cloud hub's UDP reflectors, for the client's tests, written from the probing exchange's
# description: a probe is one datagram holding a binary property list dictionary ("session",
# "src_ip", "src_port", "try", "ts"); a reply is one holding "session" (the probe's), "ip_address"
# and "port" (where the reflector saw the sender).
#
# Usage: udp_reflector.py [--bind ADDRESS] MODE [MODE ...]
# One reflector per MODE, each on a UDP port of ADDRESS (127.0.0.1 unless given) that it picks
# itself; the ports go to "ports" (one line each, in order), then "port" gets 0 (ready). Every
# datagram received is appended to "probes.log" as one JSON line (keys sorted, no blanks):
#   {"reflector":I,"from_ip":"...","from_port":P,"size":S,"probe":{...}}   ("probe":null: no plist)
# Modes:
#   echo              answers with the address and port it saw
#   port:N[:ADDRESS]  answers with port N and the address given (the one it saw without)
#   localport:ADDRESS answers with the port it saw and the address given
#   silent            never answers
#   foreign:N         first a reply of another session, then one of the right session from
#                     another socket, then the reply of port:N
#   bad:N             first a datagram that is no property list, a reply without "port", one whose
#                     "ip_address" is no address, then the reply of port:N
import json, plistlib, select, socket, sys


def reply(session, address, port):
    return plistlib.dumps({'session': session, 'ip_address': address, 'port': port}, fmt=plistlib.FMT_BINARY)


def jsonable(value):
    if isinstance(value, dict):
        return {str(k): jsonable(v) for k, v in value.items()}
    if isinstance(value, (bytes, bytearray)):
        return bytes(value).hex()
    if isinstance(value, (str, int, float, bool, list)) or value is None:
        return value
    return str(value)


def answers(mode, probe, sender):
    """The datagrams to send back, each as (bytes, from the other socket)."""
    session = probe.get('session', '') if isinstance(probe, dict) else ''
    kind, _, rest = mode.partition(':')
    if kind == 'silent' or not isinstance(probe, dict):
        return []
    if kind == 'echo':
        return [(reply(session, sender[0], sender[1]), False)]
    if kind == 'localport':
        return [(reply(session, rest, sender[1]), False)]
    port, _, address = rest.partition(':')
    good = (reply(session, address or sender[0], int(port)), False)
    if kind == 'port':
        return [good]
    if kind == 'foreign':
        return [(reply(session + '-other', sender[0], 1), False), (reply(session, sender[0], 2), True), good]
    if kind == 'bad':
        no_port = plistlib.dumps({'session': session, 'ip_address': sender[0]}, fmt=plistlib.FMT_BINARY)
        bad_ip = plistlib.dumps({'session': session, 'ip_address': 'not-an-address', 'port': 3},
                                fmt=plistlib.FMT_BINARY)
        return [(b'no plist at all', False), (no_port, False), (bad_ip, False), good]
    return []


def main():
    args = sys.argv[1:]
    bind = '127.0.0.1'
    if args[:1] == ['--bind']:
        bind = args[1]
        args = args[2:]
    family = socket.AF_INET6 if ':' in bind else socket.AF_INET
    sockets, others = [], []
    for _ in args:
        s = socket.socket(family, socket.SOCK_DGRAM)
        s.bind((bind, 0))
        sockets.append(s)
        o = socket.socket(family, socket.SOCK_DGRAM)
        o.bind((bind, 0))
        others.append(o)
    with open('ports', 'w') as f:
        f.write(''.join('%d\n' % s.getsockname()[1] for s in sockets))
    with open('port', 'w') as f:
        f.write('0\n')
    while True:
        ready, _, _ = select.select(sockets, [], [])
        for s in ready:
            index = sockets.index(s)
            data, sender = s.recvfrom(65536)
            try:
                probe = plistlib.loads(data, fmt=plistlib.FMT_BINARY)
            except Exception:
                probe = None
            entry = {'reflector': index, 'from_ip': sender[0], 'from_port': sender[1], 'size': len(data),
                     'probe': jsonable(probe) if isinstance(probe, dict) else None}
            with open('probes.log', 'a') as f:
                f.write(json.dumps(entry, sort_keys=True, separators=(',', ':')) + '\n')
            for datagram, from_other in answers(args[index], probe, sender):
                (others[index] if from_other else s).sendto(datagram, sender[:2])


main()
