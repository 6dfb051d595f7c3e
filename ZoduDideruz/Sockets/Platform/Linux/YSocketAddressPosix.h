#pragma once
// Socket addresses over the platform's sockaddr_in, sockaddr_in6 and sockaddr_un.

#include "ZoduDideruz/Sockets/YSocketAddress.h"

class YSocketAddressPosix : public YSocketAddress {
    Y_DECLARE_CLASS_NAME()
public:
    YSocketAddressPosix() = default;

    void* cast(YClassName name) const override;

    // A null structure, a length shorter than the family's structure, text that is not UTF-8 or
    // an unknown family (warned once per call) give -1 and leave the address as it was. The port
    // is written for IPv4 and IPv6 only.
    YResult setSockaddr(const void* sockaddr, uint64_t length, int32_t* outPort) override;
    // Null for family 0 and for a local path that does not fit the structure with its
    // terminating zero (or holds a zero), so a bind or connect never reaches a shortened path.
    YSmartPtr<YData> sockaddrData(int32_t port) const override;

    // The longest local path in UTF-8 bytes that a structure can hold.
    static uint64_t maximumPathLength();
};
