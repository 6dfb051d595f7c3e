#pragma once
// What a subnet scan looks for: the host scanners to use (ping, NetBIOS names, ports, only on
// hosts found alive), whether answering hosts are named by a reverse look-up, and the services
// to probe with their ports. Not locked: the scanner's mutex guards it.

#include "RizuDuvadudova/YArray.h"
#include "RizuDuvadudova/YSmartPtr.h"
#include "RizuDuvadudova/YString.h"

#include <cstdint>

class YNetScannerSubnetOptions {
public:
    struct Probe {
        bool enabled;
        int32_t port;
    };

    // A range examines its start address and at most this many addresses after it.
    static constexpr int32_t kMaxHosts = 2000;

    void setUseICMP(bool use) { useICMP_ = use; }
    void setUseNetBIOS(bool use) { useNetBIOS_ = use; }
    void setUsePortScan(bool use, bool onlyAlive);
    void setResolveHostNames(bool resolve) { resolveHostNames_ = resolve; }
    void setRFB(Probe probe) { rfb_ = probe; }
    void setSSH(Probe probe) { ssh_ = probe; }
    void setRDP(Probe probe) { rdp_ = probe; }
    void setAMT(Probe probe) { amt_ = probe; }
    void setARD(Probe probe) { ard_ = probe; }

    bool useICMP() const { return useICMP_; }
    bool useNetBIOS() const { return useNetBIOS_; }
    bool usePortScan() const { return usePortScan_; }
    bool portScanOnlyAlive() const { return portScanOnlyAlive_; }
    bool resolveHostNames() const { return resolveHostNames_; }
    bool probesARD() const { return ard_.enabled; }

    // "icmp 1 netbios 0 ports 1 alive 0 names 1 rfb 1:5900 ssh 0:22 rdp 1:3389 amt 0:16992 ard 0:3283".
    YSmartPtr<YString> description() const;
    // The records of the addresses first to last (host order, at most kMaxHosts after the
    // first), with a service for each enabled RFB, SSH and RDP probe.
    YSmartPtr<YArray> rangeServers(uint32_t first, uint32_t last) const;

private:
    int32_t maxHosts_ = kMaxHosts;
    bool useICMP_ = true;
    bool useNetBIOS_ = false;
    bool usePortScan_ = true;
    bool portScanOnlyAlive_ = false;
    bool resolveHostNames_ = true;
    Probe rfb_{false, 5900};
    Probe ssh_{false, 22};
    Probe rdp_{false, 3389};
    Probe amt_{false, 16992};
    Probe ard_{false, 3283};
};
