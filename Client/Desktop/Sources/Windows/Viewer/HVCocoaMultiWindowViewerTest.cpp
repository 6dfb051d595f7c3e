// The multi-window viewer on the fake back end: local windows made and dropped with the remote
// ones, shown after their first frame with their own part of the desktop, stacking, mouse
// buttons, moves and scrolls, the cursor, the tray icons, and the ends of the viewer.

#include "Client/Desktop/Sources/Windows/Viewer/HVCocoaMultiWindowViewer.h"

#include "Client/Desktop/Sources/Models/UI/Fake/HVFakeBackend.h"
#include "Client/Desktop/Sources/Models/UI/Fake/HVFakePeers.h"
#include "Client/Desktop/Sources/Models/UI/HVCursor.h"
#include "Client/Desktop/Sources/Models/UI/HVEvent.h"
#include "Client/Desktop/Sources/Models/UI/HVImage.h"
#include "Client/Desktop/Sources/Models/UI/HVStatusItem.h"
#include "Client/Desktop/Sources/Models/UI/HVUIWindow.h"
#include "Client/Desktop/Sources/Windows/Viewer/HVCocoaMultiWindowController.h"
#include "Client/Desktop/Sources/Windows/Viewer/HVCocoaMultiWindowNotifyIcon.h"
#include "Client/Desktop/Sources/Windows/Viewer/HVCocoaMultiWindowRendererView.h"
#include "Client/Desktop/Sources/Windows/Viewer/MultiWindowTestSupport.h"
#include "Engine/RemoteConnection/HVRemoteConnectionInfo.h"
#include "Engine/RemoteConnection/Windows/HVNotifyIcon.h"
#include "Engine/RemoteConnection/Windows/HVWindow.h"
#include "Engine/ServerList/RFBServerSettings.h"
#include "Engine/ViewerScene/Layers/HVGLRenderer.h"
#include "ZoduDideruz/GLToolkit/YGLContext.h"
#include "ZoduDideruz/GLToolkit/YGLRenderManager.h"
#include "ZoduDideruz/GLToolkit/YGLStateManager.h"
#include "RizuDuvadudova/YStringShortcuts.h"
#include "Tests/Support/GraphicsLeakSuppressions.h"
#include "Tests/Support/RunLoopPump.h"
#include "Tests/Support/TestHome.h"
#include "ZoduDideruz/Bitmap/YBitmap.h"
#include "ZoduDideruz/GLToolkit/OpenGL/GLTestSupport.h"
#include "Tests/Support/ExternalTool.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

using halvane::test::solidBitmap;

constexpr uint32_t kRed = 0xff0000ff;
constexpr uint32_t kBlue = 0xffff0000;
constexpr uint32_t kGreen = 0xff00ff00;

class MultiWindowViewerTest : public testing::Test {
protected:
    void SetUp() override
    {
        halvane::test::testHome();
        halvane::test::prepareMesaEnvironment();
        backend = HVFakeBackend::install();
        // A main screen 1000 x 800; the pointer far off any window.
        backend->setScreens({HVScreen{{0, 0, 1000, 800}, {0, 0, 1000, 800}, 1}});
        backend->setMouseLocation({-500, -500});
        delegate->entry = RFBServerSettings::settingsWithType(YStr("connectionTypeRDP"), YStr("Apps"), YStr("127.0.0.1"));
        delegate->session = YMake<halvane::test::ViewerWindowFakeSession>();
        delegate->info = YMake<HVRemoteConnectionInfo>(delegate->session.get(), [] { return 100.0; });
        session()->makeDesktop(1000, 800);
        viewer = HVCocoaMultiWindowViewer::create(delegate.get());
        viewer->initViewer(false);
        viewer->activate();
    }
    void TearDown() override
    {
        if (viewer) viewer->cleanup();
        viewer = nullptr;
        halvane::test::pumpPending();
        HVUIBackend::setShared(nullptr);
    }
    halvane::test::MultiWindowFakeSession* session() const { return delegate->windows.get(); }
    // A remote window made and its event delivered.
    YSmartPtr<HVWindow> create(int32_t id, YIntRect frame, float scale = 1.0f)
    {
        YSmartPtr<HVWindow> window = session()->window(id, frame, scale);
        session()->raise(session()->onWindowCreated, window.get());
        halvane::test::pumpPending();
        return window;
    }
    HVCocoaMultiWindowController* controller(int32_t id) const { return viewer->controllerForWindowId(id); }
    HVUIWindow* window(int32_t id) const { return controller(id) ? controller(id)->window() : nullptr; }
    HVFakeWindowPeer* peer(int32_t id) const { return dynamic_cast<HVFakeWindowPeer*>(window(id)->peer()); }
    // Frame steps until every window has shown; false (the test skips) without an OpenGL context.
    bool drawUntilShown(std::initializer_list<int32_t> ids)
    {
        for (int32_t id : ids)
            if (!controller(id)->rendererView()->isContextReady()) return false;
        return halvane::test::pumpUntil(
            [&] {
                viewer->renderWindows();
                return std::all_of(ids.begin(), ids.end(), [&](int32_t id) { return window(id)->isVisible(); });
            },
            20.0);
    }
    std::vector<std::string> log() const { return backend->log(); }
    void clearLog() { backend->clearLog(); }

