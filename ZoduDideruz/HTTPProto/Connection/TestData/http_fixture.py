#!/usr/bin/env python3
# HTTP/1.1 server for the client's tests: replies that nginx and lighttpd never give. Every
# request is appended to requests.log as one JSON line (connection port, method, path, headers).
# Usage: http_fixture.py PORT [CERT KEY]  (with CERT and KEY it speaks TLS)
import hashlib, json, re, socketserver, ssl, sys, threading, time, http.server

PORT = int(sys.argv[1])
REALM, NONCE = 'fixture', 'bm9uY2UtZml4dHVyZQ=='
USER, PASSWORD = 'tester', 'secret word'
lock = threading.Lock()

def md5(text):
    return hashlib.md5(text.encode()).hexdigest()

def log(entry):
    with lock, open('requests.log', 'a') as f:
        f.write(json.dumps(entry) + '\n')

class Handler(http.server.BaseHTTPRequestHandler):
    protocol_version = 'HTTP/1.1'

    def log_message(self, *args):
        pass

    def reply(self, code, body=b'', headers=(), length=True):
        self.send_response(code)
        for name, value in headers:
            self.send_header(name, value)
        if length:
            self.send_header('Content-Length', str(len(body)))
        self.end_headers()
        self.wfile.write(body)
        self.wfile.flush()

    def raw(self, data, close=True):
        self.wfile.write(data)
        self.wfile.flush()
        if close:
            self.close_connection = True

    # Set by /dropnext: the next request on this connection is read whole and never answered.
    drop_next = False

    def handle_one_request(self):
        if not self.drop_next:
            return super().handle_one_request()
        head = [self.rfile.readline(65537)]
        while head[-1] not in (b'\r\n', b'\n', b''):
            head.append(self.rfile.readline(65537))
        parts = head[0].decode('latin-1').split(' ')
        log({'dropped': parts[1] if len(parts) > 1 else '', 'port': self.client_address[1]})
        self.close_connection = True

    def do_POST(self):
        self.do_GET()

    def do_GET(self):
        length = int(self.headers.get('Content-Length') or 0)
        body = self.rfile.read(length) if length else b''
        path, _, query = self.path.partition('?')
        log({'port': self.client_address[1], 'method': self.command, 'path': self.path,
             'headers': dict(self.headers.items()), 'body': body.decode('latin-1')})
        handler = getattr(self, 'route_' + path.strip('/').replace('/', '_').replace('-', '_'), None)
        if handler is None:
            self.reply(200, ('served ' + self.path).encode())
        else:
            handler(query)

    # Cookies: one cookie per Set-Cookie line; the secure one lives under /secure.
    def route_cookies(self, query):
        self.reply(200, b'cookies set', [('Set-Cookie', 'first=1; Path=/'), ('Set-Cookie', 'second=2; Path=/'),
                                          ('Set-Cookie', 'hidden=3; Path=/secure; Secure')])

    # Digest with MD5-sess or without qop, checked here with hashlib.
    def route_digest(self, query):
        mode = query or 'auth'
        given = self.headers.get('Authorization')
        if given and given.startswith('Digest '):
            p = {m[0]: (m[1] or m[2]) for m in re.findall(r'(\w+)=(?:"([^"]*)"|([^,\s]*))', given[7:])}
            ha1 = md5('%s:%s:%s' % (USER, REALM, PASSWORD))
            if mode == 'sess':
                ha1 = md5('%s:%s:%s' % (ha1, NONCE, p.get('cnonce', '')))
            ha2 = md5('%s:%s' % (self.command, p.get('uri', '')))
            if mode == 'noqop':
                expected = md5('%s:%s:%s' % (ha1, NONCE, ha2))
            else:
                expected = md5(':'.join([ha1, NONCE, p.get('nc', ''), p.get('cnonce', ''), 'auth', ha2]))
            ok = p.get('response') == expected and p.get('uri') == self.path and p.get('username') == USER
            log({'digest': mode, 'ok': ok, 'nc': p.get('nc'), 'cnonce': p.get('cnonce'),
                 'qop': p.get('qop'), 'keys': sorted(p.keys())})
            if ok:
                self.reply(200, b'welcome')
                return
        challenge = 'Digest realm="%s", nonce="%s"' % (REALM, NONCE)
        if mode == 'sess':
            challenge += ', qop="auth", algorithm=MD5-sess'
        elif mode != 'noqop':
            challenge += ', qop="auth"'
        self.reply(401, b'please log in', [('WWW-Authenticate', challenge)])

    def route_challenge(self, query):
        values = {'basic': 'Basic realm="fixture"', 'nononce': 'Digest realm="fixture"',
                  'authint': 'Digest realm="fixture", nonce="abc", qop="auth-int"',
                  'sha256': 'Digest realm="fixture", nonce="abc", qop="auth", algorithm=SHA-256'}
        self.reply(401, ('challenge ' + query).encode(), [('WWW-Authenticate', values[query])])

    def route_redirect(self, query):
        locations = {'loop': '/redirect?loop', 'vnc': 'vnc://h:5900/', 'file': 'file:///x', 'next': '/next'}
        if query == 'none':
            self.reply(302, b'no location')
        else:
            self.reply(302, b'moved', [('Location', locations[query])])

    def route_cut(self, query):
        self.raw(b'HTTP/1.1 200 OK\r\nContent-Length: 100\r\n\r\n' + b'x' * 50)

    def route_badlength(self, query):
        self.raw(b'HTTP/1.1 200 OK\r\nContent-Length: ' + query.encode() + b'\r\n\r\nabc')

    def route_corruptgzip(self, query):
        junk = b'\x1f\x8b\x08\x00\x00\x00\x00\x00\x00\x03' + b'\xff' * 40
        self.reply(200, junk, [('Content-Encoding', 'gzip')])

    def route_nobody(self, query):
        # No length and no chunked coding: the status alone says there is no body.
        self.raw(b'HTTP/1.1 ' + query.encode() + b' Nothing\r\nETag: "x"\r\n\r\n', close=False)

    def route_http10(self, query):
        self.raw(b'HTTP/1.0 200 OK\r\nContent-Length: 5\r\n\r\nold10', close=False)

    def route_close(self, query):
        self.reply(200, b'closing', [('Connection', 'close')])
        self.close_connection = True

    # Replies normally, then closes the idle connection without saying so.
    def route_closeidle(self, query):
        self.reply(200, b'then gone')
        self.close_connection = True

    # Replies and keeps the connection, whose next request it takes and leaves unanswered.
    def route_dropnext(self, query):
        self.reply(200, b'then dropped')
        self.drop_next = True

    # A head that starts and then stalls for longer than any client waits.
    def route_slowhead(self, query):
        self.wfile.write(b'HTTP/1.1 200 OK\r\n')
        self.wfile.flush()
        time.sleep(float(query or '3'))
        self.raw(b'Content-Length: 0\r\n\r\n')

class Server(socketserver.ThreadingMixIn, http.server.HTTPServer):
    daemon_threads = True
    allow_reuse_address = True

server = Server(('127.0.0.1', PORT), Handler)
if len(sys.argv) > 3:
    context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
    context.load_cert_chain(sys.argv[2], sys.argv[3])
    server.socket = context.wrap_socket(server.socket, server_side=True)
server.serve_forever()
