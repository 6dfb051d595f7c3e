#pragma once
// Reachability on Linux: the host is reachable exactly when the kernel has a route to one of its
// addresses through a link that is up. An rtnetlink socket on the main run loop hears every
// change of links, addresses and routes; each makes the answer be evaluated again. A host name
// is resolved on the resolver's worker first; its first answer is the starting one (not
// reported), and a name that did not resolve is tried again on the next network change.

#include "ZoduDideruz/NetScanner/YNetworkReachability.h"
#include "ZoduDideruz/Sockets/YSocketAddressResolver.h"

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
    YResult openNetlink();
    void resolve();
    // On the resolver's worker: hands the answer to the main thread.
    void resolvedOnWorker(YSocketAddressResolver* resolver, YString* host, YArray* addresses);
    void resolved(YSocketAddressResolver* resolver, YArray* addresses);
    void netlinkReadable(YObject* source, int32_t events);
    // Takes the new answer: the first one silently, a changed one reported.
    void update(bool now);
    bool evaluate() const;

    // The host's addresses, as socket address bytes.
    std::vector<std::string> addresses_;
    YSmartPtr<YFileHandle> netlink_;
    // The name being watched, and the resolution under way (main thread only).
    YSmartPtr<YString> host_;
    YSmartPtr<YSocketAddressResolver> resolver_;
    bool reachable_ = false;
    bool answered_ = false;
};
