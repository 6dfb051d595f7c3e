// The viewer window on the fake back end, drawn by the real renderer on Mesa's off-screen
// context: placement from the stored window state, the renderer choice and its failure, the
// geometry that follows the framebuffer, the zoom controls, notifiers, the cursor, minimising,
// closing with a transfer under way, idle frames and events after cleanup.

#include "Client/Desktop/Sources/Windows/Viewer/HVCocoaViewer.h"

#include "Client/Desktop/Sources/Models/UI/Fake/HVFakeBackend.h"
#include "Client/Desktop/Sources/Models/UI/Fake/HVFakeUser.h"
#include "Client/Desktop/Sources/Models/UI/HVCursor.h"
#include "Client/Desktop/Sources/Models/UI/HVImage.h"
#include "Client/Desktop/Sources/Models/UI/HVMenu.h"
#include "Client/Desktop/Sources/Models/UI/HVSegmentedControl.h"
#include "Client/Desktop/Sources/Models/UI/HVToolbar.h"
#include "Client/Desktop/Sources/Models/UI/HVUIWindow.h"
#include "Client/Desktop/Sources/Models/Viewer/HVViewerActionsModel.h"
#include "Client/Desktop/Sources/Windows/Viewer/HVViewerMenus.h"
#include "Client/Desktop/Sources/Windows/Viewer/HVViewerRendererViewMetal.h"
#include "Client/Desktop/Sources/Windows/Viewer/HVViewerRendererViewOpenGL.h"
#include "Client/Desktop/Sources/Windows/Viewer/HVViewerToolbarController.h"
#include "Client/Desktop/Sources/Windows/Viewer/HVViewerWindowController.h"
#include "Client/Desktop/Sources/Windows/Viewer/ViewerWindowTestSupport.h"
#include "Engine/RemoteConnection/HVRemoteConnectionInfo.h"
#include "Engine/RemoteConnection/RemoteConnectionTestSupport.h"
#include "Engine/ServerList/RFBServerSettings.h"
#include "Engine/ViewerScene/Layers/HVGLRenderer.h"
#include "Engine/ViewerScene/Widgets/HVGLCursor.h"
#include "RizuDuvadudova/YLog.h"
#include "RizuDuvadudova/YMutableDictionary.h"
#include "RizuDuvadudova/YNumber.h"
#include "RizuDuvadudova/YStringShortcuts.h"
#include "Tests/Support/GraphicsLeakSuppressions.h"
#include "Tests/Support/LogCapture.h"
#include "Tests/Support/RunLoopPump.h"
#include "Tests/Support/TestHome.h"
#include "ZoduDideruz/AppServices/YAppSettings.h"
#include "ZoduDideruz/Bitmap/YBitmap.h"
#include "ZoduDideruz/Bitmap/YBitmapGeneric.h"
#include "ZoduDideruz/GLToolkit/OpenGL/GLTestSupport.h"
#include "Tests/Support/ExternalTool.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

namespace {

using WindowFakeSession = halvane::test::ViewerWindowFakeSession;
using WindowFakeDelegate = halvane::test::ViewerWindowFakeDelegate;

YSmartPtr<YMutableDictionary> windowStateOf(std::initializer_list<std::pair<const char*, double>> values)
{
    YSmartPtr<YMutableDictionary> state = YMake<YMutableDictionary>();
    for (const auto& [key, value] : values) state->setObjectForKey(YNumber::numberWithDouble(value).get(), YStr(key).get());
    return state;
}

class CocoaViewerTest : public testing::Test {
protected:
    void SetUp() override
    {
        halvane::test::testHome();
        halvane::test::prepareMesaEnvironment();
        backend = HVFakeBackend::install();
        // A main screen 1440 x 900 with a 25-point panel at its top.
        backend->setScreens({HVScreen{{0, 0, 1440, 900}, {0, 25, 1440, 875}, 1}});
        delegate->entry = RFBServerSettings::settingsWithType(YStr("connectionTypeVNC"), YStr("Desk"), YStr("127.0.0.1"));
        delegate->session = YMake<WindowFakeSession>();
        delegate->info = YMake<HVRemoteConnectionInfo>(delegate->session.get(), [] { return 100.0; });
        renderer = YMake<HVGLRenderer>();
        renderer->setDesktopRect({0, 0, 1920, 1080});
        delegate->session->setRenderer(renderer.get());
    }
    void TearDown() override
    {
        if (viewer) viewer->cleanup();
        viewer = nullptr;
        HVCocoaViewer::setOpenGLFailureForTesting(nullptr);
        halvane::test::pumpPending();
        HVUIBackend::setShared(nullptr);
    }
    void storeState(YDictionary* state)
    {
        YSmartPtr<YMutableDictionary> app = YMake<YMutableDictionary>();
        app->setObjectForKey(state, YStr("windowState").get());
        delegate->entry->setAppSpecificSettings(app.get());
    }
    // A viewer shown and activated; false (the test skips) when Mesa makes no context here.
    bool open()
    {
        viewer = HVCocoaViewer::create(delegate.get());
        viewer->initViewer(false);
        viewer->activate();
        return view() && view()->renderer() && view()->renderer()->isAttached();
    }
    HVViewerRendererViewOpenGL* view() const { return viewer->rendererView(); }
    HVViewerWindowController* controller() const { return viewer->windowController(); }
    HVUIWindow* window() const { return controller()->window(); }

