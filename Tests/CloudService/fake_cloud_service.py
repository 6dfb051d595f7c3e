#!/usr/bin/env python3
# A stand-in for the product's cloud service, for the client's tests. It speaks the service's
# wire formats: POST <base>/<name> with a binary property list dictionary, answered with a binary
# property list dictionary holding "status"; the session id travels as the cookie "sessionid";
# the access token is refreshed by a GET answered with JSON.
#
# Usage: fake_cloud_service.py CERT KEY [BASE]
# Run in a folder of its own (the test's daemon folder). It listens on two 127.0.0.1 ports that
# it picks itself: TLS (its number written to "port", last) and plain HTTP on the same handler
# (written to "plain_port", first). Every request is appended to "requests.log" as one JSON line:
#   {"listener": "tls"|"plain", "method", "path", "name", "query": {...}, "headers": {...},
#    "body": <the decoded plist, bytes as hex, dates as text> | null, "body_length", "body_error"}
#
# The test steers it with "script.json" in the same folder, read again on every request:
#   {"faults": {"<message name>|token": ["fault", ...]},   one fault taken per request, in order
#    "login": "...", "password": "...",                       the account (password in clear)
#    "access_token": "...", "refresh_token": "...",          the tokens the service accepts
#    "reply": {"<message name>": {extra reply entries; null removes one}}}
# Faults of a message: "http500", "no_cookie" (register without Set-Cookie), "expired" (-10005),
# "upgrade" (-10009), "status:<n>", "stall" (no answer until the client goes), "not_plist",
# "array_root", "no_status", "empty" (a 200 with no body), "refuse_login" (login_status 0).
# "http401" (a digest challenge). Faults of the token refresh ("token"): "not_json", "not_dict",
# "refuse", "http500".
import binascii, datetime, hashlib, http.server, json, os, plistlib, secrets, socketserver, ssl, sys, threading
import urllib.parse

CERT, KEY = sys.argv[1], sys.argv[2]
BASE = sys.argv[3] if len(sys.argv) > 3 else '/gs/api'
lock = threading.Lock()
state = {'sessions': set(), 'taken': {}, 'issued': 0, 'ports': {}, 'script': None}


def script():
    try:
        with open('script.json') as f:
            return json.load(f)
    except (OSError, ValueError):
        return {}


def take_fault(name):
    # The n-th request of a name since the script last changed takes the n-th fault of its list.
    current = script()
    faults = current.get('faults', {}).get(name, [])
    with lock:
        if current != state['script']:
            state['script'] = current
            state['taken'] = {}
        index = state['taken'].get(name, 0)
        state['taken'][name] = index + 1
    return faults[index] if index < len(faults) else None


def valid_tokens():
    s = script()
    with lock:
        issued = state['issued']
    if issued:
        return 'access-%d' % (issued + 1), 'refresh-%d' % (issued + 1)
    return s.get('access_token', 'access-1'), s.get('refresh_token', 'refresh-1')


def plain(value):
    if isinstance(value, dict):
        return {str(k): plain(v) for k, v in value.items()}
    if isinstance(value, list):
        return [plain(v) for v in value]
    if isinstance(value, bytes):
        return binascii.hexlify(value).decode()
    if isinstance(value, (datetime.datetime, plistlib.UID)):
        return str(value)
    return value


def log(entry):
    with lock, open('requests.log', 'a') as f:
        f.write(json.dumps(entry) + '\n')


