#pragma once
// The socket factory that makes the socket connector open YUDP connections in place of TCP
// ones: each address family gets a YSocketYUDP over a new datagram socket.

#include "ZoduDideruz/ProxyClients/YSocketConnector.h"

class YUDPSocketFactory : public YSocketFactory {
    Y_DECLARE_CLASS_NAME()
public:
    YUDPSocketFactory() = default;
    void* cast(YClassName name) const override;
    YSmartPtr<YSocket> socketWithFamily(YSocketFamily family) override;
};
