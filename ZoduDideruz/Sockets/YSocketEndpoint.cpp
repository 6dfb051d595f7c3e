/*
 * Builds endpoints from addresses, text, URLs and platform socket structures, and turns them back
 * into those forms. Nearly all the factories first make an address object, answer null if that
 * fails, and then pair it with a port. Local-domain endpoints made here carry port -1, and the
 * text and URL forms leave it out. Comparison, equality and hashing all work on the same pair of
 * address and port. An endpoint can also be refilled in place, which is why it matters who else
 * holds its address object.
 */
#include "ZoduDideruz/Sockets/YSocketEndpoint.h"

#include "RizuDuvadudova/YNumber.h"

const YClassName YSocketEndpoint::kClassName = "YSocketEndpoint";

YSocketEndpoint::YSocketEndpoint(YSocketAddress* address, int64_t port) : address_(address), port_(port) {}

void* YSocketEndpoint::cast(YClassName name) const
{
    if (name == kClassName) return self();
    return YObject::cast(name);
}

YSmartPtr<YSocketEndpoint> YSocketEndpoint::endpointWithAddress(const YSocketAddress* address, int32_t port)
{
    if (!address) return nullptr;
    // The const is cast away because the endpoint stores a mutable pointer. The caller's object is
    // shared, not copied.
    return YMake<YSocketEndpoint>(const_cast<YSocketAddress*>(address), port);
}

YSmartPtr<YSocketEndpoint> YSocketEndpoint::endpointWithIPv4(uint32_t networkOrder, int32_t port)
{
    // The temporary address lives until the end of this full expression, so the raw pointer is
    // still good while the constructor stores it.
    return YMake<YSocketEndpoint>(YSocketAddress::addressWithIPv4(networkOrder).get(), port);
}

YSmartPtr<YSocketEndpoint> YSocketEndpoint::endpointWithIPv6(const uint8_t bytes[16], int32_t port)
{
    YSmartPtr<YSocketAddress> address = YSocketAddress::addressWithIPv6(bytes);
    if (!address) return nullptr;
    return YMake<YSocketEndpoint>(address.get(), port);
}

YSmartPtr<YSocketEndpoint> YSocketEndpoint::endpointWithString(const YString* text, int32_t port)
{
    YSmartPtr<YSocketAddress> address = YSocketAddress::addressWithString(text);
    if (!address) return nullptr;
    return YMake<YSocketEndpoint>(address.get(), port);
}

YSmartPtr<YSocketEndpoint> YSocketEndpoint::endpointWithUnixPath(const YString* path)
{
    YSmartPtr<YSocketAddress> address = YSocketAddress::addressWithUnixPath(path);
    if (!address) return nullptr;
    return YMake<YSocketEndpoint>(address.get(), -1);
}

YSmartPtr<YSocketEndpoint> YSocketEndpoint::endpointWithSockaddr(const void* sockaddr, uint64_t length)
{
    int32_t port = -1;
    YSmartPtr<YSocketAddress> address = YSocketAddress::addressWithSockaddr(sockaddr, length, &port);
    if (!address) return nullptr;
    // A local address has no port, so whatever the parse left in the variable is replaced by -1.
    return YMake<YSocketEndpoint>(address.get(), address->family() == kYSocketFamilyLocal ? -1 : port);
}

YSmartPtr<YSocketEndpoint> YSocketEndpoint::endpointWithSockaddrData(const YData* data)
{
    if (!data) return nullptr;
    return endpointWithSockaddr(data->bytes(), data->length());
}

YSmartPtr<YSocketEndpoint> YSocketEndpoint::endpointWithURL(const YURL* url)
{
    if (!url || !url->scheme()) return nullptr;
    YSmartPtr<YString> scheme = url->scheme();
    if (scheme->compareCString("ip", kYStringEncodingUTF8) == 0) {
        YSmartPtr<YNumber> port = url->port();
        // A URL without a port gives port 0. The host has to be a numeric address, since no name
        // lookup takes place here.
        return endpointWithString(url->host(), port ? port->intValue() : 0);
    }
    if (scheme->compareCString("unix", kYStringEncodingUTF8) == 0) return endpointWithUnixPath(url->path());
    return nullptr;
}

