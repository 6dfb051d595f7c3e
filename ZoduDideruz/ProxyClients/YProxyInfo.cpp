#include "ZoduDideruz/ProxyClients/YProxyInfo.h"

const YClassName YProxyInfo::kClassName = "YProxyInfo";

YProxyInfo::YProxyInfo(const YString* type, const YString* host, int64_t port, const YString* user,
                       const YString* password)
    : type_(const_cast<YString*>(type)), host_(const_cast<YString*>(host)), port_(port),
      user_(const_cast<YString*>(user)), password_(const_cast<YString*>(password))
{
}

YSmartPtr<YProxyInfo> YProxyInfo::proxyInfo(const YString* type, const YString* host, int64_t port,
                                            const YString* user, const YString* password)
{
    return YMake<YProxyInfo>(type, host, port, user, password);
}

void* YProxyInfo::cast(YClassName name) const
{
    if (name == kClassName) return self();
    return YObject::cast(name);
}

YSmartPtr<YString> YProxyInfo::description() const
{
    return YString::stringWithFormat("<YProxyInfo: %s %s %d %s %s\n", type_ ? type_->UTF8String() : "(null)",
                                     host_ ? host_->UTF8String() : "(null)", static_cast<int>(port_),
                                     user_ ? "has user" : "(null)", password_ ? "has pass" : "(null)");
}
