#pragma once
// Which proxy serves a connection of a scheme. One settings object is the process's current one
// (null: every connection goes direct); callers ask it once per connection and keep what they got,
// so replacing it never disturbs a connection in progress.

#include "ZoduDideruz/ProxyClients/YProxyInfo.h"

class YProxySettings : public YObject {
    Y_DECLARE_CLASS_NAME()
public:
    void* cast(YClassName name) const override;

    // The proxy for a connection of the scheme ("tcp", "rdp", "http", "https", "ws", "wss"), or
    // null for a direct connection.
    virtual YSmartPtr<YProxyInfo> proxyForScheme(const YString* scheme) const = 0;
    virtual bool isSystemSettings() const = 0;

    static YSmartPtr<YProxySettings> currentSettings();
    // Null allowed: no proxy from now on.
    static void setCurrentSettings(YProxySettings* settings);
    // The system's settings through the class factory; null when none are registered.
    static YSmartPtr<YProxySettings> systemSettings();

    // What the stored "proxyType" choice means: 1 the system's settings, 2 a custom list of one
    // "socks" proxy made of the other values, anything else none (null).
    static YSmartPtr<YProxySettings> settingsForProxyType(int64_t proxyType, const YString* host,
                                                          int64_t port, const YString* user,
                                                          const YString* password);
    // settingsForProxyType, installed as the current settings.
    static void installForProxyType(int64_t proxyType, const YString* host, int64_t port, const YString* user,
                                    const YString* password);

protected:
    YProxySettings() = default;
};
