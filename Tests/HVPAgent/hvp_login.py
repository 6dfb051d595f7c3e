"""The agent's side of the login: Diffie-Hellman challenges and reading the client's
credentials from its response, and the encrypted stream both directions switch to.

Challenge: generator g, prime p and the agent's public value B = g^b mod p, each of p and B
as n big-endian bytes. Response: L bytes (a multiple of 128) of AES-128-ECB under
key = MD5(K as n bytes, K at the start and zeros after it), K = A^b mod p, then A as n
big-endian bytes. The decrypted block holds varint(len) login, varint(len) secret, filler;
varints are zigzag.

Encrypted stream: per direction one AES-128-CBC chain with a zero vector; the first block
is 16 random bytes, then packets of a 2-byte big-endian length L (at most 32766), L bytes
and random filler up to a multiple of 16.
"""

import hashlib
import os
import secrets

from cryptography.hazmat.primitives.ciphers import Cipher, algorithms, modes

from tagged_binary import CodingError, read_varint, unzigzag

# RFC 2409's second Oakley group (1024 bits) and RFC 3526's 2048-bit group.
RFC2409_1024 = int(
    "FFFFFFFFFFFFFFFFC90FDAA22168C234C4C6628B80DC1CD129024E088A67CC74020BBEA63B139B22514A08798E3404DD"
    "EF9519B3CD3A431B302B0A6DF25F14374FE1356D6D51C245E485B576625E7EC6F44C42E9A637ED6B0BFF5CB6F406B7ED"
    "EE386BFB5A899FA5AE9F24117C4B1FE649286651ECE65381FFFFFFFFFFFFFFFF", 16)
RFC3526_2048 = int(
    "FFFFFFFFFFFFFFFFC90FDAA22168C234C4C6628B80DC1CD129024E088A67CC74020BBEA63B139B22514A08798E3404DD"
    "EF9519B3CD3A431B302B0A6DF25F14374FE1356D6D51C245E485B576625E7EC6F44C42E9A637ED6B0BFF5CB6F406B7ED"
    "EE386BFB5A899FA5AE9F24117C4B1FE649286651ECE45B3DC2007CB8A163BF0598DA48361C55D39A69163FA8FD24CF5F"
    "83655D23DCA3AD961C62F356208552BB9ED529077096966D670C354E4ABC9804F1746C08CA18217C32905E462E36CE3B"
    "E39E772C180E86039B2783A2EC07A28FB5C55DF06F4C52C9DE2BCBF6955817183995497CEA956AE515D2261898FA0510"
    "15728E5A8AACAA68FFFFFFFFFFFFFFFF", 16)
# 2^127 - 1, a small prime for quick tests.
SMALL = (1 << 127) - 1
GROUPS = {"rfc2409": (RFC2409_1024, 128), "rfc3526": (RFC3526_2048, 256), "small": (SMALL, 16)}


class Challenge:
    def __init__(self, group, generator=2, prime_hex=None, public_hex=None):
        self.p, self.n = GROUPS.get(group, (None, None))
        self.g = generator
        if prime_hex is not None:
            self.p, self.n = int(prime_hex, 16), len(bytes.fromhex(prime_hex))
        self.b = secrets.randbelow(self.p - 3) + 2 if self.p > 4 else 1
        # A generator of a small subgroup (2 has order 127 modulo 2^127 - 1) can land on 1 for
        # some exponents, a value a careful client refuses; draw again until it is a usable one.
        # A generator the test chose to be bad (0, 1) keeps its value: a few draws only.
        for _ in range(64):
            if public_hex is not None or self.p <= 4 or pow(self.g, self.b, self.p) not in (1, self.p - 1):
                break
            self.b = secrets.randbelow(self.p - 3) + 2
        public = pow(self.g, self.b, self.p) if public_hex is None else int(public_hex, 16)
        self.fields = {"generator": self.g, "prime": self.p.to_bytes(self.n, "big").hex(),
                       "public": public.to_bytes(self.n, "big").hex()}

    def read_credentials(self, data):
        """What the response holds: {"login", "secret"} as text (or hex when not UTF-8)."""
        n = self.n
        if len(data) == 0:
            return {"empty": True}
        if len(data) < n + 128 or (len(data) - n) % 128:
            return {"error": "bad length %d" % len(data)}
        a = int.from_bytes(data[-n:], "big")
        k = pow(a, self.b, self.p)
        k_bytes = k.to_bytes((k.bit_length() + 7) // 8, "big")
        key = hashlib.md5(k_bytes + bytes(n - len(k_bytes))).digest()
        block = data[:-n]
        plain = Cipher(algorithms.AES(key), modes.ECB()).decryptor().update(block)
        try:
            position = 0
            parts = []
            for _ in range(2):
                count, position = read_varint(plain, position)
                count = unzigzag(count)
                if count < 0 or position + count > len(plain):
                    raise CodingError("count past the block")
                parts.append(plain[position:position + count])
                position += count
        except CodingError as error:
            return {"error": str(error)}
        out = {"block": len(block)}
        for name, value in zip(("login", "secret"), parts):
            try:
                out[name] = value.decode("utf-8")
            except UnicodeDecodeError:
                out[name + "_hex"] = value.hex()
        return out


class CryptLayer:
    """Both directions of an encrypted stream under one key."""

    def __init__(self, key):
        self.encryptor = Cipher(algorithms.AES(key), modes.CBC(bytes(16))).encryptor()
        self.decryptor = Cipher(algorithms.AES(key), modes.CBC(bytes(16))).decryptor()
        self.first_sent = False
        self.first_read = False
        self.cipher_in = b""
        self.plain_in = b""

    def seal(self, data):
        out = b""
        if not self.first_sent:
            out += self.encryptor.update(os.urandom(16))
            self.first_sent = True
        for start in range(0, len(data), 32766):
            piece = data[start:start + 32766]
            packet = len(piece).to_bytes(2, "big") + piece
            packet += os.urandom(-len(packet) % 16)
            out += self.encryptor.update(packet)
        return out

    def open(self, data):
        """The payload bytes that the ciphertext so far completes."""
        self.cipher_in += data
        whole = len(self.cipher_in) // 16 * 16
        self.plain_in += self.decryptor.update(self.cipher_in[:whole])
        self.cipher_in = self.cipher_in[whole:]
        out = b""
        if not self.first_read:
            if len(self.plain_in) < 16:
                return out
            self.plain_in = self.plain_in[16:]
            self.first_read = True
        while len(self.plain_in) >= 2:
            length = int.from_bytes(self.plain_in[:2], "big")
            size = (length + 2 + 15) // 16 * 16
            if len(self.plain_in) < size:
                break
            out += self.plain_in[2:2 + length]
            self.plain_in = self.plain_in[size:]
        return out
