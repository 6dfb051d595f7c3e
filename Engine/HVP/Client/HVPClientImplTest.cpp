#include "Engine/HVP/Client/HVPClientImpl.h"

#include "Engine/HVP/Client/HVPClientTestSupport.h"

#include "RizuDuvadudova/YClassFactory.h"
#include "Tests/Support/ExternalTool.h"
#include "Tests/Support/LogCapture.h"
#include "ZoduDideruz/AppServices/YDeviceInfo.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using hvp_client_test::Events;
using hvp_client_test::Session;

namespace {

const std::string kHVPClientImplTestToken(128, 'a');

// The hello exchange with the version the agent answers, and the authentication types 5 and 6.
std::string HVPClientImplTestHello(const char* version, const char* framing)
{
    return std::string(R"({"await_frame":0},{"frame":1,"fields":{"version":[)") + version +
           R"(]},"framing":"legacy"},{"await_frame":11,"framing":")" + framing +
           R"("},{"decode":11},{"frame":12,"fields":{"types":"0506"}},{"await_frame":13},{"decode":13})";
}

YSmartPtr<HVPClientAuthCredentials> HVPClientImplTestCredentials(int32_t type, const char* login, const char* secret)
{
    YSmartPtr<HVPClientAuthCredentials> credentials = YMake<HVPClientAuthCredentials>();
    credentials->type = type;
    credentials->login = login ? YStr(login) : nullptr;
    credentials->secret = secret ? YStr(secret) : nullptr;
    return credentials;
}

std::string HVPClientImplTestOSVersion()
{
    return YUTF8OrEmpty(YDeviceInfo::sharedInfo()->osVersionString().get());
}

} // namespace

TEST(HVPClientImpl, ClassFactoryMakesTheClientCore)
{
    YSmartPtr<YObject> made = YClassFactory::sharedFactory()->createInstance(true, HVPClient::kClassName);
    ASSERT_TRUE(made);
    EXPECT_TRUE(YCastPtr<HVPClient>(made.get()));
    EXPECT_TRUE(YCastPtr<HVPClientImpl>(made.get()));
    // What the connector looks up by the name's text and gives the cloud road's streams to.
    YSmartPtr<YObject> byText = YClassFactory::sharedFactory()->createInstance(false, "HVPClient");
    MHVCloudTunnelClient* tunnel = byText ? YCastPtr<MHVCloudTunnelClient>(byText.get()) : nullptr;
    ASSERT_TRUE(tunnel);
    EXPECT_EQ(static_cast<YObject*>(tunnel->object()), byText.get());
}

