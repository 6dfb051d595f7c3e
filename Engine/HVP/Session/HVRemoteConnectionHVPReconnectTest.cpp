// The HVP session's failures against the agent, on a test clock: a drop after the first frame
// reconnects in full after 2 s, 4 s, ... with the kept session token, at most 20 times in a row;
// an agent that closes channels gets a fast reconnect on the same client; orderly ends, a
// session change, the codes that never reconnect, failures before the first frame and failures
// while paused.

#include "Engine/HVP/Session/HVRemoteConnectionHVPTestSupport.h"

#include "Engine/HVP/Client/HVPClient.h"
#include "Engine/HVP/Client/HVPInputClient.h"
#include "RizuDuvadudova/YLog.h"
#include "Tests/Support/ExternalTool.h"
#include "Tests/Support/FakeClock.h"

#include <gtest/gtest.h>

namespace {

using hvp_session_test::AgentLogin;
using hvp_session_test::Session;

constexpr const char* kHVRemoteConnectionHVPReconnectToken =
    "00112233445566778899aabbccddeeff00112233445566778899aabbccddeeff00112233445566778899aabbccddeeff00112233445566778899aabbccddeeff";

AgentLogin HVRemoteConnectionHVPReconnectWithToken()
{
    AgentLogin login;
    login.token = kHVRemoteConnectionHVPReconnectToken;
    return login;
}

AgentLogin HVRemoteConnectionHVPReconnectTokenOffered()
{
    AgentLogin login;
    login.types = "0009";
    login.challenge = true;
    login.token = kHVRemoteConnectionHVPReconnectToken;
    return login;
}

// A delay of that many seconds is over (a timer due exactly now has not fired yet).
void HVRemoteConnectionHVPReconnectPass(halvane::test::FakeClock& clock, double seconds)
{
    clock.advanceSeconds(seconds);
    clock.advanceMicroseconds(1);
}

// Shows the next picture after the agent's n-th start request.
bool HVRemoteConnectionHVPReconnectNextFrame(Session& session, size_t starts)
{
    if (!session.waitUntil([&] { return session.agentLogCount(R"("type": "StartVideo")") >= starts; })) return false;
    session.cue(hvp_session_test::yvsStream(64, 48));
    return true;
}

} // namespace

// The agent drops the running session: the session keeps its layer on screen, tells the user
// interface, waits 2 s of the test clock, connects anew, logs in with the kept token (type 9),
// skips the authenticated event and its question, and is running again at the first frame.
TEST(HVRemoteConnectionHVPReconnect, ADropAfterTheFirstFrameReconnectsInFullWithTheToken)
{
    HALVANE_REQUIRE_TOOL("python3");
    halvane::test::FakeClock clock;
    halvane::test::LogCapture logs;
    Session session(hvp_session_test::script({HVRemoteConnectionHVPReconnectWithToken(), HVRemoteConnectionHVPReconnectTokenOffered()}),
                    kHVInitFlagClipboard | kHVInitFlagAutoreconnect);
    ASSERT_TRUE(session.hvp);
    ASSERT_TRUE(session.run()) << session.recorder->all();
    ASSERT_EQ(session.renderer->layerCount(), 1);
    YSmartPtr<HVPClient> first = session.hvp->client();

    session.cue(R"({"close":true})");
    ASSERT_TRUE(session.recorder->waitFor("reconnect starting")) << session.recorder->all();
    EXPECT_EQ(session.hvp->state(), 1);
    EXPECT_EQ(session.hvp->reconnectCount(), 1);
    EXPECT_TRUE(logs.contains("HVRemoteConnHVP", kYLogLevelInfo, "reconnecting after 2.000000"));
    EXPECT_EQ(session.renderer->layerCount(), 1) << "the last picture stays until the next one";
    EXPECT_FALSE(session.agentLogged(R"({"connection": 2})", 0.2)) << "nothing before the delay";
    HVRemoteConnectionHVPReconnectPass(clock, 2.0);
    ASSERT_TRUE(session.agentLogged(R"({"connection": 2})")) << session.recorder->all();
    EXPECT_TRUE(session.agentLogged(R"({"decoded": {"authType": 9}})")) << session.agent.readFile("agent.log");
    ASSERT_TRUE(HVRemoteConnectionHVPReconnectNextFrame(session, 2));
    ASSERT_TRUE(session.recorder->waitFor("reconnect finished")) << session.recorder->all();
    EXPECT_EQ(session.hvp->state(), 12);
    EXPECT_EQ(session.hvp->reconnectCount(), 0);
    EXPECT_NE(session.hvp->client().get(), first.get());
    EXPECT_EQ(session.recorder->count("auth 0"), 1u) << "authenticated once in the connection's life";
    EXPECT_FALSE(session.recorder->seen("auth types 0"));
    EXPECT_FALSE(session.recorder->seen("validated 2"));
    EXPECT_EQ(session.renderer->layerCount(), 1) << "the saved layer went with the new picture";
    EXPECT_TRUE(logs.contains("HVRemoteConnHVP", kYLogLevelDebug, "state change 5 -> 8"));
}

