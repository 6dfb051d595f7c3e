#pragma once
// The scanner of a set of IPv4 hosts: an address range, the subnet of an address, one host, or a
// list of records given by the caller. It turns the set into records that carry the services to
// probe, hands them to its host scanners (ping, NetBIOS names, ports) and reports one result
// record per host that answered, named by a reverse look-up. Start, stop and rescan are called
// on the main thread; name look-ups answer there, while the host scanners' events are taken
// directly on their workers. Every field is guarded by the scanner's mutex.

#include "RizuDuvadudova/YDictionary.h"
#include "RizuDuvadudova/YMutableArray.h"
#include "RizuDuvadudova/YMutexInline.h"
#include "ZoduDideruz/NetScanner/YNetScanner.h"
#include "ZoduDideruz/NetScanner/YNetScannerIPRange.h"
#include "ZoduDideruz/NetScanner/YNetScannerServer.h"
#include "ZoduDideruz/NetScanner/YNetScannerSubnetHostScanners.h"
#include "ZoduDideruz/NetScanner/YNetScannerSubnetOptions.h"

#include <utility>
#include <vector>

class YNetScannerSubnet : public YNetScanner {
    Y_DECLARE_CLASS_NAME()
public:
    enum Mode : int32_t { kModeRange = 0, kModeSubnet = 1, kModeHost = 2, kModeServers = 3 };
    // A range examines its start address and at most this many addresses after it.
    static constexpr int32_t kMaxHosts = YNetScannerSubnetOptions::kMaxHosts;

    // The texts are numeric addresses or host names.
    static YSmartPtr<YNetScannerSubnet> initWithRange(const YString* start, const YString* end);
    static YSmartPtr<YNetScannerSubnet> initWithSubnet(const YString* address, int32_t prefixLength);
    static YSmartPtr<YNetScannerSubnet> initWithHost(const YString* address);
    // The records stay the caller's and keep their marks across scans. The address book maps a
    // host name to an array of address texts.
    static YSmartPtr<YNetScannerSubnet> initWithServers(const YArray* servers,
                                                        const YDictionary* addressBook);

    ~YNetScannerSubnet() override;
    void* cast(YClassName name) const override;

    void setUseICMP(bool use);
    void setUseNetBIOS(bool use);
    void setUsePortScan(bool use, bool onlyAlive);
    void setResolveHostNames(bool resolve);
    void setProbeRFB(bool probe, int32_t port);
    void setProbeSSH(bool probe, int32_t port);
    void setProbeRDP(bool probe, int32_t port);
    void setProbeAMT(bool probe, int32_t port);
    void setProbeARD(bool probe, int32_t port);

    bool isAvailable() override;
    void start() override;
    bool isScanning() override;
    void stop() override;
    void rescan() override;

    int32_t mode() const { return mode_; }
    // The discovery options as one line, for logs and checks: "icmp 1 netbios 0 ports 1 alive 0
    // names 1 rfb 1:5900 ssh 0:22 rdp 1:3389 amt 0:16992 ard 0:3283".
    YSmartPtr<YString> optionsDescription() const;
    // The records being examined (built by the scan, or the given ones).
    YSmartPtr<YArray> servers() const;
    // A new array of every result record.
    YSmartPtr<YArray> results() const;

    // The host addresses of the address's subnet, in host order: network address + 1 to
    // broadcast address - 1. False when the subnet has no such host (prefixes 0, 31 and 32) or
    // the prefix length is outside 0 to 32.
    static bool subnetHosts(uint32_t address, int32_t prefixLength, uint32_t* outFirst, uint32_t* outLast);

    // Name look-ups, answered on the main thread.
    void addressResolved(YSocketAddressResolver* resolver, YString* host, YArray* addresses);
    void hostNameResolved(YSocketHostResolver* resolver, YSocketAddress* address, YString* name);
    // The host scanners' events, taken on their workers.
    void pingFound(YNetScannerIPRange* scanner, YNetScannerServer* server);
    void namesFound(YNetScannerIPRange* scanner, YNetScannerServer* server);
    void serviceFound(YNetScannerIPRange* scanner, YNetScannerServer* server);
    void discoveryFinished(YNetScannerIPRange* scanner);
    void probingFinished(YNetScannerIPRange* scanner);

private:
    YNetScannerSubnet(int32_t mode, const YString* first, const YString* second, int32_t prefixLength);

    enum class Source { Ping, NetBIOS, Port };

    void stopLocked(std::unique_lock<YMutexInline>& lock);
    // Parses the text, or starts its look-up; the address when it parsed.
    YSmartPtr<YSocketAddress> obtainAddress(const YString* text, YSmartPtr<YSocketAddressResolver>* resolver);
    void resolveServers();
    void proceed();
    void finishWithoutProbing();
    void startProbing();
    // Gives the host scanner the records, binds its events and starts it; false when it is not
    // available here.
    bool startHostScanner(YNetScannerIPRange* scanner,
                          void (YNetScannerSubnet::*found)(YNetScannerIPRange*, YNetScannerServer*),
                          void (YNetScannerSubnet::*finished)(YNetScannerIPRange*));
    void handleFound(YNetScannerIPRange* scanner, YNetScannerServer* server, Source source);
    YSmartPtr<YNetScannerServer> resultFor(YNetScannerServer* server);
    static void copyValidServices(YNetScannerServer* from, YNetScannerServer* to);
    void tellPortScannerWhenDiscoveryEnded();
    void checkCompletion();

    mutable YMutexInline mutex_;
    int32_t mode_;
    YSmartPtr<YString> firstText_;
    YSmartPtr<YString> secondText_;
    YSmartPtr<YSocketAddress> firstAddress_;
    YSmartPtr<YSocketAddress> secondAddress_;
    YSmartPtr<YSocketAddressResolver> firstResolver_;
    YSmartPtr<YSocketAddressResolver> secondResolver_;
    int32_t resolvedCount_ = 0;
    int32_t addressedCount_ = 0;
    int32_t prefixLength_ = 0;
    YSmartPtr<YArray> servers_ = YArray::array();
    YSmartPtr<YDictionary> addressBook_;
    YNetScannerSubnetOptions options_;
    YNetScannerSubnetHostScanners hostScanners_;
    bool scanning_ = false;
    bool probing_ = false;
    // Examined record -> result record, in the order the hosts answered.
    std::vector<std::pair<YSmartPtr<YNetScannerServer>, YSmartPtr<YNetScannerServer>>> results_;
    int64_t pendingLookups_ = 0;
};
