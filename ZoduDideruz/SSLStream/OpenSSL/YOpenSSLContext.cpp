/*
 * Builds the SSL_CTX objects that TLS sessions start from. Client contexts are made once for each
 * flags value and handed out from a process-wide cache, with cipher list, protocol options and
 * built-in roots set before anyone else sees them. Server contexts are built anew on each call:
 * the certificate chain goes in first, then the private key, which is checked against the leaf.
 * PEM text reaches OpenSSL through memory BIOs, and each function frees what it parsed once the
 * context holds its own reference.
 */
#include "ZoduDideruz/SSLStream/OpenSSL/YOpenSSLContext.h"

#include "ZoduDideruz/SSLStream/YSSLStream.h"

#include "RizuDuvadudova/YData.h"
#include "RizuDuvadudova/YLog.h"

#include <openssl/err.h>
#include <openssl/pem.h>

#include <climits>
#include <map>
#include <mutex>

namespace {

const char* const kYOpenSSLContextTag = "YOpenSSLContext";

// clang-format off
// DST Root CA X3 (Digital Signature Trust Co.), valid to 30 September 2021.
const char kDSTRootCAX3[] =
    "-----BEGIN CERTIFICATE-----\n"
    "MIIDSjCCAjKgAwIBAgIQRK+wgNajJ7qJMDmGLvhAazANBgkqhkiG9w0BAQUFADA/\n"
    "MSQwIgYDVQQKExtEaWdpdGFsIFNpZ25hdHVyZSBUcnVzdCBDby4xFzAVBgNVBAMT\n"
    "DkRTVCBSb290IENBIFgzMB4XDTAwMDkzMDIxMTIxOVoXDTIxMDkzMDE0MDExNVow\n"
    "PzEkMCIGA1UEChMbRGlnaXRhbCBTaWduYXR1cmUgVHJ1c3QgQ28uMRcwFQYDVQQD\n"
    "Ew5EU1QgUm9vdCBDQSBYMzCCASIwDQYJKoZIhvcNAQEBBQADggEPADCCAQoCggEB\n"
    "AN+v6ZdQCINXtMxiZfaQguzH0yxrMMpb7NnDfcdAwRgUi+DoM3ZJKuM/IUmTrE4O\n"
    "rz5Iy2Xu/NMhD2XSKtkyj4zl93ewEnu1lcCJo6m67XMuegwGMoOifooUMM0RoOEq\n"
    "OLl5CjH9UL2AZd+3UWODyOKIYepLYYHsUmu5ouJLGiifSKOeDNoJjj4XLh7dIN9b\n"
    "xiqKqy69cK3FCxolkHRyxXtqqzTWMIn/5WgTe1QLyNau7Fqckh49ZLOMxt+/yUFw\n"
    "7BZy1SbsOFU5Q9D8/RhcQPGX69Wam40dutolucbY38EVAjqr2m7xPi71XAicPNaD\n"
    "aeQQmxkqtilX4+U9m5/wAl0CAwEAAaNCMEAwDwYDVR0TAQH/BAUwAwEB/zAOBgNV\n"
    "HQ8BAf8EBAMCAQYwHQYDVR0OBBYEFMSnsaR7LHH62+FLkHX/xBVghYkQMA0GCSqG\n"
    "SIb3DQEBBQUAA4IBAQCjGiybFwBcqR7uKGY3Or+Dxz9LwwmglSBd49lZRNI+DT69\n"
    "ikugdB/OEIKcdBodfpga3csTS7MgROSR6cz8faXbauX+5v3gTt23ADq1cEmv8uXr\n"
    "AvHRAosZy5Q6XkjEGB5YGV8eAlrwDPGxrancWYaLbumR9YbK+rlmM6pZW87ipxZz\n"
    "R8srzJmwN0jP41ZL9c8PDHIyh8bwRLtTcm1D9SZImlJnt1ir/md2cXjbDaJWFBM5\n"
    "JDGFoqgCWjBH4d1QB7wCCZAA62RjYJsWvIjJEubSfZGL+T0yjWW06XyxV3bqxbYo\n"
    "Ob8VZRzI9neWagqNdwvYkQsEjgfbKbYK7p2CNTUQ\n"
    "-----END CERTIFICATE-----\n";

// AddTrust External CA Root (AddTrust AB), valid to 30 May 2020.
const char kAddTrustExternalCARoot[] =
    "-----BEGIN CERTIFICATE-----\n"
    "MIIENjCCAx6gAwIBAgIBATANBgkqhkiG9w0BAQUFADBvMQswCQYDVQQGEwJTRTEU\n"
    "MBIGA1UEChMLQWRkVHJ1c3QgQUIxJjAkBgNVBAsTHUFkZFRydXN0IEV4dGVybmFs\n"
    "IFRUUCBOZXR3b3JrMSIwIAYDVQQDExlBZGRUcnVzdCBFeHRlcm5hbCBDQSBSb290\n"
    "MB4XDTAwMDUzMDEwNDgzOFoXDTIwMDUzMDEwNDgzOFowbzELMAkGA1UEBhMCU0Ux\n"
    "FDASBgNVBAoTC0FkZFRydXN0IEFCMSYwJAYDVQQLEx1BZGRUcnVzdCBFeHRlcm5h\n"
    "bCBUVFAgTmV0d29yazEiMCAGA1UEAxMZQWRkVHJ1c3QgRXh0ZXJuYWwgQ0EgUm9v\n"
    "dDCCASIwDQYJKoZIhvcNAQEBBQADggEPADCCAQoCggEBALf3GjPm8gAELTngTlvt\n"
    "H7xsD821+iO2zt6bETOXpClMfZOfvUq8k+0DGuOPz+VtUFrWlymUWoCwSXrbLpX9\n"
    "uMq/NzgtHj6RQa1wVsfwTz/oMp50ysiQVOnGXw94nZpAPA6sYapeFI+eh6FqUNzX\n"
    "mk6vBbOmcZSccbNQYArHE504B4YCqOmoaSYYkKtMsE8jqzpPhNjfzp/haW+710LX\n"
    "a0Tkx63ubUFfclpxCDezeWWkWaCUN/cALw3CknLa0Dhy2xSoRcRdKn23tNbE7qzN\n"
    "E0S3ySvdQwAl+mG5aWpYIxG3pzOPVnVZ9c0p10a3CitlttNCbxWyuHv77+ldU9U0\n"
    "WicCAwEAAaOB3DCB2TAdBgNVHQ4EFgQUrb2YejS0Jvf6xCZU7wO94CTLVBowCwYD\n"
    "VR0PBAQDAgEGMA8GA1UdEwEB/wQFMAMBAf8wgZkGA1UdIwSBkTCBjoAUrb2YejS0\n"
    "Jvf6xCZU7wO94CTLVBqhc6RxMG8xCzAJBgNVBAYTAlNFMRQwEgYDVQQKEwtBZGRU\n"
    "cnVzdCBBQjEmMCQGA1UECxMdQWRkVHJ1c3QgRXh0ZXJuYWwgVFRQIE5ldHdvcmsx\n"
    "IjAgBgNVBAMTGUFkZFRydXN0IEV4dGVybmFsIENBIFJvb3SCAQEwDQYJKoZIhvcN\n"
    "AQEFBQADggEBALCb4IUlwtYj4g+WBpKdQZic2YR5gdkeWxQHIzZlj7DYd7usQWxH\n"
    "YINRsPkyPef89iYTx4AWpb9a/IfPeHmJIZriTAcKhjW88t5RxNKWt9x+Tu5w/Rw5\n"
    "6wwCURQtjr0W4MHfRnXnJK3s9EK0hZNwEGe6nQY1ShjTK3rMUUKhemPR5ruhxSvC\n"
    "Nr4TDea9Y355e6cJDUCrat2PisP29owaQgVR1EX1n6diIWgVIEM8med8vSTYqZEX\n"
    "c4g/VhsxOBi0cQ+azcgOno4uG+GMmIPLHzHxREzGBHNJdmAPx/i9F4BrLunMTA5a\n"
    "mnkPIAou1Z5jJh5VkpTYghdae9C8x49OhgQ=\n"
    "-----END CERTIFICATE-----\n";

// clang-format on

const char* const kBuiltInRoots[] = {kDSTRootCAX3, kAddTrustExternalCARoot};

// The BIO reads the bytes in place, so the data must outlive it. BIO_new_mem_buf takes an int and
// treats a negative length as zero-terminated text, so larger data is refused before the cast.
// Both callers handle the null result.
BIO* memoryOf(const YData* data)
{
    if (!data || data->length() > INT_MAX) return nullptr;
    return BIO_new_mem_buf(data->bytes(), static_cast<int>(data->length()));
}

// The all-ciphers flag wins when both flags are set; with neither, the library's default list
// stays. A refused list is only logged and the context is still built. Anonymous suites need
// security level 0, because OpenSSL bars them at higher levels. TLS 1.3 is switched off with them,
// since its suites are not governed by this list and it has no anonymous ones.
void applyCipherList(SSL_CTX* context, uint64_t flags, uint64_t* options)
{
    if (flags & kYSSLFlagAllCiphers) {
        if (!SSL_CTX_set_cipher_list(context, "ALL"))
            YLog(kYOpenSSLContextTag, nullptr, kYLogLevelDebug, "failed to set cipher suite");
    } else if (flags & kYSSLFlagAnonymous) {
        // The elliptic-curve anonymous suites first: every current server has them (GnuTLS's, as
        // in Xvnc's anonymous VeNCrypt sub-types, and OpenSSL's), while OpenSSL builds may carry no
        // finite-field DH at all. Those follow where the library still has them, for older servers
        // that offer nothing else; the list is accepted as long as one suite is left.
        if (!SSL_CTX_set_cipher_list(context, "AECDH:ADH:@SECLEVEL=0"))
            YLog(kYOpenSSLContextTag, nullptr, kYLogLevelDebug, "failed to set cipher suite");
        *options |= SSL_OP_NO_TLSv1_3;
    }
}

} // namespace

