// The multi-window viewer on Qt under Xvfb with openbox: two remote windows over one desktop
// framebuffer become two borderless windows showing their own parts of it, stacked as the remote
// z-order says (read from the window manager's client stacking list).

#include "Client/Desktop/Sources/Models/UI/HVUIBackend.h"
#include "Client/Desktop/Sources/Models/UI/HVUIWindow.h"
#include "Client/Desktop/Sources/Models/UI/HVStatusItem.h"
#include "Client/Desktop/Sources/Qt/HVQtBackend.h"
#include "Client/Desktop/Sources/Qt/HVQtStatusItemPeer.h"
#include "Client/Desktop/Sources/Qt/TestHarness/HVQtTestHarness.h"
#include "Client/Desktop/Sources/Qt/X11/HVQtX11WindowManager.h"
#include "Client/Desktop/Sources/Qt/X11/Viewer/HVViewerWindowQtFixture.h"
#include "Client/Desktop/Sources/Windows/Viewer/HVCocoaMultiWindowController.h"
#include "Client/Desktop/Sources/Windows/Viewer/HVCocoaMultiWindowNotifyIcon.h"
#include "Client/Desktop/Sources/Windows/Viewer/HVCocoaMultiWindowRendererView.h"
#include "Client/Desktop/Sources/Windows/Viewer/HVCocoaMultiWindowViewer.h"
#include "Client/Desktop/Sources/Windows/Viewer/MultiWindowTestSupport.h"
#include "Engine/RemoteConnection/HVRemoteConnectionInfo.h"
#include "Engine/RemoteConnection/Windows/HVNotifyIcon.h"
#include "Engine/RemoteConnection/Windows/HVWindow.h"
#include "Engine/ServerList/RFBServerSettings.h"
#include "RizuDuvadudova/YStringShortcuts.h"
#include "Tests/Support/ExternalTool.h"
#include "Tests/Support/FakeClock.h"
#include "Tests/Support/ScreenshotFolder.h"
#include "Tests/Support/TestHome.h"

