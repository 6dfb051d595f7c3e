/*
 * Picks a client for a proxy from the registered implementations and answers casts by class name.
 */
#include "ZoduDideruz/ProxyClients/YProxyClient.h"

#include "RizuDuvadudova/YClassFactory.h"

const YClassName YProxyClient::kClassName = "YProxyClient";

void* YProxyClient::cast(YClassName name) const
{
    if (name == kClassName) return self();
    if (void* found = YObject::cast(name)) return found;
    // The cast to this base may shift the address, so a plain self() would not do here.
    if (name == MCancellable::kClassName)
        return const_cast<MCancellable*>(static_cast<const MCancellable*>(this));
    return nullptr;
}

YSmartPtr<YProxyClient> YProxyClient::proxyClientForProxy(const YProxyInfo* proxy)
{
    if (!proxy) return nullptr;
    YSmartPtr<YClassFactory> factory = YClassFactory::sharedFactory();
    const int64_t count = factory->implementationCount(true, kClassName);
    // The first implementation that accepts the proxy wins; null means none did.
    for (int64_t i = 0; i < count; ++i) {
        YSmartPtr<YProxyClient> client = YCast<YProxyClient>(factory->createInstance(true, kClassName, i));
        if (client && client->canHandleProxy(proxy)) return client;
    }
    return nullptr;
}