// A whole login against an agent of version 1.3: the types request in the varint framing with
// the session kind, types 5 and 6 offered, type-6 credentials with non-ASCII letters that the
// agent decrypts with its own Diffie-Hellman result, the token kept, the client information of
// this machine, two sessions to choose from, then transport packets: an open confirmation of a
// channel nobody opened is logged, round-trip figures kept, and a server error reported with its
// text while the session keeps running.
TEST(HVPClientImpl, LoginFromHelloToTransportMode)
{
    HALVANE_REQUIRE_TOOL("python3");
    halvane::test::LogCapture logs;
    Session<> session("{\"steps\":[" + HVPClientImplTestHello("1,3,0", "varint") + R"(,
        {"challenge":"rfc2409"},{"check_credentials":true},
        {"frame":16,"fields":{"result":0,"token":")" + kHVPClientImplTestToken + R"("}},
        {"await_frame":40},{"decode":40},
        {"frame":41,"fields":{"systemName":"agentOS","systemVersion":"5.1","features":[1],"messageTypes":[42,44]}},
        {"await_frame":42},
        {"frame":43,"fields":{"list":{"sessions":[{"sessionID":"s1"},{"sessionID":"s2"}]}}},
        {"await_frame":44},{"decode":44},{"frame":45,"fields":{"result":7}},
        {"await_frame":10},
        {"frame_in_packets":51,"fields":{"channel":9,"result":0},"pieces":1},
        {"frame_in_packets":60,"fields":{"value":1,"roundTrip":1234},"pieces":1},
        {"frame_in_packets":101,"fields":{"code":-77,"text":"agent says no"},"pieces":2}]})");
    session.client->setFeatures({3, 7});
    session.client->connectAsync(101, nullptr);
    ASSERT_TRUE(session.events->waitFor("authTypes 5 6"));
    EXPECT_EQ(session.client->state(), 2);
    EXPECT_TRUE(session.agentLogged(R"({"decoded": {"kinds": "65"}})"));
    session.client->authenticate(HVPClientImplTestCredentials(6, "J\xC3\xB6rg", "p\xC3\xA4ss w\xC3\xB6rd").get());
    EXPECT_TRUE(session.agentLogged(R"({"decoded": {"authType": 6}})"));
    EXPECT_TRUE(session.agentLogged(R"({"credentials": {"block": 128, "login": "J\u00f6rg", "secret": "p\u00e4ss w\u00f6rd"}})"));
    EXPECT_TRUE(session.agentLogged(R"({"decoded": {"configURL": "", "features": [3, 7], "systemName": "linux", "systemVersion": ")" +
                                    HVPClientImplTestOSVersion() + R"("}})"));
    ASSERT_TRUE(session.events->waitFor("sessions 2"));
    EXPECT_EQ(session.client->state(), 6);
    session.client->selectSession(YStr("s2").get());
    EXPECT_TRUE(session.agentLogged(R"({"decoded": {"sessionID": "s2"}})"));
    ASSERT_TRUE(session.events->waitFor("ready"));
    ASSERT_TRUE(session.events->waitFor("error -77"));
    EXPECT_EQ(session.events->events(), std::vector<std::string>({"authTypes 5 6", "sessions 2", "ready", "error -77"}));
    EXPECT_EQ(session.client->state(), 8);
    EXPECT_EQ(session.client->roundTrip(), 1234);
    EXPECT_STREQ(YUTF8OrEmpty(session.client->lastErrorText().get()), "agent says no");
    ASSERT_TRUE(session.client->authToken());
    EXPECT_EQ(session.client->authToken()->length(), 64u);
    EXPECT_STREQ(YUTF8OrEmpty(session.client->serverSystemName().get()), "agentOS");
    EXPECT_EQ(session.client->serverMessageTypes(), std::vector<int64_t>({42, 44}));
    const HVPVersion version = session.client->serverVersion();
    EXPECT_EQ(version.major * 100 + version.minor * 10 + version.patch, 130);
    EXPECT_TRUE(logs.contains("HVPClient", 3, "ignoring OpenConfirm on unknown channel 9"));
    EXPECT_TRUE(logs.contains("HVPClient", 3, "got session select result 7"));
    EXPECT_TRUE(logs.contains("HVPClient", 3, "Switching to HVP1.3 mode"));
}

// A refused authentication from an agent of version 1.2 (legacy framing throughout): with a
// handler the result and message reach it, without one the session hears -2050; either way
// the state is 9, and a server error still arrives there with its text.
TEST(HVPClientImpl, RefusedAuthenticationEndsInTheErrorState)
{
    HALVANE_REQUIRE_TOOL("python3");
    for (bool handler : {true, false}) {
        SCOPED_TRACE(handler ? "with handler" : "without handler");
        Session<> session("{\"steps\":[" + HVPClientImplTestHello("1,2,0", "legacy") + R"(,
            {"challenge":"small"},{"check_credentials":true},
            {"frame":16,"fields":{"result":3,"message":"wrong password"}},
            {"frame":101,"fields":{"code":-5,"text":"later"}}]})", nullptr, handler);
        session.client->connectAsync(101, nullptr);
        ASSERT_TRUE(session.events->waitFor("authTypes 5 6"));
        session.client->authenticate(HVPClientImplTestCredentials(5, "user", nullptr).get());
        EXPECT_TRUE(session.agentLogged(R"({"credentials": {"block": 128, "login": "user", "secret": ""}})"));
        ASSERT_TRUE(session.events->waitFor("error -5"));
        EXPECT_EQ(session.events->events(),
                  std::vector<std::string>({"authTypes 5 6", handler ? "authError 3 wrong password" : "error -2050", "error -5"}));
        EXPECT_EQ(session.client->state(), 9);
        EXPECT_STREQ(YUTF8OrEmpty(session.client->lastErrorText().get()), "later");
        EXPECT_FALSE(session.client->authToken());
    }
}

