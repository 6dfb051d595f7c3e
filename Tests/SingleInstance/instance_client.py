#!/usr/bin/env python3
"""A later start of the program as the running instance sees it over its local socket.

Frames: a 4-byte big-endian length, then that many bytes of a binary property list holding an
array of strings. The running instance answers a frame it took with the single byte "k" and
closes; anything else it drops without an answer.

usage: instance_client.py SOCKET MODE [ARG...]
  strings ARG...   a well-formed frame of the arguments
  oversize         a header announcing 64 KiB + 1 bytes, then that much filler
  garbage          a frame whose body is no property list
  dictionary       a frame whose body is a dictionary
  numbers          a frame whose body is an array of integers
  truncated        a header announcing 100 bytes, then 10 of them and the write side closed
Prints "taken" when the answer byte came, else "dropped".
With INSTANCE_CLIENT_UID set, the client connects as that user (from the socket's folder, so
only the folder's search right and the socket's write right are needed).
"""
import os
import plistlib
import socket
import struct
import sys


def frame(body):
    return struct.pack(">I", len(body)) + body


def message(mode, args):
    if mode == "strings":
        return frame(plistlib.dumps(list(args), fmt=plistlib.FMT_BINARY))
    if mode == "oversize":
        size = 64 * 1024 + 1
        return struct.pack(">I", size) + b"x" * size
    if mode == "garbage":
        return frame(b"this is not a property list")
    if mode == "dictionary":
        return frame(plistlib.dumps({"a": "b"}, fmt=plistlib.FMT_BINARY))
    if mode == "numbers":
        return frame(plistlib.dumps([1, 2, 3], fmt=plistlib.FMT_BINARY))
    if mode == "truncated":
        return struct.pack(">I", 100) + b"y" * 10
    raise SystemExit("unknown mode " + mode)


def main():
    path, mode = sys.argv[1], sys.argv[2]
    client = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
    client.settimeout(10)
    uid = os.environ.get("INSTANCE_CLIENT_UID")
    if uid:
        os.chdir(os.path.dirname(path))
        os.setgroups([])
        os.setgid(int(uid))
        os.setuid(int(uid))
        path = os.path.basename(path)
    client.connect(path)
    try:
        client.sendall(message(mode, sys.argv[3:]))
        if mode == "truncated":
            client.shutdown(socket.SHUT_WR)
        answer = client.recv(1)
    except OSError:
        answer = b""
    print("taken" if answer == b"k" else "dropped")


if __name__ == "__main__":
    main()
