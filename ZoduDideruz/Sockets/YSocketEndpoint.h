#pragma once
// An address with a port (-1 for local-domain endpoints): one end of a connection.

#include "ZoduDideruz/Sockets/YSocketAddress.h"

#include "RizuDuvadudova/YNumber.h"
#include "RizuDuvadudova/YURL.h"

class YSocketEndpoint : public YObject {
    Y_DECLARE_CLASS_NAME()
public:
    YSocketEndpoint(YSocketAddress* address, int64_t port);

    static YSmartPtr<YSocketEndpoint> endpointWithAddress(const YSocketAddress* address, int32_t port);
    static YSmartPtr<YSocketEndpoint> endpointWithIPv4(uint32_t networkOrder, int32_t port);
    static YSmartPtr<YSocketEndpoint> endpointWithIPv6(const uint8_t bytes[16], int32_t port);
    // Null when the text is not a numeric address.
    static YSmartPtr<YSocketEndpoint> endpointWithString(const YString* text, int32_t port);
    static YSmartPtr<YSocketEndpoint> endpointWithUnixPath(const YString* path);
    // Null when the structure is of none of the three families.
    static YSmartPtr<YSocketEndpoint> endpointWithSockaddr(const void* sockaddr, uint64_t length);
    static YSmartPtr<YSocketEndpoint> endpointWithSockaddrData(const YData* data);
    // "ip://<numeric host>:<port>" (port 0 when absent) or "unix://" with a path; else null.
    static YSmartPtr<YSocketEndpoint> endpointWithURL(const YURL* url);

    void* cast(YClassName name) const override;
    bool isEqual(const YObject* other) const override;
    uint64_t hash() const override;
    YSmartPtr<YString> description() const override;
    YSmartPtr<YObject> copy() const override;

    // By address, then by port.
    virtual int32_t compare(const YSocketEndpoint* other) const;

    YSmartPtr<YSocketAddress> address() const { return address_; }
    int64_t port() const { return port_; }
    void setPort(int32_t port) { port_ = port; }
    YSmartPtr<YData> sockaddrData() const;
    // Refills this endpoint from a platform structure (a datagram's sender). The address object
    // is reused when nobody else holds it; a failure leaves the endpoint as it was.
    YResult setSockaddr(const void* sockaddr, uint64_t length);
    YSmartPtr<YURL> URL() const;

private:
    YSmartPtr<YSocketAddress> address_;
    int64_t port_;
};
