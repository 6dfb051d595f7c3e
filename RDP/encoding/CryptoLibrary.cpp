/*
 * Builds one shared library context on first use and fetches each algorithm from it once. The
 * accessors keep their result in a function-local static, which C++ initialises once even when
 * threads race. A failure is kept the same way: a null context or algorithm stays null and is not
 * tried again.
 */
#include "RDP/encoding/CryptoLibrary.h"

#include <openssl/provider.h>

namespace crypto_library {

OSSL_LIB_CTX* context()
{
    static OSSL_LIB_CTX* const shared = [] {
        // Loading any provider explicitly turns off OpenSSL's automatic fallback to the default
        // one, so both have to be loaded here.
        OSSL_LIB_CTX* ctx = OSSL_LIB_CTX_new();
        if (!ctx) return ctx;
        // Both providers stay loaded as long as the context lives, which is the whole process.
        if (!OSSL_PROVIDER_load(ctx, "legacy") || !OSSL_PROVIDER_load(ctx, "default")) {
            OSSL_LIB_CTX_free(ctx);
            return static_cast<OSSL_LIB_CTX*>(nullptr);
        }
        return ctx;
    }();
    return shared;
}

namespace {
// Does no caching itself: the static in each caller makes the fetch happen once.
template <class T, class Fetch> T* fetchOnce(Fetch fetch)
{
    return context() ? fetch(context()) : nullptr;
}
} // namespace

const EVP_MD* sha1()
{
    static EVP_MD* const md =
        fetchOnce<EVP_MD>([](OSSL_LIB_CTX* c) { return EVP_MD_fetch(c, "SHA1", nullptr); });
    return md;
}

const EVP_MD* md5()
{
    static EVP_MD* const md =
        fetchOnce<EVP_MD>([](OSSL_LIB_CTX* c) { return EVP_MD_fetch(c, "MD5", nullptr); });
    return md;
}

const EVP_MD* md4()
{
    static EVP_MD* const md =
        fetchOnce<EVP_MD>([](OSSL_LIB_CTX* c) { return EVP_MD_fetch(c, "MD4", nullptr); });
    return md;
}

const EVP_CIPHER* rc4()
{
    static EVP_CIPHER* const cipher =
        fetchOnce<EVP_CIPHER>([](OSSL_LIB_CTX* c) { return EVP_CIPHER_fetch(c, "RC4", nullptr); });
    return cipher;
}

const EVP_CIPHER* desEde3Cbc()
{
    static EVP_CIPHER* const cipher =
        fetchOnce<EVP_CIPHER>([](OSSL_LIB_CTX* c) { return EVP_CIPHER_fetch(c, "DES-EDE3-CBC", nullptr); });
    return cipher;
}

EVP_MAC* hmac()
{
    static EVP_MAC* const mac =
        fetchOnce<EVP_MAC>([](OSSL_LIB_CTX* c) { return EVP_MAC_fetch(c, "HMAC", nullptr); });
    return mac;
}

} // namespace crypto_library
