/*
 * Counts the live helpers under one mutex and initialises OpenSSL whenever the count rises from
 * zero. registerClass must run before create, which asks the class factory for an instance and
 * gets it through make.
 */
#include "ZoduDideruz/SSLStream/OpenSSL/YOpenSSLHelper.h"

#include "RizuDuvadudova/YClassFactory.h"

#include <openssl/ssl.h>

#include <mutex>

const YClassName YOpenSSLHelper::kClassName = "YOpenSSLHelper";

namespace {

std::recursive_mutex& helperMutex()
{
    static std::recursive_mutex mutex;
    return mutex;
}
int64_t gInstances = 0;
YOpenSSLHelper* gFirstInstance = nullptr;

} // namespace

YOpenSSLHelper::YOpenSSLHelper()
{
    std::lock_guard<std::recursive_mutex> lock(helperMutex());
    if (gInstances == 0) {
        gFirstInstance = this;
        // Repeating this is harmless: OpenSSL does each initialisation step once.
        OPENSSL_init_ssl(0, nullptr);
        OPENSSL_init_ssl(OPENSSL_INIT_LOAD_SSL_STRINGS | OPENSSL_INIT_LOAD_CRYPTO_STRINGS, nullptr);
    }
    ++gInstances;
}

YOpenSSLHelper::~YOpenSSLHelper()
{
    std::lock_guard<std::recursive_mutex> lock(helperMutex());
    // Only the bookkeeping is undone; OpenSSL stays initialised, so a helper created later finds
    // it ready.
    if (--gInstances == 0) gFirstInstance = nullptr;
}

void* YOpenSSLHelper::cast(YClassName name) const
{
    if (name == kClassName) return self();
    return YObject::cast(name);
}

void YOpenSSLHelper::registerClass()
{
    YClassFactory::sharedFactory()->registerClass(kClassName, &YOpenSSLHelper::make);
}

YObject* YOpenSSLHelper::make()
{
    return new YOpenSSLHelper;
}

YSmartPtr<YOpenSSLHelper> YOpenSSLHelper::create()
{
    return YCast<YOpenSSLHelper>(YClassFactory::sharedFactory()->createInstance(true, kClassName));
}

int64_t YOpenSSLHelper::instanceCount()
{
    std::lock_guard<std::recursive_mutex> lock(helperMutex());
    return gInstances;
}