#include <QIcon>
#include <QImage>
#include <QSystemTrayIcon>
#include <QWidget>

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace {

using halvane::test::ViewerQtDesktop;

// The tests play the remote side through a fake session and delegate and read the result back from
// the X server. Frames follow the test clock, so a condition that needs drawing is awaited with
// stepUntil(), while processQtUntil() alone is enough where only queued events have to run.
class MultiWindowViewerQt : public testing::Test {
protected:
    void SetUp() override
    {
        halvane::test::qtX11Display(kScreenWidth, kScreenHeight);
        HALVANE_REQUIRE_QT_X11_WINDOW_MANAGER("import", "xprop");
        // Mesa reads both variables from the environment, so they are set before the viewer can
        // create a GL context.
        setenv("LIBGL_ALWAYS_SOFTWARE", "1", 1);
        setenv("MESA_SHADER_CACHE_DISABLE", "true", 1);
        halvane::test::testHome();
        clock = std::make_unique<halvane::test::FakeClock>();
        delegate->entry = RFBServerSettings::settingsWithType(YStr("connectionTypeRDP"), YStr("Apps"), YStr("192.0.2.10"));
        delegate->session = YMake<halvane::test::ViewerWindowFakeSession>();
        delegate->info = YMake<HVRemoteConnectionInfo>(delegate->session.get(), [] { return 100.0; });
        session()->makeDesktop(desktop.width, desktop.height);
        {
            // The inner block ends the lock before the viewer is created, so the viewer never
            // starts while this thread still holds the framebuffer. Drawing, marking dirty and
            // marking complete happen under one lock and are seen together.
            std::lock_guard<YMutexInline> lock(session()->desktop->lock());
            desktop.draw(session()->desktop.get());
            session()->desktop->addDirtyRect({0, 0, desktop.width, desktop.height});
            session()->desktop->setComplete(true);
        }
        viewer = HVCocoaMultiWindowViewer::create(delegate.get());
        viewer->initViewer(false);
        viewer->activate();
    }
    void TearDown() override
    {
        // TearDown also runs when SetUp stopped at a missing tool, and then there is no viewer
        // yet.
        if (viewer) viewer->cleanup();
        viewer = nullptr;
        // Events left in the queue run after the viewer is released but before the clock and the
        // shared backend go away.
        halvane::test::processQtPending();
        clock = nullptr;
        HVUIBackend::setShared(nullptr);
    }
    // Not the same object as delegate->session, which SetUp makes for the connection info: this
    // one holds the framebuffer and raises the window and icon events.
    halvane::test::MultiWindowFakeSession* session() const { return delegate->windows.get(); }
    // Announces the window as the session would and waits for the viewer to make its controller.
    // Running out of time is not reported here, so callers check window(id) before using it.
    YSmartPtr<HVWindow> create(int32_t id, YIntRect frame)
    {
        YSmartPtr<HVWindow> window = session()->window(id, frame);
        session()->raise(session()->onWindowCreated, window.get());
        halvane::test::processQtUntil([&] { return viewer->controllerForWindowId(id) != nullptr; }, 20.0);
        return window;
    }
    HVUIWindow* window(int32_t id) const
    {
        HVCocoaMultiWindowController* controller = viewer->controllerForWindowId(id);
        return controller ? controller->window() : nullptr;
    }
    // Needs an existing window, since window(id) is used without a null check. winId() makes Qt
    // create the native window if there is none yet.
    uint64_t xWindow(int32_t id) const { return uint64_t(HVQtBackend::widgetOf(window(id))->winId()); }
    // Display refreshes of the test clock until the condition holds, 60 s at most.
    bool stepUntil(const std::function<bool()>& condition)
    {
        // The deadline is in real time: the test clock moves only when this loop moves it and
        // could not end a wait that hangs.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (!condition()) {
            if (std::chrono::steady_clock::now() > deadline) return false;
            clock->advanceSeconds(HVCocoaMultiWindowViewer::kFrameInterval);
            // A condition that is never true makes this a plain 0.02 s of event processing. With
            // one frame interval per round, 60 s allow at most about 3000 rounds, fewer when the
            // condition itself takes a screenshot.
            halvane::test::processQtUntil([] { return false; }, 0.02);
        }
        return true;
    }
    // The window manager's stacking list, bottom first.
    std::vector<uint64_t> stacking() const
    {
        std::string out;
        halvane::test::qtX11Display()->run("xprop -root _NET_CLIENT_LIST_STACKING", 10, &out);
        std::vector<uint64_t> ids;
        // Each id is read from its "0x" up to the first character that is not a hex digit, and the
        // search resumes behind the prefix: "0x1c, 0x2a" gives 28 and 42. Output without ids gives
        // an empty list.
        for (size_t at = out.find("0x"); at != std::string::npos; at = out.find("0x", at + 2))
            ids.push_back(std::stoull(out.substr(at), nullptr, 16));
        return ids;
    }
    // The remote windows' order in the stacking list, bottom first.
    std::vector<int32_t> remoteStacking(std::initializer_list<int32_t> ids) const
    {
        // The order comes from the window manager and not from ids, and windows of other programs
        // are dropped. A remote window that is not listed is left out, so comparing with a full
        // list also proves that each one is there.
        std::vector<int32_t> order;
        for (uint64_t shown : stacking())
            for (int32_t id : ids)
                if (window(id) && shown == xWindow(id)) order.push_back(id);
        return order;
    }
    // The window's picture shows the desktop picture's colour at a few of its remote points.
    bool showsItsPart(int32_t id, YIntRect remote, const std::string& name)
    {
        // A failed import gives a null image of width 0, which the size check rejects before a
        // pixel is read.
        QImage shot = halvane::test::viewerQtImport(xWindow(id), name);
        if (shot.width() != remote.width || shot.height() != remote.height) return false;
        // For a 300 by 200 window the points are (75, 50), (150, 100) and (225, 150). They are
        // relative to the window, so the remote origin is added to find the expected colour in the
        // desktop picture.
        for (auto [dx, dy] : {std::pair{remote.width / 4, remote.height / 4}, std::pair{remote.width / 2, remote.height / 2},
                              std::pair{remote.width * 3 / 4, remote.height * 3 / 4}})
            if (!halvane::test::viewerQtNear(shot.pixel(int(dx), int(dy)), desktop.colourAt(remote.x + dx, remote.y + dy)))
                return false;
        return true;
    }

    // The program's one X display, as the viewer window's tests have it.
    static constexpr int kScreenWidth = 1600;
    static constexpr int kScreenHeight = 1200;

    std::unique_ptr<halvane::test::FakeClock> clock;
    // Both the source of the framebuffer's pixels and the reference the screenshots are compared
    // with.
    ViewerQtDesktop desktop{800, 600};
    YSmartPtr<halvane::test::MultiWindowFakeDelegate> delegate = YMake<halvane::test::MultiWindowFakeDelegate>();
    YSmartPtr<HVCocoaMultiWindowViewer> viewer;
};

} // namespace

