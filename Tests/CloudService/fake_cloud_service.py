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
#    "reply": {"<message name>": {extra reply entries; null removes one; {"data": "<hex>"} is data}}}
# Faults of a message: "http500", "no_cookie" (register without Set-Cookie), "expired" (-10005),
# "upgrade" (-10009), "status:<n>", "stall" (no answer until the client goes; then its name is
# appended to "hangups.log"), "not_plist",
# "array_root", "no_status", "empty" (a 200 with no body), "refuse_login" (login_status 0).
# "http401" (a digest challenge). Faults of the token refresh ("token"): "not_json", "not_dict",
# "refuse", "http500".
#
# Web sign-in (RFC 6749 section 4.1 with RFC 7636): GET /oauth/authorize with "client_id",
# "response_type" "code", "redirect_uri", "state", "code_challenge" and "code_challenge_method"
# "S256" signs the account in at once (no page) and answers 302 to redirect_uri with a new
# one-time "code" and the "state" given (400 for anything missing or another method). POST
# /oauth/token with the form "grant_type" "authorization_code", "code", "redirect_uri",
# "client_id" and "code_verifier" redeems it: a binary property list {"status": 0,
# "access_token", "refresh_token"} for a code issued and not yet used whose challenge is the
# SHA-256 of the verifier (base64url, no padding) and whose redirect_uri matches, else
# {"status": 1, "error": "invalid_grant"}. The tokens issued become the ones register accepts.
# Faults of the exchange ("code"): "not_plist", "http500", "status:<n>", "no_status",
# "no_refresh" (status 0 without "refresh_token").
#
# Long poll: "machinelistupdate" is held until the test releases it with a push: a JSON
# dictionary in the folder "pushes" named by its sequence number ("0001.json", ...; written
# whole, then renamed there). A held poll takes the lowest push not yet taken and answers it as
# the reply's entries ("status" 0 unless the push gives one; "status": null leaves it out). A
# client that hangs up while its poll is held takes nothing. A push taken is renamed ".taken".
# Every other message outside the files API is answered {"status": 0, "echo": <its body>} with
# the script's reply entries for its name (the machine list, removals, groups, chat, ...).
#
# Files API: the seven requests of the Dropbox v2 files API, under <BASE>/storage/<request> (the
# product cloud's face: "Halvane-API-Arg" and "halvane-api-result", the "sessionid" cookie checked,
# failures as a JSON "status", -40001 for a path that is not there, -40002 without a session) and
# under /2/files/<request> (the Dropbox face: "Dropbox-API-Arg" and "dropbox-api-result", the
# bearer token checked except for the long poll, failures as HTTP 400, 401 and 409). The tree is
# kept in the folder "tree" with a revision per change; a cursor remembers the revision and the
# client (session or token) it was given to. The long poll answers "changes" true as soon as
# another client changed the tree after its cursor, else after "longpoll_wait" seconds (30).
# More script keys: "bearer" (the Dropbox token, "dropbox-token"), "backoff" (added to long-poll
# replies without changes), "page_size" (entries per listing page), "extra_entries" (raw entries
# added to the first listing page), "longpoll_wait". Faults, keyed by the request name
# ("list_folder", "list_folder/continue", "list_folder/longpoll", "upload", "download", "delete",
# "create_folder"): "http500", "stall", "bad_json", "not_dict", "json_charset" (the reply's
# Content-Type gets "; charset=utf-8"), "status:<n>", "http:<code>", "no_result_header",
# "result_path:<path>" (a download whose result names another path).
import base64, binascii, datetime, hashlib, http.server, json, os, plistlib, secrets, select, socketserver, ssl, sys, threading, time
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


