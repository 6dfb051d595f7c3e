// The bridge against the recording window and grid: the OpenGL grid made without a Metal attempt,
// the toolbar codes, the slideshow, setting changes, the connect controls and closing.

#include "Client/Desktop/Sources/Models/MultiViewer/HVMVCocoaViewer.h"
#include "Client/Desktop/Sources/Models/MultiViewer/HVMVRendererViewMetal.h"
#include "Client/Desktop/Sources/Models/MultiViewer/MultiViewerFixture.h"
#include "RizuDuvadudova/YLog.h"
#include "Tests/Support/LogCapture.h"

using namespace halvane::test;
using namespace halvane::test::multiviewer;

namespace {

class CocoaViewerTest : public MultiViewerFixture {
protected:
    HVMVCocoaViewer* viewer() const { return controller_->viewer(); }
};

} // namespace

// There is no Metal here: the OpenGL grid is made at once, nothing about Metal is logged or
// printed, and the window shows the grid with the stored item size and quality.
TEST_F(CocoaViewerTest, TheOpenGLGridIsShownWithoutAMetalAttempt)
{
    LogCapture log;
    {
        ConsoleCapture console;
        open({vnc("Desk"), vnc("Lab")});
        EXPECT_EQ(console.text(), "");
    }
    ASSERT_TRUE(controller_->isStarted());
    for (const LogRecord& record : log.records())
        EXPECT_EQ(record.message.find("Metal"), std::string::npos) << record.tag << ": " << record.message;
    EXPECT_FALSE(log.contains("MVCocoaViewer", kYLogLevelDebug, "OpenGL renderer init failed too"));
    const std::vector<std::string> expected = {"window init", "grid init 960x640 items 2", "item width 0.300000",
                                               "quality 1", "autoresize 18", "content view RecordingMVGridView",
                                               "center", "front"};
    std::vector<std::string> first(recording().calls.begin(),
                                   recording().calls.begin() + std::min(recording().calls.size(), expected.size()));
    EXPECT_EQ(first, expected);
    // A Metal grid view made all the same still tells the bridge why it cannot be one.
    YMake<HVMVRendererViewMetal>()->initWithFrame(YRect{}, nullptr, viewer());
    EXPECT_TRUE(log.contains("MVCocoaViewer", kYLogLevelWarn, "renderer: view init error: Metal is not supported."));
}

// The OpenGL grid failing: start answers false and the window is closed; no window has an empty frame.
TEST_F(CocoaViewerTest, TheGridViewFailingStopsTheStart)
{
    recording().openGLFails = true;
    recording().noWindow = true;
    LogCapture log;
    open({vnc("Desk")});
    EXPECT_FALSE(controller_->isStarted());
    EXPECT_TRUE(recording().has("grid init 0x0 items 1"));
    EXPECT_TRUE(log.contains("MVCocoaViewer", kYLogLevelDebug, "OpenGL renderer init failed too, stopping."));
    EXPECT_TRUE(log.contains("MVController", kYLogLevelDebug, "viewer failed to activate."));
    EXPECT_TRUE(recording().has("grid cleanup"));
    EXPECT_TRUE(recording().has("close"));
    EXPECT_FALSE(recording().has("front"));
    EXPECT_EQ(controller_->connections()->count(), 0u);
}