// A refused token during the reconnect (status -2) is dropped and the next attempt logs in with
// the stored way again.
TEST(HVRemoteConnectionHVPReconnect, AnExpiredTokenIsDroppedAndTheReconnectStartsOver)
{
    HALVANE_REQUIRE_TOOL("python3");
    halvane::test::FakeClock clock;
    AgentLogin refused = HVRemoteConnectionHVPReconnectTokenOffered();
    refused.result = -2;
    AgentLogin plain;
    plain.types = "0009";
    Session session(hvp_session_test::script({HVRemoteConnectionHVPReconnectWithToken(), refused, plain}),
                    kHVInitFlagClipboard | kHVInitFlagAutoreconnect);
    ASSERT_TRUE(session.hvp);
    ASSERT_TRUE(session.run()) << session.recorder->all();
    session.cue(R"({"close":true})");
    ASSERT_TRUE(session.recorder->waitFor("reconnect starting"));
    HVRemoteConnectionHVPReconnectPass(clock, 2.0);
    ASSERT_TRUE(session.agentLogged(R"({"connection": 2})"));
    EXPECT_TRUE(session.agentLogged(R"({"decoded": {"authType": 9}})"));
    ASSERT_TRUE(halvane::test::pumpUntil([&] { return session.hvp->reconnectCount() == 2; }, hvp_session_test::kBound));
    HVRemoteConnectionHVPReconnectPass(clock, 4.0);
    ASSERT_TRUE(session.agentLogged(R"({"connection": 3})")) << session.recorder->all();
    EXPECT_TRUE(session.agentLogged(R"({"decoded": {"authType": 0}})")) << session.agent.readFile("agent.log");
    ASSERT_TRUE(HVRemoteConnectionHVPReconnectNextFrame(session, 2));
    EXPECT_TRUE(session.recorder->waitFor("reconnect finished")) << session.recorder->all();
    EXPECT_FALSE(session.recorder->seen("auth -10134"));
}

// A reconnect never asks the user interface: without usable credentials it ends as a failure
// (-10122), not as an orderly close.
TEST(HVRemoteConnectionHVPReconnect, AReconnectWithoutCredentialsFails)
{
    HALVANE_REQUIRE_TOOL("python3");
    halvane::test::FakeClock clock;
    AgentLogin accessCodeOnly;
    accessCodeOnly.types = "05";
    accessCodeOnly.instead = R"({"close":true})";
    Session session(hvp_session_test::script({AgentLogin(), accessCodeOnly}), kHVInitFlagClipboard | kHVInitFlagAutoreconnect);
    ASSERT_TRUE(session.hvp);
    ASSERT_TRUE(session.run()) << session.recorder->all();
    session.cue(R"({"close":true})");
    ASSERT_TRUE(session.recorder->waitFor("reconnect starting"));
    HVRemoteConnectionHVPReconnectPass(clock, 2.0);
    ASSERT_TRUE(session.recorder->waitFor("error -10122")) << session.recorder->all();
    EXPECT_FALSE(session.recorder->seen("auth types 5"));
    EXPECT_FALSE(session.recorder->seen("error 0"));
}

