/*
 * Runs the HTTP proxy client against a scripted proxy on loopback, each fixture case once blocking
 * and once on a run loop, chosen by the test parameter. A case starts the fixture with its script,
 * connects through it and compares the result code; several then compare the bytes the fixture
 * recorded. Where the script reads until the peer closes, the connector has to be dropped before
 * waitForEnd(), or the script would not finish. The last test needs no proxy and looks at the
 * request bytes alone.
 */
#include "ZoduDideruz/ProxyClients/YHTTPProxyClient.h"
#include "ZoduDideruz/ProxyClients/ProxyTestSupport.h"

#include "Tests/Support/ExternalTool.h"
#include "Tests/Support/LogCapture.h"

#include <gtest/gtest.h>

namespace {

using namespace halvane::test;
using namespace halvane::test::proxy;

class HTTPFixtureTest : public testing::TestWithParam<bool> {
protected:
    void SetUp() override { HALVANE_REQUIRE_TOOL("python3"); }
    bool async() const { return GetParam(); }
};

TEST_P(HTTPFixtureTest, ConnectKeepsTheBytesThatCameWithTheReply)
{
    FixtureProxy fixture;
    const std::string reply = "HTTP/1.1 200 Connection established\r\nSet-Cookie: session=abc123\r\n\r\n";
    // The reply head and the banner go out in one write, so the client can pick up banner bytes
    // while it reads the head. The read below finds them only if the input stream gives back what
    // was read too far.
    ASSERT_EQ(fixture.start("l; s " + hexOf(reply + kBanner) + "; h"), "");
    LogCapture log;
    Connection connection;
    connection.setProxy("https", fixture.port(), "ignored", "ignored");
    EXPECT_EQ(connection.run(async(), "dest.test", 8443), 0);
    EXPECT_EQ(connection.read(std::strlen(kBanner)), kBanner);
    EXPECT_EQ(connection.write("after"), 0);
    connection.connector = nullptr;
    ASSERT_TRUE(fixture.waitForEnd());
    // No credentials go to the proxy.
    EXPECT_EQ(fixture.received(), "CONNECT dest.test:8443 HTTP/1.1\r\nHost: dest.test:8443\r\n\r\nafter");
    for (const LogRecord& record : log.records())
        EXPECT_EQ(record.message.find("abc123"), std::string::npos) << record.message;
    // Only the asynchronous form logs the reply.
    if (async()) {
        EXPECT_TRUE(log.contains("YHTTPProxyClient", 3, "Set-Cookie: <hidden>"));
    }
}

TEST_P(HTTPFixtureTest, RefusalsAndBrokenReplies)
{
    struct Case {
        const char* name;
        std::string reply;
        YResult expected;
    };
    // A well-formed head with a status other than 200 gives -700, a head that cannot be parsed -1,
    // and a connection closed before the empty line -103.
    const Case cases[] = {
        {"authentication wanted", "HTTP/1.1 407 Proxy Authentication Required\r\nContent-Length: 0\r\n\r\n",
         -700},
        {"bad gateway", "HTTP/1.0 502 Bad Gateway\r\n\r\n", -700},
        {"no status line", "garbage\r\n\r\n", -1},
        {"end inside the head", "HTTP/1.1 200 OK\r\n", -103},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FixtureProxy fixture;
        ASSERT_EQ(fixture.start("l; s " + hexOf(c.reply) + "; c"), "");
        Connection connection;
        connection.setProxy("https", fixture.port());
        EXPECT_EQ(connection.run(async(), "dest.test", 443), c.expected);
    }
}

TEST_P(HTTPFixtureTest, AFloodedReplyHeadEndsWithItsErrorBeforeTheTimeOut)
{
    // 2,000 lines of 16 KiB: about 32 MiB of head that never ends.
    const long long count = 2000, size = 16384;
    FixtureProxy fixture;
    ASSERT_EQ(fixture.start("l; f " + std::to_string(count) + " " + std::to_string(size)), "");
    Connection connection;
    connection.setProxy("https", fixture.port());
    // The 1.0 limits the blocking form only, as run() passes no time-out to connectAsync().
    EXPECT_EQ(connection.run(async(), "dest.test", 443, 1.0), -604);
    // Closing the connection makes the fixture's blocked send fail, and it then writes the count
    // that floodSent() waits for; without that file the count is -1.
    connection.connector = nullptr;
    // The client stopped reading at the head's limit: the proxy could not get the flood out
    // (what it did send sits in the two sockets' buffers).
    const long long sent = fixture.floodSent();
    EXPECT_GE(sent, 0);
    // Half of the flood is 16,384,000 bytes.
    EXPECT_LT(sent, count * size / 2);
}

TEST_P(HTTPFixtureTest, LineBreakInTheDestinationIsNeverSent)
{
    FixtureProxy fixture;
    ASSERT_EQ(fixture.start("h"), "");
    Connection connection;
    connection.setProxy("https", fixture.port());
    EXPECT_EQ(connection.run(async(), "dest.test\r\nX-Injected: 1", 443), -1);
    connection.connector = nullptr;
    // The connection to the proxy was opened and closed, so the empty record below means that no
    // part of the request went out. The script records any byte, not just a complete head.
    ASSERT_TRUE(fixture.waitForEnd());
    EXPECT_EQ(fixture.received(), "");
}

TEST_P(HTTPFixtureTest, PlainHTTPProxyNeedsNoHandshake)
{
    FixtureProxy fixture;
    ASSERT_EQ(fixture.start("h"), "");
    Connection connection;
    connection.setProxy("http", fixture.port());
    EXPECT_EQ(connection.run(async(), "dest.test", 80), 0);
    // The caller now speaks to the proxy itself.
    EXPECT_EQ(connection.write("GET http://dest.test/ HTTP/1.1\r\n\r\n"), 0);
    connection.connector = nullptr;
    ASSERT_TRUE(fixture.waitForEnd());
    // The record starts with the caller's own request: connecting wrote nothing.
    EXPECT_EQ(fixture.received(), "GET http://dest.test/ HTTP/1.1\r\n\r\n");
}

INSTANTIATE_TEST_SUITE_P(Forms, HTTPFixtureTest, testing::Values(false, true),
                         [](const testing::TestParamInfo<bool>& info) {
                             return info.param ? "Async" : "Sync";
                         });

TEST(YHTTPProxyClient, ConnectRequestNamesAnIPv6DestinationInBrackets)
{
    // Without brackets the port could not be told from the last group of the address.
    auto bytes = YHTTPProxyClient::connectRequestBytes(
        YHostEndpoint::endpointWithHost(YString::stringWithUTF8String("::1"), 443));
    ASSERT_TRUE(bytes);
    EXPECT_EQ(std::string(static_cast<const char*>(bytes->bytes()), bytes->length()),
              "CONNECT [::1]:443 HTTP/1.1\r\nHost: [::1]:443\r\n\r\n");
}

} // namespace
