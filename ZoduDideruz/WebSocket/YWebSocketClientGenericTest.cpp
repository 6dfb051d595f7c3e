#include "ZoduDideruz/WebSocket/YWebSocketClientGeneric.h"
#include "ZoduDideruz/WebSocket/WebSocketTestSupport.h"

#include "ZoduDideruz/Digest/YBase64.h"

#include "RizuDuvadudova/YLog.h"
#include "RizuDuvadudova/YMutableDictionary.h"
#include "Tests/Support/LogCapture.h"

#include <gtest/gtest.h>

#include <future>
#include <sys/stat.h>

namespace {

namespace ws = halvane::test::websocket;
using halvane::test::TestDaemon;
using halvane::test::pumpUntil;

bool webSocketClientTestFileExists(const std::string& path)
{
    struct stat info;
    return stat(path.c_str(), &info) == 0;
}

// A request head the fixture stored is whole once it ends with the empty line.
bool webSocketClientTestHeadIsWhole(const std::string& text)
{
    return text.size() >= 4 && text.compare(text.size() - 4, 4, "\r\n\r\n") == 0;
}

// The value of a header line of a request head ("" when absent; names in any case).
std::string webSocketClientTestField(const std::string& head, const std::string& name)
{
    size_t at = 0;
    while ((at = head.find("\r\n", at)) != std::string::npos) {
        at += 2;
        size_t colon = head.find(':', at);
        size_t end = head.find("\r\n", at);
        if (colon == std::string::npos || end == std::string::npos || colon > end) continue;
        std::string field = head.substr(at, colon - at);
        if (strcasecmp(field.c_str(), name.c_str()) != 0) continue;
        size_t value = head.find_first_not_of(' ', colon + 1);
        return head.substr(value, end - value);
    }
    return "";
}

// One client's connect, blocking or on a run loop of the test's thread.
struct WebSocketConnect {
    YSmartPtr<YWebSocketClient> client = YWebSocketClient::client();
    YSmartPtr<YRunLoop> loop = YRunLoop::create();
    YSmartPtr<ws::ConnectCompletion> completion = YMake<ws::ConnectCompletion>();

