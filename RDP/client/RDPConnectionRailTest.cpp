// The session's RemoteApp answers against xrdp's login window: a failed launch result ends the
// session with its code, with no automatic reconnect for the launch codes even though the session
// could reconnect, and the client's system parameters carry the work area the user interface gives
// (or the desktop's size). The session registers no RemoteApp channel, so the channel's events are
// handed to the session as its loop would hand them over.

#include "RDP/client/RDPConnectionTestSupport.h"
#include "RDP/channels/rdpRailOrder.h"
#include "RDP/update/RdpSettings.h"
#include "RDP/core/RdpTestPki.h"
#include "RDP/encoding/RailHelpers.h"

#include "RizuDuvadudova/YData.h"
#include "Tests/Support/ExternalTool.h"
#include "Tests/Support/XrdpServer.h"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <string>

namespace {

using halvane::test::rdp::rdpPki;
using halvane::test::rdp::RDPTestSession;

// Answers the work-area question at once with a fixed area.
class RDPConnectionRailTestWorkArea : public YObject {
public:
    YClassName className() const override { return "RDPConnectionRailTestWorkArea"; }
    void asked(HVRemoteConnection* session)
    {
        ++asks;
        YCastPtr<RDPConnection>(static_cast<YObject*>(session))->setWorkArea(YIntRect{100, 25, 1600, 900});
    }
    int asks = 0;
};

class RDPConnectionRailTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        HALVANE_REQUIRE_TOOL("xrdp");
        ASSERT_FALSE(halvane::test::rdp::rdpPkiFolder().empty());
        xrdp = std::make_unique<halvane::test::XrdpServer>();
        ASSERT_EQ(xrdp->start("certificate=" + rdpPki("server.pem") + "\nkey_file=" + rdpPki("server.key") +
                              "\nsecurity_layer=tls\nmax_bpp=32\nuse_fastpath=both\n\n[Xvnc]\nname=Xvnc\n"
                              "lib=libvnc.so\nusername=ask\npassword=ask\nip=127.0.0.1\nport=-1"),
                  "");
        // A session that reconnects on its own after a drop (flag 0x8 and a server cookie).
        session = std::make_unique<RDPTestSession>("rdp://127.0.0.1:" + std::to_string(xrdp->port()),
                                                   std::function<void(RDPSettings*)>{}, 0x8);
        ASSERT_TRUE(session->rdp);
        rdpReconnectCookie cookie{sizeof(rdpReconnectCookie), 1, 7, {1, 2, 3, 4, 5, 6, 7, 8, 9}};
        session->rdp->setReconnectCookie(YData::dataWithBytes(&cookie, sizeof cookie).get());
        session->rdp->setRailOrderObserver([this](uint16_t type, const void* record) {
            std::lock_guard<std::mutex> lock(mutex);
            if (type == 8) sysparams = *static_cast<const RAIL_SYSPARAM_ORDER*>(record);
            sent += std::to_string(type) + ";";
            changed.notify_all();
        });
        ASSERT_EQ(session->connection->start(), 0);
        ASSERT_TRUE(session->recorder->waitFor("certificate 127.0.0.1 new")) << session->recorder->all();
        session->rdp->acceptCertificate();
        ASSERT_TRUE(session->recorder->waitFor("auth 0")) << session->recorder->all();
        session->connection->continueWithInit();
        ASSERT_TRUE(session->recorder->waitFor("validated")) << session->recorder->all();
        // From here the session loop runs its passes.
        session->connection->continueWithInit();
    }
    void hand(uint16_t type, const void* record)
    {
        RDP_EVENT* event = rdp_rail_event_new(type, record);
        ASSERT_NE(event, nullptr);
        session->rdp->processRailEventForTests(event);
        hrdp_event_free(event);
    }
    bool waitForSent(const std::string& text)
    {
        std::unique_lock<std::mutex> lock(mutex);
        return changed.wait_for(lock, std::chrono::seconds(10), [&] { return sent == text; });
    }

    std::unique_ptr<halvane::test::XrdpServer> xrdp;
    std::unique_ptr<RDPTestSession> session;
    std::mutex mutex;
    std::condition_variable changed;
    std::string sent;
    RAIL_SYSPARAM_ORDER sysparams{};
};

