// Auto-reconnect against x11vnc on the test clock: a server that comes back during a retry series
// ends it ("finished reconnect", onAutoreconnectFinished) through a connector made anew for the
// attempt, and the next series starts with a wait of one second.

#include "Engine/RFB/Session/RFBConnection.h"
#include "Engine/RFB/Session/RFBConnectionTestSupport.h"
#include "Engine/Connectors/HVRemoteConnector.h"
#include "RizuDuvadudova/YLog.h"
#include "Tests/Support/FakeClock.h"
#include "Tests/Support/LogCapture.h"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <string>
#include <thread>

using namespace halvane::test;
using namespace halvane::test::vncsession;

namespace {

// The session waits to reconnect with this count, and will wait `next` seconds after this wait.
bool waitsWith(RFBConnection* session, int64_t count, double next)
{
    return waitUntil([&] {
        return session->isWaitingToReconnect() && session->reconnectCount() == count &&
               session->reconnectDelay() == next;
    });
}

size_t occurrences(const std::string& text, const std::string& part)
{
    size_t count = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
        ++count;
    return count;
}

TEST(RFBConnectionReconnectLive, ServerBackDuringTheSeriesFinishesItAndTheNextStartsAtOneSecond)
{
    REQUIRE_X11VNC();
    FakeClock clock;
    LogCapture log;
    VNCTestDisplay display;
    ASSERT_NO_FATAL_FAILURE(startDisplay(display, ""));
    const int32_t port = display.port();
    Session session(port, {}, 0x8);
    ASSERT_TRUE(session.rfb);
    ASSERT_EQ(session.connection->start(), 0);
    ASSERT_TRUE(session.recorder->waitFor("auth 0")) << session.recorder->all();
    session.connection->continueWithInit();
    ASSERT_TRUE(session.recorder->waitFor("validated")) << session.recorder->all();
    session.connection->continueWithInit();
    YSmartPtr<HVRemoteConnector> first(session.connection->connector());
    ASSERT_TRUE(first);

    display.stop();
    // The first retry waits 2 seconds and is not counted; the refused one after it is.
    ASSERT_TRUE(waitsWith(session.rfb, 0, 4.0)) << session.recorder->all();
    clock.advanceSeconds(2.0);
    ASSERT_TRUE(waitsWith(session.rfb, 1, 8.0)) << session.recorder->all();

    // Back on the same port while the session waits: the next attempt gets a whole frame.
    VNCTestDisplay::Options again;
    again.port = port;
    ASSERT_TRUE(display.start(again)) << display.error();
    ASSERT_TRUE(display.drawPattern(2));
    clock.advanceSeconds(4.0);
    ASSERT_TRUE(session.recorder->waitFor("reconnect finished")) << session.recorder->all();
    EXPECT_TRUE(log.contains("RFBConnection", kYLogLevelDebug, "finished reconnect"));
    EXPECT_EQ(session.rfb->reconnectCount(), 0);
    EXPECT_EQ(session.rfb->reconnectDelay(), 1.0);
    // Nothing asked the user again, and the picture is the new one.
    EXPECT_EQ(occurrences(session.recorder->all(), "auth 0"), 1u) << session.recorder->all();
    EXPECT_EQ(occurrences(session.recorder->all(), "validated"), 1u) << session.recorder->all();
    RGBImage screen = display.screenshot();
    ASSERT_FALSE(screen.empty());
    YSmartPtr<HVGLFrameBufferLayer> layer = session.rfb->frameBufferLayer();
    EXPECT_TRUE(waitUntil([&] { return differences(layer.get(), screen) == 0; }));
    // Every attempt had a connector of its own; the dropped connection's one is cancelled.
    EXPECT_NE(session.connection->connector(), first.get());
    EXPECT_TRUE(first->isCancelled());
    EXPECT_FALSE(session.connection->connector()->isCancelled());

    // A new drop starts a new series, announced again, whose first wait is one second.
    display.stop();
    ASSERT_TRUE(waitsWith(session.rfb, 0, 2.0)) << session.recorder->all();
    EXPECT_EQ(occurrences(session.recorder->all(), "reconnect starting"), 2u) << session.recorder->all();
    clock.advanceSeconds(1.0);
    ASSERT_TRUE(waitsWith(session.rfb, 1, 4.0)) << session.recorder->all();

    // A cancel during the wait ends the thread at once, with no error event.
    session.connection->cancel();
    ASSERT_TRUE(session.waitForState(RFBConnection::kStateCancelled));
    EXPECT_FALSE(session.rfb->isWaitingToReconnect());
    EXPECT_EQ(session.recorder->all().find("error"), std::string::npos) << session.recorder->all();
}

} // namespace
