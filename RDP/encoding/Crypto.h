#pragma once
// The RDP stack's cryptography as plain functions over libcrypto: digests, RC4, DES-EDE3-CBC,
// HMAC, raw RSA over little-endian numbers, random nonces and X.509 certificates. Everything but
// certificate verification runs in the stack's private library context (CryptoLibrary.h).

#include "RDP/portability/WinTypes.h"

#include <cstddef>

struct crypto_sha1_struct;
struct crypto_md5_struct;
struct crypto_rc4_struct;
struct crypto_des3_struct;
struct crypto_cert_struct;
typedef crypto_sha1_struct* CryptoSha1;
typedef crypto_md5_struct* CryptoMd5;
typedef crypto_rc4_struct* CryptoRc4;
typedef crypto_des3_struct* CryptoDes3;
typedef crypto_cert_struct* CryptoCert;

// Digest states live from init until final, which writes the digest (20 bytes for SHA-1, 16 for
// MD5) and frees the state. Init answers null when the digest cannot be had.
CryptoSha1 crypto_sha1_init();
void crypto_sha1_update(CryptoSha1 sha1, const BYTE* data, UINT length);
void crypto_sha1_final(CryptoSha1 sha1, BYTE* out);
CryptoMd5 crypto_md5_init();
void crypto_md5_update(CryptoMd5 md5, const BYTE* data, UINT length);
void crypto_md5_final(CryptoMd5 md5, BYTE* out);

// One key stream: consecutive calls continue it. Input and output may be the same buffer.
CryptoRc4 crypto_rc4_init(const BYTE* key, UINT length);
BOOL crypto_rc4(CryptoRc4 rc4, UINT length, const BYTE* in, BYTE* out);
void crypto_rc4_free(CryptoRc4 rc4); // null is ignored

// DES-EDE3 in CBC mode without padding (24-byte key, 8-byte vector); the chaining value carries
// from one call to the next. A length that is not a whole number of blocks fails, the output
// and the chain untouched.
CryptoDes3 crypto_des3_encrypt_init(const BYTE* key, const BYTE* iv);
CryptoDes3 crypto_des3_decrypt_init(const BYTE* key, const BYTE* iv);
BOOL crypto_des3_encrypt(CryptoDes3 des3, UINT length, const BYTE* in, BYTE* out);
BOOL crypto_des3_decrypt(CryptoDes3 des3, UINT length, const BYTE* in, BYTE* out);
void crypto_des3_free(CryptoDes3 des3); // null is ignored

// A caller-owned slot for one HMAC context, re-keyed by each init.
struct crypto_hmac_holder {
    struct evp_mac_ctx_st* ctx = nullptr;
    int digestLength = 0;
};
BOOL crypto_hmac_ctx_new(crypto_hmac_holder* hmac);
BOOL crypto_hmac_ctx_init_sha1(crypto_hmac_holder* hmac, const BYTE* key, int length);
BOOL crypto_hmac_ctx_init_md5(crypto_hmac_holder* hmac, const BYTE* key, int length);
void crypto_hmac_ctx_update(crypto_hmac_holder* hmac, const BYTE* data, UINT length);
void crypto_hmac_ctx_final(crypto_hmac_holder* hmac, BYTE* out); // 20 bytes for SHA-1, 16 for MD5
void crypto_hmac_ctx_free(crypto_hmac_holder* hmac);

// output = input ^ exponent mod modulus over little-endian numbers of key_length bytes (input of
// length bytes, public exponents of 4 bytes, private ones of key_length bytes). The output is
// always key_length bytes, its high bytes zero. Answers key_length, or -1 with the output
// untouched for an input longer than the key, a key length of 0 or a zero modulus.
int crypto_rsa_public_encrypt(const BYTE* input, int length, UINT key_length, const BYTE* modulus,
                              const BYTE* exponent, BYTE* output);
int crypto_rsa_public_decrypt(const BYTE* input, int length, UINT key_length, const BYTE* modulus,
                              const BYTE* exponent, BYTE* output);
int crypto_rsa_private_encrypt(const BYTE* input, int length, UINT key_length, const BYTE* modulus,
                               const BYTE* private_exponent, BYTE* output);
int crypto_rsa_private_decrypt(const BYTE* input, int length, UINT key_length, const BYTE* modulus,
                               const BYTE* private_exponent, BYTE* output);

void crypto_reverse(BYTE* data, size_t length);
// Bytes from the kernel's generator; FALSE when it fails.
BOOL crypto_nonce(BYTE* nonce, size_t length);

// A new record holding the certificate decoded from DER; its certificate is null when the bytes
// hold none (the record is returned all the same). Null only when memory runs out.
CryptoCert crypto_cert_read(const BYTE* data, UINT length);
void crypto_cert_free(CryptoCert cert); // null is ignored
// The X509 object of a record (null when it holds none).
struct x509_st* crypto_cert_x509(CryptoCert cert);
// Whether the certificate chains to a trusted one: the system's hashed directory, and, when a
// path is given, that hashed directory (as "openssl rehash" prepares it, of PEM certificates).
BOOL x509_verify_certificate(CryptoCert cert, const char* certificate_store_path);
