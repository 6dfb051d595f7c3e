// The multi-window viewer on Qt under Xvfb with openbox: two remote windows over one desktop
// framebuffer become two borderless windows showing their own parts of it, stacked as the remote
// z-order says (read from the window manager's client stacking list).

#include "Client/Desktop/Sources/UI/HVUIBackend.h"
#include "Client/Desktop/Sources/UI/HVUIWindow.h"
#include "Client/Desktop/Sources/UI/Qt/HVQtBackend.h"
#include "Client/Desktop/Sources/UI/Qt/HVQtTestHarness.h"
#include "Client/Desktop/Sources/UI/Qt/X11/HVQtX11WindowManager.h"
#include "Client/Desktop/Sources/UI/Qt/X11/Viewer/HVViewerWindowQtFixture.h"
#include "Client/Desktop/Sources/Viewer/Window/HVCocoaMultiWindowController.h"
#include "Client/Desktop/Sources/Viewer/Window/HVCocoaMultiWindowRendererView.h"
#include "Client/Desktop/Sources/Viewer/Window/HVCocoaMultiWindowViewer.h"
#include "Client/Desktop/Sources/Viewer/Window/MultiWindowTestSupport.h"
#include "Engine/RemoteConnection/HVRemoteConnectionInfo.h"
#include "Engine/RemoteConnection/Windows/HVWindow.h"
#include "Engine/ServerList/RFBServerSettings.h"
#include "RizuDuvadudova/YStringShortcuts.h"
#include "Tests/Support/FakeClock.h"
#include "Tests/Support/ScreenshotFolder.h"
#include "Tests/Support/TestHome.h"

#include <QImage>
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

// Each test drives a real viewer over a fake session: SetUp draws the desktop and starts the
// viewer, create() announces a remote window as the session would, and stepUntil() moves the test
// clock so that frames come. The checks ask the X server, through import and xprop, and not the
// viewer itself.
class MultiWindowViewerQt : public testing::Test {
protected:
    void SetUp() override
    {
        // The first call in the program fixes the screen's size; later calls, with or without a
        // size, get the same display. So the size is asked here, before anything that calls it
        // with the 800 x 600 default.
        halvane::test::qtX11Display(kScreenWidth, kScreenHeight);
        HALVANE_REQUIRE_QT_X11_WINDOW_MANAGER("import", "xprop");
        // Mesa is to render on the CPU and keep no shader cache on disk; both are set before the
        // viewer is made.
        setenv("LIBGL_ALWAYS_SOFTWARE", "1", 1);
        setenv("MESA_SHADER_CACHE_DISABLE", "true", 1);
        halvane::test::testHome();
        // The clock is there before the viewer and is dropped after it in TearDown, so it covers
        // the viewer's whole life.
        clock = std::make_unique<halvane::test::FakeClock>();
        delegate->entry = RFBServerSettings::settingsWithType(YStr("connectionTypeRDP"), YStr("Apps"), YStr("192.0.2.10"));
        delegate->session = YMake<halvane::test::ViewerWindowFakeSession>();
        delegate->info = YMake<HVRemoteConnectionInfo>(delegate->session.get(), [] { return 100.0; });
        session()->makeDesktop(desktop.width, desktop.height);
        {
            // The picture, its dirty rectangle and the complete flag are set under one hold of the
            // framebuffer's lock, so a reader that takes the lock sees all of them or none.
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
        // TearDown also runs when SetUp was skipped or failed before it made the viewer, hence the
        // test for null.
        if (viewer) viewer->cleanup();
        viewer = nullptr;
        // Events left in Qt's queue by the viewer's end are handled while the clock and the shared
        // backend still exist; both go only after this.
        halvane::test::processQtPending();
        clock = nullptr;
        HVUIBackend::setShared(nullptr);
    }
    // The fake session that holds the remote windows and the desktop, distinct from
    // delegate->session, over which the connection info is made.
    halvane::test::MultiWindowFakeSession* session() const { return delegate->windows.get(); }
    // Waits up to 20 seconds for the viewer's controller but does not report a timeout; the caller
    // finds out by window(id) being null. The test clock stands still here.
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
    // Needs an existing window for the id: remoteStacking() checks that first, and the test
    // asserts it after creating the windows.
    uint64_t xWindow(int32_t id) const { return uint64_t(HVQtBackend::widgetOf(window(id))->winId()); }
    // Display refreshes of the test clock until the condition holds, 60 s at most.
    bool stepUntil(const std::function<bool()>& condition)
    {
        // The limit is in real time, as the test clock moves only by the steps below. It is
        // checked between steps, so a slow condition can overrun it.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (!condition()) {
            if (std::chrono::steady_clock::now() > deadline) return false;
            clock->advanceSeconds(HVCocoaMultiWindowViewer::kFrameInterval);
            // The condition is never true, so Qt gets the full 20 ms of real time to handle what
            // the clock step set off.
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
        // From "0x1400003, 0x1600007" this takes two ids: the number ends at the comma, and the
        // search goes on behind the prefix just found. Text without an id gives an empty list.
        for (size_t at = out.find("0x"); at != std::string::npos; at = out.find("0x", at + 2))
            ids.push_back(std::stoull(out.substr(at), nullptr, 16));
        return ids;
    }
    // The remote windows' order in the stacking list, bottom first.
    std::vector<int32_t> remoteStacking(std::initializer_list<int32_t> ids) const
    {
        // The order comes from the stacking list, not from the ids passed in. An id without a
        // window, or not in the list, is left out, so the result is then shorter and equals no
        // full order.
        std::vector<int32_t> order;
        for (uint64_t shown : stacking())
            for (int32_t id : ids)
                if (window(id) && shown == xWindow(id)) order.push_back(id);
        return order;
    }
    // The window's picture shows the desktop picture's colour at a few of its remote points.
    bool showsItsPart(int32_t id, YIntRect remote, const std::string& name)
    {
        QImage shot = halvane::test::viewerQtImport(xWindow(id), name);
        // The sizes must match exactly, so a title bar, a border or scaling fails here, as does an
        // empty picture.
        if (shot.width() != remote.width || shot.height() != remote.height) return false;
        // For a 300 x 200 window the points are (75, 50), (150, 100) and (225, 150); the remote
        // origin is added to find the same points on the desktop.
        for (auto [dx, dy] : {std::pair{remote.width / 4, remote.height / 4}, std::pair{remote.width / 2, remote.height / 2},
                              std::pair{remote.width * 3 / 4, remote.height * 3 / 4}})
            if (!halvane::test::viewerQtNear(shot.pixel(int(dx), int(dy)), desktop.colourAt(remote.x + dx, remote.y + dy)))
                return false;
        return true;
    }

    static constexpr int kScreenWidth = 1024;
    static constexpr int kScreenHeight = 768;

    std::unique_ptr<halvane::test::FakeClock> clock;
    ViewerQtDesktop desktop{800, 600};
    // The fixture holds the delegate until after TearDown has released the viewer that was given a
    // pointer to it.
    YSmartPtr<halvane::test::MultiWindowFakeDelegate> delegate = YMake<halvane::test::MultiWindowFakeDelegate>();
    YSmartPtr<HVCocoaMultiWindowViewer> viewer;
};

} // namespace

