// The VNC session against x11vnc under Xvfb: made by HVRemoteConnection::create for a VNC URL,
// it asks for credentials, waits at each continue, adds its layer, shows the screen as xwd sees
// it, pauses, resumes and cancels; authentication failures arrive as onAuthResult, connection
// failures as onError.

#include "Engine/ViewerScene/Framebuffer/RFBFramebuffer.h"
#include "Engine/RFB/Session/RFBConnection.h"
#include "Engine/RFB/Session/RFBConnectionTestSupport.h"
#include "Engine/RemoteConnection/HVRemoteConnectionInitArgs.h"
#include "Engine/ServerList/HVSettingsFromURL.h"
#include "Engine/ServerList/RFBSettings.h"
#include "Engine/ViewerScene/Layers/HVGLFrameBufferLayer.h"
#include "Engine/ViewerScene/Layers/HVGLRenderer.h"
#include "RizuDuvadudova/YArray.h"
#include "RizuDuvadudova/YDictionary.h"
#include "RizuDuvadudova/YNumber.h"
#include "RizuDuvadudova/YThread.h"
#include "RizuDuvadudova/YURL.h"
#include "Tests/Support/ExternalTool.h"
#include "Tests/Support/FakeClock.h"
#include "Tests/Support/VNCTestDisplay.h"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

using namespace halvane::test;
using namespace halvane::test::vncsession;