const char* const* YOpenSSLContext::builtInRoots(int32_t* count)
{
    // The count is written out and must change together with kBuiltInRoots; makeClientContext
    // walks the array itself. A caller that needs no count may pass null.
    if (count) *count = 2;
    return kBuiltInRoots;
}

// A new engine context is costly (the engine reads its configuration and providers each time),
// and a client context is never changed once made, so each flags value gets one, shared by the
// sessions through the context's own reference count.
YResult YOpenSSLContext::createClientContext(uint64_t flags, SSL_CTX** contextOut)
{
    // Kept for the whole process (never destroyed, so sessions ending during exit still find it).
    static std::mutex* cacheMutex = new std::mutex;
    static std::map<uint64_t, SSL_CTX*>& cache = *new std::map<uint64_t, SSL_CTX*>;
    // Held while a missing context is built, so two threads asking for the same flags cannot both
    // make one.
    std::lock_guard<std::mutex> lock(*cacheMutex);
    *contextOut = nullptr;
    // The key is the whole flags value, so values that differ only in a bit ignored here still get
    // separate contexts.
    auto found = cache.find(flags);
    if (found == cache.end()) {
        SSL_CTX* made = nullptr;
        // A failure is not cached: the output stays null and the next call tries again.
        if (YResult result = makeClientContext(flags, &made); result != 0) return result;
        found = cache.emplace(flags, made).first;
    }
    // The reference from makeClientContext stays with the cache and this one goes to the caller.
    // After a first call the count is 2, and when the caller frees its own, 1 is left, so the
    // cached pointer stays valid.
    SSL_CTX_up_ref(found->second);
    *contextOut = found->second;
    return 0;
}

