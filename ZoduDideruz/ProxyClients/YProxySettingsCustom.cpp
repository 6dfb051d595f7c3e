#include "ZoduDideruz/ProxyClients/YProxySettingsCustom.h"

const YClassName YProxySettingsCustom::kClassName = "YProxySettingsCustom";

YProxySettingsCustom::YProxySettingsCustom() : proxies_(YMutableArray::array()) {}

void* YProxySettingsCustom::cast(YClassName name) const
{
    if (name == kClassName) return self();
    return YProxySettings::cast(name);
}

void YProxySettingsCustom::addProxy(YProxyInfo* proxy)
{
    proxies_->addObject(proxy);
}

YSmartPtr<YProxyInfo> YProxySettingsCustom::proxyForScheme(const YString* scheme) const
{
    if (proxies_->count() == 1) return YCast<YProxyInfo>(proxies_->objectAtIndex(0));
    YSmartPtr<YString> any = YString::stringWithUTF8String("*");
    YSmartPtr<YString> socks = YString::stringWithUTF8String("socks");
    YSmartPtr<YProxyInfo> fallback;
    for (uint64_t i = 0; i < proxies_->count(); ++i) {
        YProxyInfo* proxy = YCastPtr<YProxyInfo>(proxies_->objectAtIndex(i));
        if (!proxy || !proxy->type()) continue;
        if (scheme && proxy->type()->isEqualToString(scheme)) return proxy;
        if (proxy->type()->isEqualToString(any) || proxy->type()->isEqualToString(socks)) fallback = proxy;
    }
    return fallback;
}