namespace {

// Runs whole sessions against a real server and follows them through the recorder, which keeps the
// events a connection sends as short texts such as "auth 0" or "error -104". Events come from the
// session's own thread, so each step waits for a text or a state before it goes on. A session is
// held after authentication until the first continueWithInit, shows its first frame, and is held
// again until the second. The tests differ in where they leave that path: a pause, a refused
// login, a cancel, a server that goes away or a port that does not answer.
TEST(RFBConnectionLive, PasswordFirstFrameWaitsPauseResumeAndCancel)
{
    REQUIRE_X11VNC();
    VNCTestDisplay display;
    ASSERT_NO_FATAL_FAILURE(startDisplay(display, "secret"));
    Session session(display.port());
    ASSERT_TRUE(session.rfb);
    // Set before start, because the question may come at once and on the session's thread; the
    // answer is given from inside that event.
    session.recorder->answer = [](HVRemoteConnection* connection) {
        YCastPtr<RFBConnection>(connection)->setSecurityChoice(2, nullptr, str("secret").get(), false);
    };
    // There is no information before the session runs, and none again while it is paused, as
    // checked further down.
    EXPECT_FALSE(session.connection->connectionInfo());
    ASSERT_EQ(session.connection->start(), 0);
    ASSERT_TRUE(session.recorder->waitFor("auth 0")) << session.recorder->all();
    EXPECT_TRUE(session.recorder->seen("needs 2")) << session.recorder->all();
    EXPECT_EQ(session.recorder->authThread, "RFBConnection");
    // Held until the user interface goes on: no layer, no frame yet.
    EXPECT_EQ(session.renderer->layerCount(), 0);
    // A short wait that is meant to run out: it gives a session that wrongly goes on time to show
    // itself.
    EXPECT_FALSE(session.recorder->waitFor("validated", 0.3));
    session.connection->continueWithInit();
    ASSERT_TRUE(session.recorder->waitFor("validated")) << session.recorder->all();
    EXPECT_EQ(session.renderer->layerCount(), 1);

    RGBImage screen = display.screenshot();
    ASSERT_FALSE(screen.empty());
    YSmartPtr<HVGLFrameBufferLayer> layer = session.rfb->frameBufferLayer();
    // Compared once with no wait: "validated" means the first frame is complete, and nothing draws
    // on the display in between.
    EXPECT_EQ(differences(layer.get(), screen), 0);

    YSmartPtr<YDictionary> info = session.connection->connectionInfo();
    ASSERT_TRUE(info);
    EXPECT_EQ(YCastPtr<YNumber>(info->objectForKey(str("kRemoteConnectionPhysWidth").get()))->intValue(),
              320);
    EXPECT_EQ(YCastPtr<YNumber>(info->objectForKey(str("kRemoteConnectionPhysHeight").get()))->intValue(),
              200);
    // Only more than zero is asked for, as the amount depends on how the server encodes the
    // picture.
    EXPECT_GT(
        YCastPtr<YNumber>(info->objectForKey(str("kRemoteConnectionTotalBytesIn").get()))->longLongValue(),
        0);
    EXPECT_TRUE(YCastPtr<YString>(info->objectForKey(str("kRemoteConnectionEncryption").get()))
                    ->isEqualToString(str("None").get()));

    session.connection->continueWithInit();
    // Resuming a session that is not paused is refused with -1 and must not disturb it; the same
    // call gives 0 once it is paused.
    EXPECT_EQ(session.connection->resume(), -1);
    session.connection->pause();
    // pause only asks for the stop, so the state has to be awaited before the checks that depend
    // on it.
    ASSERT_TRUE(session.waitForState(RFBConnection::kStatePaused));
    EXPECT_FALSE(session.connection->connectionInfo());
    EXPECT_EQ(session.connection->resume(), 0);
    // Read without a wait: the state is expected to be running by the time resume returns 0.
    EXPECT_EQ(session.rfb->state(), RFBConnection::kStateRunning);

    // The picture keeps following the screen after the resume's full update.
    ASSERT_TRUE(display.drawPattern(2));
    RGBImage changed = display.screenshot();
    auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    // The change arrives over the network and is decoded on another thread, so the comparison is
    // repeated for up to ten seconds.
    while (differences(layer.get(), changed) != 0 && std::chrono::steady_clock::now() < end)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_EQ(differences(layer.get(), changed), 0);

    session.connection->cancel();
    EXPECT_TRUE(session.connection->isCancelled());
    // Checked right after cancel returns, so the layer must be gone by then and not at some later
    // moment.
    EXPECT_EQ(session.renderer->layerCount(), 0);
    EXPECT_FALSE(session.recorder->seen("error -3"));
}

TEST(RFBConnectionLive, AuthenticationOutcomes)
{
    REQUIRE_X11VNC();
    VNCTestDisplay display;
    ASSERT_NO_FATAL_FAILURE(startDisplay(display, "secret"));
    struct Case {
        const char* name;
        std::function<void(RFBSettings*)> stored;
        std::function<void(HVRemoteConnection*)> answer;
        const char* expected;
        bool asks;
    };
    // Each row gives what the entry has stored, the answer to the question, the event expected,
    // and whether the question is asked at all. The third row has no answer: its stored type and
    // password must be enough.
    const Case cases[] = {
        {"wrong password",
         {},
         [](HVRemoteConnection* c) {
             YCastPtr<RFBConnection>(c)->setSecurityChoice(2, nullptr, str("nope").get(), false);
         },
         "auth -2050",
         true},
        {"type not offered",
         {},
         [](HVRemoteConnection* c) {
             YCastPtr<RFBConnection>(c)->setSecurityChoice(1, nullptr, nullptr, false);
         },
         "auth -2052",
         true},
        {"stored password",
         [](RFBSettings* s) {
             s->setSecurityType(2);
             s->setVncPassword(str("secret").get());
         },
         {},
         "auth 0",
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Session session(display.port(), c.stored);
        ASSERT_TRUE(session.rfb);
        session.recorder->answer = c.answer;
        ASSERT_EQ(session.connection->start(), 0);
        ASSERT_TRUE(session.recorder->waitFor(c.expected)) << session.recorder->all();
        EXPECT_EQ(session.recorder->seen("needs 2"), c.asks) << session.recorder->all();
        // A refused login ends the session by itself, and its auth event is the only report: an
        // error event on top would tell the user twice. The successful case is skipped, as that
        // session is still held for its first continue.
        if (std::string(c.expected) != "auth 0") {
            ASSERT_TRUE(session.waitForState(RFBConnection::kStateCancelled));
            EXPECT_EQ(session.recorder->all().find("error"), std::string::npos) << session.recorder->all();
        }
    }
}

TEST(RFBConnectionLive, StoredTypeTheServerNoLongerOffersAsks)
{
    REQUIRE_X11VNC();
    VNCTestDisplay display;
    ASSERT_NO_FATAL_FAILURE(startDisplay(display, ""));
    // An entry that never chose goes on with None by itself; one that chose VNC is asked.
    Session fresh(display.port());
    ASSERT_EQ(fresh.connection->start(), 0);
    ASSERT_TRUE(fresh.recorder->waitFor("auth 0")) << fresh.recorder->all();
    // Going on without a question is the point here: the type is offered, but nobody is asked to
    // confirm it.
    EXPECT_FALSE(fresh.recorder->seen("needs 1"));

    Session stale(display.port(), [](RFBSettings* s) {
        s->setSecurityType(2);
        s->setVncPassword(str("old").get());
    });
    ASSERT_EQ(stale.connection->start(), 0);
    // The question names type 1, which this server offers, and not the stored 2.
    ASSERT_TRUE(stale.recorder->waitFor("needs 1")) << stale.recorder->all();
    YSmartPtr<RFBServerSettings> copy = stale.connection->settingsCopy();
    // Asking leaves the entry alone: the stored choice is still 2 while the session waits for an
    // answer.
    EXPECT_EQ(YCastPtr<RFBSettings>(copy.get())->securityType(), 2);
    // A cancel during the wait for credentials ends the thread with no error event.
    stale.connection->cancel();
    ASSERT_TRUE(stale.waitForState(RFBConnection::kStateCancelled));
    EXPECT_EQ(stale.recorder->all().find("error"), std::string::npos) << stale.recorder->all();
}

TEST(RFBConnectionLive, DroppedSessionRetriesOnTheClockThenFails)
{
    REQUIRE_X11VNC();
    // Made before the session, so that its waits run on this clock, and therefore destroyed after
    // it.
    FakeClock clock;
    VNCTestDisplay display;
    ASSERT_NO_FATAL_FAILURE(startDisplay(display, ""));
    Session session(display.port(), {}, 0x8);
    ASSERT_EQ(session.connection->start(), 0);
    ASSERT_TRUE(session.recorder->waitFor("auth 0")) << session.recorder->all();
    session.connection->continueWithInit();
    ASSERT_TRUE(session.recorder->waitFor("validated")) << session.recorder->all();
    session.connection->continueWithInit();
    // Ends the running connection and leaves nothing to connect to, so each retry fails and leads
    // to the next wait.
    display.stop();

    // Each wait is ended by the test's clock alone: 2, 4, 8, 16, 16 ... seconds, 21 of them. A
    // wait is told from the one before by its count: between two of them the session is not
    // waiting for well under a millisecond, too short a time to be seen for sure.
    std::vector<double> waits;
    double expected = 2.0;
    // Starts below any real count, so the first wait is recognised even if its count is 0.
    int64_t count = -1;
    auto nextWait = [&] { return session.rfb->isWaitingToReconnect() && session.rfb->reconnectCount() != count; };
    // The limit of 30 ends the loop if the error never comes; the count of waits then fails the
    // test.
    while (!session.recorder->seen("error -104") && waits.size() < 30) {
        waitUntil([&] { return nextWait() || session.recorder->seen("error -104"); });
        // Reached without a new wait when the error has arrived or the bounded wait ran out; the
        // assertion after the loop tells the two apart.
        if (!nextWait()) break;
        count = session.rfb->reconnectCount();
        // During a wait the delay already holds the next one: 4 while waiting 2, 16 while waiting
        // 8, and then 16 for good.
        EXPECT_EQ(session.rfb->reconnectDelay(), std::min(expected * 2, 16.0));
        waits.push_back(expected);
        // Moves the clock by exactly the expected time, so a longer wait would not end and the
        // loop would stall. The 21 waits add up to 2 + 4 + 8 + 18 × 16 = 302 seconds, none of
        // which really pass.
        clock.advanceSeconds(expected);
        expected = std::min(expected * 2, 16.0);
    }
    ASSERT_TRUE(session.recorder->waitFor("error -104")) << session.recorder->all();
    EXPECT_EQ(waits.size(), 21u);
    EXPECT_EQ(session.rfb->state(), RFBConnection::kStateCancelled);
    // Equal first and last positions mean the text is there at most once: the retries must not
    // each announce a new start.
    EXPECT_EQ(session.recorder->all().find("reconnect starting"),
              session.recorder->all().rfind("reconnect starting"));
}

TEST(RFBConnectionLive, RefusedPortIsAnError)
{
    // Never up, so never retried, whatever the flag.
    Session session(1, {}, 0x8);
    ASSERT_TRUE(session.rfb);
    ASSERT_EQ(session.connection->start(), 0);
    ASSERT_TRUE(session.recorder->waitFor("error -104")) << session.recorder->all();
    // Read with no wait, so the session must already be cancelled when its error event is seen.
    EXPECT_EQ(session.rfb->state(), RFBConnection::kStateCancelled);
}

} // namespace