def from_script(value):
    # Script values as the reply carries them: {"data": "<hex>"} is that data.
    if isinstance(value, dict):
        if set(value) == {'data'} and isinstance(value['data'], str):
            return bytes.fromhex(value['data'])
        return {k: from_script(v) for k, v in value.items()}
    if isinstance(value, list):
        return [from_script(v) for v in value]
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
        elif path == '/oauth/authorize':
            self.authorize({k: v[0] for k, v in urllib.parse.parse_qs(query).items()})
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
        if path == '/oauth/token':
            form = {k: v[0] for k, v in urllib.parse.parse_qs(raw.decode('utf-8', 'replace')).items()}
            self.record(path, query, form, None, len(raw), None)
            self.exchange(form)
            return
        if path.startswith(STORAGE) or path.startswith(DROPBOX):
            Storage(self, path, raw).serve()
            return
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
        elif name == 'machinelistupdate':
            self.hold_poll()
        else:
            extra = from_script(script().get('reply', {}).get(name, {}))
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
                gone = not self.connection.recv(1)
            except OSError:
                gone = False
            if gone:
                with lock, open('hangups.log', 'a') as f:
                    f.write('%s\n' % self.path.rsplit('/', 1)[-1])
            self.close_connection = True
        else:
            return False
        return True

    def client_gone(self, wait):
        # The client sends nothing more on a held request: readable means it hung up.
        readable, _, _ = select.select([self.connection], [], [], wait)
        return bool(readable)

    def take_push(self):
        os.makedirs(PUSHES, exist_ok=True)
        for name in sorted(n for n in os.listdir(PUSHES) if n.endswith('.json')):
            path = os.path.join(PUSHES, name)
            try:
                os.rename(path, path[:-5] + '.taken')
            except OSError:
                continue  # another held poll took it first
            with open(path[:-5] + '.taken') as f:
                return json.load(f)
        return None

    def hold_poll(self):
        deadline = time.monotonic() + 600
        while time.monotonic() < deadline:
            with lock:
                push = self.take_push()
            if push is not None:
                reply = dict({'status': 0}, **push)
                self.reply_plist({k: v for k, v in reply.items() if v is not None})
                return
            if self.client_gone(0.02):
                break
        self.close_connection = True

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


    def authorize(self, given):
        needed = ('client_id', 'redirect_uri', 'state', 'code_challenge')
        if given.get('response_type') != 'code' or given.get('code_challenge_method') != 'S256' \
                or any(not given.get(k) for k in needed):
            self.reply(400, b'bad authorization request')
            return
        code = secrets.token_urlsafe(24)
        with lock:
            codes[code] = {'challenge': given['code_challenge'], 'redirect_uri': given['redirect_uri'],
                           'client_id': given['client_id']}
        location = given['redirect_uri'] + '?' + urllib.parse.urlencode({'code': code, 'state': given['state']})
        self.reply(302, b'', [('Location', location)])

    def exchange(self, form):
        fault = take_fault('code')
        if fault == 'http500':
            self.reply(500, b'internal error')
            return
        if fault == 'not_plist':
            self.reply(200, b'{"status": 0}', [('Content-Type', 'application/json')])
            return
        with lock:
            issued = codes.pop(form.get('code', ''), None)
        verifier = form.get('code_verifier', '')
        digest = base64.urlsafe_b64encode(hashlib.sha256(verifier.encode()).digest()).rstrip(b'=').decode()
        good = (issued is not None and form.get('grant_type') == 'authorization_code'
                and len(verifier) >= 43 and digest == issued['challenge']
                and form.get('redirect_uri') == issued['redirect_uri']
                and form.get('client_id') == issued['client_id'])
        if not good:
            self.reply_plist({'status': 1, 'error': 'invalid_grant'})
            return
        with lock:
            state['issued'] += 1
        access, refresh = valid_tokens()
        answer = {'status': 0, 'access_token': access, 'refresh_token': refresh}
        if fault and fault.startswith('status:'):
            answer = {'status': int(fault[7:])}
        elif fault == 'no_status':
            del answer['status']
        elif fault == 'no_refresh':
            del answer['refresh_token']
        self.reply_plist(answer)


codes = {}
STORAGE = BASE + '/storage/'
PUSHES = os.path.abspath('pushes')
DROPBOX = '/2/files/'
TREE = os.path.abspath('tree')
files = {'revision': 0, 'meta': {}, 'cursors': {}, 'changed': threading.Condition(lock)}


def content_hash(data):
    blocks = b''.join(hashlib.sha256(data[i:i + 4194304]).digest() for i in range(0, len(data), 4194304))
    return hashlib.sha256(blocks).hexdigest()


