#include "RDP/encoding/Crypto.h"

#include "RDP/encoding/CryptoLibrary.h"

#include "RizuDuvadudova/YRandom.h"

#include <openssl/core_names.h>

struct crypto_sha1_struct {
    EVP_MD_CTX* ctx;
};
struct crypto_md5_struct {
    EVP_MD_CTX* ctx;
};
struct crypto_rc4_struct {
    EVP_CIPHER_CTX* ctx;
};
struct crypto_des3_struct {
    EVP_CIPHER_CTX* ctx;
};

namespace {

EVP_MD_CTX* newDigest(const EVP_MD* md)
{
    if (!md) return nullptr;
    EVP_MD_CTX* ctx = EVP_MD_CTX_new();
    if (ctx && !EVP_DigestInit_ex2(ctx, md, nullptr)) {
        EVP_MD_CTX_free(ctx);
        return nullptr;
    }
    return ctx;
}

template <class State> State* digestState(const EVP_MD* md)
{
    EVP_MD_CTX* ctx = newDigest(md);
    if (!ctx) return nullptr;
    return new State{ctx};
}

template <class State> void digestFinal(State* state, BYTE* out)
{
    if (!state) return;
    EVP_DigestFinal_ex(state->ctx, out, nullptr);
    EVP_MD_CTX_free(state->ctx);
    delete state;
}

// Cipher updates take int lengths; a longer buffer goes through in pieces.
BOOL cipherUpdate(EVP_CIPHER_CTX* ctx, UINT length, const BYTE* in, BYTE* out)
{
    while (length > 0) {
        const int piece = length > 0x40000000u ? 0x40000000 : int(length);
        int written = 0;
        if (!EVP_CipherUpdate(ctx, out, &written, in, piece) || written != piece) return FALSE;
        in += piece;
        out += piece;
        length -= UINT(piece);
    }
    return TRUE;
}

CryptoDes3 des3Init(const BYTE* key, const BYTE* iv, int encrypt)
{
    const EVP_CIPHER* cipher = crypto_library::desEde3Cbc();
    if (!cipher) return nullptr;
    EVP_CIPHER_CTX* ctx = EVP_CIPHER_CTX_new();
    if (!ctx) return nullptr;
    if (!EVP_CipherInit_ex2(ctx, cipher, key, iv, encrypt, nullptr) || !EVP_CIPHER_CTX_set_padding(ctx, 0)) {
        EVP_CIPHER_CTX_free(ctx);
        return nullptr;
    }
    return new crypto_des3_struct{ctx};
}

BOOL des3Run(CryptoDes3 des3, UINT length, const BYTE* in, BYTE* out)
{
    if (!des3 || length % 8 != 0) return FALSE;
    return cipherUpdate(des3->ctx, length, in, out);
}

BOOL hmacInit(crypto_hmac_holder* hmac, const char* digest, int digestLength, const BYTE* key, int length)
{
    if (!hmac || !hmac->ctx || length < 0) return FALSE;
    OSSL_PARAM params[] = {
        OSSL_PARAM_construct_utf8_string(OSSL_MAC_PARAM_DIGEST, const_cast<char*>(digest), 0),
        OSSL_PARAM_construct_end(),
    };
    // A zero-length key is a valid HMAC key; the MAC wants a non-null pointer for it.
    static const BYTE none = 0;
    if (!EVP_MAC_init(hmac->ctx, length ? key : &none, size_t(length), params)) return FALSE;
    hmac->digestLength = digestLength;
    return TRUE;
}

} // namespace

CryptoSha1 crypto_sha1_init()
{
    return digestState<crypto_sha1_struct>(crypto_library::sha1());
}
void crypto_sha1_update(CryptoSha1 sha1, const BYTE* data, UINT length)
{
    if (sha1) EVP_DigestUpdate(sha1->ctx, data, length);
}
void crypto_sha1_final(CryptoSha1 sha1, BYTE* out)
{
    digestFinal(sha1, out);
}

