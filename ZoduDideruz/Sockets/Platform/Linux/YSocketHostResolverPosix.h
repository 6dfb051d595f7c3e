#pragma once
// Reverse lookups through getnameinfo; an address without a name gives null, never its
// numeric text.

#include "ZoduDideruz/Sockets/YSocketHostResolver.h"

class YSocketHostResolverPosix : public YSocketHostResolver {
    Y_DECLARE_CLASS_NAME()
public:
    explicit YSocketHostResolverPosix(YSocketAddress* address) : YSocketHostResolver(address) {}

    void* cast(YClassName name) const override;
    YSmartPtr<YString> resolveName(const YSocketAddress* address) override;
};
