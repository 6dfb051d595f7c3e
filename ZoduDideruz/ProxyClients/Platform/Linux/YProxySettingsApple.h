#pragma once
// The system's proxy settings, read anew on every question. On Linux they come from the
// environment: all_proxy with the scheme socks5, socks5h or socks is the SOCKS proxy (socks4 or
// socks4a: a "socks4" one), http_proxy the HTTP proxy, https_proxy the HTTPS (CONNECT) proxy; the
// lower-case name is read first, then the upper-case one. A missing port is 1080 for SOCKS and 80
// otherwise; user names come from the URLs, a password only for SOCKS. A value that does not
// parse is ignored. no_proxy "*" turns the system proxies off; host entries of no_proxy cannot
// apply, because the question carries no destination.

#include "ZoduDideruz/ProxyClients/YProxySettings.h"

class YProxySettingsApple : public YProxySettings {
    Y_DECLARE_CLASS_NAME()
public:
    // Answers a variable's value or null; getenv unless replaced.
    using EnvironmentLookup = const char* (*)(const char* name);

    static YObject* create();
    static void registerClass();
    // Null restores getenv. Tests use it instead of changing the process environment.
    static void setEnvironmentLookup(EnvironmentLookup lookup);

    void* cast(YClassName name) const override;
    YSmartPtr<YProxyInfo> proxyForScheme(const YString* scheme) const override;
    bool isSystemSettings() const override { return true; }

    // One proxy URL of the environment as a proxy of that type, or null when it does not parse.
    // A SOCKS URL gives its type from its scheme; the others take the given type.
    static YSmartPtr<YProxyInfo> proxyFromURLText(const char* text, const char* type);
};