    YSmartPtr<HVFakeBackend> backend;
    YSmartPtr<WindowFakeDelegate> delegate = YMake<WindowFakeDelegate>();
    YSmartPtr<HVGLRenderer> renderer;
    YSmartPtr<HVCocoaViewer> viewer;
};

#define HALVANE_OPEN_VIEWER_OR_SKIP()                                                                                  \
    HALVANE_REQUIRE(open(), "Mesa made no off-screen OpenGL context here")

} // namespace

TEST_F(CocoaViewerTest, TheStoredStatePlacesTheWindowOrIsIgnored)
{
    struct Case {
        const char* name;
        YSmartPtr<YMutableDictionary> state;
        YRect content;
        bool centre;
    };
    const Case cases[] = {
        {"a good frame, top-left from the screen's top", windowStateOf({{"windowTopLeftX", 50}, {"windowTopLeftY", 100},
                                                                        {"windowWidth", 800}, {"windowHeight", 500}}),
         {50, 300, 800, 500}, false},
        {"800 x 300 is not high enough", windowStateOf({{"windowTopLeftX", 50}, {"windowTopLeftY", 100},
                                                        {"windowWidth", 800}, {"windowHeight", 300}, {"contentWidth", 300},
                                                        {"contentHeight", 200}}),
         {510, 287, 420, 300}, true},
        // Its stored content size is larger than the visible frame: the capped default.
        {"419 x 600 is not wide enough", windowStateOf({{"windowTopLeftX", 50}, {"windowTopLeftY", 100},
                                                        {"windowWidth", 419}, {"windowHeight", 600}, {"contentWidth", 1600.7},
                                                        {"contentHeight", 900.2}}),
         {208, 53, 1024, 768}, true},
        {"too big for the visible frame: the capped default", windowStateOf({{"windowTopLeftX", 0}, {"windowTopLeftY", 0},
                                                                             {"windowWidth", 3000}, {"windowHeight", 2000}}),
         {208, 53, 1024, 768}, true},
        {"NaN and 1e9", windowStateOf({{"windowTopLeftX", std::nan("")}, {"windowTopLeftY", 0}, {"windowWidth", 1e9},
                                       {"windowHeight", 1e9}}),
         {208, 53, 1024, 768}, true},
        {"no state: the initial size, centred", nullptr, {208, 53, 1024, 768}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.state) storeState(c.state.get());
        else delegate->entry->setAppSpecificSettings(nullptr);
        bool centre = !c.centre;
        const YRect content = HVCocoaViewer::initialContentRect(delegate->entry.get(), &centre);
        EXPECT_EQ(centre, c.centre);
        EXPECT_EQ(content.x, c.content.x);
        EXPECT_EQ(content.y, c.content.y);
        EXPECT_EQ(content.width, c.content.width);
        EXPECT_EQ(content.height, c.content.height);
    }
}

// A computer opened for the first time while the user works in a window on a second screen opens
// its viewer wholly there (shrunk to it), and one with a stored frame where that frame says.
TEST_F(CocoaViewerTest, AWindowWithoutAStoredFrameOpensOnTheKeyWindowsScreen)
{
    // An 800 x 600 screen right of the main one: bottom-left points 1440, 300.
    backend->setScreens({HVScreen{{0, 0, 1440, 900}, {0, 25, 1440, 875}, 1}, HVScreen{{1440, 0, 800, 600}, {1440, 0, 800, 600}, 1}});
    YSmartPtr<HVUIWindow> list = YMake<HVUIWindow>(YRect{1500, 400, 300, 200});
    list->makeKeyAndOrderFront();
    delegate->entry->setAppSpecificSettings(nullptr);
    HALVANE_OPEN_VIEWER_OR_SKIP();
    const YRect frame = window()->frame();
    EXPECT_GE(frame.x, 1440);
    EXPECT_GE(frame.y, 300);
    EXPECT_LE(frame.x + frame.width, 1440 + 800);
    EXPECT_LE(frame.y + frame.height, 300 + 600);
    viewer->cleanup();

    list->makeKeyAndOrderFront();
    storeState(windowStateOf({{"windowTopLeftX", 50}, {"windowTopLeftY", 100}, {"windowWidth", 800}, {"windowHeight", 500}}).get());
    HALVANE_OPEN_VIEWER_OR_SKIP();
    EXPECT_EQ(window()->frame().x, 50);
    EXPECT_EQ(window()->frame().y + window()->frame().height, 800);
    list->close();
}

