#!/usr/bin/python3
# A scripted WebSocket server on 127.0.0.1 from plain sockets (RFC 6455, section 4), for replies
# that no library would send. It binds a port of its own and writes the number and a line end to
# "port" in its working folder. For every connection it reads the request head, stores it in
# "request-N" (N counting from 1; in one write, so a file that ends with the empty line is
# whole) and answers as the mode says:
#   accept      101 with the right accept value, then the hex bytes of the second argument in
#               the same send (frames the client must read after the head)
#   keepalive   101 with "Connection: keep-alive, Upgrade"
#   caps        101 with "Connection: UPGRADE" and "Upgrade: WEBSOCKET"
#   wrongaccept 101 with the accept value of another key
#   status200   200 with the right accept value (and a cookie, which the client's log must hide)
#   body        400 with a body
#   longline    101 whose head holds a line of 20000 bytes
#   midhead     the first half of a 101 head, then the connection closes
#   silent      nothing: the connection stays open until the client goes
# Usage: ws_socket_fixture.py MODE [HEX]
import base64, hashlib, socket, sys

GUID = b'258EAFA5-E914-47DA-95CA-C5AB0DC85B11'


def accept_for(key):
    return base64.b64encode(hashlib.sha1(key + GUID).digest())


def read_head(conn):
    data = b''
    while b'\r\n\r\n' not in data:
        piece = conn.recv(4096)
        if not piece:
            return None
        data += piece
    return data


def key_of(head):
    for line in head.split(b'\r\n')[1:]:
        name, _, value = line.partition(b':')
        if name.strip().lower() == b'sec-websocket-key':
            return value.strip()
    return b''


def reply(mode, key, extra):
    good = accept_for(key)
    upgrade = b'Upgrade: websocket\r\n'
    if mode == 'accept':
        return (b'HTTP/1.1 101 Switching Protocols\r\n' + upgrade + b'Connection: Upgrade\r\n'
                b'Sec-WebSocket-Accept: ' + good + b'\r\n\r\n' + extra)
    if mode == 'keepalive':
        return (b'HTTP/1.1 101 Switching Protocols\r\n' + upgrade + b'Connection: keep-alive, Upgrade\r\n'
                b'Sec-WebSocket-Accept: ' + good + b'\r\n\r\n')
    if mode == 'caps':
        return (b'HTTP/1.1 101 Switching Protocols\r\nUpgrade: WEBSOCKET\r\nConnection: UPGRADE\r\n'
                b'Sec-WebSocket-Accept: ' + good + b'\r\n\r\n' + extra)
    if mode == 'wrongaccept':
        return (b'HTTP/1.1 101 Switching Protocols\r\n' + upgrade + b'Connection: Upgrade\r\n'
                b'Sec-WebSocket-Accept: ' + accept_for(b'dGhlIHNhbXBsZSBub25jZQ==') + b'\r\n\r\n')
    if mode == 'status200':
        return (b'HTTP/1.1 200 OK\r\n' + upgrade + b'Connection: Upgrade\r\n'
                b'Sec-WebSocket-Accept: ' + good + b'\r\nSet-Cookie: session=fixture-secret\r\n'
                b'Content-Length: 0\r\n\r\n')
    if mode == 'body':
        return b'HTTP/1.1 400 Bad Request\r\nContent-Length: 11\r\n\r\nnot for you'
    if mode == 'longline':
        return (b'HTTP/1.1 101 Switching Protocols\r\nX-Long: ' + b'a' * 20000 + b'\r\n' + upgrade +
                b'Connection: Upgrade\r\nSec-WebSocket-Accept: ' + good + b'\r\n\r\n')
    if mode == 'midhead':
        return b'HTTP/1.1 101 Switching Protocols\r\nUpgrade: webs'
    return b''


def main():
    mode = sys.argv[1]
    extra = bytes.fromhex(sys.argv[2]) if len(sys.argv) > 2 else b''
    server = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
    server.bind(('127.0.0.1', 0))
    server.listen(8)
    # One write, ended by the line end the reader waits for.
    with open('port', 'w') as f:
        f.write('%d\n' % server.getsockname()[1])
    count = 0
    while True:
        conn, _ = server.accept()
        head = read_head(conn)
        if head is None:
            conn.close()
            continue
        count += 1
        with open('request-%d' % count, 'wb') as f:
            f.write(head)
        if mode == 'silent':
            while conn.recv(4096):
                pass
        else:
            conn.sendall(reply(mode, key_of(head), extra))
            if mode == 'accept' or mode == 'caps':
                # Keep the connection until the client goes, so it reads what was sent.
                while conn.recv(4096):
                    pass
        conn.close()


main()