class Handler(http.server.BaseHTTPRequestHandler):
    protocol_version = 'HTTP/1.1'

    def log_message(self, *args):
        pass

    def reply(self, code, body=b'', headers=()):
        self.send_response(code)
        for name, value in headers:
            self.send_header(name, value)
        self.send_header('Content-Length', str(len(body)))
        self.end_headers()
        self.wfile.write(body)
        self.wfile.flush()

    def reply_plist(self, value, headers=()):
        self.reply(200, plistlib.dumps(value, fmt=plistlib.FMT_BINARY), [('Content-Type', 'application/x-plist')]
                   + list(headers))

    def cookie_session(self):
        for part in (self.headers.get('Cookie') or '').split(';'):
            name, _, value = part.strip().partition('=')
            if name == 'sessionid':
                return value
        return None

    def do_GET(self):
        path, _, query = self.path.partition('?')
        self.record(path, query, None)
        if path == '/oauth/token':
            self.refresh(urllib.parse.parse_qs(query))
        else:
            self.reply(404, b'not found')

    def do_POST(self):
        length = int(self.headers.get('Content-Length') or 0)
        raw = self.rfile.read(length) if length else b''
        path, _, query = self.path.partition('?')
        body, error = None, None
        if raw:
            try:
                body = plistlib.loads(raw)
            except Exception as e:  # the log says why; the reply is the service's own
                error = str(e)
        name = path[len(BASE) + 1:] if path.startswith(BASE + '/') else None
        self.record(path, query, body, name, len(raw), error)
        if name is None:
            self.reply(404, b'not found')
            return
        fault = take_fault(name)
        if self.play(fault):
            return
        if name == 'register':
            self.register(body if isinstance(body, dict) else {}, fault)
        elif self.cookie_session() not in state['sessions']:
            self.reply_plist({'status': -10005})
        elif name == 'logout':
            with lock:
                state['sessions'].discard(self.cookie_session())
            self.reply_plist({'status': 0})
        else:
            extra = script().get('reply', {}).get(name, {})
            self.reply_plist(dict({'status': 0, 'echo': body if body is not None else ''}, **extra))

    def record(self, path, query, body, name=None, length=0, error=None):
        log({'listener': self.server.listener, 'method': self.command, 'path': path, 'name': name,
             'query': {k: v[0] for k, v in urllib.parse.parse_qs(query, keep_blank_values=True).items()},
             'headers': dict(self.headers.items()), 'body': plain(body), 'body_length': length,
             'body_error': error})

    # The faults that replace the whole reply; True when one did.
    def play(self, fault):
        if fault == 'http500':
            self.reply(500, b'internal error')
        elif fault == 'http401':
            self.reply(401, b'who are you', [('WWW-Authenticate', 'Digest realm="gs", nonce="bm9uY2U=", qop="auth"')])
        elif fault == 'expired':
            self.reply_plist({'status': -10005})
        elif fault == 'upgrade':
            self.reply_plist({'status': -10009})
        elif fault and fault.startswith('status:'):
            self.reply_plist({'status': int(fault[7:])})
        elif fault == 'not_plist':
            self.reply(200, b'<html>not a plist</html>', [('Content-Type', 'text/html')])
        elif fault == 'array_root':
            self.reply(200, plistlib.dumps([0, 1], fmt=plistlib.FMT_BINARY))
        elif fault == 'no_status':
            self.reply_plist({'machineuid': 'no-status'})
        elif fault == 'empty':
            self.reply(200, b'')
        elif fault == 'stall':
            # No answer: wait until the client hangs up (bounded, so the thread ends).
            self.connection.settimeout(60)
            try:
                self.connection.recv(1)
            except OSError:
                pass
            self.close_connection = True
        else:
            return False
        return True

    def register(self, body, fault):
        s = script()
        reply = {'status': 0, 'machineuid': 'machine-0001', 'machine_name': 'test computer',
                 'validated_acl': {'acl': body.get('acl', [])}, 'hub_info': self.hub_info(),
                 'token_info': self.token_info(), 'user_info': {}, 'login_status': 0}
        access, _ = valid_tokens()
        # 1 for a good token or login, 0 for anyone else.
        if 'access_token' in body:
            reply['login_status'] = int(body['access_token'] == access)
        elif 'login' in body and 'password' in body:
            expected = hashlib.md5(s.get('password', 'secret').encode()).hexdigest()
            reply['login_status'] = int(body['login'] == s.get('login', 'ann@example.test')
                                        and body['password'] == expected)
        if fault == 'refuse_login':
            reply['login_status'] = 0
        if reply.get('login_status') == 1:
            reply['user_info'] = {'email': s.get('login', 'ann@example.test')}
        reply.update(s.get('reply', {}).get('register', {}))
        reply = {k: v for k, v in reply.items() if v is not None}
        headers = []
        if fault != 'no_cookie':
            session = secrets.token_hex(16)
            with lock:
                state['sessions'].add(session)
            headers.append(('Set-Cookie', 'sessionid=%s; Path=/; Secure; HttpOnly' % session))
        self.reply_plist(reply, headers)

    def own_base(self):
        return 'https://127.0.0.1:%d' % state['ports']['tls']

    def hub_info(self):
        base = self.own_base()
        return {'startpage_url': base + '/start', 'hub_url': base + '/hub', 'controls_url': base + '/controls'}

    def token_info(self):
        base = self.own_base()
        return {'token': base + '/oauth/token', 'auth': base + '/oauth/authorize'}

    def refresh(self, query):
        fault = take_fault('token')
        if fault == 'http500':
            self.reply(500, b'internal error')
            return
        if fault == 'not_json':
            self.reply(200, b'<html>no</html>', [('Content-Type', 'text/html')])
            return
        if fault == 'not_dict':
            self.reply(200, b'[0, 1]', [('Content-Type', 'application/json')])
            return
        _, refresh = valid_tokens()
        given = {k: v[0] for k, v in query.items()}
        good = (given.get('grant_type') == 'refresh_token' and given.get('refresh_token') == refresh
                and fault != 'refuse')
        if good:
            with lock:
                state['issued'] += 1
            access, refresh = valid_tokens()
            answer = {'status': 0, 'access_token': access, 'refresh_token': refresh}
        else:
            answer = {'status': 1, 'error': 'invalid_grant'}
        self.reply(200, json.dumps(answer).encode(), [('Content-Type', 'application/json')])


class Server(socketserver.ThreadingMixIn, http.server.HTTPServer):
    daemon_threads = True
    allow_reuse_address = True

    def __init__(self, listener, context):
        super().__init__(('127.0.0.1', 0), Handler)
        self.listener = listener
        self.context = context

    def finish_request(self, request, client_address):
        # The handshake runs on the connection's own thread, so a client that never completes it
        # holds up nobody else.
        if self.context is not None:
            try:
                request.settimeout(30)
                request = self.context.wrap_socket(request, server_side=True)
                request.settimeout(None)
            except (ssl.SSLError, OSError):
                request.close()
                return
        super().finish_request(request, client_address)


def main():
    context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
    context.load_cert_chain(CERT, KEY)
    servers = {'plain': Server('plain', None), 'tls': Server('tls', context)}
    for name, server in servers.items():
        state['ports'][name] = server.server_address[1]
        threading.Thread(target=server.serve_forever, daemon=True).start()
    with open('plain_port.tmp', 'w') as f:
        f.write('%d\n' % state['ports']['plain'])
    os.rename('plain_port.tmp', 'plain_port')
    with open('port.tmp', 'w') as f:
        f.write('%d\n' % state['ports']['tls'])
    os.rename('port.tmp', 'port')
    threading.Event().wait()


if __name__ == '__main__':
    main()
