/*
 * Checks a peer's certificate chain against a CA store that is built afresh for each evaluation.
 * evaluate takes element 0 as the leaf and offers the rest as untrusted helpers, makeStore loads
 * the CAs, and bindHost ties the check to the host before the chain is verified. The CA locations
 * are process-wide state under a mutex, so setTrustLocations affects later evaluations and not one
 * whose store is already made. The result code tells whether a verdict was reached; the verdict
 * itself goes to *trust.
 */
#include "ZoduDideruz/SSLStream/OpenSSL/Platform/Linux/YSSLSystemTrustOpenSSL.h"

#include "ZoduDideruz/SSLStream/OpenSSL/YOpenSSLCertificate.h"

#include "RizuDuvadudova/YArray.h"
#include "RizuDuvadudova/YClassFactory.h"
#include "RizuDuvadudova/YLog.h"
#include "RizuDuvadudova/YString.h"

#include <openssl/err.h>
#include <openssl/x509_vfy.h>
#include <openssl/x509v3.h>

#include <arpa/inet.h>

#include <cstring>
#include <mutex>

const YClassName YSSLSystemTrustOpenSSL::kClassName = "YSSLSystemTrustOpenSSL";

namespace {

const char* const kYSSLSystemTrustOpenSSLTag = "YSSLSystemTrustOpenSSL";

std::mutex gLocationsMutex;
std::string gCAFile;
std::string gCADirectory;

X509_STORE* makeStore()
{
    // Copied under the lock so that the CA files are read from disk without holding it.
    std::string file;
    std::string directory;
    {
        std::lock_guard<std::mutex> lock(gLocationsMutex);
        file = gCAFile;
        directory = gCADirectory;
    }
    X509_STORE* store = X509_STORE_new();
    if (!store) return nullptr;
    int loaded = 1;
    if (file.empty() && directory.empty())
        loaded = X509_STORE_set_default_paths(store);
    else
        loaded = X509_STORE_load_locations(store, file.empty() ? nullptr : file.c_str(),
                                           directory.empty() ? nullptr : directory.c_str());
    // A failed load still returns the store: a chain that finds no CA in it then ends as a
    // recoverable failure with result 0, not as -1.
    if (loaded != 1) YLog(kYSSLSystemTrustOpenSSLTag, nullptr, kYLogLevelDebug, "failed to load the system CA store");
    ERR_clear_error();
    return store;
}

bool isNumericHost(const char* host)
{
    // Sixteen bytes hold either form, 4 for IPv4 and 16 for IPv6; only the parse result matters.
    unsigned char address[16];
    return inet_pton(AF_INET, host, address) == 1 || inet_pton(AF_INET6, host, address) == 1;
}

// The host (or address) every verification is bound to; false when it cannot be set.
bool bindHost(X509_STORE_CTX* context, const char* host)
{
    X509_VERIFY_PARAM* parameters = X509_STORE_CTX_get0_param(context);
    X509_VERIFY_PARAM_set_purpose(parameters, X509_PURPOSE_SSL_SERVER);
    if (isNumericHost(host)) return X509_VERIFY_PARAM_set1_ip_asc(parameters, host) == 1;
    // "*.a.test" still matches "b.a.test", but a pattern with more in the label, such as
    // "b*.a.test", does not.
    X509_VERIFY_PARAM_set_hostflags(parameters, X509_CHECK_FLAG_NO_PARTIAL_WILDCARDS);
    return X509_VERIFY_PARAM_set1_host(parameters, host, strlen(host)) == 1;
}

} // namespace

void* YSSLSystemTrustOpenSSL::cast(YClassName name) const
{
    if (name == kClassName) return self();
    return YSSLSystemTrust::cast(name);
}

void YSSLSystemTrustOpenSSL::registerClass()
{
    YClassFactory::sharedFactory()->registerImplementation(kClassName, YSSLSystemTrust::kClassName,
                                                           &YSSLSystemTrustOpenSSL::make, 1);
}

YObject* YSSLSystemTrustOpenSSL::make()
{
    return new YSSLSystemTrustOpenSSL;
}

void YSSLSystemTrustOpenSSL::setTrustLocations(const std::string& caFile, const std::string& caDirectory)
{
    std::lock_guard<std::mutex> lock(gLocationsMutex);
    gCAFile = caFile;
    gCADirectory = caDirectory;
}

YResult YSSLSystemTrustOpenSSL::evaluate(const YArray* certificates, const YString* hostName, int32_t* trust)
{
    const char* host = hostName ? hostName->UTF8String() : nullptr;
    if (!host || !*host || !certificates || certificates->count() == 0 || !trust) {
        YLog(kYSSLSystemTrustOpenSSLTag, this, kYLogLevelDebug, "nothing to evaluate without a certificate and a host");
        return -1;
    }
    auto* leaf = YCastPtr<YOpenSSLCertificate>(certificates->objectAtIndex(0));
    STACK_OF(X509)* untrusted = sk_X509_new_null();
    for (uint64_t i = 1; untrusted && i < certificates->count(); ++i)
        if (auto* next = YCastPtr<YOpenSSLCertificate>(certificates->objectAtIndex(i)))
            if (next->x509()) sk_X509_push(untrusted, next->x509());
    // With no usable leaf no store is made, so context stays null too and the call ends with -1
    // and *trust untouched.
    X509_STORE* store = leaf && leaf->x509() ? makeStore() : nullptr;
    X509_STORE_CTX* context = store ? X509_STORE_CTX_new() : nullptr;
    YResult result = -1;
    if (context && untrusted && X509_STORE_CTX_init(context, store, leaf->x509(), untrusted) == 1 &&
        bindHost(context, host)) {
        int verified = X509_verify_cert(context);
        int verdict = X509_STORE_CTX_get_error(context);
        *trust = verified == 1 ? kYSSLTrustUnspecified : kYSSLTrustRecoverableFailure;
        YLog(kYSSLSystemTrustOpenSSLTag, this, kYLogLevelDebug, "evaluate for %s: verdict %d, trust %d", host, verdict, *trust);
        result = 0;
    } else {
        YLog(kYSSLSystemTrustOpenSSLTag, this, kYLogLevelDebug, "failed to create trust");
    }
    ERR_clear_error();
    X509_STORE_CTX_free(context);
    X509_STORE_free(store);
    // Frees the stack alone; the certificates were pushed without taking a reference.
    sk_X509_free(untrusted);
    return result;
}
