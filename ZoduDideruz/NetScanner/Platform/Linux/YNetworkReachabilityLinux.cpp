/*
 * Watches one host by asking the kernel for a route to it again whenever the network changes. A
 * numeric host is evaluated at once; a name first goes through a resolver, whose answer is handed
 * from the worker to the main thread. The netlink socket on the main run loop then triggers each
 * further evaluation, or another resolution while no address is known. All answers pass through
 * one place that keeps the first to itself and reports only changes. The watch's state is changed
 * on the main thread only, so there is no lock.
 */
#include "ZoduDideruz/NetScanner/Platform/Linux/YNetworkReachabilityLinux.h"

#include "RizuDuvadudova/Platform/Linux/YFileHandlePosix.h"
#include "RizuDuvadudova/MRunLoopSourcePoll.h"
#include "RizuDuvadudova/YClassFactory.h"
#include "RizuDuvadudova/YLog.h"
#include "RizuDuvadudova/YPerform.h"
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

const char* const kYNetworkReachabilityLinuxTag = "YNetworkReachability";

// Ports are left out on purpose: the socket's local address carries a port the kernel picked, an
// interface's address does not. An interface entry may have no address at all, hence the null
// check.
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
    // The search goes on past a matching link that is down, since another may hold the same
    // address. IFF_UP says the link is switched on, IFF_RUNNING that it is operational; both are
    // needed.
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
    // Without a route the connect itself fails, and the address counts as unreachable.
    if (connect(fd, target, socklen_t(address.size())) == 0) {
        sockaddr_storage local{};
        socklen_t length = sizeof local;
        if (getsockname(fd, reinterpret_cast<sockaddr*>(&local), &length) == 0)
            reachable = localAddressOnLinkUp(reinterpret_cast<const sockaddr*>(&local));
    }
    close(fd);
    return reachable;
}

// The socket address bytes of a numeric host; false when the text is no address.
bool numericAddresses(const char* text, std::vector<std::string>* addresses)
{
    // Naming one socket type gives one entry per address instead of one for each type.
    // AI_NUMERICHOST rules out any name lookup, so this can't block the caller on the network.
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_DGRAM;
    hints.ai_flags = AI_NUMERICHOST;
    addrinfo* found = nullptr;
    if (getaddrinfo(text, "9", &hints, &found) != 0) return false;
    // The bytes are copied with their length, IPv4 and IPv6 alike, so the list can be freed right
    // after.
    for (addrinfo* entry = found; entry; entry = entry->ai_next)
        addresses->emplace_back(reinterpret_cast<const char*>(entry->ai_addr), entry->ai_addrlen);
    freeaddrinfo(found);
    return true;
}

} // namespace

YNetworkReachabilityLinux::YNetworkReachabilityLinux() = default;

// The run loop's selector points at this object, so the source must be gone before the object is.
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

// Any former watch ends first, even when the new host is then refused with -1. Returns 0 once
// changes are being listened for, which says nothing yet about whether the host is reachable.
YResult YNetworkReachabilityLinux::watchHost(const YString* host)
{
    stop();
    const char* text = host ? host->UTF8String() : nullptr;
    if (!text || !*text) return -1;
    const bool numeric = numericAddresses(text, &addresses_);
    // Only an IPv6 address holds a colon: anything else with one is neither address nor name.
    if (!numeric && std::strchr(text, ':')) {
        YLog(kYNetworkReachabilityLinuxTag, this, kYLogLevelWarn, "can't watch %s: neither an address nor a name.", text);
        return -1;
    }
    // Opened before the first evaluation, so that a change happening meanwhile waits in the socket
    // and is not lost. The resolver's answer is also dropped while there is no netlink handle.
    if (openNetlink() != 0) return -1;
    if (!numeric) {
        // Set for names only: a numeric host leaves it null, and so is never sent to the resolver
        // by a network change.
        host_ = const_cast<YString*>(host);
        resolve();
        YLog(kYNetworkReachabilityLinuxTag, this, kYLogLevelDebug, "watching %s, resolving it.", text);
        return 0;
    }
    update(evaluate());
    YLog(kYNetworkReachabilityLinuxTag, this, kYLogLevelDebug, "watching %s, reachable: %d.", text, int(reachable_));
    return 0;
}

