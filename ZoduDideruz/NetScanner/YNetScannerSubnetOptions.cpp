#include "ZoduDideruz/NetScanner/YNetScannerSubnetOptions.h"

#include "RizuDuvadudova/YMutableArray.h"
#include "ZoduDideruz/NetScanner/YNetScannerServer.h"

#include <arpa/inet.h>

#include <algorithm>

void YNetScannerSubnetOptions::setUsePortScan(bool use, bool onlyAlive)
{
    usePortScan_ = use;
    portScanOnlyAlive_ = onlyAlive;
}

YSmartPtr<YString> YNetScannerSubnetOptions::description() const
{
    return YString::stringWithFormat(
        "icmp %d netbios %d ports %d alive %d names %d rfb %d:%d ssh %d:%d rdp %d:%d amt %d:%d ard %d:%d", useICMP_,
        useNetBIOS_, usePortScan_, portScanOnlyAlive_, resolveHostNames_, rfb_.enabled, rfb_.port, ssh_.enabled,
        ssh_.port, rdp_.enabled, rdp_.port, amt_.enabled, amt_.port, ard_.enabled, ard_.port);
}

YSmartPtr<YArray> YNetScannerSubnetOptions::rangeServers(uint32_t first, uint32_t last) const
{
    YSmartPtr<YMutableArray> list = YMutableArray::array();
    const uint64_t end = std::min<uint64_t>(last, static_cast<uint64_t>(first) + maxHosts_);
    for (uint64_t host = first; host <= end && first <= last; ++host) {
        YSmartPtr<YNetScannerServer> server = YNetScannerServer::serverWithAddress(
            YSocketAddress::addressWithIPv4(htonl(static_cast<uint32_t>(host))));
        if (rfb_.enabled)
            server->addService(YNetScannerService::create(YNetScannerService::kRFB, rfb_.port, false));
        if (ssh_.enabled)
            server->addService(YNetScannerService::create(YNetScannerService::kSSH, ssh_.port, false));
        if (rdp_.enabled)
            server->addService(YNetScannerService::create(YNetScannerService::kPlainPort, rdp_.port, false));
        list->addObject(server);
    }
    return list;
}
