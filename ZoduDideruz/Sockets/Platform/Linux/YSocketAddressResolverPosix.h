#pragma once
// Forward lookups through one replaceable lookup function, getaddrinfo by default, with the
// hints AI_ADDRCONFIG, any family, stream sockets. Tests install a table in its place to show
// the order of both families and names that do not resolve.

#include "ZoduDideruz/Sockets/YSocketAddressResolver.h"

#include <netdb.h>

class YSocketAddressResolverPosix : public YSocketAddressResolver {
    Y_DECLARE_CLASS_NAME()
public:
    using LookupFunction = int (*)(const char* node, const char* service, const addrinfo* hints,
                                   addrinfo** result);
    using FreeFunction = void (*)(addrinfo* result);

    YSocketAddressResolverPosix() = default;

    void* cast(YClassName name) const override;

    // Null for a null or empty host or a failed lookup; "[...]" is looked up without brackets.
    YSmartPtr<YArray> resolve(const YString* host) override;

    // The first address of a lookup of the host as written.
    static YSmartPtr<YSocketAddress> lookupFirst(const YString* host);

    // Replaces the lookup and the matching release of its results; nulls restore getaddrinfo.
    static void setLookupFunction(LookupFunction lookup, FreeFunction release);
};
