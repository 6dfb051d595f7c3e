#!/usr/bin/python3
# A stand-in for the product's cloud hub, for the client's tests, written from the hub exchange's
# description: every hub message is a 4-byte little-endian length and a binary property list
# whose root is a dictionary ("type" "request" or "response", "message" the name, the body's keys
# beside them). The same bytes travel on TCP and inside WebSocket binary frames (whose boundaries
# mean nothing: the byte stream is what counts).
#
# Usage: fake_hub.py [--tcp N] [--ws] [--wss CERT KEY] [--silent-tcp N] [--pair] [--bind ADDRESS]
#                    [--strip NAME:KEY] [--capture]
# Run in a folder of its own (the test's daemon folder). It listens on 127.0.0.1 (or ADDRESS) ports
# it picks
# itself and writes them to files: "tcp_ports" (one line per TCP listener, named tcp0, tcp1, ...),
# "silent_ports" (listeners that accept and never read nor answer), "ws_port", "wss_port", and
# last "port" (the first TCP port, or 0).
#
# Every connection is numbered from 1 in accept order. Each message read is appended to
# "messages.log" as one JSON line (keys sorted, no blanks):
#   {"conn":N,"listener":"tcp0","peer_ip":"127.0.0.1","peer_port":P,"message":{...}}
# with data as hex and dates as text; a body that is no property list dictionary logs
# "bad":"<why>" instead. When a connection ends, "closed.log" gets "<listener> <conn>".
#
# The test steers it with "script.json", read again for every message: a dictionary from the
# listener's name to a list of actions, played after the connection's first message (the
# greeting), and from "<listener> <name>" to the actions played after each later message of that
# name (a hub side answering); "<listener> <name> #N" takes the N-th message of that name (from 1)
# before the plain key does. Actions:
#   {"send": {...}}           a hub message with this dictionary as its body
#   {"bytewise": {...}}       the same message, one byte per write with a drain between
#   {"length": N}             a length field of N with no body after it
#   {"array": [...]}          a message whose body is a property list array
#   {"garbage": N}            a message whose body is N bytes that are no property list
#   {"cut": {"at": N, "send": {...}}}  the first N bytes of that message, then closes
#   {"close": true}           closes the connection
#   {"raw": "<hex>"}          these bytes as they are (what a relayed tunnel carries)
# Without an entry for its listener a connection only reads and logs.
#
# With --pair it is the hub between two sides instead: a greeting with "targetmachineuid" is the
# connecting side's, one without the answering side's, and greetings of one "token" make a pair.
# Once both sides greeted, every greeted stream of each gets "peerinfo": the other side's record
# ("external_ip" where the hub saw it, its "internal_ip", "machineuid", "hyperversion",
# "udp_protocols") and "external_ip" and "external_port" where the hub saw this stream. Every later
# message goes to the other side's first stream still open; after a "starttunnel" response the two
# streams it passed between carry raw bytes both ways (the relayed tunnel). With --strip, relayed
# responses of that name lose that key (an older agent's form); messages.log keeps what was read.
# With --capture the raw bytes a relayed tunnel carries, both ways as they come, are appended to
# "tunnel.bin" (what anybody on the hub's path would read).
import asyncio, json, os, plistlib, ssl, struct, sys


def jsonable(value):
    if isinstance(value, dict):
        return {str(k): jsonable(v) for k, v in value.items()}
    if isinstance(value, list):
        return [jsonable(v) for v in value]
    if isinstance(value, (bytes, bytearray)):
        return bytes(value).hex()
    if isinstance(value, (str, int, float, bool)) or value is None:
        return value
    return str(value)


def append_line(name, text):
    with open(name, 'a') as f:
        f.write(text + '\n')


def frame(body):
    return struct.pack('<I', len(body)) + body


def message_bytes(body):
    return frame(plistlib.dumps(body, fmt=plistlib.FMT_BINARY))


def read_script(key):
    try:
        with open('script.json') as f:
            return json.load(f).get(key, [])
    except FileNotFoundError:
        return []