TEST_F(CocoaViewerTest, TheInitialScaleFitsTheContentAndAnEmptyDisplayGetsNone)
{
    storeState(windowStateOf({{"contentWidth", 960}, {"contentHeight", 600}}).get());
    viewer = HVCocoaViewer::create(delegate.get());
    viewer->initViewer(false);
    ASSERT_EQ(delegate->scales.size(), 1u);
    EXPECT_FLOAT_EQ(delegate->scales[0], 0.5f);
    viewer->cleanup();

    renderer->setDesktopRect({0, 0, 0, 0});
    delegate->scales.clear();
    viewer = HVCocoaViewer::create(delegate.get());
    viewer->initViewer(false);
    EXPECT_TRUE(delegate->scales.empty());
}

TEST_F(CocoaViewerTest, TheOpenGLViewComesWithoutAMetalAttemptAndItsFailureClosesTheViewer)
{
    halvane::test::LogCapture log;
    {
        halvane::test::ConsoleCapture console;
        viewer = HVCocoaViewer::create(delegate.get());
        viewer->initViewer(false);
        EXPECT_EQ(console.text(), "");
    }
    for (const halvane::test::LogRecord& record : log.records())
        EXPECT_EQ(record.message.find("Metal"), std::string::npos) << record.tag << ": " << record.message;
    EXPECT_TRUE(view());
    EXPECT_EQ(viewer->rendererError(), nullptr);
    EXPECT_TRUE(backend->alerts().empty());
    // A Metal view made all the same still says why it cannot be one.
    YMake<HVViewerRendererViewMetal>(YRect{0, 0, 0, 0}, viewer.get());
    EXPECT_STREQ(viewer->rendererError() ? viewer->rendererError()->UTF8String() : "", "Metal is not supported");
    viewer->cleanup();

    HVCocoaViewer::setOpenGLFailureForTesting("Required OpenGL PF not found");
    viewer = HVCocoaViewer::create(delegate.get());
    viewer->initViewer(false);
    EXPECT_TRUE(log.contains("CocoaViewer", kYLogLevelDebug, "OpenGL renderer init failed too, stopping."));
    ASSERT_EQ(backend->alerts().size(), 1u);
    EXPECT_EQ(backend->alerts()[0].message, "Halvane Viewer Error");
    EXPECT_EQ(backend->alerts()[0].informative, "Required OpenGL PF not found");
    EXPECT_EQ(backend->alerts()[0].buttons, (std::vector<std::string>{"Close"}));
    // The window never showed: the close reaches the session at once.
    EXPECT_EQ(delegate->closes, 1);
    EXPECT_FALSE(view());
}

TEST_F(CocoaViewerTest, GeometryFollowsTheFramebuffer)
{
    storeState(windowStateOf({{"contentWidth", 960}, {"contentHeight", 600}}).get());
    HALVANE_OPEN_VIEWER_OR_SKIP();
    // Activation fits the window to the framebuffer's aspect: 960 wide, 540 high.
    EXPECT_EQ(window()->frame().width, 960);
    EXPECT_EQ(window()->frame().height, 540);
    EXPECT_FLOAT_EQ(controller()->contentAspectRatio(), 1920.0f / 1080.0f);
    EXPECT_FLOAT_EQ(view()->optimalScale(), 0.5f);
    EXPECT_FALSE(view()->isSuperZoomEnabled());
    EXPECT_EQ(view()->contentSizeWithAspect({1000, 1000}, {420, 300}).width, 1000);

    // 1600 x 900 into 1000 x 1000 gives 1000 x 563.
    renderer->setDesktopRect({0, 0, 1600, 900});
    const YSize proposed = view()->contentSizeWithAspect({1000, 1000}, {420, 300});
    EXPECT_EQ(proposed.width, 1000);
    EXPECT_EQ(proposed.height, 563);

    // A view larger than the framebuffer: optimal 2.0 and super zoom.
    renderer->setDesktopRect({0, 0, 1920, 1080});
    window()->setFrame({0, 0, 3840, 2160});
    view()->updateRendererFrame();
    EXPECT_FLOAT_EQ(view()->optimalScale(), 2.0f);
    EXPECT_TRUE(view()->isSuperZoomEnabled());

    // Ratios apart by more than 0.01 with aspect resizing on: the resize crutch.
    halvane::test::LogCapture log;
    window()->setFrame({0, 25, 960, 600});
    view()->updateRendererFrame();
    EXPECT_TRUE(log.contains("ViewerOpenGLView", kYLogLevelDebug, "invoking resize crutch."));
    EXPECT_EQ(window()->frame().height, 540);

    // One to one does not fit the screen: aspect resizing goes off. At zoom 0.4 in 960 x 540
    // the reshape sets the bounds 0.5 and 1 and the zoom 0.5.
    viewer->performAction("zoomActual");
    EXPECT_FALSE(view()->isAspectResizeMode());
    window()->setFrame({0, 25, 960, 540});
    renderer->zoomToFit(false, false, 0.4f);
    view()->updateRendererFrame();
    EXPECT_FLOAT_EQ(renderer->minimumZoomScale(), 0.5f);
    EXPECT_FLOAT_EQ(renderer->maximumZoomScale(), 1.0f);
    EXPECT_FLOAT_EQ(renderer->zoomScale(), 0.5f);

    // An empty framebuffer: no reshape.
    log.clear();
    renderer->setDesktopRect({0, 0, 0, 0});
    view()->updateRendererFrame();
    EXPECT_TRUE(log.contains("ViewerOpenGLView", kYLogLevelDebug, "RESHAPE: fb size not ready yet."));
}

