#pragma once
// Reachability on Linux: the host is reachable exactly when the kernel has a route to one of its
// addresses through a link that is up. An rtnetlink socket on the main run loop hears every
// change of links, addresses and routes; each makes the answer be evaluated again.

#include "ZoduDideruz/NetScanner/YNetworkReachability.h"

#include <string>
#include <vector>

class YFileHandle;

class YNetworkReachabilityLinux : public YNetworkReachability {
    Y_DECLARE_CLASS_NAME()
public:
    YNetworkReachabilityLinux();
    ~YNetworkReachabilityLinux() override;
    void* cast(YClassName name) const override;
    static YObject* create();
    static void registerClass();

    YResult watchHost(const YString* host) override;
    void stop() override;
    bool isReachable() const override { return reachable_; }

private:
    void netlinkReadable(YObject* source, int32_t events);
    bool evaluate() const;

    // The host's addresses, as socket address bytes.
    std::vector<std::string> addresses_;
    YSmartPtr<YFileHandle> netlink_;
    bool reachable_ = false;
};
