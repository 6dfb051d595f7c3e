// The reachability watch inside network namespaces made for the test: the watched peer address
// goes unreachable when the route to it goes (its address removed, or the link taken down) and
// reachable when it comes back, reported on the main thread to every handler in order, and only
// on a change.

#include "ZoduDideruz/NetScanner/Platform/Linux/YNetworkReachabilityLinux.h"
#include "ZoduDideruz/Sockets/Platform/Linux/YSocketAddressResolverPosix.h"

#include "Tests/Support/ExternalTool.h"
#include "Tests/Support/LogCapture.h"
#include "Tests/Support/NetworkNamespace.h"
#include "Tests/Support/RunLoopPump.h"

#include "RizuDuvadudova/YLog.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <thread>
#include <vector>

using halvane::test::PeerNamespace;
using halvane::test::pumpPending;
using halvane::test::pumpUntil;
using halvane::test::sh;

namespace {

YSmartPtr<YString> str(const char* text) { return YString::stringWithUTF8String(text); }

// Records what each of its two handlers heard, and on which thread.
class Listener : public YObject {
public:
    void first(bool reachable) { heard.push_back(std::string("first ") + (reachable ? "up" : "down")), check(); }
    void second(bool reachable) { heard.push_back(std::string("second ") + (reachable ? "up" : "down")), check(); }
    void check() { onMainThread = onMainThread && std::this_thread::get_id() == mainThread; }
    std::vector<std::string> heard;
    std::thread::id mainThread = std::this_thread::get_id();
    bool onMainThread = true;
};

// The test's own resolver: the one name "gs.example.test" is the peer's address, once the test
// lets it resolve.
std::atomic<bool> gNameResolves{false};

int peerLookup(const char* node, const char*, const addrinfo* hints, addrinfo** result)
{
    if (!gNameResolves || std::strcmp(node, "gs.example.test") != 0) return EAI_NONAME;
    addrinfo numeric = *hints;
    numeric.ai_flags = AI_NUMERICHOST;
    return getaddrinfo("10.77.0.2", nullptr, &numeric, result);
}

} // namespace

TEST(YNetworkReachabilityLinux, IsTheRegisteredBackEnd)
{
    EXPECT_TRUE(YCastPtr<YNetworkReachabilityLinux>(YNetworkReachability::create().get()));
}

TEST(YNetworkReachabilityLinux, FollowsTheRouteToThePeerAndReportsOnlyChanges)
{
    HALVANE_RUN_IN_NAMESPACES();
    PeerNamespace peer;
    ASSERT_TRUE(peer.entered());
    ASSERT_TRUE(peer.link());
    YSmartPtr<YNetworkReachabilityLinux> watch = YMake<YNetworkReachabilityLinux>();
    YSmartPtr<Listener> listener = YMake<Listener>();
    watch->onReachabilityChanged.add(listener.get(), &Listener::first);
    watch->onReachabilityChanged.add(listener.get(), &Listener::second);
    ASSERT_EQ(watch->watchHost(str("10.77.0.2")), 0);
    EXPECT_TRUE(watch->isReachable());

    // A change that leaves the answer as it was is not reported: the first report is the loss.
    ASSERT_TRUE(sh("ip address add 10.88.0.1/32 dev lo"));
    ASSERT_TRUE(sh("ip address del 10.77.0.1/24 dev hv0"));
    ASSERT_TRUE(pumpUntil([&] { return listener->heard.size() == 2; }));
    EXPECT_FALSE(watch->isReachable());
    ASSERT_TRUE(sh("ip address add 10.77.0.1/24 dev hv0"));
    ASSERT_TRUE(pumpUntil([&] { return listener->heard.size() == 4; }));
    EXPECT_TRUE(watch->isReachable());
    ASSERT_TRUE(sh("ip link set hv0 down"));
    ASSERT_TRUE(pumpUntil([&] { return listener->heard.size() == 6; }));
    ASSERT_TRUE(sh("ip link set hv0 up"));
    ASSERT_TRUE(pumpUntil([&] { return listener->heard.size() == 8; }, 10.0));
    EXPECT_EQ(listener->heard, (std::vector<std::string>{"first down", "second down", "first up", "second up",
                                                         "first down", "second down", "first up", "second up"}));
    EXPECT_TRUE(listener->onMainThread);

    // Stopped, it reports nothing more.
    watch->stop();
    ASSERT_TRUE(sh("ip address del 10.77.0.1/24 dev hv0"));
    pumpPending();
    EXPECT_EQ(listener->heard.size(), 8u);
}

TEST(YNetworkReachabilityLinux, ResolvesANameAgainAfterAChangeAndFollowsTheRouteToIt)
{
    HALVANE_RUN_IN_NAMESPACES();
    PeerNamespace peer;
    ASSERT_TRUE(peer.entered());
    ASSERT_TRUE(peer.link());
    gNameResolves = false;
    YSocketAddressResolverPosix::setLookupFunction(peerLookup, freeaddrinfo);
    YSmartPtr<YNetworkReachabilityLinux> watch = YMake<YNetworkReachabilityLinux>();
    YSmartPtr<Listener> listener = YMake<Listener>();
    watch->onReachabilityChanged.add(listener.get(), &Listener::first);
    {
        halvane::test::LogCapture log;
        ASSERT_EQ(watch->watchHost(str("gs.example.test")), 0);
        ASSERT_TRUE(pumpUntil([&] { return log.contains("YNetworkReachability", kYLogLevelDebug, "can't resolve gs.example.test"); }));
    }
    EXPECT_FALSE(watch->isReachable());

    // The next change of the network resolves it again; now it leads to the peer.
    gNameResolves = true;
    ASSERT_TRUE(sh("ip address add 10.88.0.1/32 dev lo"));
    ASSERT_TRUE(pumpUntil([&] { return listener->heard.size() == 1; }));
    EXPECT_TRUE(watch->isReachable());
    ASSERT_TRUE(sh("ip address del 10.77.0.1/24 dev hv0"));
    ASSERT_TRUE(pumpUntil([&] { return listener->heard.size() == 2; }));
    EXPECT_EQ(listener->heard, (std::vector<std::string>{"first up", "first down"}));
    EXPECT_TRUE(listener->onMainThread);
    watch->stop();
    YSocketAddressResolverPosix::setLookupFunction(nullptr, nullptr);
}

TEST(YNetworkReachabilityLinux, RefusesWhatItCannotWatch)
{
    YSmartPtr<YNetworkReachabilityLinux> watch = YMake<YNetworkReachabilityLinux>();
    EXPECT_EQ(watch->watchHost(nullptr), -1);
    EXPECT_EQ(watch->watchHost(str("::::")), -1);
    EXPECT_EQ(watch->watchHost(str("")), -1);
    EXPECT_FALSE(watch->isReachable());
}
