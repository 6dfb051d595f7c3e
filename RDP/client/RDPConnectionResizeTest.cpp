// The remote desktop following the view, end to end against xrdp with a real X session
// (xorgxrdp): display control opens, an autofit entry becomes resizeable, and a size proposed
// before the channel was ready is sent once it is and becomes the session's screen, which then
// shows what xwd reads from the X display of that size; proposing the same size sends nothing.

#include "RDP/client/RDPConnectionTestSupport.h"
#include "RDP/core/RdpConnectionTestSupport.h"
#include "RDP/core/RdpTestPki.h"
#include "RDP/gdi/RdpGdi.h"

#include "RizuDuvadudova/YLog.h"
#include "Tests/Support/ExternalTool.h"
#include "Tests/Support/LogCapture.h"
#include "Tests/Support/XrdpSessionServer.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>

namespace {

using halvane::test::LogCapture;
using halvane::test::rdp::rdpPki;
using halvane::test::rdp::RDPTestSession;

constexpr double kRDPConnectionResizeBound = 60.0;

// Counts onSettingsChanged and waits for it.
class RDPConnectionResizeSettingsWatch : public YObject {
public:
    YClassName className() const override { return "RDPConnectionResizeSettingsWatch"; }
    void changed(HVRemoteConnection*)
    {
        std::lock_guard<std::mutex> lock(mutex_);
        ++count_;
        condition_.notify_all();
    }
    bool waitForChange()
    {
        std::unique_lock<std::mutex> lock(mutex_);
        return condition_.wait_for(lock, std::chrono::duration<double>(kRDPConnectionResizeBound),
                                   [&] { return count_ > 0; });
    }

private:
    std::mutex mutex_;
    std::condition_variable condition_;
    int count_ = 0;
};

size_t rdpConnectionResizeLogCount(const LogCapture& logs, const std::string& text)
{
    size_t n = 0;
    for (const auto& record : logs.records()) n += record.tag == "RDPConnection" && record.message == text;
    return n;
}

class RDPConnectionResizeTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        const std::vector<std::string> missing = halvane::test::XrdpSessionServer::missing();
        HALVANE_REQUIRE(missing.empty(), missing.front());
        ASSERT_FALSE(halvane::test::rdp::rdpPkiFolder().empty());
        server = std::make_unique<halvane::test::XrdpSessionServer>();
        ASSERT_EQ(server->start("security_layer=tls\ncertificate=" + rdpPki("server.pem") + "\nkey_file=" +
                                    rdpPki("server.key") + "\nmax_bpp=32\nuse_fastpath=both\nallow_channels=true\n"
                                    "[Channels]\ndrdynvc=true\nrdpdr=false\nrdpsnd=false\ncliprdr=false\nrail=false",
                                "exec sleep 3600\n"),
                  "");
    }

    std::unique_ptr<halvane::test::XrdpSessionServer> server;
};