class StorageError(Exception):
    def __init__(self, status, http):
        super().__init__(status)
        self.status, self.http = status, http


class Storage:
    # One files-API request of either face.
    def __init__(self, handler, path, raw):
        self.handler, self.raw = handler, raw
        self.dropbox = path.startswith(DROPBOX)
        self.name = path[len(DROPBOX if self.dropbox else STORAGE):]
        self.arg_header = 'Dropbox-API-Arg' if self.dropbox else 'Halvane-API-Arg'
        self.result_header = 'dropbox-api-result' if self.dropbox else 'halvane-api-result'

    def argument(self):
        text = self.handler.headers.get(self.arg_header)
        if text is None and self.handler.headers.get('Content-Type') == 'application/json':
            text = self.raw.decode('utf-8', 'replace')
        try:
            value = json.loads(text) if text is not None else {}
        except ValueError:
            value = None
        return value if isinstance(value, dict) else None

    def client(self):
        if self.dropbox:
            return 'token:' + (self.handler.headers.get('Authorization') or '')
        return 'session:' + (self.handler.cookie_session() or '')

    def serve(self):
        arg = self.argument()
        log({'listener': self.handler.server.listener, 'method': 'POST', 'path': self.handler.path,
             'name': ('dropbox/' if self.dropbox else 'storage/') + self.name,
             'headers': dict(self.handler.headers.items()), 'body': arg, 'body_length': len(self.raw),
             'body_sha256': hashlib.sha256(self.raw).hexdigest()})
        fault = take_fault(self.name)
        if self.play(fault):
            return
        try:
            self.authorise()
            if arg is None:
                raise StorageError(-40000, 400)
            result, data = self.perform(arg, fault)
        except StorageError as e:
            self.fail(e)
            return
        if self.name == 'download':
            if fault and fault.startswith('result_path:'):
                result = dict(result, path_display=fault[12:], path_lower=fault[12:].lower())
            headers = [('Content-Type', 'application/octet-stream')]
            if fault != 'no_result_header':
                headers.append((self.result_header, json.dumps(dict(result, **self.status_entry()))))
            self.handler.reply(200, data, headers)
        else:
            self.json(200, dict(result, **self.status_entry()), fault)

    def status_entry(self, status=0):
        return {} if self.dropbox else {'status': status}

    def json(self, code, value, fault=None):
        kind = 'application/json; charset=utf-8' if fault == 'json_charset' else 'application/json'
        self.handler.reply(code, json.dumps(value).encode(), [('Content-Type', kind)])

    def fail(self, error):
        if self.dropbox:
            self.json(error.http, {'error_summary': 'status %d' % error.status})
        else:
            self.json(200, {'status': error.status})

    def play(self, fault):
        if fault == 'http500':
            self.handler.reply(500, b'internal error')
        elif fault == 'stall':
            self.handler.play('stall')
        elif fault == 'bad_json':
            self.handler.reply(200, b'{"status": 0, "entries": [', [('Content-Type', 'application/json')])
        elif fault == 'not_dict':
            self.json(200, [0, 1])
        elif fault and fault.startswith('status:'):
            self.json(200, {'status': int(fault[7:])})
        elif fault and fault.startswith('http:'):
            self.json(int(fault[5:]), {'error_summary': 'scripted'})
        else:
            return False
        return True

    def authorise(self):
        if self.dropbox:
            if self.name != 'list_folder/longpoll' and \
                    self.handler.headers.get('Authorization') != 'Bearer ' + script().get('bearer', 'dropbox-token'):
                raise StorageError(-40002, 401)
        elif self.handler.cookie_session() not in state['sessions']:
            raise StorageError(-40002, 401)

    def perform(self, arg, fault):
        if self.name == 'list_folder':
            return self.list_folder(), b''
        if self.name == 'list_folder/continue':
            return self.list_continue(arg.get('cursor')), b''
        if self.name == 'list_folder/longpoll':
            return self.longpoll(arg.get('cursor')), b''
        path = arg.get('path')
        if not isinstance(path, str) or not path.startswith('/') or '..' in path.split('/'):
            raise StorageError(-40000, 400)
        if self.name == 'upload':
            return self.upload(path), b''
        if self.name == 'download':
            return self.download(path)
        if self.name == 'delete':
            return self.delete(path), b''
        if self.name == 'create_folder':
            return self.create_folder(path), b''
        raise StorageError(-40000, 400)

    # The tree; every call below holds the lock.
    def entry(self, key):
        meta = files['meta'][key]
        result = {'.tag': meta['tag'], 'name': meta['path'].rsplit('/', 1)[-1], 'path_display': meta['path'],
                  'path_lower': key}
        if meta['tag'] == 'file':
            result.update({'rev': '%09x' % meta['rev'], 'content_hash': meta['hash'], 'size': meta['size'],
                           'client_modified': '2026-12-16T04:00:00Z', 'server_modified': '2026-12-16T04:00:00Z'})
        return result

    def change(self, path, tag, data=None):
        files['revision'] += 1
        key = path.lower()
        meta = {'path': path, 'tag': tag, 'rev': files['revision'], 'by': self.client()}
        if data is not None:
            meta.update({'hash': content_hash(data), 'size': len(data)})
        files['meta'][key] = meta
        files['changed'].notify_all()
        return self.entry(key)

    def new_cursor(self, rest=()):
        number = 'cursor-%d' % (len(files['cursors']) + 1)
        files['cursors'][number] = {'revision': files['revision'], 'client': self.client(), 'rest': list(rest)}
        return number

    def page(self, entries):
        size = int(script().get('page_size', 1000))
        first, rest = entries[:size], entries[size:]
        return {'entries': first, 'cursor': self.new_cursor(rest), 'has_more': bool(rest)}

    def list_folder(self):
        with lock:
            entries = [self.entry(k) for k in sorted(files['meta'])]
            return self.page(entries + list(script().get('extra_entries', [])))

    def list_continue(self, cursor):
        with lock:
            known = files['cursors'].get(cursor)
            if known is None:
                raise StorageError(-40000, 409)
            if known['rest']:
                return self.page(known['rest'])
            changed = [k for k, m in sorted(files['meta'].items()) if m['rev'] > known['revision']]
            return self.page([self.entry(k) for k in changed])

    def longpoll(self, cursor):
        wait = float(script().get('longpoll_wait', 30))
        with lock:
            known = files['cursors'].get(cursor)
            if known is None:
                raise StorageError(-40000, 409)

            def others():
                return any(m['rev'] > known['revision'] and m['by'] != known['client']
                           for m in files['meta'].values())
            changes = files['changed'].wait_for(others, timeout=wait)
        result = {'changes': bool(changes)}
        if not changes and script().get('backoff'):
            result['backoff'] = script()['backoff']
        return result

    def local(self, path):
        return os.path.join(TREE, path.lstrip('/'))

    def upload(self, path):
        target = self.local(path)
        with lock:
            os.makedirs(os.path.dirname(target), exist_ok=True)
            # Whole files only: a test reading the tree never sees half of one.
            with open(target + '.part~', 'wb') as f:
                f.write(self.raw)
            os.replace(target + '.part~', target)
            return self.change(path, 'file', self.raw)

    def download(self, path):
        with lock:
            meta = files['meta'].get(path.lower())
            if not meta or meta['tag'] != 'file':
                raise StorageError(-40001, 409)
            with open(self.local(meta['path']), 'rb') as f:
                return self.entry(path.lower()), f.read()

    def delete(self, path):
        with lock:
            meta = files['meta'].get(path.lower())
            if not meta or meta['tag'] == 'deleted':
                raise StorageError(-40001, 409)
            target = self.local(meta['path'])
            if os.path.isdir(target):
                import shutil
                shutil.rmtree(target)
            elif os.path.exists(target):
                os.remove(target)
            for key, other in files['meta'].items():
                if key.startswith(path.lower() + '/') and other['tag'] != 'deleted':
                    other.update({'tag': 'deleted', 'rev': files['revision'] + 1, 'by': self.client()})
            return self.change(meta['path'], 'deleted')

    def create_folder(self, path):
        with lock:
            os.makedirs(self.local(path), exist_ok=True)
            return self.change(path, 'folder')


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
    os.makedirs(TREE, exist_ok=True)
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
