/*
 * Chooses a back end from a class factory and configures it for one request. The shared factory is
 * the default. The process's proxy settings and the options decide which back end fits, and the
 * same options then set up the connection, which is returned unstarted so that the caller can bind
 * its handlers.
 */
#include "ZoduDideruz/HTTPProto/Connection/YHTTPConnection.h"

#include "ZoduDideruz/ProxyClients/YProxySettings.h"

#include "RizuDuvadudova/YClassFactory.h"

const YClassName YHTTPConnection::kClassName = "YHTTPConnection";

void* YHTTPConnection::cast(YClassName name) const
{
    if (name == kClassName) return self();
    return YObject::cast(name);
}

YSmartPtr<YHTTPConnection> YHTTPConnection::connectionWithRequest(const YHTTPRequest* request, uint32_t options)
{
    return connectionWithRequest(request, options, YClassFactory::sharedFactory());
}

YSmartPtr<YHTTPConnection> YHTTPConnection::connectionWithRequest(const YHTTPRequest* request, uint32_t options,
                                                                  YClassFactory* factory)
{
    if (!factory) return nullptr;
    bool wanted = false;
    if (!(options & kYHTTPConnectionNoProxy)) {
        YSmartPtr<YProxySettings> settings = YProxySettings::currentSettings();
        // Missing settings count as system settings. With the no-proxy option the settings are not
        // consulted and wanted stays false.
        wanted = !settings || settings->isSystemSettings();
    }
    const int64_t count = factory->implementationCount(true, kClassName);
    YSmartPtr<YHTTPConnection> connection;
    if (count == 1) {
        // A sole back end is taken whatever its usesSystemProxy says; the test matters when there
        // is a choice.
        connection = YCast<YHTTPConnection>(factory->createInstance(true, kClassName, 0).get());
    } else {
        for (int64_t variant = 0; variant < count && !connection; ++variant) {
            YSmartPtr<YHTTPConnection> candidate =
                YCast<YHTTPConnection>(factory->createInstance(true, kClassName, variant).get());
            if (candidate && candidate->usesSystemProxy() == wanted) connection = candidate;
        }
    }
    if (!connection) return nullptr;
    connection->setRequest(request);
    // The options switch things off, hence the negations: options 3 gives no keep-alive and no
    // proxy, while certificates are still validated.
    connection->setKeepAlive(!(options & kYHTTPConnectionNoKeepAlive));
    connection->setUseProxy(!(options & kYHTTPConnectionNoProxy));
    connection->setValidatesCertificate(!(options & kYHTTPConnectionNoCertificateValidation));
    return connection;
}