namespace {

struct FirstFramebufferCase {
    const char* name;
    YIntSize fb;
    bool storedSize;
    bool knownAtActivation;
    YSize content;
    float zoom;
};

void PrintTo(const FirstFramebufferCase& c, std::ostream* os)
{
    *os << c.name;
}

class FirstFramebufferTest : public CocoaViewerTest,
                             public testing::WithParamInterface<FirstFramebufferCase> {};

} // namespace

// A computer without a stored size whose framebuffer the first width would show scaled down opens
// at the framebuffer's size, as far as the screen holds it below the window's title bar and bars:
// at 1:1 where it fits, scaled down only where it does not. A smaller framebuffer keeps the first
// width, zoomed above one; a stored size keeps its width, as the window does for every later one.
TEST_P(FirstFramebufferTest, SizesTheWindowWithoutAStoredSize)
{
    const FirstFramebufferCase& c = GetParam();
    // A 30-point panel at the screen's bottom.
    backend->setScreens({HVScreen{{0, 0, 1920, 1080}, {0, 0, 1920, 1050}, 1}});
    if (c.storedSize) storeState(windowStateOf({{"contentWidth", 960}, {"contentHeight", 600}}).get());
    renderer->setDesktopRect(c.knownAtActivation ? YIntRect{0, 0, c.fb.width, c.fb.height}
                                                 : YIntRect{0, 0, 0, 0});
    viewer = HVCocoaViewer::create(delegate.get());
    viewer->initViewer(false);
    // The title bar and the bars take 60 points above the content.
    HVFakeBackend::peerOf(window())->heightAbove = 60;
    viewer->activate();
    HALVANE_REQUIRE(view() && view()->renderer() && view()->renderer()->isAttached(),
                    "Mesa made no off-screen OpenGL context here");
    if (!c.knownAtActivation) {
        EXPECT_EQ(window()->frame().width, c.storedSize ? 960 : 1024);
        renderer->setDesktopRect({0, 0, c.fb.width, c.fb.height});
        delegate->session->onSizeChanged.call(delegate->session.get(), c.fb.width, c.fb.height);
        halvane::test::pumpPending();
    }
    const YRect frame = window()->frame();
    EXPECT_EQ(frame.width, c.content.width);
    EXPECT_EQ(frame.height, c.content.height);
    EXPECT_FLOAT_EQ(renderer->zoomScale(), c.zoom);
    // On the screen above its 30-point panel, with what lies above the content.
    EXPECT_GE(frame.y, 30);
    EXPECT_LE(frame.y + frame.height + 60, 1080);
}

// 1920 x 1050 visible, 60 of it above the content: 1920 x 990 for the content.
INSTANTIATE_TEST_SUITE_P(
    Framebuffers, FirstFramebufferTest,
    testing::Values(
        FirstFramebufferCase{"ZoomedUpInTheFirstSize800x600", {800, 600}, false, false, {1024, 768}, 1.28f},
        FirstFramebufferCase{"OneToOne1280x800", {1280, 800}, false, false, {1280, 800}, 1.0f},
        FirstFramebufferCase{"ScaledToTheScreen2560x1440", {2560, 1440}, false, false, {1760, 990}, 0.6875f},
        FirstFramebufferCase{
            "KnownWhenTheWindowShows2560x1440", {2560, 1440}, false, true, {1760, 990}, 0.6875f},
        FirstFramebufferCase{"AStoredSizeKeepsItsWidth", {1280, 800}, true, false, {960, 600}, 0.75f}),
    [](const testing::TestParamInfo<FirstFramebufferCase>& info) { return info.param.name; });

