// A connection that goes silent, through a relay that stops forwarding without closing either
// socket, on the test clock: the session notices it within 15 s of the silence and reconnects as
// after a closed connection, also when the stall comes half way through an update; a stall
// during the handshake ends the attempt as soon. A still screen is never taken for silence: its server
// answers the session's probes for two minutes, against both Xvnc and x11vnc.

#include "Engine/RFB/Session/RFBConnection.h"
#include "Engine/RFB/Session/RFBConnectionTestSupport.h"
#include "Engine/RemoteConnection/HVServerSilence.h"
#include "Tests/Support/FakeClock.h"
#include "Tests/Support/LogCapture.h"
#include "Tests/Support/StallingRelay.h"

#include <gtest/gtest.h>

#include <string>

using namespace halvane::test;
using namespace halvane::test::vncsession;

namespace {

// Moves the test clock ahead a step at a time, each time until the session thread has looked at
// it again, for at most `seconds` or until `done` holds: the seconds moved when it held, -1 when
// it never did.
double advanceUntil(FakeClock& clock, double seconds, const std::function<bool()>& done, double step = 1)
{
    for (double moved = 0; moved <= seconds; moved += step) {
        if (done()) return moved;
        const uint64_t seen = clock.reads();
        clock.advanceSeconds(step);
        waitUntil([&] { return clock.reads() >= seen + 3 || done(); }, 5);
    }
    return done() ? seconds : -1;
}

// How many of the captured lines hold the text.
size_t logCount(const LogCapture& log, const std::string& text)
{
    size_t count = 0;
    for (const LogRecord& record : log.records()) count += record.message.find(text) != std::string::npos;
    return count;
}

struct RelayedSession {
    explicit RelayedSession(VNCTestDisplay::Server server, uint32_t flags = 0x8)
    {
        VNCTestDisplay::Options options;
        options.server = server;
        ok = display.start(options) && display.drawPattern(1) && relay.start(display.port());
        if (ok) session = std::make_unique<Session>(relay.port(), withSecurityNone(nullptr), flags);
    }
    // Starts the session and waits for its first whole frame.
    void connect()
    {
        ASSERT_TRUE(ok) << display.error();
        ASSERT_TRUE(session->rfb);
        ASSERT_EQ(session->connection->start(), 0);
        ASSERT_TRUE(session->recorder->waitFor("auth 0")) << session->recorder->all();
        session->connection->continueWithInit();
        ASSERT_TRUE(session->recorder->waitFor("validated")) << session->recorder->all();
        session->connection->continueWithInit();
        ASSERT_TRUE(showsScreen());
    }
    bool showsScreen()
    {
        RGBImage screen = display.screenshot();
        YSmartPtr<HVGLFrameBufferLayer> layer = session->rfb->frameBufferLayer();
        return !screen.empty() && waitUntil([&] { return differences(layer.get(), screen) == 0; });
    }