class Pairing:
    """The sides of each token, and the relay between their streams."""

    def __init__(self):
        self.sides = {}

    def greeted(self, connection, hello):
        token = hello.get('token', '')
        role = 'client' if 'targetmachineuid' in hello else 'agent'
        connection.pair, connection.role, connection.hello = self, role, hello
        sides = self.sides.setdefault(token, {'client': [], 'agent': []})
        sides[role].append(connection)
        connection.sides = sides
        told = []
        if sides['client'] and sides['agent']:
            for side, other in (('client', 'agent'), ('agent', 'client')):
                for stream in sides[side]:
                    if not getattr(stream, 'told', False):
                        stream.told = True
                        stream.write(message_bytes(peerinfo(stream, sides[other][0])))
                        told.append(stream)
        return told

    def target(self, connection):
        other = 'agent' if connection.role == 'client' else 'client'
        for stream in connection.sides[other]:
            if not stream.gone:
                return stream
        return None


def peerinfo(receiver, other):
    hello = other.hello
    record = {'external_ip': other.peer[0], 'proto': 'tcp', 'machineuid': hello.get('machineuid', ''),
              'clientinfo': ''}
    for key in ('internal_ip', 'hyperversion', 'udp_protocols'):
        if key in hello:
            record[key] = hello[key]
    return {'type': 'request', 'message': 'peerinfo', 'peerinfo': record,
            'external_ip': receiver.peer[0], 'external_port': receiver.peer[1]}


class Connection:
    counter = 0
    pairing = None
    stripped = {}
    capture = False

    def __init__(self, listener, peer, write, drain, close):
        Connection.counter += 1
        self.number = Connection.counter
        self.listener = listener
        self.peer = peer
        self.write = write
        self.drain = drain
        self.close = close
        self.buffer = b''
        self.messages = 0
        self.named = {}
        self.gone = False
        self.raw = None

    def log(self, entry):
        entry.update({'conn': self.number, 'listener': self.listener,
                      'peer_ip': self.peer[0], 'peer_port': self.peer[1]})
        append_line('messages.log', json.dumps(jsonable(entry), sort_keys=True, separators=(',', ':')))

    async def feed(self, data):
        """Takes bytes of the stream; logs each whole message and plays the script after the first."""
        if self.raw:
            if Connection.capture:
                with open('tunnel.bin', 'ab') as f:
                    f.write(data)
            self.raw.write(data)
            await self.raw.drain()
            return True
        self.buffer += data
        while len(self.buffer) >= 4:
            (length,) = struct.unpack('<I', self.buffer[:4])
            if len(self.buffer) < 4 + length:
                return True
            body, self.buffer = self.buffer[4:4 + length], self.buffer[4 + length:]
            name = None
            try:
                decoded = plistlib.loads(body, fmt=plistlib.FMT_BINARY)
                if not isinstance(decoded, dict):
                    raise ValueError('root is no dictionary')
                self.log({'message': decoded})
                name = decoded.get('message')
            except Exception as error:  # the client's bytes are what is under test
                self.log({'bad': str(error)})
            self.messages += 1
            if Connection.pairing and name is not None:
                await self.relay(decoded, body)
                continue
            if self.messages == 1:
                actions = read_script(self.listener)
            else:
                self.named[name] = self.named.get(name, 0) + 1
                key = '%s %s' % (self.listener, name)
                actions = read_script('%s #%d' % (key, self.named[name])) or read_script(key)
            if not await self.play(actions):
                return False
        return True

    async def play(self, actions):
        for action in actions:
            if 'send' in action:
                self.write(message_bytes(action['send']))
            elif 'bytewise' in action:
                for byte in message_bytes(action['bytewise']):
                    self.write(bytes([byte]))
                    await self.drain()
                    await asyncio.sleep(0)
            elif 'length' in action:
                self.write(struct.pack('<I', action['length']))
            elif 'array' in action:
                self.write(frame(plistlib.dumps(action['array'], fmt=plistlib.FMT_BINARY)))
            elif 'garbage' in action:
                self.write(frame(b'\x07' * action['garbage']))
            elif 'cut' in action:
                self.write(message_bytes(action['cut']['send'])[:action['cut']['at']])
                await self.drain()
                await self.close()
                return False
            elif 'raw' in action:
                self.write(bytes.fromhex(action['raw']))
            elif action.get('close'):
                await self.drain()
                await self.close()
                return False
            await self.drain()
        return True

    async def relay(self, decoded, body):
        if self.messages == 1:
            # A WebSocket stream sends what was written only when drained.
            for stream in Connection.pairing.greeted(self, decoded):
                await stream.drain()
            return
        other = Connection.pairing.target(self)
        if not other:
            return
        stripped = Connection.stripped.get(decoded.get('message'))
        if stripped and stripped in decoded and decoded.get('type') == 'response':
            decoded = {k: v for k, v in decoded.items() if k != stripped}
            body = plistlib.dumps(decoded, fmt=plistlib.FMT_BINARY)
        other.write(frame(body))
        if decoded.get('message') == 'starttunnel' and decoded.get('type') == 'response':
            self.raw, other.raw = other, self
            rest, self.buffer = self.buffer, b''
            if rest:
                if Connection.capture:
                    with open('tunnel.bin', 'ab') as f:
                        f.write(rest)
                other.write(rest)
        await other.drain()

    def closed(self):
        self.gone = True
        append_line('closed.log', '%s %d' % (self.listener, self.number))