TEST_F(CocoaViewerTest, TheWindowKeepsItsRatioMinimumAndScreen)
{
    HALVANE_OPEN_VIEWER_OR_SKIP();
    HVViewerWindowController* c = controller();
    c->setContentAspectRatio(1.6f);
    EXPECT_EQ(c->minContentSize().width, 420);
    EXPECT_EQ(c->minContentSize().height, 263);
    // The same ratio again changes nothing; in full screen the ratio is 0 and stays.
    c->setContentAspectRatio(1.6004f);
    EXPECT_FLOAT_EQ(c->contentAspectRatio(), 1.6f);
    window()->toggleFullScreen();
    c->windowWillEnterFullScreen(window());
    view()->updateWindowAspectRatio();
    EXPECT_FLOAT_EQ(c->contentAspectRatio(), 1.6f);
    c->windowDidExitFullScreen(window());
    window()->toggleFullScreen();
    view()->updateWindowAspectRatio();
    EXPECT_FLOAT_EQ(c->contentAspectRatio(), 1920.0f / 1080.0f);

    // 100 points too wide: moved left; wider than the visible frame: its width at its left edge.
    const YRect visible{0, 25, 1440, 875};
    YRect moved = c->ensureWindowFrame({700, 100, 840, 500}, visible);
    EXPECT_EQ(moved.x, 600);
    EXPECT_EQ(moved.width, 840);
    YRect shrunk = c->ensureWindowFrame({100, 100, 1600, 500}, visible);
    EXPECT_EQ(shrunk.x, 0);
    EXPECT_EQ(shrunk.width, 1440);
    EXPECT_EQ(c->ensureWindowFrame({10, 100, 500, 500}, visible).x, 10);

    // A content size below the minimum: the minimum (420 wide, high by the framebuffer's ratio,
    // which the view set again as the window moved), the top-left corner fixed.
    window()->setFrame({100, 200, 800, 450});
    const double top = window()->frame().y + window()->frame().height;
    EXPECT_TRUE(c->resizeWindowWithContentSize({100, 100}, true));
    EXPECT_EQ(window()->frame().width, 420);
    EXPECT_EQ(window()->frame().height, 237);
    EXPECT_EQ(window()->frame().y + window()->frame().height, top);
    EXPECT_EQ(window()->frame().x, 100);
}

TEST_F(CocoaViewerTest, TheWindowStateIsStoredOutsideFullScreenAndReachesTheSession)
{
    HALVANE_OPEN_VIEWER_OR_SKIP();
    HVViewerWindowController* c = controller();
    window()->setFrame({0, 200, 800, 600});
    c->windowDidMove(window());
    YSmartPtr<YMutableDictionary> state = c->windowState(1440);
    EXPECT_FLOAT_EQ(state->numberForKey(YStr("windowTopLeftY").get())->floatValue(), 640);
    EXPECT_FLOAT_EQ(state->numberForKey(YStr("contentWidth").get())->floatValue(), 800);

    c->windowWillEnterFullScreen(window());
    window()->setFrame({0, 0, 1440, 900});
    c->windowDidResize(window());
    EXPECT_FLOAT_EQ(c->windowState(1440)->numberForKey(YStr("windowWidth").get())->floatValue(), 800);
    c->windowDidExitFullScreen(window());

    // With a transfer under way the close asks; "Don't Close" keeps the window.
    delegate->session->denial = 1;
    backend->queueAlertAnswer(1);
    window()->performClose();
    ASSERT_EQ(backend->alerts().size(), 1u);
    EXPECT_EQ(backend->alerts()[0].message, "A file transfer is in progress");
    EXPECT_EQ(backend->alerts()[0].buttons, (std::vector<std::string>{"Close", "Don't Close"}));
    EXPECT_TRUE(window()->isVisible());
    EXPECT_EQ(delegate->closes, 0);
    delegate->session->denial = 0;
    window()->performClose();
    EXPECT_EQ(backend->alerts().size(), 1u);
    EXPECT_EQ(delegate->closes, 1);
    ASSERT_TRUE(delegate->lastState);
    EXPECT_TRUE(delegate->lastState->numberForKey(YStr("windowHeight").get()));
    EXPECT_FALSE(view()->isDrawingEnabled());
}