// The launch results' table is the RemoteApp part's (RDPConnectionRemoteAppTest); the session
// answers with it.
TEST(RDPConnectionRail, TheSessionGivesTheLaunchResultsAndOneWindowServesAll)
{
    EXPECT_EQ(RDPConnection::railExecResultCode(5), -3102);
    YSmartPtr<RDPConnection> connection = YMake<RDPConnection>();
    EXPECT_FALSE(connection->supportsMultipleWindows());
    EXPECT_TRUE(YCastPtr<MHVWindowOperations>(static_cast<YObject*>(connection.get())));
}

TEST_F(RDPConnectionRailTest, AFileNotFoundLaunchEndsTheSessionWithoutAReconnect)
{
    RAIL_EXEC_RESULT_ORDER ok{};
    hand(2, &ok);
    EXPECT_EQ(session->rdp->railFailure(), 0);
    RAIL_EXEC_RESULT_ORDER notFound{};
    notFound.execResult = 5;
    notFound.rawResult = 0x80070002;
    hand(2, &notFound);
    ASSERT_TRUE(session->recorder->waitFor("error -3102")) << session->recorder->all();
    const YSmartPtr<YThread> thread = session->rdp->thread();
    ASSERT_TRUE(thread);
    thread->join();
    EXPECT_EQ(session->recorder->countOf("error"), 1u) << session->recorder->all();
    EXPECT_EQ(session->recorder->countOf("reconnect starting"), 0u) << session->recorder->all();
    EXPECT_EQ(session->rdp->railFailure(), -3102);
}

// Value 4 has no code of its own: the session ends with -1, which reconnects like any other
// error, and the new attempt is not failed by the old mark.
TEST_F(RDPConnectionRailTest, ALaunchFailureWithoutACodeOfItsOwnReconnects)
{
    RAIL_EXEC_RESULT_ORDER failed{};
    failed.execResult = 4;
    hand(2, &failed);
    ASSERT_TRUE(session->recorder->waitFor("reconnect finished")) << session->recorder->all();
    EXPECT_EQ(session->recorder->countOf("reconnect starting"), 1u);
    EXPECT_EQ(session->recorder->countOf("error"), 0u) << session->recorder->all();
    EXPECT_EQ(session->rdp->railFailure(), 0);
}

TEST_F(RDPConnectionRailTest, TheWorkAreaComesFromTheUserInterfaceOrTheDesktop)
{
    RAIL_SYSPARAM_ORDER request{};
    request.params = 0x9F;
    request.keyboardCues = request.mouseButtonSwap = true;
    request.taskbarPos = RECTANGLE_16{1, 2, 3, 4};
    request.highContrast.flags = 0x7E;
    hand(1, &request);
    ASSERT_TRUE(waitForSent("8;"));
    int64_t width = 0, height = 0;
    session->rdp->desktopSize(&width, &height);
    EXPECT_EQ(sysparams.workArea.left, 0);
    EXPECT_EQ(sysparams.workArea.right, width);
    EXPECT_EQ(sysparams.workArea.bottom, height);
    EXPECT_EQ(sysparams.params, 0x9Fu);
    EXPECT_FALSE(sysparams.keyboardCues || sysparams.mouseButtonSwap);
    EXPECT_EQ(sysparams.taskbarPos.right, 0);
    EXPECT_EQ(sysparams.highContrast.flags, 0x7Eu);

    YSmartPtr<RDPConnectionRailTestWorkArea> answer = YMake<RDPConnectionRailTestWorkArea>();
    {
        std::lock_guard<YMutexInline> lock(session->connection->sessionMutex());
        session->rdp->onWorkAreaRequest.addSynchronous(answer.get(), &RDPConnectionRailTestWorkArea::asked);
    }
    hand(1, &request);
    ASSERT_TRUE(waitForSent("8;8;"));
    EXPECT_EQ(answer->asks, 1);
    EXPECT_EQ(sysparams.workArea.left, 100);
    EXPECT_EQ(sysparams.workArea.top, 0);
    EXPECT_EQ(sysparams.workArea.right, 1700);
    EXPECT_EQ(sysparams.workArea.bottom, 900);
}

} // namespace