TEST_F(MultiWindowViewerQt, TwoWindowsShowTheirOwnPartsAndFollowTheZOrder)
{
    // One over the light window with its title bar and checkerboard, one over the red square.
    const YIntRect left{desktop.window().x, desktop.window().y, 300, 200};
    // The three windows differ in size, so the picture of one cannot pass the size check of
    // another.
    const YIntRect right{desktop.red().x - 20, desktop.red().y - 20, 140, 180};
    const YIntRect third{desktop.green().x - 10, desktop.green().y - 10, 120, 120};
    create(3, left);
    create(7, right);
    create(5, third);
    for (int32_t id : {3, 7, 5}) {
        ASSERT_TRUE(window(id)) << id;
        // Either still hidden or already with a flushed frame: a window shown earlier would appear
        // empty.
        EXPECT_TRUE(!window(id)->isVisible() || viewer->controllerForWindowId(id)->rendererView()->flushedFrames() > 0)
            << "on the screen before its first frame: " << id;
    }
    ASSERT_TRUE(stepUntil([&] { return window(3)->isVisible() && window(7)->isVisible() && window(5)->isVisible(); }))
        << "the windows never showed";
    EXPECT_TRUE(stepUntil([&] { return showsItsPart(3, left, "multiwindow-left"); }));
    EXPECT_TRUE(stepUntil([&] { return showsItsPart(7, right, "multiwindow-right"); }));
    EXPECT_TRUE(stepUntil([&] { return showsItsPart(5, third, "multiwindow-third"); }));
    // Borderless windows where the remote ones are, over the (black) desktop background.
    std::string out;
    // A picture for people to look at; its result is not checked.
    halvane::test::qtX11Display()->run("import -window root png:'" + halvane::test::screenshotFolder() +
                                           "/multiwindow-desktop.png'",
                                       20, &out);

    // The list given here is front first and the stacking list bottom first, so {3, 7, 5} is
    // expected back as {5, 7, 3}. The second call below reorders the same windows, so a single
    // lucky order is not enough.
    session()->raiseZOrder({3, 7, 5}, 7);
    EXPECT_TRUE(stepUntil([&] { return remoteStacking({3, 7, 5}) == std::vector<int32_t>{5, 7, 3}; }))
        << "stacking " << remoteStacking({3, 7, 5}).size();
    session()->raiseZOrder({5, 3, 7}, 5);
    EXPECT_TRUE(stepUntil([&] { return remoteStacking({3, 7, 5}) == std::vector<int32_t>{7, 3, 5}; }));
}