    VNCTestDisplay display;
    StallingRelay relay;
    std::unique_ptr<Session> session;
    bool ok = false;
};

TEST(RFBConnectionSilenceLive, AStillScreenStaysConnectedForTwoMinutes)
{
    for (VNCTestDisplay::Server server : {VNCTestDisplay::Server::Xvnc, VNCTestDisplay::Server::X11vnc}) {
        SCOPED_TRACE(server == VNCTestDisplay::Server::Xvnc ? "Xvnc" : "x11vnc");
        REQUIRE_VNC_SERVER(server);
        FakeClock clock;
        LogCapture log;
        RelayedSession relayed(server);
        ASSERT_NO_FATAL_FAILURE(relayed.connect());
        Recorder* recorder = relayed.session->recorder.get();
        // The test clock runs far ahead of the server: a probe sent is given the real time its
        // answer takes (a loaded machine can hold x11vnc for a second) before the clock goes on, as
        // the session's own clock would wait for it.
        size_t probes = 0;
        uint64_t answered = relayed.relay.serverBytes();
        const double moved = advanceUntil(clock, 120, [&] {
            if (recorder->seen("reconnect starting")) return true;
            if (const size_t sent = logCount(log, "asking for one pixel"); sent > probes) {
                probes = sent;
                EXPECT_TRUE(waitUntil([&] { return relayed.relay.serverBytes() > answered; }, 30))
                    << "probe " << probes << " was not answered";
                answered = relayed.relay.serverBytes();
            }
            return false;
        });
        EXPECT_EQ(moved, -1) << recorder->all();
        EXPECT_EQ(relayed.session->rfb->state(), RFBConnection::kStateRunning);
        EXPECT_FALSE(log.contains("RFBConnection", kYLogLevelInfo, "connection lost"));
        // Xvnc sends nothing unasked on a still screen: the session asked for a pixel after every
        // five seconds of silence, and each one was answered.
        if (server == VNCTestDisplay::Server::Xvnc)
            EXPECT_TRUE(log.waitForCount("RFBConnection", "asking for one pixel", 20, 0));
        EXPECT_EQ(relayed.relay.connections(), 1);
        // The screen still comes through the same connection.
        ASSERT_TRUE(relayed.display.drawPattern(2));
        EXPECT_TRUE(relayed.showsScreen());
    }
}

TEST(RFBConnectionSilenceLive, AStalledConnectionIsNoticedWithinFifteenSecondsAndReconnects)
{
    REQUIRE_VNC_SERVER(VNCTestDisplay::Server::Xvnc);
    enum class Stall { Idle, HalfWayThroughAnUpdate };
    for (Stall stall : {Stall::Idle, Stall::HalfWayThroughAnUpdate}) {
        SCOPED_TRACE(stall == Stall::Idle ? "idle" : "half way through an update");
        FakeClock clock;
        LogCapture log;
        RelayedSession relayed(VNCTestDisplay::Server::Xvnc);
        ASSERT_NO_FATAL_FAILURE(relayed.connect());
        Recorder* recorder = relayed.session->recorder.get();
        if (stall == Stall::Idle) {
            relayed.relay.stall();
        } else {
            // A new picture is on its way when the relay stops, 100 bytes into it.
            relayed.relay.stallAfterServerBytes(100);
            ASSERT_TRUE(relayed.display.drawPattern(2));
            ASSERT_TRUE(waitUntil([&] { return relayed.relay.stalledAfterBytes(); }));
        }
        const double noticed = advanceUntil(clock, 20, [&] { return recorder->seen("reconnect starting"); });
        EXPECT_GE(noticed, 0) << recorder->all();
        // The rule's fifteen seconds, and a second or two of test pacing: the session's word that it
        // reconnects reaches the test through the main loop, a step or so after the clock's.
        EXPECT_LE(noticed, HVServerSilence::kLostAfter + 2);
        if (stall == Stall::Idle)
            EXPECT_TRUE(log.contains("RFBConnection", kYLogLevelInfo, "connection lost"));
        // The reconnect rule of a closed connection: a first wait of two seconds, then a new
        // connection, which the relay forwards, and the picture back in the same session.
        // The clock goes on a step at a time until the wait has begun and passed: moved once, it
        // could pass before the session thread began to wait.
        ASSERT_GE(advanceUntil(clock, 10, [&] { return relayed.relay.connections() >= 2; }), 0) << recorder->all();
        ASSERT_TRUE(recorder->waitFor("reconnect finished")) << recorder->all();
        EXPECT_EQ(relayed.relay.connections(), 2);
        EXPECT_TRUE(relayed.showsScreen());
        EXPECT_EQ(recorder->all().find("error"), std::string::npos) << recorder->all();
    }
}

// Before a first frame a session does not reconnect: a stall during the handshake ends the
// attempt with a time-out within the silence rule's fifteen seconds, instead of a minute or for
// ever. The stall comes after so many bytes of the server's: its version (12), its security
// types (2 more, none of which asks for a password), its security result (4 more) and part of
// its ServerInit.
TEST(RFBConnectionSilenceLive, AStallDuringTheHandshakeEndsTheAttemptWithinFifteenSeconds)
{
    REQUIRE_VNC_SERVER(VNCTestDisplay::Server::Xvnc);
    for (const uint64_t bytes : {12, 14, 18, 30}) {
        SCOPED_TRACE("stalled after " + std::to_string(bytes) + " bytes");
        FakeClock clock;
        RelayedSession relayed(VNCTestDisplay::Server::Xvnc);
        ASSERT_TRUE(relayed.ok) << relayed.display.error();
        relayed.relay.stallNewAfterServerBytes(bytes);
        ASSERT_EQ(relayed.session->connection->start(), 0);
        ASSERT_TRUE(waitUntil([&] { return relayed.relay.stalledAfterBytes(); }));
        Recorder* recorder = relayed.session->recorder.get();
        const std::string timedOut = "error " + std::to_string(kYResultTimeout);
        const double noticed =
            advanceUntil(clock, 20, [&] { return recorder->all().find(timedOut) != std::string::npos; });
        EXPECT_GE(noticed, 0) << recorder->all();
        EXPECT_LE(noticed, HVServerSilence::kLostAfter + 2);
        EXPECT_TRUE(relayed.session->waitForState(RFBConnection::kStateCancelled));
        EXPECT_EQ(relayed.relay.connections(), 1);
    }
}

} // namespace