TEST_F(RDPConnectionResizeTest, TheRemoteDesktopTakesTheProposedSize)
{
    halvane::test::rdp::TrustTestCa trust;
    LogCapture logs;
    RDPTestSession session("rdp://127.0.0.1:" + std::to_string(server->port()), [](RDPSettings* entry) {
        entry->setValueForKey(YStr(halvane::test::XrdpSessionServer::kUser).get(), YStr("rdp.username").get());
        entry->setValueForKey(YStr(halvane::test::XrdpSessionServer::kPassword).get(), YStr("rdp.password").get());
        entry->setValueForKey(YStr("rdp.desktopSizeProfileAutofit").get(), YStr("rdp.desktopSizeProfile").get());
    });
    ASSERT_NE(session.rdp, nullptr);
    YSmartPtr<RDPConnectionResizeSettingsWatch> watch = YMake<RDPConnectionResizeSettingsWatch>();
    {
        std::lock_guard<YMutexInline> lock(session.connection->sessionMutex());
        session.connection->onSettingsChanged.addSynchronous(watch.get(), &RDPConnectionResizeSettingsWatch::changed);
    }
    ASSERT_EQ(session.connection->start(), 0);
    ASSERT_TRUE(session.recorder->waitFor("current size")) << session.recorder->all();
    // Proposed while the session still connects: kept until display control is ready.
    session.rdp->setProposedSize(1280, 800);
    EXPECT_FALSE(session.rdp->isViewResizeable());
    ASSERT_TRUE(session.recorder->waitFor("auth 0", kRDPConnectionResizeBound)) << session.recorder->all();
    session.connection->continueWithInit();

    ASSERT_TRUE(watch->waitForChange()) << halvane::test::rdp::logRecordsText(logs) << server->daemon().readFile("xrdp.log");
    EXPECT_EQ(rdpConnectionResizeLogCount(logs, "enabling RDP resize"), 1u);
    EXPECT_TRUE(session.rdp->isViewResizeable());
    EXPECT_TRUE(session.rdp->settingsCopy()->boolForKey(YStr("isViewResizeable").get()));
    ASSERT_TRUE(session.recorder->waitFor("size 1280x800", kRDPConnectionResizeBound))
        << session.recorder->all() << server->daemon().readFile("xrdp.log");
    EXPECT_EQ(rdpConnectionResizeLogCount(logs, "sending dcml 1280:800 scale: desktop 0, device 0."), 1u);
    {
        std::lock_guard<YMutexInline> lock(session.connection->sessionMutex());
        YSmartPtr<rdpGdi> gdi = session.rdp->gdi();
        ASSERT_NE(gdi, nullptr);
        EXPECT_EQ(gdi->width, 1280);
        EXPECT_EQ(gdi->height, 800);
    }

    // The first frame is answered, so that the session goes on reading what the server sends.
    ASSERT_TRUE(session.recorder->waitFor("validated", kRDPConnectionResizeBound))
        << session.recorder->all() << halvane::test::rdp::logRecordsText(logs) << server->daemon().readFile("xrdp.log")
        << server->daemon().output();
    session.connection->continueWithInit();

    // The X display took that size, and the screen shows its root window as xwd reads it.
    const std::string dimensions = server->onDisplay("xdpyinfo | grep dimensions:");
    EXPECT_NE(dimensions.find(" 1280x800 pixels"), std::string::npos) << dimensions;
    const halvane::test::RGBImage truth = server->screenshot();
    ASSERT_EQ(truth.width, 1280);
    ASSERT_EQ(truth.height, 800);
    long differ = 0;
    EXPECT_TRUE(halvane::test::rdp::framebufferBecomes(session, truth, kRDPConnectionResizeBound, &differ))
        << differ << " pixels differ";

    // The same size again sends nothing. Two passes of the session loop after the proposal (each
    // hands a queued pointer move to the input module before it looks at a requested resize)
    // show that it has been looked at.
    std::atomic<int> moves{0};
    std::mutex movesMutex;
    std::condition_variable movesChanged;
    session.rdp->setInputObserver([&](const char*, uint16_t, uint16_t, uint16_t) {
        std::lock_guard<std::mutex> lock(movesMutex);
        ++moves;
        movesChanged.notify_all();
    });
    session.rdp->setProposedSize(1280, 800);
    for (int pass = 1; pass <= 2; ++pass) {
        ASSERT_EQ(session.connection->sendPointerEvent(0, 10 + pass, 10, false), 0);
        std::unique_lock<std::mutex> lock(movesMutex);
        ASSERT_TRUE(movesChanged.wait_for(lock, std::chrono::duration<double>(kRDPConnectionResizeBound),
                                          [&] { return moves >= pass; }));
    }
    session.rdp->setInputObserver({});
    size_t layouts = 0;
    for (const auto& record : logs.records()) layouts += record.message.rfind("sending dcml", 0) == 0;
    EXPECT_EQ(layouts, 1u);
}

} // namespace
