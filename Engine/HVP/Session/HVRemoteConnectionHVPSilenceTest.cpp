// A VESK connection that goes silent, through a relay that stops forwarding without closing
// either socket, on the test clock: an agent silent for five seconds is asked for its acks; once
// it acked, fifteen seconds without a byte from it are a lost connection, which reconnects as a
// closed one does; so is an agent that answers no ack request. A still screen whose agent acks
// stays connected for two minutes; a stall during the login ends the attempt as soon, and one
// during a file fetch ends the fetch.

#include "Engine/HVP/Session/HVRemoteConnectionHVPTestSupport.h"

#include "Engine/HVP/Client/FileClient/HVPFileClient.h"
#include "Engine/HVP/FT/HVPFTTestSupport.h"
#include "Engine/HVP/FT/HVPFileJobRecorder.h"
#include "Engine/HVP/Session/HVPTestFileChannelClient.h"
#include "Engine/RemoteConnection/HVServerSilence.h"
#include "RizuDuvadudova/YClassFactory.h"
#include "RizuDuvadudova/YLog.h"
#include "RizuDuvadudova/YStringShortcuts.h"
#include "Tests/Support/ExternalTool.h"
#include "Tests/Support/FakeClock.h"
#include "Tests/Support/StallingRelay.h"

#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <string>

