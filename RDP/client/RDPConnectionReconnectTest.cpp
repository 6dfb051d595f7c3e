// The automatic reconnect against xrdp's login window, on a test clock: the server goes away
// under a running session and comes back on the same port. With an auto-reconnect cookie the
// session tries again at once and then after waits that double up to 16 s (1 s first after a
// reconnect that worked), refuses input meanwhile, keeps its framebuffer and layers, and gives
// up after 20 attempts; without one the drop is an error at once.

#include "RDP/client/RDPConnectionTestSupport.h"
#include "RDP/update/RdpSettings.h"
#include "RDP/core/RdpTestPki.h"

#include "Engine/ViewerScene/Framebuffer/RFBFramebuffer.h"
#include "Engine/ViewerScene/Layers/HVGLFrameBufferLayer.h"
#include "Engine/ViewerScene/Layers/HVGLVideoLayer.h"
#include "RizuDuvadudova/YData.h"
#include "Tests/Support/ExternalTool.h"
#include "Tests/Support/FakeClock.h"
#include "Tests/Support/LogCapture.h"
#include "Tests/Support/XrdpServer.h"

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <string>
#include <vector>

namespace {

using halvane::test::rdp::rdpPki;
using halvane::test::rdp::RDPTestSession;

class RDPConnectionReconnectTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        HALVANE_REQUIRE_TOOL("xrdp");
        ASSERT_FALSE(halvane::test::rdp::rdpPkiFolder().empty());
        xrdp = std::make_unique<halvane::test::XrdpServer>();
        ASSERT_NO_FATAL_FAILURE(startXrdp(0));
    }
    void startXrdp(int port)
    {
        ASSERT_EQ(xrdp->start(halvane::test::rdp::xrdpLoginWindowConfig(), "127.0.0.1", port), "");
    }
    // A reconnecting session to the login window, its first frame painted, its input calls counted.
    void connect(bool withCookie)
    {
        session = std::make_unique<RDPTestSession>("rdp://127.0.0.1:" + std::to_string(xrdp->port()),
                                                   std::function<void(RDPSettings*)>{}, 0x8);
        ASSERT_TRUE(session->rdp);
        if (withCookie) {
            rdpReconnectCookie cookie{sizeof(rdpReconnectCookie), 1, 7, {1, 2, 3, 4, 5, 6, 7, 8, 9}};
            session->rdp->setReconnectCookie(YData::dataWithBytes(&cookie, sizeof cookie).get());
        }
        session->rdp->setInputObserver([this](const char*, uint16_t, uint16_t, uint16_t) { ++inputCalls; });
        ASSERT_EQ(session->connection->start(), 0);
        ASSERT_TRUE(session->recorder->waitFor("auth 0")) << session->recorder->all();
        session->connection->continueWithInit();
        ASSERT_TRUE(session->recorder->waitFor("validated")) << session->recorder->all();
        session->connection->continueWithInit();
    }
    halvane::test::FakeClock clock;
    halvane::test::LogCapture logs;
    halvane::test::rdp::RDPReconnectWaits waits{logs, clock};
    halvane::test::rdp::TrustTestCa trust;
    std::unique_ptr<halvane::test::XrdpServer> xrdp;
    std::unique_ptr<RDPTestSession> session;
    std::atomic<int> inputCalls{0};
};

