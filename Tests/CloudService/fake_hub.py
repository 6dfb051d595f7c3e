#!/usr/bin/python3
# A stand-in for the product's cloud hub, for the client's tests, written from the hub exchange's
# description: every hub message is a 4-byte little-endian length and a binary property list
# whose root is a dictionary ("type" "request" or "response", "message" the name, the body's keys
# beside them). The same bytes travel on TCP and inside WebSocket binary frames (whose boundaries
# mean nothing: the byte stream is what counts).
#
# Usage: fake_hub.py [--tcp N] [--ws] [--wss CERT KEY] [--silent-tcp N]
# Run in a folder of its own (the test's daemon folder). It listens on 127.0.0.1 ports it picks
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
# The test steers it with "script.json", read again for every connection: a dictionary from the
# listener's name to a list of actions, played after the connection's first message (the
# greeting). Actions:
#   {"send": {...}}           a hub message with this dictionary as its body
#   {"bytewise": {...}}       the same message, one byte per write with a drain between
#   {"length": N}             a length field of N with no body after it
#   {"array": [...]}          a message whose body is a property list array
#   {"garbage": N}            a message whose body is N bytes that are no property list
#   {"cut": {"at": N, "send": {...}}}  the first N bytes of that message, then closes
#   {"close": true}           closes the connection
# Without an entry for its listener a connection only reads and logs.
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


def read_script(listener):
    try:
        with open('script.json') as f:
            return json.load(f).get(listener, [])
    except FileNotFoundError:
        return []


class Connection:
    counter = 0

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

    def log(self, entry):
        entry.update({'conn': self.number, 'listener': self.listener,
                      'peer_ip': self.peer[0], 'peer_port': self.peer[1]})
        append_line('messages.log', json.dumps(jsonable(entry), sort_keys=True, separators=(',', ':')))

    async def feed(self, data):
        """Takes bytes of the stream; logs each whole message and plays the script after the first."""
        self.buffer += data
        while len(self.buffer) >= 4:
            (length,) = struct.unpack('<I', self.buffer[:4])
            if len(self.buffer) < 4 + length:
                return True
            body, self.buffer = self.buffer[4:4 + length], self.buffer[4 + length:]
            try:
                decoded = plistlib.loads(body, fmt=plistlib.FMT_BINARY)
                if not isinstance(decoded, dict):
                    raise ValueError('root is no dictionary')
                self.log({'message': decoded})
            except Exception as error:  # the client's bytes are what is under test
                self.log({'bad': str(error)})
            self.messages += 1
            if self.messages == 1 and not await self.play(read_script(self.listener)):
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
            elif action.get('close'):
                await self.drain()
                await self.close()
                return False
            await self.drain()
        return True

    def closed(self):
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
    tcp_count, silent_count, ws, wss = 1, 0, False, None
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
    servers, tcp_ports, silent_ports = [], [], []
    for index in range(tcp_count):
        server = await asyncio.start_server(tcp_handler('tcp%d' % index), '127.0.0.1', 0)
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