    YResult run(bool async, const YURL* url)
    {
        if (!async) return client->connect(url, ws::kWebSocketBound);
        YResult started = client->connectAsync(
            loop, url, YMakeSelectorMethod(completion.get(), &ws::ConnectCompletion::done));
        if (started < 0) return started;
        pumpUntil([this] { return completion->calls > 0; }, ws::kWebSocketBound, loop);
        // Once only: anything queued behind it would show here.
        halvane::test::pumpPending(loop);
        EXPECT_EQ(completion->calls, 1);
        EXPECT_EQ(completion->thread, std::this_thread::get_id());
        return completion->calls > 0 ? completion->last : 1;
    }
};

TEST(YWebSocketClient, TheFactoryMakesTheGenericClient)
{
    YSmartPtr<YWebSocketClient> client = YWebSocketClient::client();
    ASSERT_TRUE(client);
    EXPECT_EQ(client->className(), YWebSocketClientGeneric::kClassName);
    EXPECT_TRUE(YCastPtr<MCancellable>(client.get()));
}

TEST(YWebSocketClient, TheAcceptValueOfTheRFCExample)
{
    // RFC 6455, section 1.3.
    YSmartPtr<YString> accept =
        YWebSocketClientGeneric::acceptValueForKey(YString::stringWithUTF8String("dGhlIHNhbXBsZSBub25jZQ=="));
    EXPECT_STREQ(accept->UTF8String(), "s3pPLMBiTxaQ9kYGzzhZRbK+xOo=");
}

class YWebSocketClientEcho : public testing::TestWithParam<std::tuple<bool, bool>> {};

TEST_P(YWebSocketClientEcho, CarriesPayloadsBothWaysByteForByte)
{
    const bool secure = std::get<0>(GetParam());
    const bool async = std::get<1>(GetParam());
    HALVANE_REQUIRE(ws::haveWebSockets(), "python3-websockets missing");
    if (secure) HALVANE_REQUIRE_PKI();
    halvane::test::tls::TrustTestCA trust;
    TestDaemon peer("ws-echo");
    ASSERT_EQ(ws::startEchoPeer(peer, secure), "");
    WebSocketConnect connect;
    const std::string url = std::string(secure ? "wss" : "ws") + "://127.0.0.1:" + std::to_string(peer.port()) + "/echo";
    ASSERT_EQ(connect.run(async, ws::urlOf(url)), 0);
    EXPECT_STREQ(connect.client->url()->absoluteString()->UTF8String(), url.c_str());
    YSmartPtr<YWebSocketInputStream> input = connect.client->inputStream();
    YSmartPtr<YWebSocketOutputStream> output = connect.client->outputStream();
    ASSERT_TRUE(input && output);
    for (size_t size : {size_t(0), size_t(125), size_t(126), size_t(65535), size_t(65536), size_t(1) << 20}) {
        SCOPED_TRACE(size);
        const std::string payload = ws::patternOf(size, static_cast<int>(size % 7));
        ASSERT_EQ(output->write(payload.data(), payload.size()), 0);
        // An empty message comes back as an empty frame, which gives no bytes: the marker after
        // it shows that it was read past.
        ASSERT_EQ(output->write("|", 1), 0);
        EXPECT_TRUE(ws::readExactly(input, size + 1) == payload + "|");
    }
}

INSTANTIATE_TEST_SUITE_P(PlainAndTLS, YWebSocketClientEcho,
                         testing::Combine(testing::Bool(), testing::Bool()),
                         [](const testing::TestParamInfo<std::tuple<bool, bool>>& info) {
                             return std::string(std::get<0>(info.param) ? "wss" : "ws") +
                                    (std::get<1>(info.param) ? "Async" : "Blocking");
                         });

TEST(YWebSocketClient, ControlFramesFromTheServer)
{
    HALVANE_REQUIRE(ws::haveWebSockets(), "python3-websockets missing");
    TestDaemon peer("ws-control");
    ASSERT_EQ(ws::startEchoPeer(peer, false), "");
    WebSocketConnect connect;
    ASSERT_EQ(connect.run(false, ws::urlOf("ws://127.0.0.1:" + std::to_string(peer.port()) + "/")), 0);
    YSmartPtr<YWebSocketInputStream> input = connect.client->inputStream();
    YSmartPtr<YWebSocketOutputStream> output = connect.client->outputStream();
    // The server's ping waits for its pong before it says so.
    ASSERT_EQ(output->write("ping", 4), 0);
    EXPECT_EQ(ws::readExactly(input, 7), "pong ok");
    // A message the server sends in fragments arrives whole and in order.
    ASSERT_EQ(output->write("fragments", 9), 0);
    EXPECT_EQ(ws::readExactly(input, 18), "first-second-third");
    // The close is answered (the server sees the clean code, not 1006) and the stream has ended.
    ASSERT_EQ(output->write("close", 5), 0);
    char byte = 0;
    uint64_t got = 0;
    input->setTimeout(ws::kWebSocketBound);
    EXPECT_EQ(input->readFully(&byte, 1, &got), -103);
    EXPECT_EQ(input->read(&byte, 1, &got), -103);
    EXPECT_EQ(got, 0u);
    // The server waits for the connection to end after the closing handshake.
    input->cancel();
    output->cancel();
    EXPECT_TRUE(peer.waitForText("events", "closed 1000\n"));
}

TEST(YWebSocketClient, TheHandshakeRequest)
{
    TestDaemon fixture("ws-request");
    ASSERT_EQ(ws::startFixture(fixture, "accept"), "");
    const std::string port = std::to_string(fixture.port());
    // Built without a port: refused before any connection, so the fixture's first request is
    // the next connect's.
    YSmartPtr<YURL> portless = YURL::URLWithComponents(
        YString::stringWithUTF8String("ws"), YString::stringWithUTF8String("127.0.0.1"), nullptr,
        YString::stringWithUTF8String("/"), nullptr, nullptr, nullptr);
    EXPECT_EQ(YWebSocketClient::client()->connect(portless, ws::kWebSocketBound), -1);
    {
        WebSocketConnect connect;
        EXPECT_EQ(connect.client->connectAsync(connect.loop, portless, nullptr), -1);
    }

    YSmartPtr<YMutableDictionary> extra = YMutableDictionary::dictionary();
    extra->setObjectForKey(YString::stringWithUTF8String("https://origin.test"), YString::stringWithUTF8String("Origin"));
    extra->setObjectForKey(YString::stringWithUTF8String("Bearer  a b"), YString::stringWithUTF8String("X-Relay-Token"));
    YSmartPtr<YURL> url = ws::urlOf("ws://127.0.0.1:" + port + "/relay/path?session=42");
    std::vector<std::string> keys;
    for (bool async : {false, true}) {
        SCOPED_TRACE(async ? "async" : "blocking");
        WebSocketConnect connect;
        connect.client->setHeaders(extra);
        ASSERT_EQ(connect.run(async, url), 0);
        const std::string name = "request-" + std::to_string(keys.size() + 1);
        ASSERT_TRUE(fixture.waitForContent(name, webSocketClientTestHeadIsWhole));
        const std::string head = fixture.readFile(name);
        EXPECT_EQ(head.substr(0, head.find("\r\n")), "GET /relay/path?session=42 HTTP/1.1");
        EXPECT_EQ(webSocketClientTestField(head, "Host"), "127.0.0.1:" + port);
        EXPECT_EQ(webSocketClientTestField(head, "Upgrade"), "websocket");
        EXPECT_EQ(webSocketClientTestField(head, "Connection"), "Upgrade");
        EXPECT_EQ(webSocketClientTestField(head, "Sec-WebSocket-Version"), "13");
        EXPECT_EQ(webSocketClientTestField(head, "Origin"), "https://origin.test");
        EXPECT_EQ(webSocketClientTestField(head, "X-Relay-Token"), "Bearer  a b");
        const std::string key = webSocketClientTestField(head, "Sec-WebSocket-Key");
        YSmartPtr<YMutableData> decoded = YBase64::decode(YString::stringWithUTF8String(key.c_str()));
        ASSERT_TRUE(decoded);
        EXPECT_EQ(decoded->length(), 16u);
        EXPECT_EQ(key.size(), 24u);
        keys.push_back(key);
    }
    EXPECT_NE(keys[0], keys[1]);
    EXPECT_FALSE(webSocketClientTestFileExists(fixture.path("request-3")));
}

TEST(YWebSocketClient, RepliesThatAreRefused)
{
    struct Case {
        const char* mode;
        YResult expected;
        const char* logged; // the refusal's own line, when it has one
    };
    const Case cases[] = {
        {"keepalive", -1, "web socket response fail"},
        {"caps", 0, nullptr},
        {"wrongaccept", -1, "accept key fail"},
        {"status200", -1, nullptr},
        {"body", -1, nullptr},
        {"longline", -602, nullptr},
        {"midhead", -103, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        TestDaemon fixture(std::string("ws-") + c.mode);
        ASSERT_EQ(ws::startFixture(fixture, c.mode), "");
        YSmartPtr<YURL> url = ws::urlOf("ws://127.0.0.1:" + std::to_string(fixture.port()) + "/");
        for (bool async : {false, true}) {
            SCOPED_TRACE(async ? "async" : "blocking");
            halvane::test::LogCapture log;
            WebSocketConnect connect;
            EXPECT_EQ(connect.run(async, url), c.expected);
            EXPECT_EQ(connect.client->inputStream() != nullptr, c.expected == 0);
            EXPECT_EQ(connect.client->outputStream() != nullptr, c.expected == 0);
            if (c.logged) EXPECT_TRUE(log.contains("YWebSocketClientGeneric", kYLogLevelDebug, c.logged));
            if (c.expected == -1) {
                EXPECT_TRUE(log.contains("YWebSocketClientGeneric", kYLogLevelDebug,
                                         async ? "check response failed" : "Check response failed"));
                EXPECT_TRUE(log.contains("YWebSocketClientGeneric", kYLogLevelDebug, "HTTP/1.1"));
            }
            for (const auto& record : log.records())
                EXPECT_EQ(record.message.find("fixture-secret"), std::string::npos) << record.message;
        }
    }
}

TEST(YWebSocketClient, BytesBehindTheReplyHeadComeFirst)
{
    const std::string frames = ws::serverFrame(2, "early") + ws::serverFrame(9, "") + ws::serverFrame(2, " bird");
    TestDaemon fixture("ws-early");
    ASSERT_EQ(ws::startFixture(fixture, "accept", halvane::test::proxy::hexOf(frames)), "");
    YSmartPtr<YURL> url = ws::urlOf("ws://127.0.0.1:" + std::to_string(fixture.port()) + "/");
    for (bool async : {false, true}) {
        SCOPED_TRACE(async ? "async" : "blocking");
        WebSocketConnect connect;
        ASSERT_EQ(connect.run(async, url), 0);
        EXPECT_EQ(ws::readExactly(connect.client->inputStream(), 10), "early bird");
    }
}

TEST(YWebSocketClient, CancelEndsABlockingConnect)
{
    TestDaemon fixture("ws-silent");
    ASSERT_EQ(ws::startFixture(fixture, "silent"), "");
    YSmartPtr<YWebSocketClient> client = YWebSocketClient::client();
    YSmartPtr<YURL> url = ws::urlOf("ws://127.0.0.1:" + std::to_string(fixture.port()) + "/");
    std::future<YResult> result = std::async(std::launch::async, [&] { return client->connect(url, 30.0); });
    // The fixture has the request: the client waits for the reply.
    ASSERT_TRUE(fixture.waitForContent("request-1", webSocketClientTestHeadIsWhole));
    client->cancel();
    ASSERT_EQ(result.wait_for(std::chrono::seconds(10)), std::future_status::ready);
    EXPECT_EQ(result.get(), -3);
    EXPECT_FALSE(client->inputStream());
}

TEST(YWebSocketClient, CancelAsyncEndsAnAsynchronousConnectWithoutCompletion)
{
    TestDaemon fixture("ws-silent-async");
    ASSERT_EQ(ws::startFixture(fixture, "silent"), "");
    WebSocketConnect connect;
    YSmartPtr<YURL> url = ws::urlOf("ws://127.0.0.1:" + std::to_string(fixture.port()) + "/");
    ASSERT_EQ(connect.client->connectAsync(connect.loop, url,
                                           YMakeSelectorMethod(connect.completion.get(), &ws::ConnectCompletion::done)),
              0);
    ASSERT_TRUE(pumpUntil([&] { return webSocketClientTestHeadIsWhole(fixture.readFile("request-1")); },
                          ws::kWebSocketBound, connect.loop));
    connect.client->cancelAsync();
    // The fixture going away ends the connection; nothing may report it.
    fixture.stop();
    pumpUntil([] { return false; }, 0.3, connect.loop);
    EXPECT_EQ(connect.completion->calls, 0);
}

TEST(YWebSocketClient, SecureURLThroughAnHTTPSProxy)
{
    HALVANE_REQUIRE(ws::haveWebSockets(), "python3-websockets missing");
    HALVANE_REQUIRE_TOOL("tinyproxy");
    HALVANE_REQUIRE_PKI();
    halvane::test::tls::TrustTestCA trust;
    TestDaemon peer("ws-tls-proxied");
    ASSERT_EQ(ws::startEchoPeer(peer, true), "");
    TestDaemon proxy("ws-tinyproxy");
    ASSERT_EQ(halvane::test::proxy::startTinyproxy(proxy, false), "");
    YSmartPtr<YProxyInfo> https = YProxyInfo::proxyInfo(YString::stringWithUTF8String("https"),
                                                        YString::stringWithUTF8String("127.0.0.1"), proxy.port(),
                                                        nullptr, nullptr);
    for (bool async : {false, true}) {
        SCOPED_TRACE(async ? "async" : "blocking");
        WebSocketConnect connect;
        connect.client->setProxy(https);
        ASSERT_EQ(connect.run(async, ws::urlOf("wss://127.0.0.1:" + std::to_string(peer.port()) + "/")), 0);
        ASSERT_EQ(connect.client->outputStream()->write("tunnelled", 9), 0);
        EXPECT_EQ(ws::readExactly(connect.client->inputStream(), 9), "tunnelled");
    }
    EXPECT_TRUE(proxy.waitForText("tinyproxy.log", "CONNECT 127.0.0.1:" + std::to_string(peer.port()) + " HTTP/1.1"));
    // Without a port in its text a "wss" URL goes to 443 (nothing listens there: the connect fails).
    WebSocketConnect portless;
    portless.client->setProxy(https);
    EXPECT_LT(portless.run(false, ws::urlOf("wss://127.0.0.1/")), 0);
    EXPECT_TRUE(proxy.waitForText("tinyproxy.log", "CONNECT 127.0.0.1:443 HTTP/1.1"));
}

} // namespace
