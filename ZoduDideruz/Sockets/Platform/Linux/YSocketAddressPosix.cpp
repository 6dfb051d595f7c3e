#include "ZoduDideruz/Sockets/Platform/Linux/YSocketAddressPosix.h"

#include "RizuDuvadudova/YLog.h"

#include <arpa/inet.h>
#include <cstddef>
#include <cstring>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/un.h>

const YClassName YSocketAddressPosix::kClassName = "YSocketAddressPosix";

void* YSocketAddressPosix::cast(YClassName name) const
{
    if (name == kClassName) return self();
    return YSocketAddress::cast(name);
}

uint64_t YSocketAddressPosix::maximumPathLength()
{
    return sizeof(sockaddr_un::sun_path) - 1;
}

namespace {

int32_t portOf(uint16_t networkOrder)
{
    return ntohs(networkOrder);
}

} // namespace

YResult YSocketAddressPosix::setSockaddr(const void* sockaddr, uint64_t length, int32_t* outPort)
{
    if (!sockaddr || length < sizeof(sa_family_t)) return kYResultFail;
    sa_family_t platformFamily;
    memcpy(&platformFamily, sockaddr, sizeof platformFamily);
    const auto* bytes = static_cast<const uint8_t*>(sockaddr);
    if (platformFamily == AF_UNIX) {
        const uint64_t offset = offsetof(sockaddr_un, sun_path);
        uint64_t available = length > offset ? length - offset : 0;
        if (available > sizeof(sockaddr_un::sun_path)) available = sizeof(sockaddr_un::sun_path);
        const void* end = memchr(bytes + offset, 0, available);
        uint64_t count = end ? static_cast<const uint8_t*>(end) - (bytes + offset) : available;
        YSmartPtr<YString> text = YString::stringWithBytes(bytes + offset, count, kYStringEncodingUTF8);
        if (!text) return kYResultFail;
        family_ = kYSocketFamilyLocal;
        ipv4_ = 0;
        memset(ipv6_, 0, 16);
        path_ = text;
        return kYResultOK;
    }
    if (platformFamily == AF_INET6 && length >= sizeof(sockaddr_in6)) {
        sockaddr_in6 in6;
        memcpy(&in6, sockaddr, sizeof in6);
        family_ = kYSocketFamilyIPv6;
        ipv4_ = 0;
        memcpy(ipv6_, in6.sin6_addr.s6_addr, 16);
        path_ = nullptr;
        if (outPort) *outPort = portOf(in6.sin6_port);
        return kYResultOK;
    }
    if (platformFamily == AF_INET && length >= sizeof(sockaddr_in)) {
        sockaddr_in in4;
        memcpy(&in4, sockaddr, sizeof in4);
        family_ = kYSocketFamilyIPv4;
        ipv4_ = in4.sin_addr.s_addr;
        memset(ipv6_, 0, 16);
        path_ = nullptr;
        if (outPort) *outPort = portOf(in4.sin_port);
        return kYResultOK;
    }
    if (platformFamily != AF_INET && platformFamily != AF_INET6)
        YLog("YSocketAddressPosix", this, kYLogLevelWarn, "unknown address family");
    return kYResultFail;
}

YSmartPtr<YData> YSocketAddressPosix::sockaddrData(int32_t port) const
{
    switch (family_) {
    case kYSocketFamilyIPv4: {
        sockaddr_in in4{};
        in4.sin_family = AF_INET;
        in4.sin_port = htons(static_cast<uint16_t>(port));
        in4.sin_addr.s_addr = ipv4_;
        return YData::dataWithBytes(&in4, sizeof in4);
    }
    case kYSocketFamilyIPv6: {
        sockaddr_in6 in6{};
        in6.sin6_family = AF_INET6;
        in6.sin6_port = htons(static_cast<uint16_t>(port));
        memcpy(in6.sin6_addr.s6_addr, ipv6_, 16);
        return YData::dataWithBytes(&in6, sizeof in6);
    }
    case kYSocketFamilyLocal: {
        const char* utf8 = path_ ? path_->UTF8String() : "";
        if (!utf8) return nullptr;
        size_t length = strlen(utf8);
        // A path that would have to be cut, or that a zero would cut, names another file.
        bool holdsZero = false;
        for (uint64_t i = 0; path_ && i < path_->length(); ++i)
            holdsZero = holdsZero || path_->characterAtIndex(i) == 0;
        if (length > maximumPathLength() || holdsZero) return nullptr;
        sockaddr_un local{};
        local.sun_family = AF_UNIX;
        memcpy(local.sun_path, utf8, length);
        return YData::dataWithBytes(&local, sizeof local);
    }
    default:
        return nullptr;
    }
}
