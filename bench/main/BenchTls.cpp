#include "bench/main/BenchTls.h"

#include <openssl/x509.h>

namespace halvane::bench {

SSL_CTX* selfSignedServerContext()
{
    static SSL_CTX* context = [] {
        EVP_PKEY* key = EVP_RSA_gen(2048);
        X509* certificate = X509_new();
        ASN1_INTEGER_set(X509_get_serialNumber(certificate), 1);
        X509_gmtime_adj(X509_getm_notBefore(certificate), 0);
        X509_gmtime_adj(X509_getm_notAfter(certificate), 86400);
        X509_set_pubkey(certificate, key);
        X509_NAME* name = X509_get_subject_name(certificate);
        X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC,
                                   reinterpret_cast<const unsigned char*>("localhost"), -1, -1, 0);
        X509_set_issuer_name(certificate, name);
        X509_sign(certificate, key, EVP_sha256());
        SSL_CTX* made = SSL_CTX_new(TLS_server_method());
        SSL_CTX_use_certificate(made, certificate);
        SSL_CTX_use_PrivateKey(made, key);
        SSL_CTX_set_num_tickets(made, 0);
        X509_free(certificate);
        EVP_PKEY_free(key);
        return made;
    }();
    return context;
}

} // namespace halvane::bench