// After a session that ran, every drop reconnects, the n-th after 2n seconds; the 20th in a row
// is still made and the failure after it is reported.
TEST(HVRemoteConnectionHVPReconnect, TwentyReconnectsInARowThenTheFailureIsReported)
{
    HALVANE_REQUIRE_TOOL("python3");
    halvane::test::FakeClock clock;
    halvane::test::LogCapture logs;
    AgentLogin dropping;
    dropping.instead = R"({"close":true})";
    Session session(hvp_session_test::script({AgentLogin(), dropping}), kHVInitFlagClipboard | kHVInitFlagAutoreconnect);
    ASSERT_TRUE(session.hvp);
    ASSERT_TRUE(session.run()) << session.recorder->all();
    session.cue(R"({"close":true})");
    for (int n = 1; n <= 20; ++n) {
        SCOPED_TRACE(n);
        ASSERT_TRUE(halvane::test::pumpUntil([&] { return session.hvp->reconnectCount() == n; }, hvp_session_test::kBound))
            << session.recorder->all();
        char line[64];
        std::snprintf(line, sizeof line, "reconnecting after %f", 2.0 * n);
        EXPECT_TRUE(logs.contains("HVRemoteConnHVP", kYLogLevelInfo, line));
        HVRemoteConnectionHVPReconnectPass(clock, 2.0 * n);
        ASSERT_TRUE(session.agentLogged("{\"connection\": " + std::to_string(n + 1) + "}"));
    }
    ASSERT_TRUE(halvane::test::pumpUntil([&] { return session.hvp->isCancelled(); }, hvp_session_test::kBound));
    EXPECT_EQ(session.hvp->reconnectCount(), 20);
    EXPECT_EQ(session.recorder->count("reconnect starting"), 20u);
    size_t errors = 0;
    for (const std::string& event : session.recorder->events) errors += event.rfind("error ", 0) == 0;
    EXPECT_EQ(errors, 1u) << session.recorder->all();
    EXPECT_FALSE(session.recorder->seen("error 0"));
}

// A session change of an agent that closes channels (message type 52) opens the channels anew
// on the same client, also without automatic reconnects; an automatic reconnect after a failure
// always connects anew.
TEST(HVRemoteConnectionHVPReconnect, ASessionChangeReconnectsFastOnTheSameClient)
{
    HALVANE_REQUIRE_TOOL("python3");
    halvane::test::LogCapture logs;
    AgentLogin login;
    login.messageTypes = "[52]";
    Session session(hvp_session_test::script({login}));
    ASSERT_TRUE(session.hvp);
    ASSERT_TRUE(session.run()) << session.recorder->all();
    YSmartPtr<HVPClient> client = session.hvp->client();
    session.serverError(-10118);
    ASSERT_TRUE(session.recorder->waitFor("reconnect starting")) << session.recorder->all();
    EXPECT_TRUE(session.waitUntil([&] { return session.agentLogCount(R"({"open": {"name": "VIDEO")") == 2; }))
        << session.recorder->all() << session.agent.readFile("agent.log");
    EXPECT_TRUE(logs.contains("HVRemoteConnHVP", kYLogLevelInfo, "Session change, forcing reconnect"));
    EXPECT_TRUE(logs.contains("HVRemoteConnHVP", kYLogLevelInfo, "server supports channel closing, fast reconnect"));
    ASSERT_TRUE(HVRemoteConnectionHVPReconnectNextFrame(session, 2));
    ASSERT_TRUE(session.recorder->waitFor("reconnect finished")) << session.recorder->all();
    EXPECT_EQ(session.hvp->client().get(), client.get());
    EXPECT_EQ(session.agentLogCount(R"({"connection": 2})"), 0u);
}

