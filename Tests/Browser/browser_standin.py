#!/usr/bin/env python3
# A stand-in for the desktop's browser, run as xdg-open: it returns at once, as xdg-open does once
# it handed the address on, and a child of its own then plays the browser in the background.
#
# Usage: browser_standin.py LOG ADDRESS
# The address is appended to LOG (one line). An address of a sign-in page (path ending in
# "/oauth/authorize") is requested as a browser would (the page's own certificate is not checked:
# the pages are the tests' own loopback services); when the page redirects (302), the redirect
# address is requested in turn, and "<status> <address>" of that last request is appended to
# LOG.replies (its body to LOG.bodies). The environment variable HALVANE_BROWSER_MANGLE, when set,
# is a JSON dictionary of query entries that replace those of the redirect address before it is
# requested ("state": "x" sends a wrong state; a null value removes the entry).
import http.client, json, os, ssl, sys, urllib.parse

log, address = sys.argv[1], sys.argv[2]
with open(log, 'a') as f:
    f.write(address + '\n')


def fetch(target):
    parts = urllib.parse.urlsplit(target)
    if parts.scheme == 'https':
        conn = http.client.HTTPSConnection(parts.hostname, parts.port, timeout=30,
                                           context=ssl._create_unverified_context())
    else:
        conn = http.client.HTTPConnection(parts.hostname, parts.port, timeout=30)
    conn.request('GET', parts.path + ('?' + parts.query if parts.query else ''))
    response = conn.getresponse()
    return response.status, response.getheader('Location'), response.read()


def mangle(target):
    change = json.loads(os.environ.get('HALVANE_BROWSER_MANGLE') or '{}')
    if not change:
        return target
    parts = urllib.parse.urlsplit(target)
    query = dict(urllib.parse.parse_qsl(parts.query, keep_blank_values=True))
    for key, value in change.items():
        if value is None:
            query.pop(key, None)
        else:
            query[key] = value
    return urllib.parse.urlunsplit(parts._replace(query=urllib.parse.urlencode(query)))


def browse():
    status, location, body = fetch(address)
    if status == 302 and location:
        location = mangle(location)
        status, _, body = fetch(location)
        with open(log + '.bodies', 'ab') as f:
            f.write(body + b'\n')
        with open(log + '.replies', 'a') as f:
            f.write('%d %s\n' % (status, location))


if urllib.parse.urlsplit(address).path.endswith('/oauth/authorize') and os.fork() == 0:
    os.setsid()
    try:
        browse()
    except Exception as e:  # written down for the test to read
        with open(log + '.replies', 'a') as f:
            f.write('error %s\n' % e)
    os._exit(0)
