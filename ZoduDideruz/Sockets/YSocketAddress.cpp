#include "ZoduDideruz/Sockets/YSocketAddress.h"

#include "ZoduDideruz/Sockets/Platform/Linux/YSocketAddressPosix.h"

#include <arpa/inet.h>
#include <cstring>

const YClassName YSocketAddress::kClassName = "YSocketAddress";

void* YSocketAddress::cast(YClassName name) const
{
    if (name == kClassName) return self();
    return YObject::cast(name);
}

YSmartPtr<YSocketAddress> YSocketAddress::addressWithIPv4(uint32_t networkOrder)
{
    auto address = YMake<YSocketAddressPosix>();
    address->family_ = kYSocketFamilyIPv4;
    address->ipv4_ = networkOrder;
    return address;
}

YSmartPtr<YSocketAddress> YSocketAddress::addressWithIPv6(const uint8_t bytes[16])
{
    if (!bytes) return nullptr;
    auto address = YMake<YSocketAddressPosix>();
    address->family_ = kYSocketFamilyIPv6;
    memcpy(address->ipv6_, bytes, 16);
    return address;
}

YSmartPtr<YSocketAddress> YSocketAddress::addressWithUnixPath(const YString* path)
{
    if (!path) return nullptr;
    auto address = YMake<YSocketAddressPosix>();
    address->family_ = kYSocketFamilyLocal;
    address->path_ = const_cast<YString*>(path);
    return address;
}

YSmartPtr<YSocketAddress> YSocketAddress::addressWithString(const YString* text)
{
    uint32_t ipv4 = 0;
    if (parseIPv4(text, &ipv4) == 0) return addressWithIPv4(ipv4);
    uint8_t ipv6[16];
    if (parseIPv6(text, ipv6) == 0) return addressWithIPv6(ipv6);
    return nullptr;
}

YSmartPtr<YSocketAddress> YSocketAddress::addressWithSockaddr(const void* sockaddr, uint64_t length,
                                                              int32_t* outPort)
{
    auto address = YMake<YSocketAddressPosix>();
    if (address->setSockaddr(sockaddr, length, outPort) != 0) return nullptr;
    return address;
}

YSmartPtr<YSocketAddress> YSocketAddress::addressWithSockaddrData(const YData* data, int32_t* outPort)
{
    if (!data) return nullptr;
    return addressWithSockaddr(data->bytes(), data->length(), outPort);
}

YSmartPtr<YSocketAddress> YSocketAddress::anyIPv4()
{
    return addressWithIPv4(0);
}

YSmartPtr<YSocketAddress> YSocketAddress::anyIPv6()
{
    const uint8_t zero[16] = {};
    return addressWithIPv6(zero);
}

YResult YSocketAddress::parseIPv4(const YString* text, uint32_t* outAddress)
{
    if (!text) return kYResultFail;
    const char* utf8 = text->UTF8String();
    in_addr parsed{};
    if (!utf8 || inet_pton(AF_INET, utf8, &parsed) != 1) return kYResultFail;
    if (outAddress) *outAddress = parsed.s_addr;
    return kYResultOK;
}

YResult YSocketAddress::parseIPv6(const YString* text, uint8_t outBytes[16])
{
    if (!text) return kYResultFail;
    const char* utf8 = text->UTF8String();
    in6_addr parsed{};
    if (!utf8 || inet_pton(AF_INET6, utf8, &parsed) != 1) return kYResultFail;
    if (outBytes) memcpy(outBytes, parsed.s6_addr, 16);
    return kYResultOK;
}

bool YSocketAddress::isMulticastAddress(uint32_t networkOrder)
{
    uint32_t host = ntohl(networkOrder);
    return host >= 0xE0000100u && host <= 0xEFFFFFFFu;
}

uint32_t YSocketAddress::ipv4Address() const
{
    return family_ == kYSocketFamilyIPv4 ? ipv4_ : 0;
}

uint32_t YSocketAddress::ipv4HostOrder() const
{
    return ntohl(ipv4Address());
}

const uint8_t* YSocketAddress::ipv6Address() const
{
    return ipv6_;
}

YSocketFamily YSocketAddress::family() const
{
    return family_;
}

YSmartPtr<YString> YSocketAddress::path() const
{
    return family_ == kYSocketFamilyLocal ? path_ : nullptr;
}