YResult YNetworkReachabilityLinux::openNetlink()
{
    const int fd = socket(AF_NETLINK, SOCK_RAW | SOCK_CLOEXEC | SOCK_NONBLOCK, NETLINK_ROUTE);
    if (fd < 0) return -1;
    sockaddr_nl local{};
    local.nl_family = AF_NETLINK;
    // Links, addresses and routes each have their own groups; any of them can alter the answer,
    // for example a route can go while its link stays up.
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
        // A null handle is what the other methods take as "not watching", so a half-made one must
        // not stay behind.
        netlink_ = nullptr;
        return -1;
    }
    return 0;
}

void YNetworkReachabilityLinux::resolve()
{
    // A new resolver for each attempt: its pointer later tells this attempt's answer from a late
    // one.
    resolver_ = YSocketAddressResolver::resolver();
    if (!resolver_) return;
    resolver_->addSynchronousListener(this, &YNetworkReachabilityLinux::resolvedOnWorker);
    resolver_->resolveAsync(host_);
}

// Runs on the worker, so it touches no member and only passes the answer on. The resolver goes
// along to be compared on the main thread.
void YNetworkReachabilityLinux::resolvedOnWorker(YSocketAddressResolver* resolver, YString*, YArray* addresses)
{
    YPerformOnMainThread(YMakeSelector(this, &YNetworkReachabilityLinux::resolved, resolver, addresses).get(), false);
}

void YNetworkReachabilityLinux::resolved(YSocketAddressResolver* resolver, YArray* addresses)
{
    // A watch stopped or begun anew since has no use for it.
    if (resolver != resolver_.get() || !netlink_) return;
    // Cleared so that the next network change may start another attempt if this one brought no
    // address.
    resolver_ = nullptr;
    addresses_.clear();
    for (uint64_t i = 0; addresses && i < addresses->count(); ++i) {
        YSmartPtr<YSocketAddress> address = addresses->objectAtIndexAs<YSocketAddress>(i);
        YSmartPtr<YData> bytes = address ? address->sockaddrData(9) : nullptr;
        if (bytes && bytes->length() > 0)
            addresses_.emplace_back(static_cast<const char*>(bytes->bytes()), bytes->length());
    }
    if (addresses_.empty())
        YLog(kYNetworkReachabilityLinuxTag, this, kYLogLevelDebug, "can't resolve %s, trying again on the next change.", host_->UTF8String());
    // With no addresses the answer is false. If that is the first answer it stays silent, and a
    // later successful attempt is then reported as a change to reachable.
    update(evaluate());
}

// May be called at any time, also twice or before any watch. Clearing the resolver makes an answer
// already queued for the main thread fail its comparison, and clearing the answered flag makes the
// next watch start silently. The handlers are not told that reachability fell back to false.
void YNetworkReachabilityLinux::stop()
{
    if (resolver_) resolver_->cancel();
    resolver_ = nullptr;
    host_ = nullptr;
    addresses_.clear();
    answered_ = false;
    reachable_ = false;
    if (!netlink_) return;
    // The source leaves the loop before the descriptor is closed; otherwise the loop could poll a
    // closed descriptor, or one whose number has been reused.
    if (YSmartPtr<YRunLoop> loop = YRunLoop::mainRunLoop()) loop->removeSource(netlink_, kYRunLoopEventRead);
    netlink_->closeFile();
    netlink_ = nullptr;
}

// One address with a route is enough, and the rest are not tried. An empty list gives false.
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
    // Reads until the queue is empty, so that a burst of changes costs one evaluation. An error
    // ends the loop too, such as the one for messages lost to a full buffer, and the evaluation
    // still follows.
    while (recv(fd, buffer, sizeof buffer, MSG_DONTWAIT) > 0) {
    }
    // A name without addresses has nothing to evaluate. If an attempt is under way its answer will
    // do the evaluating; otherwise a new one starts. Once a name has resolved, its addresses are
    // kept for the whole watch.
    if (host_ && addresses_.empty()) {
        if (!resolver_) resolve();
        return;
    }
    update(evaluate());
}

// For example, the answers false, false, true, true, false after a start give two reports: true,
// then false.
void YNetworkReachabilityLinux::update(bool now)
{
    if (!answered_) {
        answered_ = true;
        reachable_ = now;
        return;
    }
    if (now == reachable_) return;
    // Stored before the handlers are called, so one that asks isReachable() gets the new answer.
    // The call comes last, and nothing here reads the state after a handler may have stopped the
    // watch.
    reachable_ = now;
    YLog(kYNetworkReachabilityLinuxTag, this, kYLogLevelDebug, "reachability changed: %d.", int(now));
    onReachabilityChanged.call(now);
}