    YSmartPtr<HVFakeBackend> backend;
    YSmartPtr<halvane::test::MultiWindowFakeDelegate> delegate = YMake<halvane::test::MultiWindowFakeDelegate>();
    YSmartPtr<HVCocoaMultiWindowViewer> viewer;
};

#define HALVANE_DRAW_OR_SKIP(...)                                                                                      \
    HALVANE_REQUIRE(drawUntilShown({__VA_ARGS__}), "Mesa made no off-screen OpenGL context here")

std::string text(YRect r)
{
    return std::to_string(int64_t(r.x)) + " " + std::to_string(int64_t(r.y)) + " " + std::to_string(int64_t(r.width)) +
           " " + std::to_string(int64_t(r.height));
}

// The colour the view last drew at a point from its top-left corner, RGBA from the low byte.
uint32_t drawnPixel(HVCocoaMultiWindowRendererView* view, int32_t x, int32_t y)
{
    HVGLRenderer* renderer = view->renderer();
    const int32_t height = int32_t(view->frame().height);
    uint8_t p[4] = {0, 0, 0, 0};
    renderer->renderContext()->lock();
    renderer->renderManager()->stateManager()->readPixels(x, height - 1 - y, 1, 1, p, 0);
    renderer->renderContext()->unlock();
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

} // namespace

TEST_F(MultiWindowViewerTest, IsTheMultiWindowViewerAndFocusesItsSession)
{
    EXPECT_EQ(viewer->className(), HVCocoaMultiWindowViewer::kClassName);
    EXPECT_EQ(viewer->cast(HVCocoaMultiWindowViewer::kClassName), static_cast<void*>(viewer.get()));
    EXPECT_TRUE(YCastPtr<HVViewerWithActions>(viewer.get()));
    EXPECT_EQ(delegate->calls, std::vector<std::string>{"focused"});
    EXPECT_FALSE(viewer->captureScreenshot({0, 0}));
}

// Each remote window gets a borderless window that stays off the screen until its first drawn
// frame and shows its own part of the one desktop framebuffer.
TEST_F(MultiWindowViewerTest, TwoWindowsShowAfterTheirFirstFrameEachWithItsPart)
{
    session()->paint(kRed, {0, 0, 500, 800});
    session()->paint(kBlue, {500, 0, 500, 800});
    session()->paint(kGreen, {100, 50, 300, 100});
    create(3, {100, 50, 300, 200});
    create(7, {600, 300, 200, 150});
    ASSERT_TRUE(window(3) && window(7));
    EXPECT_TRUE(window(3)->isBorderless());
    // The frame steps run from the start: a window on the screen has drawn a frame.
    for (int32_t id : {3, 7})
        EXPECT_TRUE(!window(id)->isVisible() || controller(id)->rendererView()->flushedFrames() > 0) << id;
    EXPECT_EQ(text(window(3)->frame()), "100 550 300 200");
    EXPECT_EQ(text(window(7)->frame()), "600 350 200 150");
    EXPECT_EQ(std::count(delegate->calls.begin(), delegate->calls.end(), "window loaded"), 1);

    HALVANE_DRAW_OR_SKIP(3, 7);

    // What each window drew: its own part of the desktop.
    EXPECT_EQ(drawnPixel(controller(3)->rendererView(), 150, 40), kGreen) << "remote (250, 90)";
    EXPECT_EQ(drawnPixel(controller(3)->rendererView(), 150, 160), kRed) << "remote (250, 210)";
    EXPECT_EQ(drawnPixel(controller(7)->rendererView(), 100, 75), kBlue);
    // Nothing new on the desktop: no window flushes.
    const int64_t flushed = controller(3)->rendererView()->flushedFrames();
    for (int i = 0; i < 3; ++i) viewer->renderWindows();
    EXPECT_EQ(controller(3)->rendererView()->flushedFrames(), flushed);
}

