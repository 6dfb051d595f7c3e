/*
 * Looks up four OpenSSL digests by name and returns the same handle on every later call. A failed
 * look-up is kept too, so null is not retried. The handles are shared, so callers must not free
 * them.
 */
#include "ZoduDideruz/Digest/YDigestProvider.h"

#include <openssl/evp.h>

namespace {

// Fetched on first use (thread-safe) and kept until the process ends.
const EVP_MD* fetch(const char* name)
{
    return EVP_MD_fetch(nullptr, name, nullptr);
}

} // namespace

const EVP_MD* YDigestProvider::md5()
{
    static const EVP_MD* const digest = fetch("MD5");
    return digest;
}

const EVP_MD* YDigestProvider::sha1()
{
    static const EVP_MD* const digest = fetch("SHA1");
    return digest;
}

const EVP_MD* YDigestProvider::sha224()
{
    static const EVP_MD* const digest = fetch("SHA2-224");
    return digest;
}

const EVP_MD* YDigestProvider::sha256()
{
    static const EVP_MD* const digest = fetch("SHA2-256");
    return digest;
}
