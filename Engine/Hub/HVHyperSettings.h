#pragma once
// What a hub connection may use: direct TCP entry points, UDP probing and peer-to-peer,
// WebSocket entries of the hub, the proxy settings for the hub's entries, and the ports UDP
// probing and the TCP listeners try first (empty: the system chooses).

#include "RizuDuvadudova/YObject.h"
#include "ZoduDideruz/ProxyClients/YProxySettings.h"

#include <cstdint>
#include <vector>

class HVHyperSettings : public YObject {
    Y_DECLARE_CLASS_NAME()
public:
    void* cast(YClassName name) const override;

    bool tcpEnabled = true;
    bool udpEnabled = true;
    bool webSocketEnabled = true;
    YSmartPtr<YProxySettings> proxySettings;
    std::vector<uint16_t> udpPorts;
    std::vector<uint16_t> tcpPorts;
};
