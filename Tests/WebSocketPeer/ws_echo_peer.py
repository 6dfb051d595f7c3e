#!/usr/bin/python3
# A WebSocket echo server on 127.0.0.1 (python3-websockets), for the client's tests. It binds a
# port of its own, writes the number and a line end to "port" in its working folder once it
# listens, and echoes every message. A few binary messages ask for control traffic instead:
#   b"ping"     sends a ping with the payload b"are you there", awaits the pong and answers with
#               the binary message b"pong ok" (or b"pong missing" when none comes within 10 s);
#   b"close"    closes the connection with code 1000, and writes "closed <code>" to "events";
#   b"fragments" sends the binary message b"first-second-third" in three fragments.
# Usage: ws_echo_peer.py [CERT.pem KEY.pem]   (with both, the server speaks TLS)
import asyncio, ssl, sys

import websockets


def log_event(text):
    with open('events', 'a') as f:
        f.write(text + '\n')


async def handle(ws, path=None):
    async for message in ws:
        if message == b'ping':
            waiter = await ws.ping(b'are you there')
            try:
                await asyncio.wait_for(waiter, 10)
                await ws.send(b'pong ok')
            except asyncio.TimeoutError:
                await ws.send(b'pong missing')
        elif message == b'close':
            await ws.close(1000, 'bye')
            log_event('closed %s' % ws.close_code)
            return
        elif message == b'fragments':
            await ws.send([b'first-', b'second-', b'third'])
        else:
            await ws.send(message)


async def main():
    context = None
    if len(sys.argv) == 3:
        context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
        context.load_cert_chain(sys.argv[1], sys.argv[2])
    # No limit on a message's size: the tests send 1 MiB and more.
    async with websockets.serve(handle, '127.0.0.1', 0, ssl=context, max_size=None,
                                ping_interval=None) as server:
        port = server.sockets[0].getsockname()[1]
        # One write, ended by the line end the reader waits for.
        with open('port', 'w') as f:
            f.write('%d\n' % port)
        await asyncio.Future()


asyncio.run(main())