// With a stream key from the hub, the client asks for encryption after the authentication, and
// from the agent's answer on both directions travel through the crypt streams: the agent reads
// the client information and the transport switch only after decrypting them.
TEST(HVPClientImpl, StreamKeyEncryptsBothDirections)
{
    HALVANE_REQUIRE_TOOL("python3");
    const std::string key = "000102030405060708090a0b0c0d0e0f";
    YSmartPtr<HVHyperConnection> hub = hvp_client_test::hub(HVHyperConnection::kModeTunnel, key);
    Session<> session("{\"steps\":[" + HVPClientImplTestHello("1,4,0", "varint") + R"(,
        {"challenge":"rfc3526"},{"check_credentials":true},
        {"frame":16,"fields":{"result":0}},
        {"await_frame":18},{"decode":18},{"frame":19,"fields":{"result":0,"flag":1}},
        {"encrypt":")" + key + R"("},
        {"await_frame":40},{"decode":40},
        {"frame":41,"fields":{"systemName":"agentOS","systemVersion":"5.1","features":[],"messageTypes":[42]}},
        {"await_frame":10},
        {"frame_in_packets":101,"fields":{"code":-9,"text":"encrypted error"},"pieces":3}]})", hub.get());
    session.client->connectAsync(101, YStr("https://config.invalid/c").get());
    ASSERT_TRUE(session.events->waitFor("authTypes 5 6"));
    session.client->authenticate(HVPClientImplTestCredentials(6, "u", "s").get());
    EXPECT_TRUE(session.agentLogged(R"({"credentials": {"block": 128, "login": "u", "secret": "s"}})"));
    EXPECT_TRUE(session.agentLogged(R"({"decoded": {"enable": 1}})"));
    EXPECT_TRUE(session.agentLogged(R"("configURL": "https://config.invalid/c")"));
    ASSERT_TRUE(session.events->waitFor("error -9"));
    EXPECT_EQ(session.events->events(), std::vector<std::string>({"authTypes 5 6", "ready", "error -9"}));
    EXPECT_STREQ(YUTF8OrEmpty(session.client->lastErrorText().get()), "encrypted error");
    EXPECT_TRUE(session.client->isStreamEncrypted());
    // What crossed the socket after the switch holds neither text in the clear (the agent read
    // the address above only after deciphering it).
    EXPECT_EQ(session.agent.readFile("wire_in.bin").find("config.invalid"), std::string::npos);
    EXPECT_EQ(session.agent.readFile("wire_out.bin").find("encrypted error"), std::string::npos);
    EXPECT_EQ(session.agent.readFile("wire_out.bin").find("agentOS"), std::string::npos);
}

// An agent that answers the encryption request with a failure ends the login: the client sends
// nothing more in the clear, and says why.
TEST(HVPClientImpl, ARefusedEncryptionEndsTheLogin)
{
    HALVANE_REQUIRE_TOOL("python3");
    YSmartPtr<HVHyperConnection> hub = hvp_client_test::hub(HVHyperConnection::kModeTunnel, "000102030405060708090a0b0c0d0e0f");
    Session<> session("{\"steps\":[" + HVPClientImplTestHello("1,4,0", "varint") + R"(,
        {"challenge":"rfc3526"},{"check_credentials":true},
        {"frame":16,"fields":{"result":0}},
        {"await_frame":18},{"frame":19,"fields":{"result":-3,"flag":0}}]})", hub.get());
    session.client->connectAsync(101, nullptr);
    ASSERT_TRUE(session.events->waitFor("authTypes 5 6"));
    session.client->authenticate(HVPClientImplTestCredentials(6, "u", "s").get());
    ASSERT_TRUE(session.events->waitFor("error -10140"));
    EXPECT_EQ(session.client->state(), 9);
    EXPECT_STREQ(YUTF8OrEmpty(session.client->lastErrorText().get()), "the agent refused the stream encryption (-3)");
    EXPECT_FALSE(session.client->isStreamEncrypted());
    EXPECT_EQ(session.agent.readFile("agent.log").find(R"("type": 40)"), std::string::npos) << "no client information";
}

