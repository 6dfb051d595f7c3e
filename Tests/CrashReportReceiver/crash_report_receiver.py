#!/usr/bin/env python3
"""A receiver of crash reports posted as multipart/form-data, for the crash reporter's tests.

Each request N is recorded in the folder given with --out: "request-N.head" (the request line
and the headers as received), "request-N.body" (the raw body), "request-N.field-<name>" (each
form field's value as Python's email parser reads it), "request-N.fields" (the field names in
order, one a line) and, last, "request-N.done". --answer chooses the reply: "ok" (200 "thanks"), "error" (500) or "never" (the body is read
and recorded, then no reply is sent until the client gives up).

    crash_report_receiver.py --port N --out FOLDER [--answer ok|error|never] [--tls CERT KEY]

With --tls it speaks HTTPS with that certificate and key.
"""

import argparse
import os
import email.parser
import email.policy
import http.server
import socketserver
import ssl
import threading


def parse_fields(content_type, body):
    message = email.parser.BytesParser(policy=email.policy.HTTP).parsebytes(
        b"Content-Type: " + content_type.encode("latin-1") + b"\r\n\r\n" + body)
    fields = []
    if not message.is_multipart():
        return fields
    for part in message.iter_parts():
        name = part.get_param("name", header="content-disposition")
        value = part.get_payload(decode=True).decode("utf-8", "replace")
        fields.append([name, value, part.get_content_type(), part.get_content_charset()])
    return fields


def write(path, data):
    with open(path, "wb") as out:
        out.write(data)


class Handler(http.server.BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"

    def do_POST(self):
        length = int(self.headers.get("Content-Length", "0"))
        body = self.rfile.read(length)
        fields = parse_fields(self.headers.get("Content-Type", ""), body)
        with self.server.lock:
            self.server.count += 1
            prefix = os.path.join(self.server.out, "request-%d." % self.server.count)
        head = self.requestline + "\r\n" + "".join(
            "%s: %s\r\n" % (key, value) for key, value in self.headers.items())
        write(prefix + "head", head.encode("latin-1"))
        write(prefix + "body", body)
        for name, value, _, _ in fields:
            write(prefix + "field-" + os.path.basename(str(name)), value.encode("utf-8"))
        write(prefix + "fields", "".join(str(field[0]) + "\n" for field in fields).encode("utf-8"))
        write(prefix + "done", b"")
        answer = self.server.answer
        if answer == "never":
            self.server.stalled.wait()
            return
        status, text = (200, b"thanks") if answer == "ok" else (500, b"failed")
        self.send_response(status)
        self.send_header("Content-Length", str(len(text)))
        self.send_header("Connection", "close")
        self.end_headers()
        self.wfile.write(text)

    def log_message(self, *arguments):
        pass


class Server(socketserver.ThreadingMixIn, http.server.HTTPServer):
    daemon_threads = True


def main():
    options = argparse.ArgumentParser()
    options.add_argument("--port", type=int, required=True)
    options.add_argument("--out", required=True)
    options.add_argument("--answer", choices=["ok", "error", "never"], default="ok")
    options.add_argument("--tls", nargs=2, metavar=("CERT", "KEY"))
    arguments = options.parse_args()
    server = Server(("127.0.0.1", arguments.port), Handler)
    if arguments.tls:
        context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
        context.load_cert_chain(*arguments.tls)
        server.socket = context.wrap_socket(server.socket, server_side=True)
    server.out = arguments.out
    server.answer = arguments.answer
    server.lock = threading.Lock()
    server.count = 0
    server.stalled = threading.Event()
    server.serve_forever()


if __name__ == "__main__":
    main()