// A frame with nothing on the desktop's pixels is no window; moves wait for a pixel's size.
TEST_F(MultiWindowViewerTest, AnEmptyFrameMakesNoWindowUntilAMoveGivesItPixels)
{
    YSmartPtr<HVWindow> remote = create(4, {1200, 10, 300, 200});
    ASSERT_TRUE(controller(4));
    EXPECT_FALSE(window(4));
    remote->setFrame({100, 100, 0, 50});
    session()->raise(session()->onWindowFrameChanged, remote.get());
    halvane::test::pumpPending();
    EXPECT_FALSE(window(4));
    remote->setFrame({100, 100, 40, 30});
    session()->raise(session()->onWindowFrameChanged, remote.get());
    halvane::test::pumpPending();
    ASSERT_TRUE(window(4));
    EXPECT_EQ(text(window(4)->frame()), "100 670 40 30");
}

TEST_F(MultiWindowViewerTest, AMoveTakesEffectBeforeTheFirstFrameAtTheNewSize)
{
    session()->paint(kRed, {0, 0, 1000, 800});
    YSmartPtr<HVWindow> remote = create(3, {100, 50, 300, 200});
    remote->setFrame({200, 100, 400, 300});
    session()->raise(session()->onWindowFrameChanged, remote.get());
    halvane::test::pumpPending();
    // The scene has no content yet: the new frame waits for it, and comes before the window shows.
    HALVANE_DRAW_OR_SKIP(3);
    EXPECT_EQ(text(window(3)->frame()), "200 400 400 300");
    EXPECT_EQ(text(controller(3)->rendererView()->frame()), "0 0 400 300");
    EXPECT_EQ(drawnPixel(controller(3)->rendererView(), 390, 290), kRed);
}

// The z-order [3, 7, 5] with 7 active: 5 forward, then 7 key, then 3 in front; a minimised window
// stays minimised, and the activations the sync causes are not the user's.
TEST_F(MultiWindowViewerTest, StackingFollowsTheRemoteZOrder)
{
    session()->paint(kRed, {0, 0, 1000, 800});
    create(3, {10, 10, 100, 100});
    create(7, {200, 10, 100, 100});
    create(5, {400, 10, 100, 100});
    create(9, {600, 10, 100, 100});
    HALVANE_DRAW_OR_SKIP(3, 7, 5, 9);
    halvane::test::pumpPending();
    window(9)->userMiniaturizeChanged(true);
    clearLog();
    session()->raiseZOrder({3, 9, 7, 5, 42}, 7);
    halvane::test::pumpPending();
    EXPECT_EQ(log(), (std::vector<std::string>{"front window 5", "show window 7", "front window 3"}));

    // The toolkit reports the key window the sync made: no activation goes to the session.
    session()->calls.clear();
    window(7)->userKeyChanged(true);
    EXPECT_EQ(session()->calls, std::vector<std::string>{});
    // The user's own activation goes to it; the first after creation re-sorts nothing.
    clearLog();
    window(5)->userKeyChanged(true);
    EXPECT_EQ(session()->calls, std::vector<std::string>{"activate 5 1"});
    halvane::test::pumpPending();
    EXPECT_EQ(log(), std::vector<std::string>{});
    // A later one re-sorts the windows shortly after.
    window(5)->userKeyChanged(true);
    EXPECT_TRUE(halvane::test::pumpUntil([&] { return !log().empty(); }, 20.0));
    EXPECT_EQ(log().front(), "front window 5");
    // A press over a window is the user's too: its activation is not sent again.
    session()->calls.clear();
    controller(3)->handleMouseEvent(kHVEventLeftMouseDown);
    window(3)->userKeyChanged(true);
    EXPECT_EQ(session()->calls, std::vector<std::string>{});
}

