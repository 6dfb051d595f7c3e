#!/usr/bin/env python3
# HTTP/1.1 server for the download queue's and the updater's tests, serving the files of "www"
# (its working folder's) under /files/NAME and misbehaving on request. Every request is appended
# to requests.log as one JSON line (method, path, query pairs, headers).
#   /files/NAME       the file, with Content-Length
#   /partial/NAME     the file as 206 Partial Content
#   /redirect/NAME    302 to /files/NAME
#   /redirect-to?location=URL  302 to that URL
#   /nolength/NAME    the file without Content-Length, ended by closing
#   /missing          404
#   /stall/NAME       the first half of the file, then nothing until /release
#   /gated/NAME       the file in thirds: the first at once, each next one after a /release
#   /reset/NAME       the first half of the file, then a TCP reset
# Usage: update_server.py PORT [CERT KEY]   (with a PEM certificate and key: HTTPS)
import json, os, socket, ssl, struct, sys, threading, http.server, socketserver
from urllib.parse import urlsplit, parse_qsl

PORT = int(sys.argv[1])
lock = threading.Lock()
releases = threading.Semaphore(0)

def log(entry):
    with lock, open('requests.log', 'a') as f:
        f.write(json.dumps(entry) + '\n')

class Handler(http.server.BaseHTTPRequestHandler):
    protocol_version = 'HTTP/1.1'

    def log_message(self, *args):
        pass

    def head(self, code, length=None, headers=()):
        self.send_response(code)
        for name, value in headers:
            self.send_header(name, value)
        if length is not None:
            self.send_header('Content-Length', str(length))
        self.end_headers()
        self.wfile.flush()

    def send(self, data):
        self.wfile.write(data)
        self.wfile.flush()

    def file(self, name):
        path = os.path.join('www', os.path.basename(name))
        if not os.path.isfile(path):
            return None
        with open(path, 'rb') as f:
            return f.read()

    def do_GET(self):
        parts = urlsplit(self.path)
        log({'method': self.command, 'path': parts.path, 'rawQuery': parts.query,
             'query': dict(parse_qsl(parts.query, keep_blank_values=True)), 'headers': dict(self.headers.items())})
        route, _, name = parts.path.strip('/').partition('/')
        if route == 'release':
            releases.release()
            self.head(200, 0)
            return
        if route == 'redirect-to':
            self.head(302, 0, [('Location', dict(parse_qsl(parts.query)).get('location', '/'))])
            return
        body = self.file(name) if name else None
        if route == 'redirect' and body is not None:
            self.head(302, 0, [('Location', '/files/' + name)])
        elif body is None:
            self.head(404, 9)
            self.send(b'not found')
        elif route == 'files':
            self.head(200, len(body))
            self.send(body)
        elif route == 'partial':
            self.head(206, len(body), [('Content-Range', 'bytes 0-%d/%d' % (len(body) - 1, len(body)))])
            self.send(body)
        elif route == 'nolength':
            self.close_connection = True
            self.head(200, None, [('Connection', 'close')])
            self.send(body)
        elif route == 'stall':
            self.head(200, len(body))
            self.send(body[:len(body) // 2])
            releases.acquire(timeout=60)
            self.send(body[len(body) // 2:])
        elif route == 'gated':
            third = len(body) // 3
            self.head(200, len(body))
            self.send(body[:third])
            releases.acquire(timeout=60)
            self.send(body[third:2 * third])
            releases.acquire(timeout=60)
            self.send(body[2 * third:])
        elif route == 'reset':
            self.head(200, len(body))
            self.send(body[:len(body) // 2])
            self.connection.setsockopt(socket.SOL_SOCKET, socket.SO_LINGER, struct.pack('ii', 1, 0))
            self.connection.close()
            self.close_connection = True
        else:
            self.head(404, 9)
            self.send(b'not found')

class Server(socketserver.ThreadingMixIn, http.server.HTTPServer):
    daemon_threads = True
    allow_reuse_address = True

os.makedirs('www', exist_ok=True)
server = Server(('127.0.0.1', PORT), Handler)
if len(sys.argv) > 3:
    context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
    context.load_cert_chain(sys.argv[2], sys.argv[3])
    server.socket = context.wrap_socket(server.socket, server_side=True)
server.serve_forever()
