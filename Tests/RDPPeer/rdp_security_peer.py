"""The server side of standard RDP security and of licensing, written from MS-RDPBCGR 5.3 and
MS-RDPELE, for the client's tests. One connection over TPKT (RFC 1006) and X.224 data TPDUs with
T.125 Send Data PDUs around each RDP PDU; no negotiation or MCS connect (the test drives those
steps itself).

The peer's RSA key is its own (python3-cryptography makes it); RSA is done with pow over the
little-endian numbers RDP uses. Its proprietary certificate (MS-RDPBCGR 2.2.1.4.3.1.1), signed with
the published terminal-server signing key, is written to certificate.bin in the working
directory before the peer accepts; results go to results.txt, one line each.

Usage: rdp_security_peer.py PORT MODE SERVER_RANDOM_HEX [ARG]
  rc4:COUNT[:badmac]  read the Security Exchange PDU, then COUNT client PDUs (RC4, MAC or salted
                      MAC checked, key update every 4096 packets), then send COUNT PDUs back
                      (salted MAC); badmac adds one PDU whose signature is wrong
  fips:COUNT          the same with triple DES and HMAC-SHA1 (MS-RDPBCGR 5.3.6.2)
  license:VARIANT     send a license request (MS-RDPELE 2.2.2.1); VARIANT full (then a platform
                      challenge, checking the response, then a new license), emptycert (the
                      request carries no certificate) or alert:CODE:TRANSITION (an error alert;
                      then record what the client sends until it closes); each after the
                      client's first PDU (its Client Info). ARG is the device UID
                      text whose MD5 the hardware id holds.
"""
import hashlib
import hmac
import os
import socket
import struct
import sys

from cryptography.hazmat.primitives.asymmetric import rsa
from cryptography.hazmat.primitives.ciphers import Cipher, modes

from rdp_peer import read_exact

try:
    from cryptography.hazmat.decrepit.ciphers.algorithms import ARC4, TripleDES
except ImportError:
    from cryptography.hazmat.primitives.ciphers.algorithms import ARC4, TripleDES

SEC_EXCHANGE_PKT = 0x0001
SEC_ENCRYPT = 0x0008
SEC_LICENSE_PKT = 0x0080
SEC_SECURE_CHECKSUM = 0x0800
PAD1 = b"\x36" * 40
PAD2 = b"\x5c" * 48
SALT40 = b"\xd1\x26\x9e"
FIPS_IV = bytes.fromhex("1234567890abcdef")

# The terminal-server signing key of MS-RDPBCGR 5.3.3.1.1, little-endian.
TSSK_MODULUS = bytes.fromhex(
    "3d3a5ebd72433ec94dbbc11e4aba5fcb3e882087eff5c1e2d7b76b9af2524595"
    "ce63656b583afeef7ce7bffe3df65c7d6c5e06091af561bb2093095f056dea87")
TSSK_PRIVATE = bytes.fromhex(
    "87a71932da11875558001616256568f8243ee6fae9674994cf92cc3399e80860"
    "179a129f24ddb12499c73ab80a7b0ddd350779170b519bb3c7100113e73ff35f")


def le(data):
    return int.from_bytes(data, "little")


def results(line):
    with open("results.txt", "a") as out:
        out.write(line + "\n")


class Key:
    def __init__(self, bits):
        private = rsa.generate_private_key(public_exponent=65537, key_size=bits)
        numbers = private.private_numbers()
        self.n = numbers.public_numbers.n
        self.e = numbers.public_numbers.e
        self.d = numbers.d
        self.length = bits // 8

    def decrypt(self, data):
        return pow(le(data), self.d, self.n).to_bytes(self.length, "little")

    def certificate(self):
        # Proprietary certificate: version 1, signature and key algorithms 1, the RSA1 key blob.
        modulus = self.n.to_bytes(self.length, "little") + b"\x00" * 8
        key = struct.pack("<IIIII", 0x31415352, len(modulus), self.length * 8, self.length - 1, self.e) + modulus
        signed = struct.pack("<IIIHH", 1, 1, 1, 6, len(key)) + key
        block = bytearray(64)
        block[0:16] = hashlib.md5(signed).digest()
        block[17:62] = b"\xff" * 45
        block[62] = 1
        signature = pow(le(block), le(TSSK_PRIVATE), le(TSSK_MODULUS)).to_bytes(64, "little")
        return signed + struct.pack("<HH", 8, 72) + signature + b"\x00" * 8


