#include "ZoduDideruz/Sockets/YHostEndpoint.h"

const YClassName YHostEndpoint::kClassName = "YHostEndpoint";

YSmartPtr<YHostEndpoint> YHostEndpoint::endpointWithHost(const YString* host, int32_t port)
{
    if (!host) return nullptr;
    return YMake<YHostEndpoint>(const_cast<YString*>(host), port);
}

void* YHostEndpoint::cast(YClassName name) const
{
    if (name == kClassName) return self();
    return YObject::cast(name);
}

bool YHostEndpoint::isEqual(const YObject* other) const
{
    const auto* endpoint = YCastPtr<YHostEndpoint>(other);
    return endpoint && port_ == endpoint->port_ && YObject::equalObjects(host_, endpoint->host_);
}

uint64_t YHostEndpoint::hash() const
{
    return (host_ ? host_->hash() : 0) ^ static_cast<uint64_t>(port_);
}

YSmartPtr<YString> YHostEndpoint::description() const
{
    return YString::stringWithFormat("%s:%lld", host_ ? host_->UTF8String() : "",
                                     static_cast<long long>(port_));
}