// Makes a new context on every call, with its only reference going to the caller; the sharing is
// done in createClientContext.
YResult YOpenSSLContext::makeClientContext(uint64_t flags, SSL_CTX** contextOut)
{
    *contextOut = nullptr;
    SSL_CTX* context = SSL_CTX_new(TLS_client_method());
    if (!context) return kYSSLErrorNegotiation;
    uint64_t options = 0;
    applyCipherList(context, flags, &options);
    if (flags & kYSSLFlagNoTLS1_1) options |= SSL_OP_NO_TLSv1_1;
    if (flags & kYSSLFlagNoTLS1) options |= SSL_OP_NO_TLSv1;
    if (flags & kYSSLFlagNoCompression) options |= SSL_OP_NO_COMPRESSION;
    if (flags & kYSSLFlagNoEmptyFragments) options |= SSL_OP_DONT_INSERT_EMPTY_FRAGMENTS;
    // This call only adds bits to those already set, which is why turning legacy server connect
    // off takes a separate clear.
    SSL_CTX_set_options(context, options);
    // The engine of this platform no longer sets legacy server connect; clearing it is harmless.
    if (flags & kYSSLFlagNoLegacyServerConnect) SSL_CTX_clear_options(context, SSL_OP_LEGACY_SERVER_CONNECT);
    // The handshake never fails on the certificate; the peer check reads the recorded verdict.
    SSL_CTX_set_verify(context, SSL_VERIFY_NONE, nullptr);
    X509_STORE* store = SSL_CTX_get_cert_store(context);
    for (const char* pem : kBuiltInRoots) {
        // Length -1 makes OpenSSL measure the zero-terminated text itself.
        BIO* memory = BIO_new_mem_buf(pem, -1);
        X509* root = memory ? PEM_read_bio_X509(memory, nullptr, nullptr, nullptr) : nullptr;
        BIO_free(memory);
        // The roots are all or nothing: if one does not parse, the context is dropped with those
        // already added.
        if (!root) {
            YLog(kYOpenSSLContextTag, nullptr, kYLogLevelDebug, "unable to parse certificate in memory\n");
            SSL_CTX_free(context);
            return kYSSLErrorNegotiation;
        }
        // The store takes its own reference, so the one from parsing is released right after.
        X509_STORE_add_cert(store, root);
        X509_free(root);
    }
    *contextOut = context;
    return 0;
}

