// The proxy clients against real proxies: dante (SOCKS 4 and 5), microsocks (SOCKS 5 with user
// name and password) and tinyproxy (CONNECT, and BasicAuth, which wants credentials that this
// client never sends), each in the blocking and the asynchronous form, to a destination that
// speaks first.

#include "ZoduDideruz/ProxyClients/Platform/Linux/YProxySettingsApple.h"
#include "ZoduDideruz/ProxyClients/ProxyTestSupport.h"

#include "Tests/Support/ExternalTool.h"

#include <gtest/gtest.h>

#include <map>

namespace {

using namespace halvane::test;
using namespace halvane::test::proxy;

std::string startMicrosocks(TestDaemon& daemon)
{
    const int port = freeLoopbackPort();
    return daemon.start(
        {"microsocks", "-i", "127.0.0.1", "-p", std::to_string(port), "-u", "tester", "-P", "pass word"},
        port);
}

// Reaches the destination through the proxy and checks its first bytes and an echo.
void expectTunnel(Connection& connection, int destinationPort, bool async)
{
    ASSERT_EQ(connection.run(async, "127.0.0.1", destinationPort), 0);
    EXPECT_EQ(connection.read(std::strlen(kBanner)), kBanner);
    EXPECT_EQ(connection.write("echo me"), 0);
    EXPECT_EQ(connection.read(7), "echo me");
}

class ProxyPeersTest : public testing::TestWithParam<bool> {
protected:
    bool async() const { return GetParam(); }
    BannerServer destination;
};

TEST_P(ProxyPeersTest, Dante)
{
    HALVANE_REQUIRE_TOOL("danted");
    TestDaemon daemon("danted");
    ASSERT_EQ(startDante(daemon), "");
    for (const char* type : {"socks", "socks5", "socks4"}) {
        SCOPED_TRACE(type);
        Connection connection;
        connection.setProxy(type, daemon.port());
        expectTunnel(connection, destination.port(), async());
    }
}

TEST_P(ProxyPeersTest, MicrosocksWithUserNameAndPassword)
{
    HALVANE_REQUIRE_TOOL("microsocks");
    TestDaemon daemon("microsocks");
    ASSERT_EQ(startMicrosocks(daemon), "");
    Connection connection;
    connection.setProxy("socks", daemon.port(), "tester", "pass word");
    expectTunnel(connection, destination.port(), async());
    Connection refused;
    refused.setProxy("socks", daemon.port(), "tester", "wrong");
    EXPECT_EQ(refused.run(async(), "127.0.0.1", destination.port()), -701);
}

TEST_P(ProxyPeersTest, TinyproxyConnectAndBasicAuth)
{
    HALVANE_REQUIRE_TOOL("tinyproxy");
    {
        TestDaemon daemon("tinyproxy");
        ASSERT_EQ(startTinyproxy(daemon, false), "");
        Connection connection;
        connection.setProxy("https", daemon.port());
        expectTunnel(connection, destination.port(), async());
        EXPECT_TRUE(daemon.waitForText(
            "tinyproxy.log", "CONNECT 127.0.0.1:" + std::to_string(destination.port()) + " HTTP/1.1"));
    }
    TestDaemon daemon("tinyproxy-auth");
    ASSERT_EQ(startTinyproxy(daemon, true), "");
    Connection connection;
    connection.setProxy("https", daemon.port(), "tester", "secret");
    // The answer is 407: this client sends no proxy credentials.
    EXPECT_EQ(connection.run(async(), "127.0.0.1", destination.port()), -700);
}

INSTANTIATE_TEST_SUITE_P(Forms, ProxyPeersTest, testing::Values(false, true),
                         [](const testing::TestParamInfo<bool>& info) {
                             return info.param ? "Async" : "Sync";
                         });

std::map<std::string, std::string>& environment()
{
    static std::map<std::string, std::string> variables;
    return variables;
}

const char* fakeGetenv(const char* name)
{
    auto found = environment().find(name);
    return found == environment().end() ? nullptr : found->second.c_str();
}

TEST(SystemProxyEndToEnd, EnvironmentProxiesCarryConnections)
{
    HALVANE_REQUIRE_TOOL("tinyproxy");
    HALVANE_REQUIRE_TOOL("microsocks");
    BannerServer destination;
    TestDaemon tinyproxy("tinyproxy");
    ASSERT_EQ(startTinyproxy(tinyproxy, false), "");
    TestDaemon microsocks("microsocks");
    ASSERT_EQ(startMicrosocks(microsocks), "");
    YSmartPtr<YProxySettings> system = YProxySettings::systemSettings();
    ASSERT_TRUE(system);
    // The settings are read when asked, so the lookup is installed again for each question.
    auto proxyFor = [&](const char* scheme, const std::map<std::string, std::string>& variables) {
        environment() = variables;
        YProxySettingsApple::setEnvironmentLookup(&fakeGetenv);
        YSmartPtr<YProxyInfo> info = system->proxyForScheme(YString::stringWithUTF8String(scheme));
        YProxySettingsApple::setEnvironmentLookup(nullptr);
        return info;
    };
    const std::map<std::string, std::string> variables = {
        {"https_proxy", "http://127.0.0.1:" + std::to_string(tinyproxy.port())},
        {"all_proxy", "socks5h://tester:pass%20word@127.0.0.1:" + std::to_string(microsocks.port())}};

    Connection secure;
    secure.connector->setProxySettings(proxyFor("wss", variables));
    expectTunnel(secure, destination.port(), false);
    EXPECT_TRUE(tinyproxy.waitForText(
        "tinyproxy.log", "CONNECT 127.0.0.1:" + std::to_string(destination.port()) + " HTTP/1.1"));

    Connection plain;
    YSmartPtr<YProxyInfo> socks = proxyFor("tcp", variables);
    ASSERT_TRUE(socks);
    EXPECT_EQ(std::string(socks->type()->UTF8String()), "socks");
    plain.connector->setProxySettings(socks);
    expectTunnel(plain, destination.port(), true);
}

} // namespace