def read_pdu(conn):
    """The security header and body of the client's next Send Data Request, or None."""
    header = read_exact(conn, 4)
    if header is None:
        return None
    (length,) = struct.unpack(">H", header[2:4])
    pdu = read_exact(conn, length - 4)
    # X.224 data (3 bytes), choice, initiator, channel, priority, PER length.
    at = 3 + 1 + 2 + 2 + 1
    at += 2 if pdu[at] & 0x80 else 1
    return pdu[at:]


def send_pdu(conn, body, channel=1003):
    mcs = bytes([26 << 2]) + struct.pack(">HH", 1002 - 1001, channel) + b"\x70" + struct.pack(">H", 0x8000 | len(body))
    tpdu = b"\x02\xf0\x80" + mcs + body
    conn.sendall(struct.pack(">BBH", 3, 0, 4 + len(tpdu)) + tpdu)


def salted_hash(secret, salt, first, second):
    return hashlib.md5(secret + hashlib.sha1(salt + secret + first + second).digest()).digest()


def mac(key, data, count=None):
    tail = b"" if count is None else struct.pack("<I", count)
    inner = hashlib.sha1(key + PAD1 + struct.pack("<I", len(data)) + data + tail).digest()
    return hashlib.md5(key + PAD2 + inner).digest()[:8]


def rc4(key):
    return Cipher(ARC4(key), mode=None).encryptor()


class Rc4Direction:
    """One direction's RC4 key with its update every 4096 packets (MS-RDPBCGR 5.3.7)."""

    def __init__(self, key, length):
        self.initial = key[:length]
        self.current = key[:length]
        self.length = length
        self.cipher = rc4(self.current)
        self.uses = 0
        self.updates = []
        self.packets = 0

    def update(self):
        n = self.length
        temp = hashlib.sha1(self.initial + PAD1 + self.current).digest()
        fresh = hashlib.md5(self.initial + PAD2 + temp).digest()[:n]
        fresh = rc4(fresh).update(fresh)
        if n == 8:
            fresh = SALT40 + fresh[3:]
        self.current = fresh
        self.cipher = rc4(self.current)
        self.uses = 0

    def apply(self, data):
        if self.uses == 4096:
            self.update()
            self.updates.append(self.packets + 1)
        self.uses += 1
        self.packets += 1
        return self.cipher.update(data)


def fips_expand(key21):
    bits = "".join(format(b, "08b")[::-1] for b in key21) + "0" * 8
    out = bytearray()
    for i in range(24):
        byte = int(bits[7 * i:7 * i + 8], 2) & 0xFE
        byte = int(format(byte, "08b")[::-1], 2)
        high = byte & 0xFE
        out.append(high | (0 if bin(high).count("1") % 2 else 1))
    return bytes(out)


def session_keys(cr, sr, method):
    premaster = cr[:24] + sr[:24]
    master = b"".join(salted_hash(premaster, s, cr, sr) for s in (b"A", b"BB", b"CCC"))
    blob = b"".join(salted_hash(master, s, cr, sr) for s in (b"X", b"YY", b"ZZZ"))
    mac_key = blob[:16]
    server_encrypt = hashlib.md5(blob[16:32] + cr + sr).digest()
    server_decrypt = hashlib.md5(blob[32:48] + cr + sr).digest()
    if method == 1:
        return SALT40 + mac_key[3:8], SALT40 + server_encrypt[3:8], SALT40 + server_decrypt[3:8], 8
    return mac_key, server_encrypt, server_decrypt, 16


def security_exchange(conn, key, sr):
    body = read_pdu(conn)
    flags, _ = struct.unpack("<HH", body[:4])
    (length,) = struct.unpack("<I", body[4:8])
    assert flags & SEC_EXCHANGE_PKT, "not a security exchange"
    encrypted = body[8:8 + length]
    results("exchange length %d zero tail %s" % (length, encrypted[-8:] == b"\x00" * 8))
    return key.decrypt(encrypted[:key.length])[:32]


