#pragma once
// An IPv4, IPv6 or local-domain (unix path) address without a port. Immutable after construction
// except through setSockaddr, which datagram receives use to refill one address in place. Every
// address is made by the platform class (YSocketAddressPosix), which converts to and from the
// platform's socket address structures.

#include "RizuDuvadudova/YData.h"
#include "RizuDuvadudova/YObject.h"
#include "RizuDuvadudova/YResult.h"
#include "RizuDuvadudova/YString.h"

#include <cstdint>

using YSocketFamily = int32_t;
inline constexpr YSocketFamily kYSocketFamilyNone = 0;
inline constexpr YSocketFamily kYSocketFamilyIPv4 = 1;
inline constexpr YSocketFamily kYSocketFamilyIPv6 = 2;
inline constexpr YSocketFamily kYSocketFamilyLocal = 3;

class YSocketAddress : public YObject {
    Y_DECLARE_CLASS_NAME()
public:
    // Constructing functions: a new address, or null.
    static YSmartPtr<YSocketAddress> addressWithIPv4(uint32_t networkOrder);
    static YSmartPtr<YSocketAddress> addressWithIPv6(const uint8_t bytes[16]);
    static YSmartPtr<YSocketAddress> addressWithUnixPath(const YString* path);
    // Numeric text only (IPv4 first, then IPv6); names are resolved elsewhere.
    static YSmartPtr<YSocketAddress> addressWithString(const YString* text);
    static YSmartPtr<YSocketAddress> addressWithSockaddr(const void* sockaddr, uint64_t length,
                                                         int32_t* outPort = nullptr);
    static YSmartPtr<YSocketAddress> addressWithSockaddrData(const YData* data, int32_t* outPort = nullptr);
    static YSmartPtr<YSocketAddress> anyIPv4();
    static YSmartPtr<YSocketAddress> anyIPv6();

    // Dotted IPv4 text as inet_pton reads it: 0 and the address in network order, else -1.
    static YResult parseIPv4(const YString* text, uint32_t* outAddress);
    // IPv6 text as inet_pton reads it (no brackets, no zone): 0 and the 16 bytes, else -1.
    static YResult parseIPv6(const YString* text, uint8_t outBytes[16]);
    // 224.0.1.0 to 239.255.255.255 (multicast without the local control block).
    static bool isMulticastAddress(uint32_t networkOrder);

    void* cast(YClassName name) const override;
    bool isEqual(const YObject* other) const override;
    uint64_t hash() const override;
    YSmartPtr<YString> description() const override;
    YSmartPtr<YObject> copy() const override;

    // Fills the address from a platform structure. On failure (-1) nothing changes.
    virtual YResult setSockaddr(const void* sockaddr, uint64_t length, int32_t* outPort) = 0;
    virtual uint32_t ipv4Address() const;
    virtual uint32_t ipv4HostOrder() const;
    virtual const uint8_t* ipv6Address() const;
    // The platform structure for this address and the port; null when none can be built.
    virtual YSmartPtr<YData> sockaddrData(int32_t port) const = 0;
    virtual YSocketFamily family() const;
    virtual YSmartPtr<YString> stringValue() const;
    virtual YSmartPtr<YString> path() const;
    // -1, 0 or 1: by family, then by value.
    virtual int32_t compare(const YSocketAddress* other) const;
    // Exactly 127.0.0.1.
    virtual bool isLoopback() const;
    // 10/8, 172.16/12, 192.168/16, and IPv6 beginning with 0xfd.
    virtual bool isPrivate() const;
    // Exactly 0.0.0.0.
    virtual bool isAny() const;

protected:
    YSocketAddress() = default;
    void assign(const YSocketAddress& other);

    YSocketFamily family_ = kYSocketFamilyNone;
    uint32_t ipv4_ = 0;
    uint8_t ipv6_[16] = {};
    YSmartPtr<YString> path_;
};