def tcp_handler(listener):
    async def handle(reader, writer):
        async def close():
            writer.close()

        connection = Connection(listener, writer.get_extra_info('peername')[:2], writer.write, writer.drain, close)
        try:
            while True:
                data = await reader.read(65536)
                if not data or not await connection.feed(data):
                    break
        except ConnectionError:
            pass
        finally:
            connection.closed()
            writer.close()
    return handle


async def silent_handler(reader, writer):
    # Accepts and holds the connection without a word until the client goes.
    try:
        while await reader.read(65536):
            pass
    except ConnectionError:
        pass
    writer.close()


def ws_handler(listener):
    async def handle(ws, path=None):
        loop = asyncio.get_running_loop()
        pending = []

        def write(data):
            pending.append(data)

        async def drain():
            while pending:
                await ws.send(pending.pop(0))

        async def close():
            await ws.close()

        connection = Connection(listener, ws.remote_address[:2], write, drain, close)
        try:
            async for data in ws:
                if isinstance(data, str):
                    data = data.encode()
                if not await connection.feed(data):
                    break
        except Exception:
            pass
        finally:
            connection.closed()
    return handle


async def main():
    import websockets  # only needed with --ws or --wss, but cheap

    args = sys.argv[1:]
    tcp_count, silent_count, ws, wss, bind = 1, 0, False, None, '127.0.0.1'
    while args:
        option = args.pop(0)
        if option == '--tcp':
            tcp_count = int(args.pop(0))
        elif option == '--silent-tcp':
            silent_count = int(args.pop(0))
        elif option == '--ws':
            ws = True
        elif option == '--wss':
            wss = (args.pop(0), args.pop(0))
        elif option == '--pair':
            Connection.pairing = Pairing()
        elif option == '--bind':
            bind = args.pop(0)
        elif option == '--capture':
            Connection.capture = True
        elif option == '--strip':
            name, _, key = args.pop(0).partition(':')
            Connection.stripped[name] = key
    servers, tcp_ports, silent_ports = [], [], []
    for index in range(tcp_count):
        server = await asyncio.start_server(tcp_handler('tcp%d' % index), bind, 0)
        servers.append(server)
        tcp_ports.append(server.sockets[0].getsockname()[1])
    for index in range(silent_count):
        server = await asyncio.start_server(silent_handler, '127.0.0.1', 0)
        servers.append(server)
        silent_ports.append(server.sockets[0].getsockname()[1])
    with open('tcp_ports', 'w') as f:
        f.write(''.join('%d\n' % port for port in tcp_ports))
    with open('silent_ports', 'w') as f:
        f.write(''.join('%d\n' % port for port in silent_ports))
    if ws:
        server = await websockets.serve(ws_handler('ws'), '127.0.0.1', 0, max_size=None, ping_interval=None)
        servers.append(server)
        with open('ws_port', 'w') as f:
            f.write('%d\n' % server.sockets[0].getsockname()[1])
    if wss:
        context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
        context.load_cert_chain(wss[0], wss[1])
        server = await websockets.serve(ws_handler('wss'), '127.0.0.1', 0, ssl=context, max_size=None,
                                        ping_interval=None)
        servers.append(server)
        with open('wss_port', 'w') as f:
            f.write('%d\n' % server.sockets[0].getsockname()[1])
    # Last, in one write: the test waits for this file.
    with open('port', 'w') as f:
        f.write('%d\n' % (tcp_ports[0] if tcp_ports else 0))
    await asyncio.Future()


asyncio.run(main())