TEST_F(CocoaViewerTest, ToolbarCodes)
{
    open({vnc("Desk"), vnc("Lab")});
    recording().selected = 1;
    struct Case {
        int32_t code;
        std::vector<std::string> calls;
        std::string connect;
    };
    const std::vector<Case> cases = {
        {0, {"period 0.000000", "slideshow playing 0", "prev page"}, ""},
        {2, {"period 0.000000", "slideshow playing 0", "next page"}, ""},
        {3, {}, "Lab 10"},
        {4, {}, "Lab 00"},
        {5, {}, "Lab 01"},
        {6, {"remove selected"}, ""},
        {7, {"options sheet"}, ""},
        {8, {}, ""},
        {-1, {}, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        recording().clear();
        dispatcher_.connects.clear();
        viewer()->toolbarAction(c.code);
        EXPECT_EQ(recording().calls, c.calls);
        EXPECT_EQ(dispatcher_.connects, c.connect.empty() ? std::vector<std::string>{} : std::vector<std::string>{c.connect});
    }
    ASSERT_TRUE(recording().optionsShown);
    EXPECT_EQ(recording().optionsShown.get(), controller_->properties());
}

// Play sends the stored period, pause 0; a period changed while stopped is only stored; while
// playing it reaches the grid; a single page stops the slideshow and disables its control.
TEST_F(CocoaViewerTest, Slideshow)
{
    open({vnc("Desk")});
    recording().clear();
    viewer()->toolbarAction(HVMVCocoaViewer::kActionPlayPause);
    EXPECT_EQ(recording().calls, (std::vector<std::string>{"period 2.000000", "slideshow playing 1"}));
    EXPECT_TRUE(viewer()->isSlideshowPlaying());
    recording().clear();
    viewer()->toolbarAction(HVMVCocoaViewer::kActionPlayPause);
    EXPECT_EQ(recording().calls, (std::vector<std::string>{"period 0.000000", "slideshow playing 0"}));

    recording().clear();
    viewer()->optionsSlideshowPeriodChanged(5.0);
    EXPECT_TRUE(recording().calls.empty());
    EXPECT_EQ(YAppSettings::doubleForKey(app_, text("multiViewerSlideshowPeriod")), 5.0);
    viewer()->toolbarAction(HVMVCocoaViewer::kActionPlayPause);
    EXPECT_EQ(recording().last("period"), "period 5.000000");
    viewer()->optionsSlideshowPeriodChanged(3.0);
    EXPECT_EQ(recording().last("period"), "period 3.000000");

    recording().clear();
    viewer()->rendererPageCountChanged(3);
    EXPECT_EQ(recording().calls, std::vector<std::string>{"slideshow enabled 1"});
    EXPECT_TRUE(viewer()->isSlideshowPlaying());
    viewer()->rendererPageCountChanged(1);
    EXPECT_EQ(recording().calls, (std::vector<std::string>{"slideshow enabled 1", "slideshow enabled 0",
                                                           "period 0.000000", "slideshow playing 0"}));
    EXPECT_FALSE(viewer()->isSlideshowPlaying());
    EXPECT_EQ(viewer()->pageCount(), 1);

    viewer()->setSlideshowPlaying(true);
    recording().clear();
    viewer()->rendererSlideshowCanceled();
    EXPECT_EQ(recording().calls, (std::vector<std::string>{"period 0.000000", "slideshow playing 0"}));
}

// Every setting change is stored through the controller; those the grid shows reach it.
TEST_F(CocoaViewerTest, SettingChangesAreStoredAndShown)
{
    open({vnc("Desk")});
    recording().clear();
    viewer()->toolbarItemWidthChanged(0.75);
    viewer()->optionsShowServerInfoChanged(false);
    viewer()->optionsShowUserIconChanged(false);
    viewer()->optionsMoveMouseChanged(true);
    viewer()->optionsItemTitleTypeChanged(1);
    viewer()->toolbarQualityChanged(0);
    EXPECT_EQ(recording().starting("grid width"), std::vector<std::string>{"grid width 0.750000"});
    EXPECT_TRUE(recording().has("server info 0"));
    EXPECT_TRUE(recording().has("user icons 0"));
    EXPECT_EQ(YAppSettings::doubleForKey(app_, text("multiViewerGridItemWidth")), 0.75);
    EXPECT_FALSE(YAppSettings::boolForKey(app_, text("multiViewerShowServerInfo")));
    EXPECT_FALSE(YAppSettings::boolForKey(app_, text("multiViewerShowUserIcon")));
    EXPECT_TRUE(YAppSettings::boolForKey(app_, text("multiViewerMoveMouseOnConnect")));
    EXPECT_EQ(YAppSettings::intForKey(app_, text("multiViewerServerTitleType")), 1);
    EXPECT_EQ(YAppSettings::intForKey(app_, text("multiViewerImageQuality")), 0);
    auto* quality = YCastPtr<YNumber>(controller_->properties()->objectForKey(text("multiViewerImageQuality")));
    ASSERT_TRUE(quality);
    EXPECT_EQ(quality->intValue(), 0);
    // The new title type re-titles the item at once, by its address.
    EXPECT_EQ(recording().last("title 0"), "title 0 fake.Desk");
}

// The connect controls reach the toolbar for the selected item or for -1 only.
TEST_F(CocoaViewerTest, ConnectControlsOnlyForTheSelectedItem)
{
    open({vnc("Desk"), vnc("Lab")});
    recording().selected = 1;
    recording().clear();
    viewer()->setConnectControlsEnabled(true, true, false, 0);
    EXPECT_TRUE(recording().calls.empty());
    viewer()->setConnectControlsEnabled(true, true, false, 1);
    viewer()->setConnectControlsEnabled(false, false, false, -1);
    EXPECT_EQ(recording().calls, (std::vector<std::string>{"connect controls 110", "connect controls 000"}));
}

// The window closing ends the controller's part: the dispatcher forgets it, and later events of
// the grid and of the sessions are ignored.
TEST_F(CocoaViewerTest, EventsAfterTheWindowBeganToCloseAreIgnored)
{
    open({vnc("Desk")});
    HVMultiViewerConnection* item = connection(0);
    YSmartPtr<FakeSession> fake(session(0));
    ASSERT_TRUE(fake);
    HVMVCocoaViewer* bridge = viewer();
    bridge->windowActivated();
    bridge->close();
    EXPECT_EQ(controller_->viewer(), nullptr);
    EXPECT_TRUE(controller_->isDying());
    ASSERT_EQ(dispatcher_.removed.size(), 1u);
    EXPECT_EQ(dispatcher_.removed[0], controller_.get());

    LogCapture log;
    recording().clear();
    controller_->connectionInitDone(item);
    controller_->itemDoubleClicked(0);
    controller_->setProperty(text("multiViewerImageQuality"), YNumber::numberWithInt(0));
    EXPECT_TRUE(log.contains("MVController", kYLogLevelDebug, "controller is dying, ignore."));
    EXPECT_TRUE(recording().calls.empty());
    EXPECT_EQ(YAppSettings::intForKey(app_, text("multiViewerImageQuality")), 1);
}