bool YSocketEndpoint::isEqual(const YObject* other) const
{
    const auto* endpoint = YCastPtr<YSocketEndpoint>(other);
    // The cheap port test comes first. Two endpoints that hold distinct address objects are still
    // equal when the addresses are equal by value.
    return endpoint && port_ == endpoint->port_ && YObject::equalObjects(address_, endpoint->address_);
}

uint64_t YSocketEndpoint::hash() const
{
    // Uses the same two fields as isEqual, so equal endpoints hash alike as long as equal
    // addresses do. Port -1 becomes all one bits and simply inverts the address hash.
    return (address_ ? address_->hash() : 0) ^ static_cast<uint64_t>(port_);
}

YSmartPtr<YString> YSocketEndpoint::description() const
{
    YSmartPtr<YString> text = address_ ? address_->stringValue() : nullptr;
    const char* utf8 = text ? text->UTF8String() : "";
    if (address_ && address_->family() == kYSocketFamilyLocal) return YString::stringWithUTF8String(utf8);
    return YString::stringWithFormat("%s:%lld", utf8, static_cast<long long>(port_));
}

YSmartPtr<YObject> YSocketEndpoint::copy() const
{
    // The address is copied too, so refilling one endpoint later cannot change the other. An
    // endpoint without an address has no copy and gives null.
    YSmartPtr<YSocketAddress> address = address_ ? YCast<YSocketAddress>(address_->copy().get()) : nullptr;
    if (!address) return nullptr;
    return YMake<YSocketEndpoint>(address.get(), port_);
}

int32_t YSocketEndpoint::compare(const YSocketEndpoint* other) const
{
    if (!other) return 1;
    // A missing address sorts before a present one, and two missing ones compare as 0 without a
    // look at the ports.
    if (!address_ || !other->address_) return address_ ? 1 : (other->address_ ? -1 : 0);
    int32_t order = address_->compare(other->address_);
    if (order != 0) return order;
    // Compared rather than subtracted, because the difference of two 64-bit ports need not fit the
    // 32-bit result. Ports 80 and 443 give -1.
    return port_ < other->port_ ? -1 : (port_ > other->port_ ? 1 : 0);
}

YSmartPtr<YData> YSocketEndpoint::sockaddrData() const
{
    return address_ ? address_->sockaddrData(static_cast<int32_t>(port_)) : nullptr;
}

YResult YSocketEndpoint::setSockaddr(const void* sockaddr, uint64_t length)
{
    int32_t port = -1;
    // The address object is refilled only while this endpoint is its one holder, so nobody who
    // kept the address sees it change.
    if (address_ && address_->retainCount() == 1) {
        YResult result = address_->setSockaddr(sockaddr, length, &port);
        // Leaves before port_ is written, so a failed refill keeps the old port.
        if (result != 0) return result;
    } else {
        // The new address is held in a local until it is known to be good. Other holders of the
        // old object keep it unchanged.
        YSmartPtr<YSocketAddress> fresh = YSocketAddress::addressWithSockaddr(sockaddr, length, &port);
        if (!fresh) return kYResultFail;
        address_ = fresh;
    }
    port_ = address_->family() == kYSocketFamilyLocal ? -1 : port;
    return kYResultOK;
}

YSmartPtr<YURL> YSocketEndpoint::URL() const
{
    if (!address_) return nullptr;
    YSocketFamily family = address_->family();
    if (family == kYSocketFamilyIPv4 || family == kYSocketFamilyIPv6) {
        // The port is written even when it is 0. endpointWithURL reads the same "ip" and "unix"
        // schemes back.
        return YURL::URLWithComponents(
            YString::stringWithUTF8String("ip").get(), address_->stringValue().get(),
            YNumber::numberWithLongLong(port_).get(), nullptr, nullptr, nullptr, nullptr);
    }
    if (family == kYSocketFamilyLocal)
        return YURL::URLWithComponents(YString::stringWithUTF8String("unix").get(), nullptr, nullptr,
                                       address_->path().get(), nullptr, nullptr, nullptr);
    return nullptr;
}
