#pragma once
// One proxy: its kind ("socks", "socks4", "socks5", "http", "https" or "*"), where it listens and
// the credentials it wants. Immutable once made. The description never shows the credentials.

#include "RizuDuvadudova/YObject.h"
#include "RizuDuvadudova/YString.h"

#include <cstdint>

class YProxyInfo : public YObject {
    Y_DECLARE_CLASS_NAME()
public:
    YProxyInfo(const YString* type, const YString* host, int64_t port, const YString* user,
               const YString* password);

    static YSmartPtr<YProxyInfo> proxyInfo(const YString* type, const YString* host, int64_t port,
                                           const YString* user, const YString* password);

    void* cast(YClassName name) const override;
    // "<YProxyInfo: type host port has user has pass" and a line feed; "(null)" for what is absent.
    YSmartPtr<YString> description() const override;

    YSmartPtr<YString> type() const { return type_; }
    YSmartPtr<YString> host() const { return host_; }
    int64_t port() const { return port_; }
    YSmartPtr<YString> user() const { return user_; }
    YSmartPtr<YString> password() const { return password_; }

private:
    YSmartPtr<YString> type_;
    YSmartPtr<YString> host_;
    int64_t port_;
    YSmartPtr<YString> user_;
    YSmartPtr<YString> password_;
};
