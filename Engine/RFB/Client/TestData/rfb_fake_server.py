#!/usr/bin/python3
"""Fake VNC servers for the authentication exchanges no Debian server speaks.

    rfb_fake_server.py apple USER PASSWORD   RFB 3.889 offering types 30, 31 and 32 (Apple
                                             Diffie-Hellman): decrypts the credentials block.
    rfb_fake_server.py mslogon USER PASSWORD RFB 3.3 announcing MS-Logon II (0xFFFFFFFA): decrypts
                                             the user name and password.

Listens on 127.0.0.1 with a port of the system's choice, prints "PORT <n>", serves one client,
answers SecurityResult 0 when the credentials match (1 otherwise) and prints one line:
"RESULT ok|mismatch type=<n> user=<hex> password=<hex> bytes=<n>", bytes being the length of the
credentials response.
"""

import hashlib
import os
import socket
import struct
import sys
import warnings

warnings.simplefilter("ignore")
from cryptography.hazmat.primitives.ciphers import Cipher, algorithms, modes  # noqa: E402

try:
    from cryptography.hazmat.decrepit.ciphers.algorithms import TripleDES
except ImportError:  # older python3-cryptography
    from cryptography.hazmat.primitives.ciphers.algorithms import TripleDES

# The 1024-bit MODP group of RFC 2409 (Oakley group 2).
PRIME = int(
    "FFFFFFFFFFFFFFFFC90FDAA22168C234C4C6628B80DC1CD129024E088A67CC74020BBEA63B139B22514A08798E3404DD"
    "EF9519B3CD3A431B302B0A6DF25F14374FE1356D6D51C245E485B576625E7EC6F44C42E9A637ED6B0BFF5CB6F406B7ED"
    "EE386BFB5A899FA5AE9F24117C4B1FE649286651ECE65381FFFFFFFFFFFFFFFF", 16)
# A 62-bit prime for the small MS-Logon group.
SMALL_PRIME = (1 << 62) - 57


def recv_exactly(conn, n):
    data = b""
    chunks = 0
    while len(data) < n:
        piece = conn.recv(n - len(data))
        if not piece:
            raise EOFError("client closed")
        data += piece
        chunks += 1
    return data, chunks


def reversed_bits(key):
    return bytes(int(format(b, "08b")[::-1], 2) for b in key)


def until_zero(data):
    return data.split(b"\0", 1)[0]


def apple(conn, user, password):
    conn.sendall(b"RFB 003.889\n")
    recv_exactly(conn, 12)
    conn.sendall(bytes([3, 30, 31, 32]))
    chosen = recv_exactly(conn, 1)[0][0]
    length = 128
    private = int.from_bytes(os.urandom(length), "big") % (PRIME - 3) + 2
    public = pow(2, private, PRIME)
    conn.sendall(struct.pack(">HH", 2, length) + PRIME.to_bytes(length, "big") + public.to_bytes(length, "big"))
    response, chunks = recv_exactly(conn, 128 + length)
    client_public = int.from_bytes(response[128:], "big")
    shared = pow(client_public, private, PRIME)
    key = hashlib.md5(shared.to_bytes(length, "big")).digest()
    block = Cipher(algorithms.AES(key), modes.ECB()).decryptor().update(response[:128])
    got_user, got_password = until_zero(block[:64]), until_zero(block[64:])
    return chosen, got_user, got_password, chunks, len(response)


def mslogon_decrypt(data, key):
    decryptor = Cipher(TripleDES(reversed_bits(key) * 3), modes.ECB()).decryptor()
    previous = key
    out = b""
    for i in range(0, len(data), 8):
        block = data[i:i + 8]
        plain = decryptor.update(block)
        out += bytes(a ^ b for a, b in zip(plain, previous))
        previous = block
    return out


def mslogon(conn, user, password):
    conn.sendall(b"RFB 003.003\n")
    recv_exactly(conn, 12)
    conn.sendall(struct.pack(">I", 0xFFFFFFFA))
    generator = 5
    private = int.from_bytes(os.urandom(8), "big") % (SMALL_PRIME - 3) + 2
    public = pow(generator, private, SMALL_PRIME)
    conn.sendall(struct.pack(">QQQ", generator, SMALL_PRIME, public))
    client_public = struct.unpack(">Q", recv_exactly(conn, 8)[0])[0]
    key = pow(client_public, private, SMALL_PRIME).to_bytes(8, "big")
    response, chunks = recv_exactly(conn, 320)
    got_user = until_zero(mslogon_decrypt(response[:256], key))
    got_password = until_zero(mslogon_decrypt(response[256:], key))
    return 113, got_user, got_password, chunks, len(response)


def main():
    kind, user, password = sys.argv[1], sys.argv[2].encode(), sys.argv[3].encode()
    listener = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
    listener.bind(("127.0.0.1", 0))
    listener.listen(1)
    listener.settimeout(20)
    print("PORT %d" % listener.getsockname()[1], flush=True)
    conn, _ = listener.accept()
    conn.settimeout(20)
    chosen, got_user, got_password, _, count = (apple if kind == "apple" else mslogon)(conn, user, password)
    ok = got_user == user and got_password == password
    conn.sendall(struct.pack(">I", 0 if ok else 1))
    print("RESULT %s type=%d user=%s password=%s bytes=%d" % (
        "ok" if ok else "mismatch", chosen, got_user.hex(), got_password.hex(), count), flush=True)
    conn.close()


if __name__ == "__main__":
    main()