def serve_rc4(conn, key, sr, method, count, badmac):
    cr = security_exchange(conn, key, sr)
    mac_key, encrypt_key, decrypt_key, n = session_keys(cr, sr, method)
    inbound = Rc4Direction(decrypt_key, n)
    outbound = Rc4Direction(encrypt_key, n)
    good = 0
    for i in range(count):
        body = read_pdu(conn)
        flags, _ = struct.unpack("<HH", body[:4])
        signature, data = body[4:12], inbound.apply(body[12:])
        expected = mac(mac_key[:n], data, i if flags & SEC_SECURE_CHECKSUM else None)
        good += signature == expected
    results("received %d good %d updated at %s" % (count, good, inbound.updates))
    for i in range(count + (1 if badmac else 0)):
        data = share_data_pdu(i)
        signature = mac(mac_key[:n], data, i)
        if badmac and i == count:
            signature = bytes([signature[0] ^ 1]) + signature[1:]
        send_pdu(conn, struct.pack("<HH", SEC_ENCRYPT | SEC_SECURE_CHECKSUM, 0) + signature + outbound.apply(data))
    results("sent %d updated at %s" % (count, outbound.updates))


def share_data_pdu(index):
    # Share control header (data PDU, source 1002) and share data header of a type no client
    # reads, then the index.
    body = struct.pack("<I", index)
    data = struct.pack("<IBBHBBH", 0x103EA, 0, 1, len(body), 0x99, 0, 0) + body
    return struct.pack("<HHH", 6 + len(data), 0x17, 1002) + data


def serve_fips(conn, key, sr, count):
    cr = security_exchange(conn, key, sr)
    encrypt_t = hashlib.sha1(cr[16:] + sr[16:]).digest()
    decrypt_t = hashlib.sha1(cr[:16] + sr[:16]).digest()
    client_encrypt = fips_expand(encrypt_t + encrypt_t[:1])
    client_decrypt = fips_expand(decrypt_t + decrypt_t[:1])
    hmac_key = hashlib.sha1(decrypt_t + encrypt_t).digest()
    decryptor = Cipher(TripleDES(client_encrypt), modes.CBC(FIPS_IV)).decryptor()
    encryptor = Cipher(TripleDES(client_decrypt), modes.CBC(FIPS_IV)).encryptor()
    good = 0
    for i in range(count):
        body = read_pdu(conn)
        length, version, pad = struct.unpack("<HBB", body[4:8])
        signature, sealed = body[8:16], body[16:]
        data = decryptor.update(sealed)
        plain = data[:len(data) - pad]
        expected = hmac.new(hmac_key, plain + struct.pack("<I", i), hashlib.sha1).digest()[:8]
        good += signature == expected
        if i == 0:
            results("fips length %d version %d padlen %d sealed %d signed %d" % (length, version, pad, len(sealed), len(plain)))
    results("received %d good %d" % (count, good))
    for i in range(count):
        data = share_data_pdu(i)
        pad = (8 - len(data) % 8) % 8
        signature = hmac.new(hmac_key, data + struct.pack("<I", i), hashlib.sha1).digest()[:8]
        sealed = encryptor.update(data + b"\x00" * pad)
        send_pdu(conn, struct.pack("<HHHBB", SEC_ENCRYPT, 0, 0x10, 1, pad) + signature + sealed)
    results("sent %d" % count)


# Licensing (MS-RDPELE): the preamble, blobs and the key derivation of 5.1.3.

def license_pdu(msg_type, body):
    return struct.pack("<HHBBH", SEC_LICENSE_PKT, 0, msg_type, 3, 4 + len(body)) + body


def blob(blob_type, data):
    return struct.pack("<HH", blob_type, len(data)) + data


def read_blob(data, at):
    blob_type, length = struct.unpack("<HH", data[at:at + 4])
    return blob_type, data[at + 4:at + 4 + length], at + 4 + length


def license_request(sr, certificate):
    company = "Peer".encode("utf-16-le") + b"\x00\x00"
    product = "A02".encode("utf-16-le") + b"\x00\x00"
    product_info = struct.pack("<II", 0x60000, len(company)) + company + struct.pack("<I", len(product)) + product
    scopes = struct.pack("<I", 1) + blob(14, b"peer.test\x00")
    return sr + product_info + blob(13, struct.pack("<I", 1)) + blob(3, certificate) + scopes


