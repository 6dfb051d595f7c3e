#include "ZoduDideruz/ProxyClients/YSocksProxyClient.h"
#include "ZoduDideruz/ProxyClients/ProxyTestSupport.h"

#include "Tests/Support/ExternalTool.h"
#include "Tests/Support/LogCapture.h"

#include <gtest/gtest.h>

#include <thread>

namespace {

using namespace halvane::test;
using namespace halvane::test::proxy;

// The destination every SOCKS 5 script expects: "dest.test" port 8080.
const std::string kGreeting = "050100";
const std::string kRequest = "0501000309" + hexOf("dest.test") + "1f90";
const std::string kGranted = "05000001"
                             "7f000001"
                             "1f90";

struct Script {
    const char* name;
    std::string steps;
    YResult expected;
    bool bannerFollows;
};

class SocksFixtureTest : public testing::TestWithParam<bool> {
protected:
    void SetUp() override { HALVANE_REQUIRE_TOOL("python3"); }
    bool async() const { return GetParam(); }
};

TEST_P(SocksFixtureTest, Socks5RepliesWholeSplitJoinedAndMalformed)
{
    const std::string banner = hexOf(kBanner);
    const Script scripts[] = {
        {"reply and banner in one write", "r 3; s 0500; r 16; s " + kGranted + banner + "; h", 0, true},
        {"every reply byte by itself", "r 3; p 0500; r 16; p " + kGranted + "; s " + banner + "; h", 0, true},
        // 4 + 1 + 10 + 2 bytes of reply; the next byte is the destination's.
        {"bound name of 10 bytes",
         "r 3; s 0500; r 16; s 05000003 0a" + hexOf("abcdefghij") + "1f90" + banner + "; h", 0, true},
        {"bound IPv6 address",
         "r 3; s 0500; r 16; s 05000004" + std::string(32, 'a') + "1f90" + banner + "; h", 0, true},
        {"no acceptable method", "r 3; s 05ff; h", -702, false},
        {"wrong version", "r 3; s 0400; h", -700, false},
        {"connect refused", "r 3; s 0500; r 16; s 05050001 00000000 0000; h", -700, false},
        {"unknown address type", "r 3; s 0500; r 16; s 05000007 00000000 0000; h", -700, false},
        {"reply cut short", "r 3; s 0500; r 16; s 050000; c", -103, false},
        {"method reply cut short", "r 3; s 05; c", -103, false},
        // The proxy picks user name and password although none were offered: nothing more is sent.
        {"unoffered method", "r 3; s 0502; h", -701, false},
    };
    for (const Script& script : scripts) {
        SCOPED_TRACE(script.name);
        FixtureProxy fixture;
        ASSERT_EQ(fixture.start(script.steps), "");
        Connection connection;
        connection.setProxy("socks", fixture.port());
        EXPECT_EQ(connection.run(async(), "dest.test", 8080), script.expected);
        if (script.bannerFollows) {
            EXPECT_EQ(connection.read(std::strlen(kBanner)), kBanner);
            EXPECT_EQ(connection.write("ping"), 0);
        }
        connection.connector->cancel();
        connection.connector = nullptr;
        ASSERT_TRUE(fixture.waitForEnd());
        std::string expectedSent =
            script.expected == 0 || script.expected == -700 || script.expected == -103
                ? kGreeting + (script.steps.find("r 16") != std::string::npos ? kRequest : "")
                : kGreeting;
        if (script.bannerFollows) expectedSent += hexOf("ping");
        EXPECT_EQ(hexOf(fixture.received()), expectedSent);
    }
}

TEST_P(SocksFixtureTest, ARefusingProxyGivesItsReason)
{
    struct Case {
        const char* name;
        const char* type;
        std::string steps;
        const char* reason;
    } cases[] = {
        {"SOCKS 5 by its rules", "socks", "r 3; s 0500; r 16; s 05020001 00000000 0000; h",
         "connection not allowed by its rules"},
        {"SOCKS 5 destination refused", "socks", "r 3; s 0500; r 16; s 05050001 00000000 0000; h",
         "connection refused by the destination"},
        {"SOCKS 5 code of no meaning", "socks", "r 3; s 0500; r 16; s 05630001 00000000 0000; h", nullptr},
        {"SOCKS 5 wrong version", "socks", "r 3; s 0400; h", nullptr},
        {"SOCKS 4 rejected", "socks4", "r 9; s 005b000000000000; h", "request rejected or failed"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LookupTable table;
        FixtureProxy fixture;
        ASSERT_EQ(fixture.start(c.steps), "");
        Connection connection;
        connection.setProxy(c.type, fixture.port());
        EXPECT_EQ(connection.run(async(), std::string(c.type) == "socks4" ? "127.0.0.1" : "dest.test", 8080), -700);
        YSmartPtr<YString> reason = connection.connector->proxyRefusalReason();
        EXPECT_EQ(reason ? std::string(reason->UTF8String()) : "(none)", c.reason ? c.reason : "(none)");
        connection.connector = nullptr;
        ASSERT_TRUE(fixture.waitForEnd());
    }
}

TEST_P(SocksFixtureTest, Socks5CredentialsAndLengthLimits)
{
    const std::string user(255, 'u'), password(255, 'p');
    const std::string auth = "01ff" + hexOf(user) + "ff" + hexOf(password);
    {
        FixtureProxy fixture;
        ASSERT_EQ(fixture.start("r 4; s 0502; r 513; s 0100; r 16; s " + kGranted + hexOf(kBanner) + "; h"),
                  "");
        Connection connection;
        connection.setProxy("socks5", fixture.port(), user.c_str(), password.c_str());
        EXPECT_EQ(connection.run(async(), "dest.test", 8080), 0);
        EXPECT_EQ(connection.read(std::strlen(kBanner)), kBanner);
        connection.connector = nullptr;
        ASSERT_TRUE(fixture.waitForEnd());
        EXPECT_EQ(hexOf(fixture.received()), "05020002" + auth + kRequest);
    }
    {
        FixtureProxy fixture;
        ASSERT_EQ(fixture.start("r 4; s 0502; r 7; s 0101; h"), "");
        Connection connection;
        connection.setProxy("socks", fixture.port(), "alice", "wrong");
        EXPECT_EQ(connection.run(async(), "dest.test", 8080), -701);
    }
    {
        // A user name without a password offers only the method without authentication.
        FixtureProxy fixture;
        ASSERT_EQ(fixture.start("r 3; s 0500; r 16; s " + kGranted + "; h"), "");
        Connection connection;
        connection.setProxy("socks", fixture.port(), "alice", "");
        EXPECT_EQ(connection.run(async(), "dest.test", 8080), 0);
        connection.connector = nullptr;
        ASSERT_TRUE(fixture.waitForEnd());
        EXPECT_EQ(hexOf(fixture.received()), kGreeting + kRequest);
    }
    const std::string host255(255, 'h');
    {
        FixtureProxy fixture;
        ASSERT_EQ(fixture.start("r 3; s 0500; r 262; s " + kGranted + "; h"), "");
        Connection connection;
        connection.setProxy("socks", fixture.port());
        EXPECT_EQ(connection.run(async(), host255, 80), 0);
        connection.connector = nullptr;
        ASSERT_TRUE(fixture.waitForEnd());
        EXPECT_EQ(hexOf(fixture.received()), kGreeting + "05010003ff" + hexOf(host255) + "0050");
    }
    struct TooLong {
        std::string user, password, host, message;
    };
    const TooLong cases[] = {{std::string(256, 'u'), "pw", "dest.test", "username too long"},
                             {"alice", std::string(256, 'p'), "dest.test", "password too long"},
                             {"", "", std::string(256, 'h'), "address too long"}};
    for (const TooLong& c : cases) {
        SCOPED_TRACE(c.message);
        FixtureProxy fixture;
        ASSERT_EQ(fixture.start("h"), "");
        LogCapture log;
        Connection connection;
        connection.setProxy("socks", fixture.port(), c.user.c_str(), c.password.c_str());
        EXPECT_EQ(connection.run(async(), c.host, 80), -1);
        EXPECT_TRUE(log.contains("YSocksProxy", 3, c.message));
        connection.connector = nullptr;
        ASSERT_TRUE(fixture.waitForEnd());
        EXPECT_EQ(fixture.received(), "");
    }
}

TEST_P(SocksFixtureTest, Socks4TriesEachIPv4AddressInTurn)
{
    LookupTable table;
    FixtureProxy fixture;
    // 91 for the first address, 90 for the second; the banner comes with the grant.
    ASSERT_EQ(fixture.start("r 9; s 005b000000000000; r 9; s 005a000000000000" + hexOf(kBanner) + "; h"), "");
    Connection connection;
    connection.setProxy("socks4", fixture.port());
    EXPECT_EQ(connection.run(async(), "two.test", 8080), 0);
    EXPECT_EQ(connection.read(std::strlen(kBanner)), kBanner);
    connection.connector = nullptr;
    ASSERT_TRUE(fixture.waitForEnd());
    EXPECT_EQ(hexOf(fixture.received()), "04011f907f00000200"
                                         "04011f907f00000100");
}

TEST_P(SocksFixtureTest, Socks4WithoutIPv4AddressWritesNothing)
{
    LookupTable table;
    FixtureProxy fixture;
    ASSERT_EQ(fixture.start("h"), "");
    LogCapture log;
    Connection connection;
    connection.setProxy("socks4", fixture.port());
    EXPECT_EQ(connection.run(async(), "v6only.test", 8080), async() ? -700 : -1);
    if (async()) {
        EXPECT_TRUE(log.contains("YSocksProxy", 3, "out of addresses"));
    }
    connection.connector = nullptr;
    ASSERT_TRUE(fixture.waitForEnd());
    EXPECT_EQ(fixture.received(), "");
}

INSTANTIATE_TEST_SUITE_P(Forms, SocksFixtureTest, testing::Values(false, true),
                         [](const testing::TestParamInfo<bool>& info) {
                             return info.param ? "Async" : "Sync";
                         });

TEST(SocksHandshakeCancel, AsynchronousHandshakeCancelledReportsNothing)
{
    HALVANE_REQUIRE_TOOL("python3");
    FixtureProxy fixture;
    ASSERT_EQ(fixture.start("r 3; h"), "");
    Connection connection;
    connection.setProxy("socks", fixture.port());
    connection.loop = YRunLoop::create();
    ASSERT_EQ(connection.connector->connectAsync(
                  connection.loop, YString::stringWithUTF8String("dest.test"), 8080,
                  YMakeSelectorMethod(connection.recorder.get(), &ConnectRecorder::done), nullptr),
              0);
    // Served until the greeting has reached the proxy, which never answers.
    EXPECT_TRUE(pumpUntil([&] { return fixture.received().size() >= 3; }, 5.0, connection.loop));
    connection.connector->cancelConnectAsync();
    pumpUntil([] { return false; }, 0.3, connection.loop);
    EXPECT_EQ(connection.recorder->calls, 0);
}

TEST(SocksHandshakeCancel, CancelFromAnotherThreadEndsABlockingHandshake)
{
    HALVANE_REQUIRE_TOOL("python3");
    FixtureProxy fixture;
    ASSERT_EQ(fixture.start("r 3; h"), "");
    Connection connection;
    connection.setProxy("socks", fixture.port());
    std::thread canceller([&] {
        fixture.waitForReceived(3);
        connection.connector->cancel();
    });
    auto begin = std::chrono::steady_clock::now();
    EXPECT_EQ(connection.run(false, "dest.test", 8080, 30.0), -3);
    EXPECT_LT(std::chrono::steady_clock::now() - begin, std::chrono::seconds(5));
    canceller.join();
}

} // namespace