YResult YOpenSSLContext::createServerContext(const YData* certificatePEM, const YData* privateKeyPEM,
                                             SSL_CTX** contextOut)
{
    *contextOut = nullptr;
    SSL_CTX* context = SSL_CTX_new(TLS_server_method());
    if (!context) return -1;
    SSL_CTX_set_options(context, SSL_OP_NO_SSLv3 | SSL_OP_CIPHER_SERVER_PREFERENCE | SSL_OP_NO_COMPRESSION);
    // Failure here does not end the function. If the leaf loaded and a later certificate did not,
    // the context can still succeed; if there is no leaf, SSL_CTX_check_private_key fails below
    // and the result is -1.
    if (useCertificateChain(certificatePEM, context) != 0)
        YLog(kYOpenSSLContextTag, nullptr, kYLogLevelDebug, "certificate chain did not load");
    BIO* memory = memoryOf(privateKeyPEM);
    // With no callback, the last argument serves as the passphrase, so OpenSSL does not prompt on
    // the terminal for an encrypted key.
    EVP_PKEY* key =
        memory ? PEM_read_bio_PrivateKey(memory, nullptr, nullptr, const_cast<char*>("")) : nullptr;
    BIO_free(memory);
    // The tests run in order and stop at the first failure, so a null or non-RSA key never reaches
    // the context. The context holds its own reference to an accepted key, hence the unconditional
    // free.
    bool usable = key && EVP_PKEY_get_base_id(key) == EVP_PKEY_RSA &&
                  SSL_CTX_use_PrivateKey(context, key) == 1 && SSL_CTX_check_private_key(context) == 1;
    EVP_PKEY_free(key);
    if (!usable) {
        // OpenSSL's error queue belongs to the thread; entries left in it could be taken for the
        // failure of a later, unrelated call.
        ERR_clear_error();
        SSL_CTX_free(context);
        return -1;
    }
    *contextOut = context;
    return 0;
}

YResult YOpenSSLContext::useCertificateChain(const YData* certificatePEM, SSL_CTX* context)
{
    BIO* memory = memoryOf(certificatePEM);
    if (!memory || !context) {
        BIO_free(memory);
        return -1;
    }
    // The queue has to start empty, because the checks below read it to judge this load alone.
    ERR_clear_error();
    YResult result = -1;
    X509* leaf = PEM_read_bio_X509_AUX(memory, nullptr, SSL_CTX_get_default_passwd_cb(context),
                                       SSL_CTX_get_default_passwd_cb_userdata(context));
    // The queue is checked as well as the return value, so a leaf that was accepted but left an
    // error behind counts as failed.
    if (leaf && SSL_CTX_use_certificate(context, leaf) == 1 && ERR_peek_error() == 0) {
        // The old chain is removed only after the new leaf is in, so a refused leaf leaves it
        // untouched.
        SSL_CTX_clear_extra_chain_certs(context);
        result = 0;
        while (X509* next = PEM_read_bio_X509(memory, nullptr, nullptr, nullptr)) {
            // On success the context takes over the certificate without adding a reference, so it
            // is freed here only on failure.
            if (SSL_CTX_add_extra_chain_cert(context, next) != 1) {
                X509_free(next);
                result = -1;
                break;
            }
        }
        // The loop normally ends with a failed read, so an error is expected. "No start line"
        // means the text ran out: with a leaf and two more certificates, the third read in the
        // loop gives it and the result stays 0. Any other error means a damaged block and gives
        // -1, though certificates added before it remain in the context.
        unsigned long error = ERR_peek_last_error();
        if (result == 0 && error != 0 &&
            !(ERR_GET_LIB(error) == ERR_LIB_PEM && ERR_GET_REASON(error) == PEM_R_NO_START_LINE))
            result = -1;
    }
    ERR_clear_error();
    X509_free(leaf);
    BIO_free(memory);
    return result;
}