TEST_F(RDPConnectionReconnectTest, ADropWithACookieReconnectsKeepingTheScreenAndRefusesInputMeanwhile)
{
    ASSERT_NO_FATAL_FAILURE(connect(true));
    HVRemoteConnection* c = session->connection.get();
    const YSmartPtr<RFBFramebuffer> framebuffer = session->rdp->framebuffer();
    const YSmartPtr<HVGLFrameBufferLayer> layer = session->rdp->frameBufferLayer();
    const YSmartPtr<HVGLVideoLayer> video = session->rdp->videoLayer();
    const int port = xrdp->port();

    // The first attempt after the drop comes at once; refused, it waits 2 s of the test clock.
    xrdp->daemon().kill();
    ASSERT_TRUE(session->recorder->waitFor("reconnect starting")) << session->recorder->all();
    ASSERT_TRUE(waits.begun(1)) << session->recorder->all();
    EXPECT_EQ(waits.logged(), std::vector<std::string>{"2.00 "});
    EXPECT_EQ(session->rdp->reconnectAttempt(), 1);

    const int before = inputCalls;
    EXPECT_EQ(c->sendPointerEvent(1, 5, 5, false), -1504);
    EXPECT_EQ(c->sendScroll(5, 5, 0, 1), -1504);
    EXPECT_EQ(c->sendKeyEvent(0x61, true, 0, 0), -1504);
    EXPECT_EQ(c->sendString(YStr("x").get()), -1504);
    EXPECT_EQ(c->sendKeyWithCharacters(0x61, YStr("a").get(), true, false), -1504);

    // Back on its port, the server is reached once the wait is over.
    ASSERT_NO_FATAL_FAILURE(startXrdp(port));
    ASSERT_TRUE(waits.advanceUntil(*session->recorder, "reconnect finished", 2.0)) << session->recorder->all();
    EXPECT_EQ(inputCalls, before);
    EXPECT_EQ(session->recorder->countOf("reconnect starting"), 1u);
    EXPECT_EQ(session->recorder->countOf("validated"), 1u);
    EXPECT_EQ(session->recorder->countOf("auth"), 1u);
    EXPECT_EQ(session->recorder->countOf("error"), 0u) << session->recorder->all();
    EXPECT_EQ(session->rdp->framebuffer(), framebuffer);
    EXPECT_EQ(session->rdp->frameBufferLayer(), layer);
    EXPECT_EQ(session->rdp->videoLayer(), video);
    EXPECT_TRUE(session->renderer->hasContent());
    EXPECT_EQ(c->sendPointerEvent(0, 3, 3, false), 0);

    // A later drop starts again at once, then waits 1 s; cancel ends that wait without an error.
    xrdp->daemon().kill();
    ASSERT_TRUE(waits.begun(2)) << session->recorder->all();
    EXPECT_EQ(waits.logged(), (std::vector<std::string>{"2.00 ", "1.00 "}));
    EXPECT_EQ(session->recorder->countOf("reconnect starting"), 2u);
    YSmartPtr<YThread> thread = session->rdp->thread();
    c->cancel();
    thread->join();
    EXPECT_EQ(session->recorder->countOf("error"), 0u) << session->recorder->all();
    EXPECT_FALSE(session->renderer->hasContent());
}

TEST_F(RDPConnectionReconnectTest, TheWaitsDoubleUpTo16SecondsAndTheTwentiethAttemptIsTheLast)
{
    ASSERT_NO_FATAL_FAILURE(connect(true));
    xrdp->daemon().kill();
    ASSERT_TRUE(waits.begun(1));
    ASSERT_TRUE(waits.advanceUntil(*session->recorder, "error -104", 16.0)) << session->recorder->all();
    std::vector<std::string> expected{"2.00 ", "4.00 ", "8.00 "};
    expected.resize(19, "16.00");
    EXPECT_EQ(waits.logged(), expected);
    EXPECT_EQ(session->recorder->countOf("error"), 1u);
    EXPECT_EQ(session->recorder->countOf("reconnect finished"), 0u);
}

TEST_F(RDPConnectionReconnectTest, WithoutACookieADropIsAnErrorAtOnce)
{
    ASSERT_NO_FATAL_FAILURE(connect(false));
    xrdp->daemon().kill();
    YSmartPtr<YThread> thread = session->rdp->thread();
    thread->join();
    EXPECT_EQ(session->recorder->countOf("error"), 1u) << session->recorder->all();
    EXPECT_EQ(session->recorder->countOf("reconnect starting"), 0u);
    EXPECT_TRUE(waits.logged().empty());
}

} // namespace
