// An RDP connection that goes silent, against xrdp's login window through a relay that stops
// forwarding without closing either socket, on the test clock: after five seconds of silence the
// session asks for one pixel (a Refresh Rect), which xrdp answers, so a still screen stays
// connected for two minutes; a connection that carries nothing back is lost within fifteen
// seconds and reconnects as a closed one does. A stall during the handshake ends the attempt
// within the same fifteen seconds.

#include "RDP/client/RDPConnectionTestSupport.h"
#include "RDP/core/RdpTestPki.h"

#include "Engine/RemoteConnection/HVServerSilence.h"
#include "RizuDuvadudova/YData.h"
#include "Tests/Support/ExternalTool.h"
#include "Tests/Support/FakeClock.h"
#include "Tests/Support/LogCapture.h"
#include "Tests/Support/RunLoopPump.h"
#include "Tests/Support/StallingRelay.h"
#include "Tests/Support/XrdpServer.h"

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>
#include <thread>

namespace {

using halvane::test::rdp::rdpPki;
using halvane::test::rdp::RDPTestSession;

class RDPConnectionSilenceTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        HALVANE_REQUIRE_TOOL("xrdp");
        ASSERT_FALSE(halvane::test::rdp::rdpPkiFolder().empty());
        xrdp = std::make_unique<halvane::test::XrdpServer>();
        ASSERT_EQ(xrdp->start(halvane::test::rdp::xrdpLoginWindowConfig(), "127.0.0.1", 0), "");
        ASSERT_TRUE(relay.start(xrdp->port()));
        // A reconnecting session to the login window through the relay.
        session = std::make_unique<RDPTestSession>("rdp://127.0.0.1:" + std::to_string(relay.port()),
                                                   std::function<void(RDPSettings*)>{}, 0x8);
        ASSERT_TRUE(session->rdp);
        rdpReconnectCookie cookie{sizeof(rdpReconnectCookie), 1, 7, {1, 2, 3, 4, 5, 6, 7, 8, 9}};
        session->rdp->setReconnectCookie(YData::dataWithBytes(&cookie, sizeof cookie).get());
    }
    // Starts the session and waits for its first frame.
    void connect()
    {
        ASSERT_EQ(session->connection->start(), 0);
        ASSERT_TRUE(session->recorder->waitFor("auth 0")) << session->recorder->all();
        session->connection->continueWithInit();
        ASSERT_TRUE(session->recorder->waitFor("validated")) << session->recorder->all();
        session->connection->continueWithInit();
    }
    // One step of the test clock, waited until the session loop looked at the new time (and had
    // a moment for an answer to come).
    void step()
    {
        const uint64_t seen = clock.reads();
        clock.advanceSeconds(1);
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        while (clock.reads() < seen + 20 && std::chrono::steady_clock::now() < end)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }

    halvane::test::FakeClock clock;
    halvane::test::LogCapture logs;
    halvane::test::rdp::TrustTestCa trust;
    std::unique_ptr<halvane::test::XrdpServer> xrdp;
    halvane::test::StallingRelay relay;
    std::unique_ptr<RDPTestSession> session;
};

TEST_F(RDPConnectionSilenceTest, AStillScreenStaysConnectedForTwoMinutes)
{
    ASSERT_NO_FATAL_FAILURE(connect());
    for (int second = 0; second < 120 && session->recorder->countOf("reconnect starting") == 0; ++second)
        step();
    EXPECT_EQ(session->recorder->countOf("reconnect starting"), 0u) << session->recorder->all();
    EXPECT_EQ(session->recorder->countOf("error"), 0u) << session->recorder->all();
    EXPECT_FALSE(logs.contains("RDPConnection", kYLogLevelInfo, "connection lost"));
    // The login window stays still: each of the session's probes was what xrdp answered.
    EXPECT_TRUE(logs.waitForCount("RDPConnection", "asking for one pixel", 20, 0));
    EXPECT_EQ(relay.connections(), 1);
}

TEST_F(RDPConnectionSilenceTest, AStalledConnectionIsNoticedWithinFifteenSecondsAndReconnects)
{
    ASSERT_NO_FATAL_FAILURE(connect());
    relay.stall();
    double silent = 0;
    const auto lost = [&] { return logs.contains("RDPConnection", kYLogLevelInfo, "connection lost"); };
    while (silent <= HVServerSilence::kLostAfter + 2 && !lost()) {
        step();
        silent += 1;
    }
    ASSERT_TRUE(lost());
    // A second for the step in which the session looked at the clock only once the next one came.
    EXPECT_LE(silent, HVServerSilence::kLostAfter + 2);
    ASSERT_TRUE(session->recorder->waitFor("reconnect starting")) << session->recorder->all();
    // The first attempt after a drop comes at once, through the relay, which forwards new
    // connections.
    ASSERT_TRUE(session->recorder->waitFor("reconnect finished")) << session->recorder->all();
    EXPECT_EQ(relay.connections(), 2);
    EXPECT_EQ(session->recorder->countOf("error"), 0u) << session->recorder->all();
}

// A stall before the session is active, after so many bytes of xrdp's: part of its X.224
// confirm, the confirm (its TLS hello unanswered), into the MCS connect response, and into the
// licensing. The attempt ends with the time-out within the silence rule's fifteen seconds.
TEST_F(RDPConnectionSilenceTest, AStallDuringTheHandshakeEndsTheAttemptWithinFifteenSeconds)
{
    for (const uint64_t bytes : {1, 19, 1500, 2500}) {
        SCOPED_TRACE("stalled after " + std::to_string(bytes) + " bytes");
        session = std::make_unique<RDPTestSession>("rdp://127.0.0.1:" + std::to_string(relay.port()),
                                                   std::function<void(RDPSettings*)>{}, 0);
        ASSERT_TRUE(session->rdp);
        relay.stallNewAfterServerBytes(bytes);
        ASSERT_EQ(session->connection->start(), 0);
        ASSERT_TRUE(halvane::test::pumpUntil([&] { return relay.stalledAfterBytes(); }, 30));
        const std::string timedOut = "error " + std::to_string(kYResultTimeout);
        double silent = 0;
        while (silent <= HVServerSilence::kLostAfter + 2 && session->recorder->countOf(timedOut) == 0) {
            const uint64_t seen = clock.reads();
            clock.advanceSeconds(1);
            halvane::test::pumpUntil([&] { return clock.reads() >= seen + 3; }, 5);
            silent += 1;
        }
        EXPECT_EQ(session->recorder->countOf(timedOut), 1u) << session->recorder->all();
        EXPECT_LE(silent, HVServerSilence::kLostAfter + 2);
        EXPECT_EQ(session->recorder->countOf("auth"), 0u) << session->recorder->all();
        session.reset();
    }
}

} // namespace