TEST_F(MultiWindowViewerTest, MouseButtonsStayWithTheWindowOfThePress)
{
    create(3, {100, 100, 200, 100}, 2.0f);
    ASSERT_TRUE(window(3));
    const int64_t number = window(3)->windowNumber();
    backend->setMouseLocation({60, 740});
    EXPECT_EQ(controller(3)->handleMouseEvent(kHVEventLeftMouseDown), number);
    backend->setMouseLocation({900, 100});
    EXPECT_EQ(controller(3)->handleMouseEvent(kHVEventLeftMouseDragged), number);
    EXPECT_EQ(controller(3)->handleMouseEvent(kHVEventLeftMouseUp), -1);
    EXPECT_EQ(controller(3)->handleMouseEvent(kHVEventMouseMoved), -1);
    EXPECT_EQ(controller(3)->handleMouseEvent(kHVEventOtherMouseDown), -1);
    controller(3)->handleMouseEvent(kHVEventLeftMouseDown);
    controller(3)->handleMouseEvent(kHVEventRightMouseDown);
    controller(3)->handleMouseEvent(kHVEventRightMouseUp);
    EXPECT_EQ(delegate->pointer, (std::vector<std::string>{"1 120 120 forced", "1 1800 1400 forced",
                                                           "0 1800 1400 forced", "2 1800 1400 forced",
                                                           "3 1800 1400 forced", "7 1800 1400 forced",
                                                           "3 1800 1400 forced"}));
}

// Moves and scrolls come from the view in remote pixels; its button presses send nothing.
TEST_F(MultiWindowViewerTest, TheViewSendsMovesAndScrollsButNoButtons)
{
    create(3, {100, 100, 200, 100}, 2.0f);
    HVCocoaMultiWindowRendererView* view = controller(3)->rendererView();
    ASSERT_TRUE(view);
    HVEvent event;
    event.locationInWindow = {10.7, 20.2};
    view->mouseDown(event);
    view->rightMouseDown(event);
    view->otherMouseUp(event);
    EXPECT_EQ(delegate->pointer, std::vector<std::string>{});
    // The window's origin is (50, 700): X = trunc(60.7), Y = trunc(800 - 720.2) = 79.
    view->mouseMoved(event);
    EXPECT_EQ(delegate->pointer, std::vector<std::string>{"0 120 158 forced"});

    event.hasPreciseScrollingDeltas = true;
    event.scrollingDeltaX = 0.000001;
    event.scrollingDeltaY = 0.000001;
    view->scrollWheel(event);
    EXPECT_EQ(delegate->scrolls, std::vector<std::string>{});
    event.hasPreciseScrollingDeltas = false;
    event.lineDeltaX = 0;
    event.lineDeltaY = 1;
    view->scrollWheel(event);
    EXPECT_EQ(delegate->scrolls, std::vector<std::string>{"120 158 0.000000 10.000000"});
}

TEST_F(MultiWindowViewerTest, TheCursorFollowsTheWindowScale)
{
    session()->raiseCursorImage(solidBitmap(32, 32, kRed).get(), 10, 11);
    halvane::test::pumpPending();
    ASSERT_TRUE(viewer->cursor());
    EXPECT_EQ(viewer->cursor()->pixelWidth(), 32);
    EXPECT_EQ(viewer->cursor()->hotSpot().x, 10.0);
    EXPECT_EQ(viewer->cursor()->hotSpot().y, 11.0);

    session()->paint(kRed, {0, 0, 1000, 800});
    create(3, {100, 100, 200, 100}, 2.0f);
    EXPECT_EQ(controller(3)->rendererView()->cursor(), viewer->cursor()) << "a new window takes the cursor";
    session()->raiseCursorImage(solidBitmap(32, 32, kRed).get(), 10, 11);
    halvane::test::pumpPending();
    HVCursor* cursor = viewer->cursor();
    EXPECT_EQ(cursor->pixelWidth(), 16);
    EXPECT_EQ(cursor->pixelHeight(), 16);
    EXPECT_EQ(cursor->hotSpot().x, 5.0);
    EXPECT_EQ(cursor->hotSpot().y, 5.5);
    // Kept by the view but not shown while the pointer is outside its window.
    EXPECT_EQ(controller(3)->rendererView()->cursor(), cursor);
    EXPECT_NE(backend->shownCursor(), cursor);
    HALVANE_DRAW_OR_SKIP(3);
    backend->setMouseLocation({60, 710});
    viewer->applyCursorIfMouseOverWindow();
    EXPECT_EQ(backend->shownCursor(), cursor);
}

