#include "ZoduDideruz/ProxyClients/YSocketConnector.h"
#include "ZoduDideruz/ProxyClients/ProxyTestSupport.h"

#include "Tests/Support/LogCapture.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

namespace {

using namespace halvane::test;
using namespace halvane::test::proxy;
using Clock = std::chrono::steady_clock;

double secondsSince(Clock::time_point start)
{
    return std::chrono::duration<double>(Clock::now() - start).count();
}

// A port that answers on 127.0.0.1 (the banner) and never answers on ::1: the IPv6 listener's
// queue is full, so further connection requests are dropped unanswered.
class DualStackPeer {
public:
    DualStackPeer()
    {
        v6_ = socket(AF_INET6, SOCK_STREAM | SOCK_CLOEXEC, 0);
        int on = 1;
        setsockopt(v6_, IPPROTO_IPV6, IPV6_V6ONLY, &on, sizeof on);
        sockaddr_in6 address{};
        address.sin6_family = AF_INET6;
        address.sin6_addr = in6addr_loopback;
        address.sin6_port = htons(static_cast<uint16_t>(banner_.port()));
        bindable_ =
            bind(v6_, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 && listen(v6_, 0) == 0;
        filler_ = socket(AF_INET6, SOCK_STREAM | SOCK_CLOEXEC, 0);
        bindable_ =
            bindable_ && ::connect(filler_, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
    }
    ~DualStackPeer()
    {
        close(filler_);
        close(v6_);
    }
    bool ready() const { return bindable_; }
    int port() const { return banner_.port(); }

private:
    BannerServer banner_;
    int v6_ = -1;
    int filler_ = -1;
    bool bindable_ = false;
};

TEST(YSocketConnector, BlockingConnectMovesToTheNextAddressAfterTheTimeOut)
{
    LookupTable table;
    DualStackPeer peer;
    ASSERT_TRUE(peer.ready());
    Connection connection;
    Clock::time_point begin = Clock::now();
    EXPECT_EQ(connection.run(false, "dual.test", peer.port(), 0.5), 0);
    EXPECT_GE(secondsSince(begin), 0.45);
    EXPECT_EQ(connection.read(std::strlen(kBanner)), kBanner);
    EXPECT_EQ(connection.connector->socket()->peerEndpoint()->address()->family(), kYSocketFamilyIPv4);
    EXPECT_EQ(std::string(connection.connector->host()->UTF8String()), "dual.test");
    EXPECT_EQ(connection.connector->port(), peer.port());
}

TEST(YSocketConnector, AsynchronousConnectTakesTheFirstAddressThatAnswers)
{
    LookupTable table;
    DualStackPeer peer;
    ASSERT_TRUE(peer.ready());
    Connection connection;
    Clock::time_point begin = Clock::now();
    EXPECT_EQ(connection.run(true, "dual.test", peer.port()), 0);
    EXPECT_LT(secondsSince(begin), 2.0);
    EXPECT_EQ(connection.recorder->calls, 1);
    // The attempt to ::1 is closed, not left to connect later.
    EXPECT_EQ(connection.connector->pendingAttemptCount(), 0u);
    EXPECT_EQ(connection.read(std::strlen(kBanner)), kBanner);
    // A second asynchronous connect on the same connector is refused and never reports.
    EXPECT_EQ(connection.connector->connectAsync(
                  connection.loop, YString::stringWithUTF8String("dual.test"), peer.port(),
                  YMakeSelectorMethod(connection.recorder.get(), &ConnectRecorder::done), nullptr),
              -1);
    pumpPending(connection.loop);
    EXPECT_EQ(connection.recorder->calls, 1);
}

TEST(YSocketConnector, AsynchronousConnectWhoseAttemptsAllFailReportsOnce)
{
    LookupTable table;
    // Nothing listens on either address of the port.
    const int port = freeLoopbackPort();
    Connection connection;
    EXPECT_EQ(connection.run(true, "dual.test", port), -104);
    pumpUntil([] { return false; }, 0.2, connection.loop);
    EXPECT_EQ(connection.recorder->calls, 1);
}

TEST(YSocketConnector, NamesThatDoNotResolve)
{
    LookupTable table;
    BannerServer destination;
    struct Case {
        bool async;
        bool proxy;
        const char* host;
        YResult expected;
    };
    // With a proxy the proxy's host is what is looked up.
    const Case cases[] = {{false, false, "nowhere.test", -1500},
                          {true, false, "nowhere.test", -1500},
                          {false, true, "nowhere.test", -700},
                          {true, true, "nowhere.test", -1500}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.async ? "async" : "sync") + (c.proxy ? " through a proxy" : ""));
        Connection connection;
        if (c.proxy)
            connection.connector->setProxySettings(
                YProxyInfo::proxyInfo(YString::stringWithUTF8String("socks"),
                                      YString::stringWithUTF8String("nowhere.test"), 1080, nullptr, nullptr));
        EXPECT_EQ(connection.run(c.async, c.proxy ? "127.0.0.1" : c.host, destination.port()), c.expected);
    }
    // Through a reachable proxy the destination is the proxy's business: SOCKS 4 resolves it here.
    Connection connection;
    connection.setProxy("socks4", destination.port());
    EXPECT_EQ(connection.run(false, "nowhere.test", 80), -1);
}

TEST(YSocketConnector, ProxyOfAnUnknownTypeGivesADirectConnection)
{
    BannerServer destination;
    for (bool async : {false, true}) {
        LogCapture log;
        Connection connection;
        connection.setProxy("ftp", 1);
        EXPECT_EQ(connection.run(async, "127.0.0.1", destination.port()), 0);
        EXPECT_EQ(connection.read(std::strlen(kBanner)), kBanner);
        int lines = 0;
        for (const LogRecord& record : log.records())
            lines += record.message.find("no proxy client for proxy <YProxyInfo: ftp 127.0.0.1 1") == 0;
        EXPECT_EQ(lines, 1);
        EXPECT_EQ(std::string(connection.connector->proxy()->type()->UTF8String()), "ftp");
    }
}

TEST(YSocketConnector, CancelEndsALookupAndAnAttemptAtOnce)
{
    LookupTable table;
    {
        Connection connection;
        std::thread canceller([&] {
            table.waitUntilBlocked(5.0);
            connection.connector->cancel();
        });
        Clock::time_point begin = Clock::now();
        EXPECT_EQ(connection.run(false, "block.test", 80, 30.0), -3);
        EXPECT_LT(secondsSince(begin), 5.0);
        canceller.join();
        table.releaseBlocked();
    }
    DualStackPeer peer;
    ASSERT_TRUE(peer.ready());
    Connection connection;
    LogCapture log;
    std::thread canceller([&] {
        // The attempt to ::1 hangs until cancelled.
        for (Clock::time_point begin = Clock::now();
             !connection.connector->socket() && secondsSince(begin) < 5.0;)
            std::this_thread::yield();
        connection.connector->cancel();
    });
    Clock::time_point begin = Clock::now();
    EXPECT_EQ(connection.run(false, "v6only.test", peer.port(), 30.0), -3);
    EXPECT_LT(secondsSince(begin), 5.0);
    canceller.join();
    // Cancelled for good.
    EXPECT_EQ(connection.run(false, "127.0.0.1", peer.port()), -3);
}

} // namespace