namespace {

// The eight groups with at most one run of zero groups written as "::". The chosen run is the
// first strictly longest one that ends before the last group; a run reaching the end is never
// shortened, so an address ending in zeros prints in full.
YSmartPtr<YString> ipv6Text(const uint8_t* b)
{
    int bestStart = -1, bestLength = 0, runStart = -1;
    bool allZero = true;
    for (int group = 0; group < 8; ++group) {
        bool zero = b[2 * group] == 0 && b[2 * group + 1] == 0;
        allZero = allZero && zero;
        if (zero) {
            if (runStart < 0) runStart = group;
        } else if (runStart >= 0) {
            if (group - runStart > bestLength) {
                bestStart = runStart;
                bestLength = group - runStart;
            }
            runStart = -1;
        }
    }
    if (allZero) return YString::stringWithUTF8String("::");
    char text[64];
    size_t used = 0;
    for (int group = 0; group < 8; ++group) {
        if (bestStart >= 0 && group == bestStart) {
            used += snprintf(text + used, sizeof text - used, "::");
            group += bestLength - 1;
            continue;
        }
        bool afterRun = bestStart >= 0 && group == bestStart + bestLength;
        const char* separator = (group == 0 || afterRun) ? "" : ":";
        used += snprintf(text + used, sizeof text - used, "%s%02x%02x", separator, b[2 * group],
                         b[2 * group + 1]);
    }
    return YString::stringWithUTF8String(text);
}

int32_t compareUnsigned(uint64_t a, uint64_t b)
{
    return a < b ? -1 : (a > b ? 1 : 0);
}

uint64_t bigEndian64(const uint8_t* bytes)
{
    uint64_t value = 0;
    for (int i = 0; i < 8; ++i)
        value = (value << 8) | bytes[i];
    return value;
}

} // namespace

YSmartPtr<YString> YSocketAddress::stringValue() const
{
    switch (family_) {
    case kYSocketFamilyIPv4: {
        const auto* b = reinterpret_cast<const uint8_t*>(&ipv4_);
        return YString::stringWithFormat("%d.%d.%d.%d", b[0], b[1], b[2], b[3]);
    }
    case kYSocketFamilyIPv6:
        return ipv6Text(ipv6_);
    case kYSocketFamilyLocal:
        return path_;
    default:
        return nullptr;
    }
}

int32_t YSocketAddress::compare(const YSocketAddress* other) const
{
    if (!other) return 1;
    if (family_ != other->family_) return family_ < other->family_ ? -1 : 1;
    switch (family_) {
    case kYSocketFamilyIPv4:
        return compareUnsigned(ntohl(ipv4_), ntohl(other->ipv4_));
    case kYSocketFamilyIPv6: {
        int32_t high = compareUnsigned(bigEndian64(ipv6_), bigEndian64(other->ipv6_));
        return high != 0 ? high : compareUnsigned(bigEndian64(ipv6_ + 8), bigEndian64(other->ipv6_ + 8));
    }
    case kYSocketFamilyLocal: {
        if (!path_ || !other->path_) return path_ ? 1 : (other->path_ ? -1 : 0);
        int32_t order = path_->compare(other->path_);
        return order < 0 ? -1 : (order > 0 ? 1 : 0);
    }
    default:
        return 0;
    }
}

bool YSocketAddress::isLoopback() const
{
    return family_ == kYSocketFamilyIPv4 && ntohl(ipv4_) == 0x7F000001u;
}

bool YSocketAddress::isPrivate() const
{
    if (family_ == kYSocketFamilyIPv6) return ipv6_[0] == 0xFD;
    if (family_ != kYSocketFamilyIPv4) return false;
    uint32_t host = ntohl(ipv4_);
    return (host >> 24) == 10 || (host >> 20) == 0xAC1 || (host >> 16) == 0xC0A8;
}

bool YSocketAddress::isAny() const
{
    return family_ == kYSocketFamilyIPv4 && ipv4_ == 0;
}

bool YSocketAddress::isEqual(const YObject* other) const
{
    const auto* address = YCastPtr<YSocketAddress>(other);
    if (!address || address->family_ != family_) return false;
    switch (family_) {
    case kYSocketFamilyIPv4:
        return ipv4_ == address->ipv4_;
    case kYSocketFamilyIPv6:
        return memcmp(ipv6_, address->ipv6_, 16) == 0;
    case kYSocketFamilyLocal:
        return YObject::equalObjects(path_, address->path_);
    default:
        return false;
    }
}

uint64_t YSocketAddress::hash() const
{
    if (family_ == kYSocketFamilyIPv4) return ipv4_;
    if (family_ != kYSocketFamilyIPv6) return 0;
    uint64_t value;
    memcpy(&value, ipv6_, sizeof value);
    return value;
}

YSmartPtr<YString> YSocketAddress::description() const
{
    YSmartPtr<YString> text = stringValue();
    return YString::stringWithFormat("<YSocketAddress: %s>", text ? text->UTF8String() : "(none)");
}

YSmartPtr<YObject> YSocketAddress::copy() const
{
    if (family_ == kYSocketFamilyNone) return nullptr;
    auto address = YMake<YSocketAddressPosix>();
    address->assign(*this);
    return address;
}

void YSocketAddress::assign(const YSocketAddress& other)
{
    family_ = other.family_;
    ipv4_ = other.ipv4_;
    memcpy(ipv6_, other.ipv6_, 16);
    path_ = other.path_;
}