// Remote notification icons as tray icons of the desktop's notification area (trayer here): a
// 32 by 32 picture shows at 16 by 16, and the tray's clicks reach the remote icon.
TEST_F(MultiWindowViewerQt, NotifyIconsShowInTheTray)
{
    HALVANE_REQUIRE_TOOL("trayer");
    // Static, so a repeated run in the same process does not start a second trayer: a screen's
    // notification area has one owner at a time.
    static const bool trayStarted = halvane::test::qtX11Display()->spawn(
        {"trayer", "--edge", "top", "--align", "right", "--widthtype", "request", "--height", "24", "--transparent",
         "false", "--tint", "0x404040", "--SetDockType", "true"});
    ASSERT_TRUE(trayStarted);
    // The icons are added only once the tray is there to take them.
    ASSERT_TRUE(halvane::test::processQtUntil([] { return QSystemTrayIcon::isSystemTrayAvailable(); }, 20.0))
        << "trayer took no notification area";
    YSmartPtr<HVNotifyIcon> blue = HVNotifyIcon::create(3, 11);
    blue->setImage(halvane::test::solidBitmap(32, 32, 0xffd07020).get());
    YSmartPtr<HVNotifyIcon> red = HVNotifyIcon::create(3, 12);
    red->setImage(halvane::test::solidBitmap(16, 16, 0xff3030d6).get());
    // The pictures are set before the icons are announced, so the viewer finds them on the first
    // event.
    session()->raise(session()->onNotifyIconAdded, blue.get());
    session()->raise(session()->onNotifyIconAdded, red.get());
    ASSERT_TRUE(halvane::test::processQtUntil([&] { return viewer->notifyIconCount() == 2; }, 20.0));

    HVStatusItem* item = viewer->notifyIcon(11)->statusItem();
    ASSERT_TRUE(item && item->image());
    EXPECT_EQ(item->image()->size().width, 16.0);
    auto* peer = dynamic_cast<HVQtStatusItemPeer*>(item->peer());
    ASSERT_NE(peer, nullptr);
    QSystemTrayIcon* tray = peer->trayIcon();
    EXPECT_TRUE(tray->isVisible());
    EXPECT_FALSE(tray->icon().isNull());
    // Emitting Qt's own signal stands in for the mouse: Trigger arrives as "icon 11 0" and Context
    // as "icon 11 1". The whole call list is compared, so an additional call would fail too.
    emit tray->activated(QSystemTrayIcon::Trigger);
    emit tray->activated(QSystemTrayIcon::Context);
    EXPECT_EQ(session()->calls, (std::vector<std::string>{"icon 11 0", "icon 11 1"}));
    ASSERT_EQ(delegate->pointer.size(), 2u);
    // rfind() from position 0 matches only at the start, so this asks for the prefix "0 ".
    EXPECT_EQ(delegate->pointer[0].rfind("0 ", 0), 0u) << delegate->pointer[0];

    // Gives trayer a second to draw the icons before the picture is taken.
    halvane::test::processQtUntil([] { return false; }, 1.0);
    std::string out;
    // The crop ends at the right edge of the screen, 1360 + 240 = 1600, where trayer is aligned.
    halvane::test::qtX11Display()->run("import -window root -crop 240x40+1360+0 png:'" +
                                           halvane::test::screenshotFolder() + "/multiwindow-tray-icons.png'",
                                       20, &out);
}

// A window with resize margins: the local window includes them, the remote window's own pixels
// sit inside them, and the margins are drawn transparent.
TEST_F(MultiWindowViewerQt, AWindowWithInsetsDrawsItsMarginsTransparent)
{
    const YIntRect frame{desktop.red().x, desktop.red().y, desktop.red().width, desktop.red().height};
    YSmartPtr<HVWindow> remote = session()->window(9, frame);
    HVWindowInsets margins;
    margins.left = margins.right = margins.top = margins.bottom = 12;
    // The insets must be in place before the window is announced, which is why create() is not
    // used here.
    remote->setInsets(margins);
    session()->raise(session()->onWindowCreated, remote.get());
    ASSERT_TRUE(halvane::test::processQtUntil([&] { return viewer->controllerForWindowId(9) != nullptr; }, 20.0));
    ASSERT_TRUE(window(9));
    EXPECT_FALSE(window(9)->isOpaque());
    // 12 on the left and 12 on the right make the local window 24 wider than the remote one.
    EXPECT_EQ(window(9)->frame().width, double(frame.width + 24));
    ASSERT_TRUE(stepUntil([&] { return window(9)->isVisible(); })) << "the window never showed";
    QImage shot;
    EXPECT_TRUE(stepUntil([&] {
        // With equal margins the middle of the picture is also the middle of the red square. The
        // width is compared first, so a null image is never asked for a pixel.
        shot = halvane::test::viewerQtImport(xWindow(9), "multiwindow-insets");
        return shot.width() == frame.width + 24 &&
               halvane::test::viewerQtNear(shot.pixel(shot.width() / 2, shot.height() / 2), desktop.red().colour);
    }));
    // The expectation above does not end the test, and a null image has no margin to read.
    if (shot.isNull()) return;
    // The margins show nothing of the remote screen: transparent, or black without a compositor.
    const QRgb margin = shot.pixel(4, shot.height() / 2);
    // Column 4 lies within the 12 pixel margin. The combined channels are zero only if red, green
    // and blue all are.
    EXPECT_TRUE(qAlpha(margin) == 0 || (qRed(margin) | qGreen(margin) | qBlue(margin)) == 0)
        << halvane::test::viewerQtHex(margin);
}
