#pragma once
// An explicit list of proxies, filled before it is installed and read-only afterwards. A list of
// one serves every scheme; otherwise an entry of the scheme's own type wins, else the last entry
// of type "*" or "socks".

#include "ZoduDideruz/ProxyClients/YProxySettings.h"

#include "RizuDuvadudova/YArray.h"

class YProxySettingsCustom : public YProxySettings {
    Y_DECLARE_CLASS_NAME()
public:
    YProxySettingsCustom();

    void* cast(YClassName name) const override;
    YSmartPtr<YProxyInfo> proxyForScheme(const YString* scheme) const override;
    bool isSystemSettings() const override { return false; }

    void addProxy(YProxyInfo* proxy);

private:
    YSmartPtr<YMutableArray> proxies_;
};
