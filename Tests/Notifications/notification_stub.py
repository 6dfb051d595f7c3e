#!/usr/bin/env python3
# A stand-in for the vendor's notification service, for the client's tests: HTTPS on a 127.0.0.1
# port it picks itself (written to "port" of its folder once it listens).
#
# Usage: notification_stub.py CERT KEY   (run in a folder of its own)
# POST /notifications-v1/check and /notifications-v1/mark take a multipart/form-data body; each
# request is appended to "requests.log" as one JSON line:
#   {"method", "path", "query": {...}, "fields": [[name, content type, value], ...] in body order}
# The answers come from "script.json" of the folder, read on every request:
#   {"check": {"status": 200, "body": "text"} or {"status": 200, "hex": "bytes in hex"},
#    "mark": {...the same...}}
# Without an entry the answer is 200 with an empty body. Anything else is 404.
import email.parser, email.policy, http.server, json, os, ssl, sys, threading, urllib.parse

CERT, KEY = sys.argv[1], sys.argv[2]
lock = threading.Lock()


def script():
    try:
        with open('script.json') as f:
            return json.load(f)
    except (OSError, ValueError):
        return {}


def fields_of(content_type, raw):
    message = email.parser.BytesParser(policy=email.policy.compat32).parsebytes(
        b'Content-Type: ' + content_type.encode() + b'\r\n\r\n' + raw)
    found = []
    for part in message.get_payload() if message.is_multipart() else []:
        found.append([part.get_param('name', header='content-disposition'), part.get('Content-Type'),
                      part.get_payload(decode=True).decode('utf-8', 'replace')])
    return found


class Handler(http.server.BaseHTTPRequestHandler):
    protocol_version = 'HTTP/1.1'

    def log_message(self, *args):
        pass

    def answer(self, entry):
        entry = entry or {}
        body = bytes.fromhex(entry['hex']) if 'hex' in entry else entry.get('body', '').encode()
        self.send_response(entry.get('status', 200))
        self.send_header('Content-Type', 'text/plain; charset=utf-8')
        self.send_header('Content-Length', str(len(body)))
        self.end_headers()
        self.wfile.write(body)

    def do_POST(self):
        raw = self.rfile.read(int(self.headers.get('Content-Length') or 0))
        path, _, query = self.path.partition('?')
        entry = {'method': 'POST', 'path': path, 'query': dict(urllib.parse.parse_qsl(query)),
                 'fields': fields_of(self.headers.get('Content-Type', ''), raw)}
        with lock, open('requests.log', 'a') as f:
            f.write(json.dumps(entry) + '\n')
        name = path.rsplit('/', 1)[-1]
        if path.startswith('/notifications-v1/') and name in ('check', 'mark'):
            self.answer(script().get(name))
        else:
            self.send_response(404)
            self.send_header('Content-Length', '0')
            self.end_headers()


server = http.server.ThreadingHTTPServer(('127.0.0.1', 0), Handler)
context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
context.load_cert_chain(CERT, KEY)
server.socket = context.wrap_socket(server.socket, server_side=True)
with open('port.new', 'w') as f:
    f.write('%d\n' % server.server_address[1])
os.rename('port.new', 'port')
server.serve_forever()