// Session lists that finish without a choice: one session without "sessionID", a server that
// lists but cannot select (42 without 44), an empty list; one session with an identifier is
// selected by itself.
TEST(HVPClientImpl, SessionListsThatNeedNoChoice)
{
    HALVANE_REQUIRE_TOOL("python3");
    struct Case {
        const char* name;
        const char* info;
        const char* list;
        const char* selected;
    };
    const std::vector<Case> cases = {
        {"no sessionID", "[42,44]", R"({"sessions":[{"name":"x"}]})", nullptr},
        {"42 without 44", "[42]", nullptr, nullptr},
        {"empty list", "[42,44]", R"({"sessions":[]})", nullptr},
        {"one session", "[42,44]", R"({"sessions":[{"sessionID":"only"}]})", "only"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string steps = "{\"steps\":[" + HVPClientImplTestHello("1,3,0", "varint") +
                            R"(,{"frame":16,"fields":{"result":0}},{"await_frame":40},
            {"frame":41,"fields":{"systemName":"a","systemVersion":"1","features":[],"messageTypes":)" + c.info + "}}";
        if (c.list) steps += std::string(R"(,{"await_frame":42},{"frame":43,"fields":{"list":)") + c.list + "}}";
        if (c.selected) steps += R"(,{"await_frame":44},{"decode":44},{"frame":45,"fields":{"result":0}})";
        steps += R"(,{"await_frame":10}]})";
        Session<> session(steps);
        session.client->connectAsync(101, nullptr);
        ASSERT_TRUE(session.events->waitFor("authTypes 5 6"));
        session.client->authenticate(HVPClientImplTestCredentials(0, nullptr, nullptr).get());
        ASSERT_TRUE(session.events->waitFor("ready"));
        ASSERT_TRUE(session.agentLogged(R"("type": 10)"));
        const std::string log = session.agent.readFile("agent.log");
        EXPECT_EQ(log.find(R"("type": 44)") != std::string::npos, c.selected != nullptr) << log;
        if (c.selected) EXPECT_NE(log.find(std::string(R"({"decoded": {"sessionID": ")") + c.selected), std::string::npos);
        EXPECT_EQ(session.events->events(), std::vector<std::string>({"authTypes 5 6", "ready"}));
    }
}

// Failures of the login, each reported once through the error event: unexpected messages (in
// the first states the state becomes 9; running, -1), messages that do not decode, a version
// that does not parse, and an authentication type this client cannot send.
TEST(HVPClientImpl, LoginFailuresAreReportedOnce)
{
    HALVANE_REQUIRE_TOOL("python3");
    const std::string hello = HVPClientImplTestHello("1,3,0", "varint");
    const std::string toInfo = hello + R"(,{"frame":16,"fields":{"result":0}},{"await_frame":40})";
    struct Case {
        const char* name;
        std::string steps;
        int32_t authType; // -1: none
        std::string error;
        int32_t state;
        const char* logLine;
    };
    const std::vector<Case> cases = {
        {"version text", R"({"await_frame":0},{"raw_frame":1,"body":"485650303031"})", -1, "error -10", 1, nullptr},
        {"bad version", R"({"await_frame":0},{"raw_frame":1,"body":"58585830303120303033202030303000"})", -1, "error -1", 1, nullptr},
        {"unexpected in 2", R"({"await_frame":0},{"frame":1,"fields":{"version":[1,3,0]}},{"await_frame":11,"framing":"varint"},
          {"frame":41,"fields":{"systemName":"a","systemVersion":"1"}})", -1, "error -10103", 9, "unexpected message 41"},
        {"broken auth types", R"({"await_frame":0},{"frame":1,"fields":{"version":[1,3,0]}},{"await_frame":11,"framing":"varint"},
          {"raw_frame":12,"body":"0a01"})", -1, "error -10", 2, nullptr},
        {"broken challenge", hello + R"(,{"raw_frame":14,"body":"02000400"})", 6, "error -10", 3, nullptr},
        {"broken server info", toInfo + R"(,{"raw_frame":41,"body":"09"})", 0, "error -10104", 5, "broken message"},
        {"broken auth result", hello + R"(,{"raw_frame":16,"body":"00"})", 0, "error -10104", 3, nullptr},
        {"unexpected in 5", toInfo + R"(,{"frame":45,"fields":{"result":1}})", 0, "error -10103", 5, "unexpected message 45"},
        {"unexpected running", toInfo + R"(,{"frame":41,"fields":{"systemName":"a","systemVersion":"1","features":[],"messageTypes":[]}},
          {"await_frame":10},{"frame_in_packets":45,"fields":{"result":1},"pieces":1})", 0, "error -1", 8, "unknown message 45, failing"},
        {"unknown auth type", hello, 4, "error -10122", 9, "Unknown auth type 4, moving to error state"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        halvane::test::LogCapture logs;
        Session<> session("{\"steps\":[" + c.steps + "]}");
        session.client->connectAsync(101, nullptr);
        if (c.authType >= 0) {
            ASSERT_TRUE(session.events->waitFor("authTypes 5 6"));
            session.client->authenticate(HVPClientImplTestCredentials(c.authType, "u", "p").get());
        }
        ASSERT_TRUE(session.events->waitFor(c.error)) << testing::PrintToString(session.events->events());
        std::vector<std::string> events = session.events->events();
        // What a login that got that far heard before.
        while (!events.empty() && (events.front() == "authTypes 5 6" || events.front() == "ready")) events.erase(events.begin());
        EXPECT_EQ(events, std::vector<std::string>({c.error}));
        EXPECT_EQ(session.client->state(), c.state);
        if (c.logLine) EXPECT_TRUE(logs.contains("HVPClient", 3, c.logLine));
        // Internal failures cancel the client; refusals of the type leave it to the session.
        EXPECT_EQ(session.client->isCancelled(), c.authType != 4);
    }
}

// Challenge values the client refuses: the agent gets a response with no data, so no
// credentials leave.
TEST(HVPClientImpl, RefusedChallengeSendsNoCredentials)
{
    HALVANE_REQUIRE_TOOL("python3");
    Session<> session("{\"steps\":[" + HVPClientImplTestHello("1,3,0", "varint") + R"(,
        {"challenge":"small","prime":"7ffffffffffffffffffffffffffffffe"},{"check_credentials":true}]})");
    session.client->connectAsync(101, nullptr);
    ASSERT_TRUE(session.events->waitFor("authTypes 5 6"));
    session.client->authenticate(HVPClientImplTestCredentials(6, "user", "secret").get());
    EXPECT_TRUE(session.agentLogged(R"({"credentials": {"empty": true}})"));
    EXPECT_EQ(session.client->state(), 3);
}

// Cancel is done once and ends the streams: the agent sees the connection close, and a second
// cancel changes nothing.
TEST(HVPClientImpl, CancelEndsEveryStreamOnce)
{
    HALVANE_REQUIRE_TOOL("python3");
    Session<> session(R"({"steps":[{"await_frame":0}]})");
    session.client->connectAsync(101, nullptr);
    ASSERT_TRUE(session.agentLogged(R"("type": 0)"));
    session.client->cancel();
    session.client->cancel();
    EXPECT_TRUE(session.client->isCancelled());
    EXPECT_TRUE(session.agentLogged(R"({"event": "closed"})"));
    EXPECT_TRUE(session.events->events().empty());
}
