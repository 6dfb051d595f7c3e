#include "ZoduDideruz/NetScanner/Platform/Linux/YNetworkReachabilityLinux.h"

#include "RizuDuvadudova/Platform/Linux/YFileHandlePosix.h"
#include "RizuDuvadudova/MRunLoopSourcePoll.h"
#include "RizuDuvadudova/YClassFactory.h"
#include "RizuDuvadudova/YLog.h"
#include "RizuDuvadudova/YRunLoop.h"
#include "RizuDuvadudova/YSelectorMethod.h"

#include <arpa/inet.h>
#include <ifaddrs.h>
#include <linux/netlink.h>
#include <linux/rtnetlink.h>
#include <net/if.h>
#include <netdb.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

const YClassName YNetworkReachabilityLinux::kClassName = "YNetworkReachabilityLinux";

namespace {

const char* const kTag = "YNetworkReachability";

bool sameAddress(const sockaddr* a, const sockaddr* b)
{
    if (!a || !b || a->sa_family != b->sa_family) return false;
    if (a->sa_family == AF_INET)
        return reinterpret_cast<const sockaddr_in*>(a)->sin_addr.s_addr ==
               reinterpret_cast<const sockaddr_in*>(b)->sin_addr.s_addr;
    if (a->sa_family == AF_INET6)
        return std::memcmp(&reinterpret_cast<const sockaddr_in6*>(a)->sin6_addr,
                           &reinterpret_cast<const sockaddr_in6*>(b)->sin6_addr, sizeof(in6_addr)) == 0;
    return false;
}

// Whether the link that holds the local address is up.
bool localAddressOnLinkUp(const sockaddr* local)
{
    ifaddrs* list = nullptr;
    if (getifaddrs(&list) != 0) return false;
    bool up = false;
    for (ifaddrs* entry = list; entry && !up; entry = entry->ifa_next)
        if (sameAddress(entry->ifa_addr, local)) up = (entry->ifa_flags & IFF_UP) && (entry->ifa_flags & IFF_RUNNING);
    freeifaddrs(list);
    return up;
}

// A datagram socket's connect sends nothing: it only asks the kernel for a route, and picks
// the local address that route leaves from.
bool routeExists(const std::string& address)
{
    const sockaddr* target = reinterpret_cast<const sockaddr*>(address.data());
    const int fd = socket(target->sa_family, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return false;
    bool reachable = false;
    if (connect(fd, target, socklen_t(address.size())) == 0) {
        sockaddr_storage local{};
        socklen_t length = sizeof local;
        if (getsockname(fd, reinterpret_cast<sockaddr*>(&local), &length) == 0)
            reachable = localAddressOnLinkUp(reinterpret_cast<const sockaddr*>(&local));
    }
    close(fd);
    return reachable;
}

} // namespace

YNetworkReachabilityLinux::YNetworkReachabilityLinux() = default;

YNetworkReachabilityLinux::~YNetworkReachabilityLinux() { stop(); }

void* YNetworkReachabilityLinux::cast(YClassName name) const
{
    if (name == kClassName) return self();
    return YNetworkReachability::cast(name);
}

YObject* YNetworkReachabilityLinux::create() { return new YNetworkReachabilityLinux; }

void YNetworkReachabilityLinux::registerClass()
{
    YClassFactory::sharedFactory()->registerImplementation(kClassName, YNetworkReachability::kClassName, create, 1);
}

YResult YNetworkReachabilityLinux::watchHost(const YString* host)
{
    stop();
    addresses_.clear();
    if (!host) return -1;
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_DGRAM;
    hints.ai_flags = AI_NUMERICHOST;
    addrinfo* found = nullptr;
    if (getaddrinfo(host->UTF8String(), "9", &hints, &found) != 0) {
        YLog(kTag, this, kYLogLevelWarn, "can't watch %s: not a numeric address.", host->UTF8String());
        return -1;
    }
    for (addrinfo* entry = found; entry; entry = entry->ai_next)
        addresses_.emplace_back(reinterpret_cast<const char*>(entry->ai_addr), entry->ai_addrlen);
    freeaddrinfo(found);

    const int fd = socket(AF_NETLINK, SOCK_RAW | SOCK_CLOEXEC | SOCK_NONBLOCK, NETLINK_ROUTE);
    if (fd < 0) return -1;
    sockaddr_nl local{};
    local.nl_family = AF_NETLINK;
    local.nl_groups = RTMGRP_LINK | RTMGRP_IPV4_IFADDR | RTMGRP_IPV4_ROUTE | RTMGRP_IPV6_IFADDR | RTMGRP_IPV6_ROUTE;
    if (bind(fd, reinterpret_cast<sockaddr*>(&local), sizeof local) != 0) {
        close(fd);
        return -1;
    }
    netlink_ = YFileHandlePosix::fileHandleWithFileDescriptor(fd, true);
    YSmartPtr<YRunLoop> loop = YRunLoop::mainRunLoop();
    if (!netlink_ || !loop ||
        loop->addSource(netlink_, YMakeSelectorMethod(this, &YNetworkReachabilityLinux::netlinkReadable),
                        kYRunLoopEventRead, "reachability netlink") != 0) {
        netlink_ = nullptr;
        return -1;
    }
    reachable_ = evaluate();
    YLog(kTag, this, kYLogLevelDebug, "watching %s, reachable: %d.", host->UTF8String(), int(reachable_));
    return 0;
}

void YNetworkReachabilityLinux::stop()
{
    if (!netlink_) return;
    if (YSmartPtr<YRunLoop> loop = YRunLoop::mainRunLoop()) loop->removeSource(netlink_, kYRunLoopEventRead);
    netlink_->closeFile();
    netlink_ = nullptr;
}

bool YNetworkReachabilityLinux::evaluate() const
{
    for (const std::string& address : addresses_)
        if (routeExists(address)) return true;
    return false;
}

void YNetworkReachabilityLinux::netlinkReadable(YObject*, int32_t)
{
    if (!netlink_) return;
    // What changed does not matter: every change makes the answer be asked again, so the
    // messages are only drained.
    char buffer[8192];
    const int fd = netlink_->fileDescriptor();
    while (recv(fd, buffer, sizeof buffer, MSG_DONTWAIT) > 0) {
    }
    const bool now = evaluate();
    if (now == reachable_) return;
    reachable_ = now;
    YLog(kTag, this, kYLogLevelDebug, "reachability changed: %d.", int(now));
    onReachabilityChanged.call(now);
}
