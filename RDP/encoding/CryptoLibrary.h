#pragma once
// The private OpenSSL library context of the RDP stack's cryptography: it loads the "legacy"
// provider (RC4, MD4) beside the "default" one, so the stack can speak the old algorithms its
// peers need while the process's default context, and with it TLS, offers none of them.
//
// The algorithms are fetched once and kept for the life of the process. Each answers null when
// the context or the algorithm cannot be had (no legacy provider installed, for instance).

#include <openssl/evp.h>

namespace crypto_library {

OSSL_LIB_CTX* context();
const EVP_MD* sha1();
const EVP_MD* md5();
const EVP_MD* md4();
const EVP_CIPHER* rc4();
const EVP_CIPHER* desEde3Cbc();
EVP_MAC* hmac();

} // namespace crypto_library