// How a failure of the running session ends, by its code: orderly closes report 0, the remote
// user's end and a stream without a decoder never reconnect, and a session change in a
// file-transfer-only session is a failure.
TEST(HVRemoteConnectionHVPReconnect, ClassifiesTheAgentsErrors)
{
    HALVANE_REQUIRE_TOOL("python3");
    const struct {
        int code;
        int reported;
    } cases[] = {{-10128, 0}, {-10108, 0}, {-10135, -10135}, {-10120, -10120}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.code);
        Session session(hvp_session_test::script({AgentLogin()}), kHVInitFlagClipboard | kHVInitFlagAutoreconnect);
        ASSERT_TRUE(session.hvp);
        ASSERT_TRUE(session.run()) << session.recorder->all();
        session.serverError(c.code);
        ASSERT_TRUE(session.recorder->waitFor("error " + std::to_string(c.reported))) << session.recorder->all();
        EXPECT_FALSE(session.recorder->seen("reconnect starting"));
        EXPECT_TRUE(session.hvp->isCancelled());
    }
}

// Before the first frame nothing is retried; a failure while paused waits for resume and is
// handled there once.
TEST(HVRemoteConnectionHVPReconnect, EarlyAndPausedFailures)
{
    HALVANE_REQUIRE_TOOL("python3");
    {
        SCOPED_TRACE("before the first frame");
        AgentLogin dropping;
        dropping.instead = R"({"close":true})";
        Session session(hvp_session_test::script({dropping}), kHVInitFlagClipboard | kHVInitFlagAutoreconnect);
        ASSERT_TRUE(session.hvp);
        ASSERT_EQ(session.connection->start(), 0);
        ASSERT_TRUE(halvane::test::pumpUntil([&] { return session.hvp->isCancelled(); }, hvp_session_test::kBound));
        EXPECT_FALSE(session.recorder->seen("reconnect starting"));
        size_t errors = 0;
        for (const std::string& event : session.recorder->events) errors += event.rfind("error ", 0) == 0;
        EXPECT_EQ(errors, 1u) << session.recorder->all();
    }
    {
        SCOPED_TRACE("paused");
        Session session(hvp_session_test::script({AgentLogin()}), kHVInitFlagClipboard);
        ASSERT_TRUE(session.hvp);
        ASSERT_TRUE(session.run()) << session.recorder->all();
        session.connection->pause();
        session.serverError(-10128);
        ASSERT_TRUE(session.agentLogged(R"({"cue": 2})"));
        EXPECT_FALSE(session.recorder->waitFor("error 0", 0.3));
        EXPECT_FALSE(session.hvp->isCancelled());
        session.connection->resume();
        EXPECT_TRUE(session.recorder->waitFor("error 0"));
        session.connection->resume();
        halvane::test::pumpPending();
        EXPECT_EQ(session.recorder->count("error 0"), 1u);
    }
}

// A refused input channel is dropped and the session runs without input.
TEST(HVRemoteConnectionHVPReconnect, ARefusedInputChannelIsDropped)
{
    HALVANE_REQUIRE_TOOL("python3");
    halvane::test::LogCapture logs;
    AgentLogin login;
    login.channels = hvp_session_test::channelsJSON(hvp_session_test::displaysMessage({64}, 48), "-7");
    Session session(hvp_session_test::script({login}));
    ASSERT_TRUE(session.hvp);
    ASSERT_TRUE(session.run()) << session.recorder->all();
    EXPECT_FALSE(session.hvp->inputClient());
    EXPECT_TRUE(logs.contains("HVRemoteConnHVP", kYLogLevelWarn, "input failed, continuing"));
}