TEST_F(MultiWindowViewerQt, TwoWindowsShowTheirOwnPartsAndFollowTheZOrder)
{
    // One over the light window with its title bar and checkerboard, one over the red square.
    const YIntRect left{desktop.window().x, desktop.window().y, 300, 200};
    const YIntRect right{desktop.red().x - 20, desktop.red().y - 20, 140, 180};
    const YIntRect third{desktop.green().x - 10, desktop.green().y - 10, 120, 120};
    create(3, left);
    create(7, right);
    create(5, third);
    for (int32_t id : {3, 7, 5}) {
        ASSERT_TRUE(window(id)) << id;
        // A window that is still hidden passes; one already visible must have flushed a frame, or
        // the user would see it empty.
        EXPECT_TRUE(!window(id)->isVisible() || viewer->controllerForWindowId(id)->rendererView()->flushedFrames() > 0)
            << "on the screen before its first frame: " << id;
    }
    // Fatal on failure, because the pictures below are taken from windows on the screen.
    ASSERT_TRUE(stepUntil([&] { return window(3)->isVisible() && window(7)->isVisible() && window(5)->isVisible(); }))
        << "the windows never showed";
    // Each try imports a new picture, so a frame that comes late is still accepted.
    EXPECT_TRUE(stepUntil([&] { return showsItsPart(3, left, "multiwindow-left"); }));
    EXPECT_TRUE(stepUntil([&] { return showsItsPart(7, right, "multiwindow-right"); }));
    // Borderless: the X window is just the remote window's size.
    std::string out;
    // A picture of the whole screen for a person to look at; its result is not checked.
    halvane::test::qtX11Display()->run("import -window root png:'" + halvane::test::screenshotFolder() +
                                           "/multiwindow-desktop.png'",
                                       20, &out);

    // The z-order is given front first and the stacking is read bottom first, so 3, 7, 5 must come
    // back as 5, 7, 3.
    session()->raiseZOrder({3, 7, 5}, 7);
    EXPECT_TRUE(stepUntil([&] { return remoteStacking({3, 7, 5}) == std::vector<int32_t>{5, 7, 3}; }))
        << "stacking " << remoteStacking({3, 7, 5}).size();
    // This takes 5 from the bottom to the top, so the stacking left by the first order cannot pass
    // for the new one.
    session()->raiseZOrder({5, 3, 7}, 5);
    EXPECT_TRUE(stepUntil([&] { return remoteStacking({3, 7, 5}) == std::vector<int32_t>{7, 3, 5}; }));
}