// Remote notification icons as tray icons of 16 by 16 points; a click moves the remote pointer and
// clicks the remote icon with the same button.
TEST_F(MultiWindowViewerTest, NotifyIconsBecomeTrayIcons)
{
    YSmartPtr<HVNotifyIcon> icon = HVNotifyIcon::create(3, 11);
    icon->setImage(solidBitmap(32, 32, kBlue).get());
    session()->raise(session()->onNotifyIconAdded, icon.get());
    halvane::test::pumpPending();
    ASSERT_EQ(backend->statusItems().size(), 1u);
    HVStatusItem* item = backend->statusItems()[0]->item;
    ASSERT_TRUE(item->image());
    EXPECT_EQ(item->image()->size().width, 16.0);
    EXPECT_EQ(item->image()->size().height, 16.0);

    backend->setMouseLocation({900, 790});
    item->userClicked(false);
    item->userClicked(true);
    EXPECT_EQ(delegate->pointer, (std::vector<std::string>{"0 900 10 forced", "0 900 10 forced"}));
    EXPECT_EQ(session()->calls, (std::vector<std::string>{"icon 11 0", "icon 11 1"}));

    // Without a picture the tray icon goes; a later picture makes a new one.
    icon->setImage(nullptr);
    session()->raise(session()->onNotifyIconChanged, icon.get());
    halvane::test::pumpPending();
    EXPECT_TRUE(backend->statusItems().empty());
    icon->setImage(solidBitmap(16, 16, kRed).get());
    session()->raise(session()->onNotifyIconChanged, icon.get());
    halvane::test::pumpPending();
    ASSERT_EQ(backend->statusItems().size(), 1u);

    // The same id again keeps the second; changes of icons never added do nothing.
    YSmartPtr<HVNotifyIcon> again = HVNotifyIcon::create(3, 11);
    again->setImage(solidBitmap(32, 32, kRed).get());
    session()->raise(session()->onNotifyIconAdded, again.get());
    YSmartPtr<HVNotifyIcon> stranger = HVNotifyIcon::create(3, 99);
    session()->raise(session()->onNotifyIconChanged, stranger.get());
    session()->raise(session()->onNotifyIconRemoved, stranger.get());
    halvane::test::pumpPending();
    ASSERT_EQ(backend->statusItems().size(), 1u);
    EXPECT_EQ(viewer->notifyIcon(11)->notifyIcon(), again.get());
    session()->raise(session()->onNotifyIconRemoved, again.get());
    halvane::test::pumpPending();
    EXPECT_TRUE(backend->statusItems().empty());
}

TEST_F(MultiWindowViewerTest, TheEndsOfTheViewer)
{
    session()->paint(kRed, {0, 0, 1000, 800});
    YSmartPtr<HVWindow> remote = create(3, {10, 10, 100, 100});
    session()->raise(session()->onWindowDestroyed, remote.get());
    halvane::test::pumpPending();
    EXPECT_TRUE(viewer->controllers().empty());
    viewer->renderWindows();

    // The end of monitoring closes the viewer, once.
    session()->raise(session()->onMonitoringEnded);
    halvane::test::pumpPending();
    EXPECT_EQ(delegate->closes, 1);
    EXPECT_FALSE(viewer->isFrameTimerRunning());

    // After cleanup nothing changes.
    viewer->cleanup();
    create(5, {10, 10, 100, 100});
    session()->raiseZOrder({5}, 5);
    halvane::test::pumpPending();
    EXPECT_TRUE(viewer->controllers().empty());
    viewer->sendNotifyIconAction(HVNotifyIcon::create(1, 1).get(), 0);
    EXPECT_EQ(session()->calls, std::vector<std::string>{});
}