namespace {

using hvp_session_test::AgentLogin;
using hvp_session_test::Session;

// One step of the test clock, served until the session's reader looked at the new time.
void step(Session& session, halvane::test::FakeClock& clock, double seconds = 1)
{
    const uint64_t seen = clock.reads();
    clock.advanceSeconds(seconds);
    session.waitUntil([&] { return clock.reads() >= seen + 3; }, 5);
}

// The session's first probe of a silence, given a moment of real time to go out.
void awaitProbe(Session& session, halvane::test::LogCapture& logs)
{
    session.waitUntil([&] { return logs.contains("HVPTransportSrc", kYLogLevelDebug, "asking for its acks"); }, 2);
}

// Steps the test clock a second at a time until the session told the event, for at most the
// silence rule's fifteen seconds and a second or two of test pacing (the session's word reaches
// the test through the main loop, a step or so after the clock's): the seconds stepped.
// With the logs given, the first probe is awaited at its time too, since the rule's end counts
// from it.
double stepUntilSeen(Session& session, halvane::test::FakeClock& clock, const std::string& event,
                     halvane::test::LogCapture* logs = nullptr)
{
    double silent = 0;
    const auto told = [&] { return session.recorder->seen(event); };
    while (silent <= HVServerSilence::kLostAfter + 2 && !told()) {
        step(session, clock);
        silent += 1;
        if (logs && silent == HVServerSilence::kProbeAfter) awaitProbe(session, *logs);
        // Other threads read the clock too: from the rule's time on, give the session's own look
        // at it a moment (a slow build's) before the clock goes on.
        if (silent >= HVServerSilence::kLostAfter) session.waitUntil(told, 2);
    }
    return silent;
}

// The reconnect of a closed connection: after its delay a new connection and the picture back.
void reconnectToTheSecondConnection(Session& session, halvane::test::FakeClock& clock)
{
    // The clock goes on a step at a time until the delay has begun and passed: moved once, it
    // could pass before the session thread began to wait.
    for (int i = 0; i < 20 && !session.agentLogged(R"({"connection": 2})", 0); ++i) step(session, clock, 0.5);
    ASSERT_TRUE(session.agentLogged(R"({"connection": 2})")) << session.recorder->all();
    ASSERT_TRUE(session.waitUntil([&] { return session.agentLogCount(R"("type": "StartVideo")") >= 2; }));
    session.cue(hvp_session_test::yvsStream(64, 48));
    ASSERT_TRUE(session.recorder->waitFor("reconnect finished")) << session.recorder->all();
}

// The session runs, and the agent, silent for five seconds of the test clock, was asked for its
// acks and sent the first one.
void runUntilTheAgentAcks(Session& session, halvane::test::FakeClock& clock, halvane::test::LogCapture& logs)
{
    ASSERT_TRUE(session.hvp);
    ASSERT_TRUE(session.run()) << session.recorder->all();
    for (int i = 0; i < 6; ++i)
        step(session, clock);
    ASSERT_TRUE(session.agentLogged(R"("type": 1)")) << "the ack request";
    ASSERT_TRUE(session.waitUntil(
        [&] { return logs.contains("HVPTransportSrc", kYLogLevelDebug, "the agent acks"); }));
}

TEST(HVRemoteConnectionHVPSilence, AStillScreenWhoseAgentAcksStaysConnectedForTwoMinutes)
{
    HALVANE_REQUIRE_TOOL("python3");
    halvane::test::FakeClock clock;
    halvane::test::LogCapture logs;
    Session session(hvp_session_test::script({AgentLogin{}}),
                    kHVInitFlagClipboard | kHVInitFlagAutoreconnect);
    ASSERT_NO_FATAL_FAILURE(runUntilTheAgentAcks(session, clock, logs));
    // The clock runs no faster than the agent acks (once a second of real time): every five
    // seconds of it wait for the next ack.
    for (int second = 0; second < 120; second += 5) {
        const size_t acks = session.agentLogCount(R"({"event": "ack"})");
        for (int i = 0; i < 5; ++i)
            step(session, clock);
        ASSERT_TRUE(
            session.waitUntil([&] { return session.agentLogCount(R"({"event": "ack"})") > acks; }, 10));
    }
    EXPECT_FALSE(session.recorder->seen("reconnect starting")) << session.recorder->all();
    EXPECT_EQ(session.hvp->state(), HVRemoteConnectionHVP::kHVPStatePlaying);
    EXPECT_FALSE(logs.contains("HVPTransportSrc", kYLogLevelInfo, "connection lost"));
    EXPECT_FALSE(session.agentLogged(R"({"connection": 2})", 0.1));
}

TEST(HVRemoteConnectionHVPSilence, AStalledConnectionIsNoticedWithinFifteenSecondsAndReconnects)
{
    HALVANE_REQUIRE_TOOL("python3");
    halvane::test::FakeClock clock;
    halvane::test::LogCapture logs;
    halvane::test::StallingRelay relay;
    Session session(hvp_session_test::script({AgentLogin{}}), kHVInitFlagClipboard | kHVInitFlagAutoreconnect,
                    {}, "", &relay);
    ASSERT_NO_FATAL_FAILURE(runUntilTheAgentAcks(session, clock, logs));

    relay.stall();
    const double silent = stepUntilSeen(session, clock, "reconnect starting", &logs);
    ASSERT_TRUE(session.recorder->seen("reconnect starting")) << session.recorder->all();
    EXPECT_LE(silent, HVServerSilence::kLostAfter + 2);
    EXPECT_TRUE(logs.contains("HVPTransportSrc", kYLogLevelInfo, "connection lost"));
    EXPECT_EQ(session.renderer->layerCount(), 1) << "the last picture stays until the next one";

    // The relay forwards again, so that the agent, which serves one connection at a time, sees
    // the first one closed and takes the next.
    relay.resume();
    ASSERT_NO_FATAL_FAILURE(reconnectToTheSecondConnection(session, clock));
    EXPECT_EQ(relay.connections(), 2);
    EXPECT_FALSE(session.recorder->seen("error")) << session.recorder->all();
}

TEST(HVRemoteConnectionHVPSilence, AnAgentThatAnswersNoAckRequestIsLostWithinFifteenSeconds)
{
    HALVANE_REQUIRE_TOOL("python3");
    halvane::test::FakeClock clock;
    halvane::test::LogCapture logs;
    AgentLogin login;
    login.instead = R"({"serve":{"channels":)" + hvp_session_test::channelsJSON() + R"(,"ignore_ack_requests":true}})";
    Session session(hvp_session_test::script({login, AgentLogin{}}), kHVInitFlagClipboard | kHVInitFlagAutoreconnect);
    ASSERT_TRUE(session.hvp);
    ASSERT_TRUE(session.run()) << session.recorder->all();
    const double silent = stepUntilSeen(session, clock, "reconnect starting", &logs);
    ASSERT_TRUE(session.recorder->seen("reconnect starting")) << session.recorder->all();
    EXPECT_LE(silent, HVServerSilence::kLostAfter + 2);
    EXPECT_TRUE(session.agentLogged(R"({"event": "ack request ignored"})", 1));
    EXPECT_EQ(session.agentLogCount(R"({"event": "ack"})"), 0u);
    EXPECT_TRUE(logs.contains("HVPTransportSrc", kYLogLevelInfo, "answers no ack request: connection lost"));
    ASSERT_NO_FATAL_FAILURE(reconnectToTheSecondConnection(session, clock));
}

// A stall while the session logs in, after so many bytes of the agent's: the first byte of its
// hello (19 bytes), the whole hello (the request for the login's types unanswered), and the
// login's result (the client's information unanswered). The attempt ends with the time-out
// within the silence rule's fifteen seconds instead of waiting for ever.
TEST(HVRemoteConnectionHVPSilence, AStallDuringTheLoginEndsTheAttemptWithinFifteenSeconds)
{
    HALVANE_REQUIRE_TOOL("python3");
    for (const uint64_t bytes : {1, 19, 31}) {
        SCOPED_TRACE("stalled after " + std::to_string(bytes) + " bytes");
        halvane::test::FakeClock clock;
        halvane::test::LogCapture logs;
        halvane::test::StallingRelay relay;
        Session session(hvp_session_test::script({AgentLogin{}}), kHVInitFlagClipboard, {}, "", &relay);
        ASSERT_TRUE(session.hvp);
        relay.stallNewAfterServerBytes(bytes);
        ASSERT_EQ(session.connection->start(), 0);
        ASSERT_TRUE(session.waitUntil([&] { return relay.stalledAfterBytes(); }));
        const std::string timedOut = "error " + std::to_string(kYResultTimeout);
        const double silent = stepUntilSeen(session, clock, timedOut);
        ASSERT_TRUE(session.recorder->seen(timedOut)) << session.recorder->all();
        EXPECT_LE(silent, HVServerSilence::kLostAfter + 2);
        EXPECT_TRUE(logs.contains("HVPTransportSrc", kYLogLevelInfo, "while connecting: connection lost"));
        EXPECT_EQ(session.recorder->all().find("validated"), std::string::npos);
    }
}

// The program's own file client while the fetch stall test runs; at any other time the one the
// factory would make without it (the file session test's stand-in once that test put it in, else
// the program's), so that no other test meets it.
std::atomic<bool> fetchStallRuns{false};
YObject* fetchStallFileClient()
{
    if (!fetchStallRuns &&
        YClassFactory::sharedFactory()->indexOfClass(true, hvp_session_test::FileChannelClient::kClassName) != YNotFound)
        return hvp_session_test::FileChannelClient::create();
    return HVPFileClient::create();
}
struct FetchStallRunning {
    FetchStallRunning() { fetchStallRuns = true; }
    ~FetchStallRunning() { fetchStallRuns = false; }
};

// A fetch of a file-transfer-only session stalls half way through a 4 MB file: the silence rule
// ends the connection, and with it the fetch, with an error in words, and nothing of the file
// is left, neither under its name nor as the hidden part being written.
TEST(HVRemoteConnectionHVPSilence, AStallDuringAFetchEndsItWithAnErrorAndLeavesNoPartialFile)
{
    HALVANE_REQUIRE_TOOL("python3");
    namespace fs = std::filesystem;
    // The program's own file client, ahead of a test's stand-in that another test may have put in.
    static const char kStallFileClient[] = "HVPFileClient for the fetch stall";
    YClassFactory* factory = YClassFactory::sharedFactory().get();
    if (factory->indexOfClass(true, kStallFileClient) == YNotFound)
        factory->registerImplementation(kStallFileClient, MHVPFileClient::kClassName, &fetchStallFileClient, -1);
    const FetchStallRunning running;
    halvane::test::FakeClock clock;
    halvane::test::LogCapture logs;
    halvane::test::StallingRelay relay;
    AgentLogin login;
    login.channels = R"({"FILE":{"result":0,"root":"served"}})";
    Session session(hvp_session_test::script({login}), kHVInitFlagFileTransferOnly, {}, "", &relay);
    ASSERT_TRUE(session.hvp);
    fs::create_directories(session.agent.path("served"));
    std::ofstream(session.agent.path("served/big"), std::ios::binary) << std::string(4 << 20, 'b');
    const std::string into = session.agent.path("fetched");
    fs::create_directories(into);
    ASSERT_EQ(session.connection->start(), 0);
    ASSERT_TRUE(session.recorder->waitFor("file ready")) << session.recorder->all();
    HVPFileClient* files = YCastPtr<HVPFileClient>(session.hvp->fileClient().get());
    ASSERT_TRUE(files);

    YSmartPtr<hvpft_test::HVPFileJobRecorder> jobs = YMake<hvpft_test::HVPFileJobRecorder>();
    YSmartPtr<MHVPFileJobSession> fetch = files->receiveItems(hvpft_test::stringArray({"/big"}).get(), YStr(into.c_str()).get());
    fetch->onResult.add(jobs.get(), &hvpft_test::HVPFileJobRecorder::finished);
    relay.stallAfterServerBytes(1 << 20);
    fetch->start();
    ASSERT_TRUE(session.waitUntil([&] { return relay.stalledAfterBytes(); }));
    ASSERT_EQ(jobs->eventCount(), 0u) << "the fetch is under way";
    const auto lost = [&] { return logs.contains("HVPTransportSrc", kYLogLevelInfo, "connection lost"); };
    double silent = 0;
    while (silent <= HVServerSilence::kLostAfter + 2 && !lost()) {
        step(session, clock);
        silent += 1;
        if (silent == HVServerSilence::kProbeAfter) awaitProbe(session, logs);
        // The fetch's threads read the clock too: from the rule's time on, give the session's own
        // look at it a moment before the clock goes on.
        if (silent >= HVServerSilence::kLostAfter) session.waitUntil(lost, 2);
    }
    ASSERT_TRUE(lost());
    EXPECT_LE(silent, HVServerSilence::kLostAfter + 2);
    // The fetch ends with the connection, its word coming through the main loop.
    ASSERT_TRUE(jobs->waitFor(1)) << session.recorder->all();
    EXPECT_EQ(jobs->eventCount(), 1u);
    const hvpft_test::JobEvent& ended = jobs->events.back();
    EXPECT_LT(ended.result, 0);
    EXPECT_STREQ(ended.text ? ended.text->UTF8String() : "(null)", "the connection was interrupted");
    EXPECT_TRUE(fs::is_empty(into)) << "nothing of the file is left";
}

} // namespace