def serve_license(conn, key, sr, variant, device_uid):
    certificate = key.certificate()
    info = read_pdu(conn)
    results("client info flags 0x%04x" % struct.unpack("<H", info[:2]))
    if variant.startswith("alert:"):
        _, code, transition = variant.split(":")
        send_pdu(conn, license_pdu(0xFF, struct.pack("<II", int(code), int(transition)) + blob(4, b"")))
        received = b""
        while True:
            part = conn.recv(4096)
            if not part:
                break
            received += part
        results("client sent %d bytes" % len(received))
        return
    send_pdu(conn, license_pdu(0x01, license_request(sr, b"" if variant == "emptycert" else certificate)))
    body = read_pdu(conn)
    flags, _, msg_type, _, size = struct.unpack("<HHBBH", body[:8])
    message = body[8:]
    algorithm, platform = struct.unpack("<II", message[:8])
    cr = message[8:40]
    premaster_type, premaster_blob, at = read_blob(message, 40)
    _, user, at = read_blob(message, at)
    _, machine, at = read_blob(message, at)
    results("new license request type 0x%02x flags 0x%04x size %d algorithm %d platform 0x%08x" %
            (msg_type, flags, size, algorithm, platform))
    results("premaster type %d length %d zero tail %s" % (premaster_type, len(premaster_blob),
                                                           premaster_blob[-8:] == b"\x00" * 8))
    results("user %r machine %r" % (user, machine))
    premaster = key.decrypt(premaster_blob[:key.length])[:48]
    master = b"".join(salted_hash(premaster, s, cr, sr) for s in (b"A", b"BB", b"CCC"))
    session = b"".join(salted_hash(master, s, sr, cr) for s in (b"A", b"BB", b"CCC"))
    mac_salt = session[:16]
    licensing_key = hashlib.md5(session[16:32] + cr + sr).digest()
    if variant != "full":
        send_pdu(conn, license_pdu(0x03, b""))
        results("license sent")
        return
    challenge = b"peer challenge\x00"
    encrypted = rc4(licensing_key).update(challenge)
    send_pdu(conn, license_pdu(0x02, struct.pack("<I", 0) + blob(9, encrypted) + b"\x00" * 16))
    body = read_pdu(conn)
    message = body[8:]
    results("response type 0x%02x" % body[4])
    _, echoed, at = read_blob(message, 0)
    hwid_type, hwid_encrypted, at = read_blob(message, at)
    mac_data = message[at:at + 16]
    hwid = rc4(licensing_key).update(hwid_encrypted)
    expected_hwid = struct.pack("<I", 0) + hashlib.md5(device_uid.encode()).digest()
    expected_mac = hashlib.md5(mac_salt + PAD2 + hashlib.sha1(
        mac_salt + PAD1 + struct.pack("<I", len(challenge) + 20) + challenge + hwid).digest()).digest()
    results("challenge echoed %s hwid type %d hwid %s mac %s" % (
        echoed == encrypted, hwid_type, hwid == expected_hwid, mac_data == expected_mac))
    send_pdu(conn, license_pdu(0x03, b""))
    results("license sent")


def main():
    port = int(sys.argv[1])
    mode = sys.argv[2]
    sr = bytes.fromhex(sys.argv[3])
    extra = sys.argv[4] if len(sys.argv) > 4 else ""
    key = Key(1024)
    with open("certificate.bin.part", "wb") as out:
        out.write(key.certificate())
    os.rename("certificate.bin.part", "certificate.bin")
    listener = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
    listener.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
    listener.bind(("127.0.0.1", port))
    listener.listen(4)
    while True:
        conn, _ = listener.accept()
        # The test daemon's readiness probe connects and closes without a byte.
        first = conn.recv(1, socket.MSG_PEEK)
        if first:
            break
        conn.close()
    conn.settimeout(30)
    kind, _, rest = mode.partition(":")
    if kind == "rc4" or kind == "rc4-40":
        count, _, variant = rest.partition(":")
        serve_rc4(conn, key, sr, 1 if kind == "rc4-40" else 2, int(count), variant == "badmac")
    elif kind == "fips":
        serve_fips(conn, key, sr, int(rest))
    elif kind == "license":
        serve_license(conn, key, sr, rest, extra)
    results("done")
    conn.close()


if __name__ == "__main__":
    main()
