#include "ZoduDideruz/Sockets/Platform/Linux/YSocketAddressResolverPosix.h"

#include "RizuDuvadudova/YLog.h"
#include "RizuDuvadudova/YMutableArray.h"

#include <atomic>
#include <netinet/in.h>
#include <sys/socket.h>
#include <utility>

const YClassName YSocketAddressResolverPosix::kClassName = "YSocketAddressResolverPosix";

namespace {

struct Lookup {
    YSocketAddressResolverPosix::LookupFunction lookup;
    YSocketAddressResolverPosix::FreeFunction release;
};

std::atomic<Lookup*> gLookup{nullptr};
Lookup gSystemLookup{getaddrinfo, freeaddrinfo};
Lookup gReplacedLookup{nullptr, nullptr};

Lookup* currentLookup()
{
    Lookup* lookup = gLookup.load(std::memory_order_acquire);
    return lookup ? lookup : &gSystemLookup;
}

// Calls the lookup with the resolver's hints; null (and a debug line naming the host as given)
// on failure. The caller releases the list with the same lookup's release.
addrinfo* lookUp(const Lookup* lookup, const char* node, const char* hostAsGiven)
{
    addrinfo hints{};
    hints.ai_flags = AI_ADDRCONFIG;
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    hints.ai_protocol = 0;
    addrinfo* results = nullptr;
    int error = lookup->lookup(node, nullptr, &hints, &results);
    if (error != 0) {
        YLog("YSocketAddressResolver", nullptr, kYLogLevelDebug, "getaddrinfo %s error: %s", hostAsGiven,
             gai_strerror(error));
        return nullptr;
    }
    return results;
}

YSmartPtr<YSocketAddress> addressOf(const addrinfo* entry)
{
    if (!entry->ai_addr) return nullptr;
    if (entry->ai_family == AF_INET6 && entry->ai_addrlen >= sizeof(sockaddr_in6))
        return YSocketAddress::addressWithIPv6(
            reinterpret_cast<const sockaddr_in6*>(entry->ai_addr)->sin6_addr.s6_addr);
    if (entry->ai_family == AF_INET && entry->ai_addrlen >= sizeof(sockaddr_in))
        return YSocketAddress::addressWithIPv4(
            reinterpret_cast<const sockaddr_in*>(entry->ai_addr)->sin_addr.s_addr);
    return nullptr;
}

} // namespace

void* YSocketAddressResolverPosix::cast(YClassName name) const
{
    if (name == kClassName) return self();
    return YSocketAddressResolver::cast(name);
}

void YSocketAddressResolverPosix::setLookupFunction(LookupFunction lookup, FreeFunction release)
{
    if (!lookup || !release) {
        gLookup.store(nullptr, std::memory_order_release);
        return;
    }
    gReplacedLookup = {lookup, release};
    gLookup.store(&gReplacedLookup, std::memory_order_release);
}

YSmartPtr<YArray> YSocketAddressResolverPosix::resolve(const YString* host)
{
    if (!host || host->length() == 0) return nullptr;
    YSmartPtr<YString> name = const_cast<YString*>(host);
    uint64_t length = host->length();
    if (length > 2 && host->characterAtIndex(0) == u'[' && host->characterAtIndex(length - 1) == u']')
        name = host->substringWithRange(YMakeRange(1, length - 2));
    const char* node = name->UTF8String();
    if (!node) return nullptr;
    Lookup* lookup = currentLookup();
    addrinfo* results = lookUp(lookup, node, host->UTF8String());
    if (!results) return nullptr;
    auto addresses = YMutableArray::array();
    for (const addrinfo* entry = results; entry; entry = entry->ai_next)
        if (YSmartPtr<YSocketAddress> address = addressOf(entry)) addresses->addObject(address);
    lookup->release(results);
    if (addresses->count() == 0) return nullptr;
    return addresses;
}

YSmartPtr<YSocketAddress> YSocketAddressResolverPosix::lookupFirst(const YString* host)
{
    const char* node = host ? host->UTF8String() : nullptr;
    if (!node || !*node) return nullptr;
    Lookup* lookup = currentLookup();
    addrinfo* results = lookUp(lookup, node, node);
    if (!results) return nullptr;
    YSmartPtr<YSocketAddress> first;
    for (const addrinfo* entry = results; entry && !first; entry = entry->ai_next)
        first = addressOf(entry);
    lookup->release(results);
    return first;
}