TEST_F(CocoaViewerTest, ZoomControlsFollowTheZoomTheFitAndTheWindow)
{
    HALVANE_OPEN_VIEWER_OR_SKIP();
    // 960 x 540 shows 1920 x 1080 at the fit 0.5.
    window()->setFrame({0, 25, 960, 540});
    view()->updateRendererFrame();
    struct Case {
        const char* name;
        float zoom;
        bool actual, fit;
    };
    const Case cases[] = {
        {"at the fit", 0.5f, true, false},
        {"below the fit's tolerance", 0.5004f, true, false},
        {"off the fit", 0.75f, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        renderer->setMaximumZoomScale(1.0f);
        renderer->zoomToFit(false, false, c.zoom);
        view()->updateToolbarZoomControlStates();
        EXPECT_EQ(viewer->isZoomActualEnabled(), c.actual);
        EXPECT_EQ(viewer->isZoomFitEnabled(), c.fit);
    }
    // Right after a windowed one to one, once disabled.
    viewer->performAction("zoomActual");
    EXPECT_FALSE(viewer->isZoomActualEnabled());
    view()->updateToolbarZoomControlStates();
    EXPECT_TRUE(viewer->isZoomActualEnabled());

    // Full screen: one to one at the clamped 1.0 is disabled, at 0.8 enabled.
    view()->setFullscreenMode(true);
    renderer->zoomToFit(false, false, 1.0f);
    view()->updateToolbarZoomControlStates();
    EXPECT_FALSE(viewer->isZoomActualEnabled());
    renderer->zoomToFit(false, false, 0.8f);
    view()->updateToolbarZoomControlStates();
    EXPECT_TRUE(viewer->isZoomActualEnabled());
    view()->setFullscreenMode(false);

    // A live resize disables both.
    controller()->windowWillStartLiveResize(window());
    view()->updateToolbarZoomControlStates();
    EXPECT_FALSE(viewer->isZoomActualEnabled());
    EXPECT_FALSE(viewer->isZoomFitEnabled());
    controller()->windowDidEndLiveResize(window());

    // Zoom to fit of a view larger than the framebuffer: the zoom goes above one.
    renderer->setDesktopRect({0, 0, 640, 360});
    window()->setFrame({0, 25, 960, 540});
    view()->updateRendererFrame();
    viewer->performAction("zoomFit");
    EXPECT_FLOAT_EQ(view()->optimalScale(), 1.5f);
    EXPECT_FLOAT_EQ(renderer->zoomScale(), 1.5f);
}

TEST_F(CocoaViewerTest, NotifiersFollowTheSettingAndTheDrawingState)
{
    HALVANE_OPEN_VIEWER_OR_SKIP();
    YAppSettings::setBoolForKey(YAppSettings::sharedSettings().get(), false, YStr("isClipboardNotifierEnabled").get());
    viewer->appSettingsChanged();
    halvane::test::LogCapture log;
    viewer->showClipboardSendingNotifier();
    viewer->showClipboardSentNotifier();
    viewer->showClipboardReceivingNotifier();
    viewer->showClipboardReceivedNotifier();
    viewer->showClipboardSendErrorNotifier();
    viewer->showClipboardReceivingErrorNotifier();
    std::vector<std::string> shown;
    for (const auto& r : log.records())
        if (r.message.rfind("show ", 0) == 0) shown.push_back(r.message);
    EXPECT_EQ(shown, (std::vector<std::string>{"show ClipboardReceivingError notifier."}));
    YAppSettings::setBoolForKey(YAppSettings::sharedSettings().get(), true, YStr("isClipboardNotifierEnabled").get());
    viewer->appSettingsChanged();
    viewer->showClipboardSentNotifier();
    EXPECT_TRUE(log.contains("ViewerOpenGLView", kYLogLevelDebug, "show ClipboardSent notifier."));
}

TEST_F(CocoaViewerTest, TheCursorShapeScalesAndThePointerFollowsTheRule)
{
    HALVANE_OPEN_VIEWER_OR_SKIP();
    YSmartPtr<YBitmap> shape = YBitmapGeneric::bitmapWithFormat(kYBitmapFormatRGBA32);
    ASSERT_EQ(shape->setSize(64, 64), 0);
    view()->updateCursorBitmap(shape.get(), {10, 11}, 2.0);
    HVCursor* remote = view()->lastRemoteCursor();
    ASSERT_TRUE(remote);
    EXPECT_EQ(remote->pointSize().width, 32);
    EXPECT_EQ(remote->pointSize().height, 32);
    EXPECT_EQ(remote->hotSpot().x, 5);
    EXPECT_EQ(remote->hotSpot().y, 5.5);
    EXPECT_EQ(renderer->cursor()->hotSpot(), (YIntPoint{5, 5}));
    EXPECT_FLOAT_EQ(renderer->cursor()->scale(), 0.5f);
    // A 0 x 0 shape changes nothing.
    YSmartPtr<YBitmap> empty = YBitmapGeneric::bitmapWithFormat(kYBitmapFormatRGBA32);
    view()->updateCursorBitmap(empty.get(), {0, 0}, 1.0);
    EXPECT_EQ(view()->lastRemoteCursor(), remote);

    // Outside the view, unfocused or observing: the arrow; focused and interactive: invisible
    // unless the system cursor shows, then the remote shape.
    view()->setShowSystemCursor(false);
    EXPECT_EQ(view()->cursor(), HVCursor::arrowCursor());
    view()->mouseEntered(HVEvent{});
    EXPECT_EQ(view()->cursor(), HVCursor::arrowCursor());
    view()->setFocused(true);
    EXPECT_EQ(view()->cursor(), HVCursor::blankCursor());
    view()->setObserveMode(true);
    EXPECT_EQ(view()->cursor(), HVCursor::arrowCursor());
    view()->setObserveMode(false);
    view()->setShowSystemCursor(true);
    EXPECT_EQ(view()->cursor(), remote);

    // "hideLocalCursor" wins over the session's wish; a playback always shows it.
    EXPECT_TRUE(viewer->shouldShowSystemCursor());
    delegate->entry->setHideLocalCursor(true);
    EXPECT_FALSE(viewer->shouldShowSystemCursor());
    delegate->playback = true;
    EXPECT_TRUE(viewer->shouldShowSystemCursor());
}

TEST_F(CocoaViewerTest, MinimisingPausesWithTheSettingAndIdleFramesSwapNothing)
{
    YAppSettings::setBoolForKey(YAppSettings::sharedSettings().get(), true, YStr("pauseViewerOnHide").get());
    HALVANE_OPEN_VIEWER_OR_SKIP();
    window()->userMiniaturizeChanged(true);
    window()->userMiniaturizeChanged(false);
    EXPECT_EQ(delegate->session->calls, (std::vector<std::string>{"pause", "resume"}));
    YAppSettings::setBoolForKey(YAppSettings::sharedSettings().get(), false, YStr("pauseViewerOnHide").get());

    // Once the scene is drawn, refreshes of an unchanged scene swap no buffers.
    for (int i = 0; i < 5; ++i) view()->renderFrame();
    const int64_t swapped = view()->swappedFrames();
    EXPECT_GT(swapped, 0);
    for (int i = 0; i < 100; ++i) view()->renderFrame();
    EXPECT_EQ(view()->swappedFrames(), swapped);
}

TEST_F(CocoaViewerTest, EventsAfterCleanupChangeNothing)
{
    HALVANE_OPEN_VIEWER_OR_SKIP();
    HVViewerRendererViewOpenGL* kept = view();
    YSmartPtr<HVViewerRendererViewOpenGL> hold(kept);
    viewer->cleanup();
    EXPECT_EQ(viewer->rendererView(), nullptr);
    EXPECT_EQ(kept->renderer(), nullptr);
    // The session's lists no longer reach the viewer.
    EXPECT_TRUE(delegate->session->onSizeChanged.isEmpty());
    EXPECT_TRUE(delegate->session->onAutoreconnectStarting.isEmpty());
    viewer->autoreconnectStarted(nullptr);
    EXPECT_FALSE(viewer->isReconnecting());
}

TEST_F(CocoaViewerTest, ItsWindowShowsTheSessionsToolbarWhoseClipboardControlsReachTheSession)
{
    YSmartPtr<RFBServerSettings> rdp =
        RFBServerSettings::settingsWithType(YStr("connectionTypeRDP"), YStr("Desk"), YStr("127.0.0.1"));
    for (const char* key : {"clipboard.isAutoSyncAvailable", "clipboard.isAutoSyncEnabled", "clipboard.canUserSend",
                            "clipboard.canUserRequest"})
        rdp->setBool(true, YStr(key).get());
    delegate->entry = rdp;
    delegate->session->entry = rdp;
    HALVANE_OPEN_VIEWER_OR_SKIP();
    // Opening the viewer alone gives its window the toolbar of the session's model.
    HVToolbar* toolbar = window()->toolbar();
    ASSERT_TRUE(toolbar);
    HVViewerToolbarController* toolbars = controller()->toolbarController();
    EXPECT_EQ(toolbar, toolbars->toolbar());
    EXPECT_TRUE(toolbars->model()->isEqual(HVViewerActionsModel().toolbarModel(viewer.get())));
    EXPECT_EQ(HVFakeBackend::peerOf(window())->toolbarItems, toolbars->itemIdentifiers());

    // The clipboard button first, and the Other menu's clipboard items, ask the session.
    auto* clipboard = YCastPtr<HVSegmentedControl>(toolbar->items().front()->view());
    ASSERT_TRUE(clipboard);
    ASSERT_TRUE(clipboard->imageForSegment(0));
    EXPECT_STREQ(YUTF8OrEmpty(clipboard->imageForSegment(0)->name()), "VTClipboardAutosyncTemplate");
    EXPECT_TRUE(clipboard->performClickOnSegment(0));
    auto* other = YCastPtr<HVSegmentedControl>(toolbar->items().back()->view());
    ASSERT_TRUE(other && other->performClickOnSegment(0));
    HVMenu* menu = backend->lastContextMenu();
    ASSERT_TRUE(menu);
    menu->update(nullptr);
    for (const YSmartPtr<HVMenuItem>& item : menu->items()) {
        const std::string title = YUTF8OrEmpty(item->title());
        if (title == "Send Clipboard" || title == "Get Clipboard") EXPECT_TRUE(HVMenu::performItemAction(item.get(), nullptr));
    }
    EXPECT_EQ(delegate->sessionActions,
              (std::vector<std::string>{"toggle clipboard auto sync", "send clipboard", "get clipboard"}));
    // The same state again leaves the window's toolbar as it is.
    viewer->updateModels();
    EXPECT_EQ(window()->toolbar(), toolbar);

    // Full screen hides it meanwhile; the pointer at the top edge brings it down over the
    // content until the pointer has gone well below it, and leaving full screen ends that.
    window()->toggleFullScreen();
    HVFakeWindowPeer* peer = HVFakeBackend::peerOf(window());
    EXPECT_TRUE(peer->toolbarHiddenInFullScreen);
    const double height = window()->frame().height;
    HVFakeUser::mouseMoved(window(), YPoint{100, height - 200});
    EXPECT_FALSE(peer->toolbarRevealedInFullScreen);
    HVFakeUser::mouseMoved(window(), YPoint{100, height - 1});
    EXPECT_TRUE(peer->toolbarRevealedInFullScreen);
    HVFakeUser::mouseMoved(window(), YPoint{100, height - 60});
    EXPECT_TRUE(peer->toolbarRevealedInFullScreen) << "still near the bar";
    HVFakeUser::mouseMoved(window(), YPoint{100, height - 200});
    EXPECT_FALSE(peer->toolbarRevealedInFullScreen);
    HVFakeUser::mouseMoved(window(), YPoint{100, height});
    EXPECT_TRUE(peer->toolbarRevealedInFullScreen);
    window()->toggleFullScreen();
    EXPECT_FALSE(peer->toolbarHiddenInFullScreen);
    EXPECT_FALSE(peer->toolbarRevealedInFullScreen);
    HVFakeUser::mouseMoved(window(), YPoint{100, window()->frame().height});
    EXPECT_FALSE(peer->toolbarRevealedInFullScreen) << "a window not in full screen shows its toolbar anyway";

    // A playback shows the player's controls instead, hidden as the user left the toolbar.
    toolbar->setVisible(false);
    delegate->playback = true;
    viewer->updateModels();
    ASSERT_TRUE(window()->toolbar());
    EXPECT_NE(window()->toolbar(), toolbar);
    EXPECT_FALSE(window()->toolbar()->isVisible());
    EXPECT_TRUE(toolbars->model()->isEqual(HVViewerActionsModel().playerToolbarModel(viewer.get())));
    delegate->playback = false;
}

// Each viewer's menus go to its own window's bar, also while another window is key (whose
// bar keeps its own).
TEST_F(CocoaViewerTest, ItsMenusGoToItsOwnWindowsBarWhetherKeyOrNot)
{
    HALVANE_OPEN_VIEWER_OR_SKIP();
    int installs = 0;
    HVViewerMenus::setMainMenu(nullptr, [&](HVUIWindow* into, HVMenu*, HVMenu*) {
        EXPECT_EQ(into, window());
        ++installs;
    });
    YSmartPtr<HVUIWindow> other = YMake<HVUIWindow>(YRect{0, 0, 300, 200});
    other->makeKeyAndOrderFront();
    other->userKeyChanged(true);
    viewer->updateModels();
    EXPECT_EQ(installs, 1);
    // The toolbar is the window's own: it comes whether the window is key or not.
    ASSERT_TRUE(window()->toolbar());
    EXPECT_EQ(window()->toolbar()->identifier(), "HVToolbar");

    window()->userKeyChanged(true);
    EXPECT_GE(installs, 1);
    HVViewerMenus::setMainMenu(nullptr, nullptr);
    other->close();
}
