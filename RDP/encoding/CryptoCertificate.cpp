/*
 * Wraps an OpenSSL certificate in a small heap record and checks it against trusted directories. A
 * record exists even when its bytes hold no certificate; its pointer is then null, and
 * verification answers FALSE. Each verification builds its own store and frees it again.
 */
#include "RDP/encoding/Crypto.h"

#include <openssl/x509.h>
#include <openssl/x509_vfy.h>

#include <climits>
#include <new>

struct crypto_cert_struct {
    X509* px509;
};

CryptoCert crypto_cert_read(const BYTE* data, UINT length)
{
    auto* cert = new (std::nothrow) crypto_cert_struct{nullptr};
    // A null return means the allocation failed; refused input still gives a record, which the
    // caller has to free.
    if (!cert || !data || length > INT_MAX) return cert;
    const unsigned char* p = data;
    cert->px509 = d2i_X509(nullptr, &p, long(length));
    return cert;
}

void crypto_cert_free(CryptoCert cert)
{
    if (!cert) return;
    X509_free(cert->px509);
    delete cert;
}

// The record keeps ownership, so the pointer is valid only until crypto_cert_free.
x509_st* crypto_cert_x509(CryptoCert cert)
{
    return cert ? cert->px509 : nullptr;
}

namespace {

X509_STORE* trustStore(const char* path)
{
    X509_STORE* store = X509_STORE_new();
    if (!store) return nullptr;
    X509_LOOKUP* file = X509_STORE_add_lookup(store, X509_LOOKUP_file());
    X509_LOOKUP* directory = X509_STORE_add_lookup(store, X509_LOOKUP_hash_dir());
    if (!file || !directory || !X509_LOOKUP_add_dir(directory, nullptr, X509_FILETYPE_DEFAULT) ||
        (path && !X509_LOOKUP_add_dir(directory, path, X509_FILETYPE_PEM))) {
        // The store owns both lookups, so freeing it releases them too.
        X509_STORE_free(store);
        return nullptr;
    }
    X509_STORE_set_flags(store, 0);
    return store;
}

} // namespace

BOOL x509_verify_certificate(CryptoCert cert, const char* certificate_store_path)
{
    if (!cert || !cert->px509) return FALSE;
    OPENSSL_init_crypto(OPENSSL_INIT_ADD_ALL_CIPHERS | OPENSSL_INIT_ADD_ALL_DIGESTS, nullptr);
    X509_STORE* store = trustStore(certificate_store_path);
    if (!store) return FALSE;
    X509_STORE_CTX* ctx = X509_STORE_CTX_new();
    BOOL verified = FALSE;
    // X509_verify_cert can also return a negative error, so only exactly 1 counts as verified.
    if (ctx && X509_STORE_CTX_init(ctx, store, cert->px509, nullptr)) verified = X509_verify_cert(ctx) == 1;
    X509_STORE_CTX_free(ctx);
    X509_STORE_free(store);
    return verified;
}