CryptoMd5 crypto_md5_init()
{
    return digestState<crypto_md5_struct>(crypto_library::md5());
}
void crypto_md5_update(CryptoMd5 md5, const BYTE* data, UINT length)
{
    if (md5) EVP_DigestUpdate(md5->ctx, data, length);
}
void crypto_md5_final(CryptoMd5 md5, BYTE* out)
{
    digestFinal(md5, out);
}

CryptoRc4 crypto_rc4_init(const BYTE* key, UINT length)
{
    const EVP_CIPHER* cipher = crypto_library::rc4();
    if (!cipher || length == 0) return nullptr;
    EVP_CIPHER_CTX* ctx = EVP_CIPHER_CTX_new();
    if (!ctx) return nullptr;
    // The key length is set before the key, as RC4 takes keys of any length.
    if (!EVP_CipherInit_ex2(ctx, cipher, nullptr, nullptr, 1, nullptr) ||
        !EVP_CIPHER_CTX_set_key_length(ctx, int(length)) ||
        !EVP_CipherInit_ex2(ctx, nullptr, key, nullptr, 1, nullptr)) {
        EVP_CIPHER_CTX_free(ctx);
        return nullptr;
    }
    return new crypto_rc4_struct{ctx};
}

BOOL crypto_rc4(CryptoRc4 rc4, UINT length, const BYTE* in, BYTE* out)
{
    return rc4 ? cipherUpdate(rc4->ctx, length, in, out) : FALSE;
}

void crypto_rc4_free(CryptoRc4 rc4)
{
    if (!rc4) return;
    EVP_CIPHER_CTX_free(rc4->ctx);
    delete rc4;
}

CryptoDes3 crypto_des3_encrypt_init(const BYTE* key, const BYTE* iv)
{
    return des3Init(key, iv, 1);
}
CryptoDes3 crypto_des3_decrypt_init(const BYTE* key, const BYTE* iv)
{
    return des3Init(key, iv, 0);
}
BOOL crypto_des3_encrypt(CryptoDes3 des3, UINT length, const BYTE* in, BYTE* out)
{
    return des3Run(des3, length, in, out);
}
BOOL crypto_des3_decrypt(CryptoDes3 des3, UINT length, const BYTE* in, BYTE* out)
{
    return des3Run(des3, length, in, out);
}

void crypto_des3_free(CryptoDes3 des3)
{
    if (!des3) return;
    EVP_CIPHER_CTX_free(des3->ctx);
    delete des3;
}

BOOL crypto_hmac_ctx_new(crypto_hmac_holder* hmac)
{
    if (!hmac || !crypto_library::hmac()) return FALSE;
    hmac->ctx = EVP_MAC_CTX_new(crypto_library::hmac());
    return hmac->ctx != nullptr;
}

BOOL crypto_hmac_ctx_init_sha1(crypto_hmac_holder* hmac, const BYTE* key, int length)
{
    return hmacInit(hmac, "SHA1", 20, key, length);
}

BOOL crypto_hmac_ctx_init_md5(crypto_hmac_holder* hmac, const BYTE* key, int length)
{
    return hmacInit(hmac, "MD5", 16, key, length);
}

void crypto_hmac_ctx_update(crypto_hmac_holder* hmac, const BYTE* data, UINT length)
{
    if (hmac && hmac->ctx) EVP_MAC_update(hmac->ctx, data, length);
}

void crypto_hmac_ctx_final(crypto_hmac_holder* hmac, BYTE* out)
{
    if (!hmac || !hmac->ctx) return;
    size_t written = 0;
    EVP_MAC_final(hmac->ctx, out, &written, size_t(hmac->digestLength));
}

void crypto_hmac_ctx_free(crypto_hmac_holder* hmac)
{
    if (!hmac) return;
    EVP_MAC_CTX_free(hmac->ctx);
    hmac->ctx = nullptr;
}

BOOL crypto_nonce(BYTE* nonce, size_t length)
{
    return YRandom::fillRandomBytes(nonce, length) == 0;
}

void crypto_reverse(BYTE* data, size_t length)
{
    for (size_t i = 0, j = length; i + 1 < j; ++i, --j) {
        const BYTE t = data[i];
        data[i] = data[j - 1];
        data[j - 1] = t;
    }
}
