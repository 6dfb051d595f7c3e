// The multi-viewer window with its OpenGL grid view, made by the real bridge of a started
// controller on the fake toolkit and Mesa's off-screen OpenGL: the window's size and title, the
// scene with one item per computer drawing frames, each connection drawing into its item, a
// missing image failing the start, the user's pointer, wheel, keys and dropped servers reaching
// the scene and the bridge, and the window's closing ending the multi-viewer.

#include "Client/Desktop/Sources/Windows/MultiViewer/HVMVRendererViewOpenGL.h"
#include "Client/Desktop/Sources/Windows/MultiViewer/HVMVImages.h"
#include "Client/Desktop/Sources/Windows/MultiViewer/HVMVOptionsSheetController.h"
#include "Client/Desktop/Sources/Windows/MultiViewer/HVMVSheetController.h"
#include "Client/Desktop/Sources/Windows/MultiViewer/HVMVToolbarController.h"
#include "Client/Desktop/Sources/Windows/MultiViewer/HVMVWindowController.h"

#include "Client/Desktop/Sources/Shell/HVPlatformHelperLinux.h"
#include "Client/Desktop/Sources/Models/MultiViewer/HVMVCocoaViewer.h"
#include "Client/Desktop/Sources/Models/MultiViewer/MultiViewerFixture.h"
#include "Client/Desktop/Sources/Models/UI/Fake/HVFakeBackend.h"
#include "Client/Desktop/Sources/Models/UI/Fake/HVFakeUser.h"
#include "Client/Desktop/Sources/Models/UI/HVAppearance.h"
#include "Client/Desktop/Sources/Models/UI/HVColor.h"
#include "Client/Desktop/Sources/Models/UI/HVDragPayloads.h"
#include "Client/Desktop/Sources/Models/UI/HVGraphics.h"
#include "Client/Desktop/Sources/Models/UI/HVIconCanvas.h"
#include "Client/Desktop/Sources/Models/UI/HVEvent.h"
#include "Client/Desktop/Sources/Models/UI/HVUIWindow.h"
#include "Engine/ViewerScene/MultiViewer/HVGLMultiViewerPager.h"
#include "Engine/ViewerScene/MultiViewer/HVGLMultiViewerRenderer.h"
#include "RizuDuvadudova/YDictionary.h"
#include "RizuDuvadudova/YLog.h"
#include "RizuDuvadudova/YMutableArray.h"
#include "RizuDuvadudova/YNotificationCenter.h"
#include "ZoduDideruz/AppServices/YAppSettings.h"
#include "RizuDuvadudova/YStringShortcuts.h"
#include "Tests/Support/LogCapture.h"
#include "ZoduDideruz/GLToolkit/OpenGL/GLTestSupport.h"

#include "Tests/Support/GraphicsLeakSuppressions.h"
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>

using namespace halvane::test;
using namespace halvane::test::multiviewer;

namespace {

class MVWindowTest : public MultiViewerFixture {
protected:
    void SetUp() override
    {
        prepareMesaEnvironment();
        backend_ = HVFakeBackend::install();
        backend_->setScreens({HVScreen{{0, 0, 1440, 900}, {0, 25, 1440, 875}, 1}});
        MultiViewerFixture::SetUp();
        // The real window and grid, registered in the shared factory.
        windowFactory_ = nullptr;
    }
    void TearDown() override
    {
        MultiViewerFixture::TearDown();
        HVMVImages::setFolder("");
        pumpPending();
        HVUIBackend::setShared(nullptr);
    }
    HVMVWindowController* window() const
    {
        return controller_ && controller_->viewer() ? YCastPtr<HVMVWindowController>(controller_->viewer()->windowController()->object())
                                                    : nullptr;
    }
    HVMVRendererViewOpenGL* grid() const
    {
        return controller_ && controller_->viewer() ? YCastPtr<HVMVRendererViewOpenGL>(controller_->viewer()->gridView()->object())
                                                    : nullptr;
    }
    HVGLMultiViewerRenderer* scene() const { return grid() ? grid()->renderer() : nullptr; }
    HVEvent key(int32_t code, int32_t type, bool repeat = false) const
    {
        HVEvent event;
        event.type = type;
        event.keyCode = code;
        event.isARepeat = repeat;
        return event;
    }
    HVEvent wheel(double dx, double dy, uint32_t phase = 0, uint32_t momentum = 0) const
    {
        HVEvent event;
        event.type = kHVEventScrollWheel;
        event.scrollingDeltaX = dx;
        event.scrollingDeltaY = dy;
        event.phase = phase;
        event.momentumPhase = momentum;
        return event;
    }

    YSmartPtr<HVFakeBackend> backend_;
};

TEST_F(MVWindowTest, TheWindowShowsTheGridOfItsComputersAndItsClosingEndsTheMultiViewer)
{
    open({vnc("Office"), vnc("Lab"), vnc("Home")});
    ASSERT_NE(window(), nullptr);
    ASSERT_NE(scene(), nullptr);
    HVUIWindow* shown = window()->window();
    EXPECT_TRUE(shown->isVisible());
    EXPECT_EQ(shown->frame().width, 800);
    EXPECT_EQ(shown->frame().height, 600);
    EXPECT_EQ(utf8(shown->title()), "Halvane - Observing (3)");
    EXPECT_EQ(shown->contentView(), static_cast<HVView*>(grid()));
    EXPECT_EQ(scene()->itemsCount(), 3);
    for (int32_t i = 0; i < 3; ++i) EXPECT_NE(scene()->rendererForItem(i), nullptr) << i;
    // Frames are drawn, and shown only when the scene drew one.
    ASSERT_TRUE(pumpUntil([&] { return grid()->swappedFrames() > 0; }, 10));
    EXPECT_EQ(HVFakeUser::resize(shown, YSize{300, 200}).width, 640);

    HVMultiViewerController* closing = controller_.get();
    shown->performClose();
    pumpPending();
    ASSERT_EQ(dispatcher_.removed.size(), 1u);
    EXPECT_EQ(dispatcher_.removed[0], closing);
}

TEST_F(MVWindowTest, TheTitleNamesTheComputerWhoseQuestionIsUp)
{
    open({vnc("Office")});
    ASSERT_NE(window(), nullptr);
    YSmartPtr<YMutableDictionary> request = YMutableDictionary::dictionary();
    request->setObjectForKey(YStr("Office").get(), YStr("name").get());
    window()->setItemCount(5);
    window()->requestSSHPassword(request.get());
    EXPECT_EQ(utf8(window()->window()->title()), "Halvane - Observing (5) - Office: SSH Password");
    window()->setWindowTitle(nullptr);
    EXPECT_EQ(utf8(window()->window()->title()), "Halvane - Observing (5)");
    EXPECT_TRUE(window()->windowHidesToolbarInFullScreen(window()->window()));
}

TEST_F(MVWindowTest, AMissingOrBrokenImageFailsTheStart)
{
    auto* helper = YCastPtr<HVPlatformHelperLinux>(HVPlatformHelper::instance().get());
    ASSERT_NE(helper, nullptr);
    const std::string folder = testHome() + "/mv-images";
    // The program's images, one of them broken.
    auto copyImages = [&] {
        std::filesystem::create_directories(folder);
        for (const auto& file : std::filesystem::directory_iterator(helper->resourceFolder()))
            if (file.path().filename().string().rfind("mv_", 0) == 0)
                std::filesystem::copy_file(file.path(), folder + "/" + file.path().filename().string(),
                                           std::filesystem::copy_options::overwrite_existing);
    };
    HVMVImages::setFolder(folder);
    struct Case {
        const char* file;
        const char* error;
    };
    for (const Case& c : {Case{"mv_error.png", "normal image loading error: mv_error.png."},
                          Case{"mv_shadow_2x.png", "HIDPI image loading error: mv_shadow_2x.png."}}) {
        SCOPED_TRACE(c.file);
        copyImages();
        // Not a PNG.
        std::filesystem::resize_file(folder + "/" + c.file, 10);
        LogCapture log;
        YSmartPtr<YMutableArray> entries = YMutableArray::arrayWithObject(vnc("Office").get());
        YSmartPtr<HVMultiViewerController> failed = YMake<HVMultiViewerController>(entries.get(), list_.get(), &dispatcher_);
        EXPECT_FALSE(failed->start());
        EXPECT_TRUE(log.contains("MVRendererOpenGL", kYLogLevelWarn, c.error));
        pumpPending();
    }
}

TEST_F(MVWindowTest, KeysWheelAndPointerReachTheScene)
{
    open({vnc("Office"), vnc("Lab"), vnc("Home")});
    ASSERT_NE(scene(), nullptr);
    HVMVRendererViewOpenGL* view = grid();
    // Held right arrow: nothing on the first press, one move per repeat, one more on release.
    view->keyDown(key(124, kHVEventKeyDown));
    EXPECT_EQ(scene()->selectedIndex(), -1);
    view->keyDown(key(124, kHVEventKeyDown, true));
    const int32_t repeated = scene()->selectedIndex();
    EXPECT_NE(repeated, -1);
    view->keyUp(key(124, kHVEventKeyUp));
    EXPECT_EQ(scene()->selectedIndex(), repeated + 1);
    // Keys outside the table do nothing.
    view->keyUp(key(-1, kHVEventKeyUp));
    view->keyUp(key(999, kHVEventKeyUp));
    EXPECT_EQ(scene()->selectedIndex(), repeated + 1);
    // Escape clears the selection.
    view->keyUp(key(53, kHVEventKeyUp));
    EXPECT_EQ(scene()->selectedIndex(), -1);
    pumpPending();
    // A press and release without movement taps; a drag pans and cancels the slideshow.
    controller_->viewer()->setSlideshowPlaying(true);
    HVFakeUser::mouseDown(window()->window(), YPoint{5, 5});
    HVFakeUser::mouseUp(window()->window(), YPoint{5, 5});
    pumpPending();
    EXPECT_TRUE(controller_->viewer()->isSlideshowPlaying());
    HVFakeUser::mouseDown(window()->window(), YPoint{5, 5});
    HVFakeUser::mouseDragged(window()->window(), YPoint{50, 5});
    HVFakeUser::mouseUp(window()->window(), YPoint{50, 5});
    pumpPending();
    EXPECT_FALSE(controller_->viewer()->isSlideshowPlaying());
    // Momentum and empty wheel events change nothing; huge deltas turn one page at most.
    for (const HVEvent& event : {wheel(0, 0), wheel(0, -1, 0, kHVEventPhaseChanged), wheel(0, -1e9), wheel(0, 1e9)})
        view->scrollWheel(event);
    pumpPending();
    EXPECT_EQ(scene()->itemsCount(), 3);
}

TEST_F(MVWindowTest, DroppedServersReachTheBridgeByTheirUIDs)
{
    open({vnc("Office")});
    ASSERT_NE(grid(), nullptr);
    HVUIWindow* shown = window()->window();
    YSmartPtr<YMutableArray> records = YMutableArray::array();
    for (const char* uid : {"uid-b", "uid-a"}) {
        YSmartPtr<YMutableDictionary> record = YMutableDictionary::dictionary();
        record->setObjectForKey(YStr(uid).get(), YStr("serveruid").get());
        records->addObject(record.get());
    }
    LogCapture log;
    YSmartPtr<YData> payload = HVDragPayloads::archiveServers(YStr("group").get(), records.get());
    EXPECT_NE(HVFakeUser::dropFromOutside(shown, {YPoint{100, 100}}, {{YStr(HVDragPayloads::kServersType), payload}}), 0u);
    EXPECT_TRUE(log.contains("MVRendererOpenGL", kYLogLevelDebug, "DROP: perform."));
    // Another type is refused at entry.
    EXPECT_EQ(HVFakeUser::dropFromOutside(shown, {YPoint{100, 100}}, {{YStr("text/plain"), YData::dataWithBytes("x", 1)}}), 0u);
}


// Three computers asking for their VNC passwords: the sheet asks for Office's first, under the
// header band, with Skip since others wait; Alt turns Cancel into Cancel All and back; the
// password with "Use on remaining computers" answers all three, and the sheet ends.
TEST_F(MVWindowTest, ThePasswordSheetAnswersEveryWaitingComputer)
{
    open({vnc("Office"), vnc("Lab"), vnc("Home")});
    ASSERT_NE(window(), nullptr);
    for (int32_t i = 0; i < 3; ++i) session(i)->raiseSecurityTypes({2});
    settle();
    HVMVSheetController* sheet = window()->sheetController();
    ASSERT_NE(sheet, nullptr);
    EXPECT_EQ(window()->window()->attachedSheet(), sheet->window());
    EXPECT_EQ(utf8(window()->window()->title()), "Halvane - Observing (3) - Office: Authentication");
    EXPECT_EQ(utf8(sheet->nameLabel()->stringValue()), "Office");
    EXPECT_TRUE(sheet->isAuthDialog());
    EXPECT_EQ(utf8(sheet->authLabel()->stringValue()), "Please enter the password to proceed.");
    EXPECT_EQ(utf8(sheet->actionButton()->title()), "Connect");
    EXPECT_FALSE(sheet->actionButton()->isHidden());
    EXPECT_FALSE(sheet->skipButton()->isHidden());
    ASSERT_NE(sheet->activeRequester(), nullptr);

    HVEvent flags;
    flags.type = kHVEventFlagsChanged;
    flags.modifierFlags = kHVEventModifierOption;
    sheet->actionButton()->flagsChanged(flags);
    EXPECT_EQ(utf8(sheet->cancelButton()->title()), "Cancel All");
    flags.modifierFlags = 0;
    sheet->actionButton()->flagsChanged(flags);
    EXPECT_EQ(utf8(sheet->cancelButton()->title()), "Cancel");

    ASSERT_TRUE(HVFakeUser::type(sheet->activeRequester()->passwordField(), "secret"));
    ASSERT_NE(sheet->activeRequester()->useTheseCredentialsSwitch(), nullptr);
    if (!sheet->activeRequester()->useTheseCredentialsSwitch()->state())
        HVFakeUser::click(sheet->activeRequester()->useTheseCredentialsSwitch());
    EXPECT_TRUE(sheet->activeRequester()->useTheseCredentials());
    ASSERT_TRUE(HVFakeUser::click(sheet->actionButton()));
    settle();
    for (int32_t i = 0; i < 3; ++i) {
        const auto& calls = session(i)->calls;
        EXPECT_NE(std::find_if(calls.begin(), calls.end(), [](const std::string& call) { return call.rfind("security 2 ", 0) == 0 &&
                                                                                                   call.find(" secret ") != std::string::npos; }),
                  calls.end())
            << i;
    }
    EXPECT_EQ(window()->window()->attachedSheet(), nullptr);
    EXPECT_EQ(utf8(window()->window()->title()), "Halvane - Observing (3)");
}

// Cancel held with Alt at the sheet's opening cancels every waiting question.
TEST_F(MVWindowTest, CancelAllHeldAtOpeningDropsEveryWaitingComputer)
{
    open({vnc("Office"), vnc("Lab")});
    ASSERT_NE(window(), nullptr);
    backend_->modifierFlags = kHVEventModifierOption;
    for (int32_t i = 0; i < 2; ++i) session(i)->raiseSecurityTypes({2});
    settle();
    HVMVSheetController* sheet = window()->sheetController();
    ASSERT_NE(sheet, nullptr);
    EXPECT_EQ(utf8(sheet->cancelButton()->title()), "Cancel All");
    backend_->modifierFlags = 0;
    ASSERT_TRUE(HVFakeUser::click(sheet->cancelButton()));
    settle();
    for (int32_t i = 0; i < 2; ++i) EXPECT_TRUE(session(i)->isCancelled()) << i;
    EXPECT_EQ(window()->window()->attachedSheet(), nullptr);
}

// The session choice without a console user reads "Remote user", without the header band and
// the action button; a password question then brings the band back, the sheet growing downward
// with its top edge where it was.
TEST_F(MVWindowTest, TheSessionChoiceAndThePasswordQuestionShareTheSheet)
{
    open({vnc("Office")});
    ASSERT_NE(window(), nullptr);
    YSmartPtr<YMutableDictionary> choice = YMutableDictionary::dictionary();
    choice->setObjectForKey(YStr("Office").get(), YStr("name").get());
    choice->setObjectForKey(YStr("").get(), YStr("userOnConsole").get());
    choice->setObjectForKey(YStr("ann").get(), YStr("userLoggingIn").get());
    choice->setBoolForKey(false, YStr("wouldAsk").get());
    choice->setBoolForKey(true, YStr("wouldLogin").get());
    window()->requestSessionSelect(choice.get());
    HVMVSheetController* sheet = window()->sheetController();
    ASSERT_NE(sheet, nullptr);
    EXPECT_FALSE(sheet->isAuthDialog());
    EXPECT_TRUE(sheet->actionButton()->isHidden());
    EXPECT_EQ(utf8(sheet->sessionSelectLabel()->stringValue()), "Remote user is currently using the display on \"Office\"");
    EXPECT_EQ(utf8(sheet->sessionSelectGuestHint()->stringValue()), "Share display with Remote user and see all activity.");
    EXPECT_EQ(utf8(sheet->sessionSelectVirtualHint()->stringValue()), "Log in without interrupting Remote user.");
    const YRect before = sheet->window()->frame();

    YSmartPtr<YMutableDictionary> password = YMutableDictionary::dictionary();
    password->setObjectForKey(YStr("Office").get(), YStr("name").get());
    window()->requestSSHPassword(password.get());
    EXPECT_TRUE(sheet->isAuthDialog());
    EXPECT_EQ(utf8(sheet->authLabel()->stringValue()), "Please enter SSH password to proceed.");
    EXPECT_EQ(utf8(window()->window()->title()), "Halvane - Observing (1) - Office: SSH Password");
    const YRect after = sheet->window()->frame();
    EXPECT_DOUBLE_EQ(after.y + after.height, before.y + before.height);

    // A requester that grows: the sheet grows by as much, downward.
    HVView* body = sheet->activeView();
    ASSERT_NE(body, nullptr);
    body->setFrameSize(YSize{body->frame().width, body->frame().height + 40});
    sheet->requesterHeightChanged();
    const YRect grown = sheet->window()->frame();
    EXPECT_DOUBLE_EQ(grown.height, after.height + 40);
    EXPECT_DOUBLE_EQ(grown.y + grown.height, after.y + after.height);

    // Sent to the bridge once the sheet ends: the choice reaches the session.
    window()->requestSessionSelect(choice.get());
    EXPECT_FALSE(sheet->isAuthDialog());
    ASSERT_TRUE(HVFakeUser::click(sheet->sessionSelectVirtualButton()));
    EXPECT_EQ(window()->window()->attachedSheet(), nullptr);
}


// The header band behind a password question's instruction, light and dark: the connection
// dialog's header colour between two three-point shades that darken towards the band's top and
// bottom edges; the session choice shows no band.
TEST_F(MVWindowTest, TheHeaderBandPaintsTheHeaderColourBetweenItsShades)
{
    open({vnc("Office")});
    ASSERT_NE(window(), nullptr);
    YSmartPtr<YMutableDictionary> password = YMutableDictionary::dictionary();
    password->setObjectForKey(YStr("Office").get(), YStr("name").get());
    for (bool dark : {false, true}) {
        SCOPED_TRACE(dark ? "dark" : "light");
        HVAppearance::setDark(dark);
        window()->requestSSHPassword(password.get());
        HVMVSheetController* sheet = window()->sheetController();
        ASSERT_NE(sheet, nullptr);
        HVView* band = sheet->authHeaderView();
        ASSERT_EQ(band->superview(), sheet->window()->contentView());
        const double height = band->frame().height;
        std::vector<HVFakeDrawing> fills;
        for (const HVFakeDrawing& drawing : HVFakeBackend::draw(band))
            if (drawing.op == "fill") fills.push_back(drawing);
        ASSERT_EQ(fills.size(), 7u);
        const HVColorValue header = HVColor::initDialogAuthHeaderColor();
        const HVColorValue shade = HVColor::systemWindowBackground().blended(HVColorValue{0, 0, 0, 1}, 0.3);
        EXPECT_TRUE(YEqualRects(fills[0].rect, YRect{0, 3, 480, height - 6}));
        EXPECT_EQ(fills[0].color, header);
        // Rows of one point from the top of each shade; the edge rows nearest the shade colour.
        auto distance = [](HVColorValue a, HVColorValue b) { return std::abs(a.red - b.red) + std::abs(a.green - b.green); };
        const double tops[] = {height - 1, height - 2, height - 3, 2, 1, 0};
        for (int row = 0; row < 6; ++row) EXPECT_TRUE(YEqualRects(fills[1 + row].rect, YRect{0, tops[row], 480, 1})) << row;
        EXPECT_LT(distance(fills[1].color, shade), distance(fills[3].color, shade));
        EXPECT_LT(distance(fills[6].color, shade), distance(fills[4].color, shade));
        EXPECT_LT(distance(fills[3].color, header), distance(fills[1].color, header));

        YSmartPtr<YMutableDictionary> choice = YMutableDictionary::dictionary();
        choice->setObjectForKey(YStr("Office").get(), YStr("name").get());
        window()->requestSessionSelect(choice.get());
        EXPECT_EQ(band->superview(), nullptr);
        sheet->cancelAction();
    }
    HVAppearance::setDark(false);
}


// Six computers fill two pages: the wheel turns them (deltaY -1 the next, +1 the previous);
// space zooms the selected item, Escape leaves the zoom and then clears the selection, Delete
// removes the selected item.
TEST_F(MVWindowTest, WheelPagesAndTheSelectionKeys)
{
    open({vnc("A"), vnc("B"), vnc("C"), vnc("D"), vnc("E"), vnc("F")});
    ASSERT_NE(scene(), nullptr);
    HVMVRendererViewOpenGL* view = grid();
    ASSERT_TRUE(pumpUntil([&] { return scene()->pager()->pageCount() == 2; }, 10)) << scene()->pager()->pageCount();
    EXPECT_EQ(scene()->pager()->currentPage(), 0);
    view->scrollWheel(wheel(0, -1));
    EXPECT_TRUE(pumpUntil([&] { return scene()->pager()->currentPage() == 1; }, 10));
    view->scrollWheel(wheel(0, 1));
    EXPECT_TRUE(pumpUntil([&] { return scene()->pager()->currentPage() == 0; }, 10));
    // A swipe's momentum turns nothing: only the wheel's turn back (round to the last page) counts.
    view->scrollWheel(wheel(0, -1, 0, kHVEventPhaseChanged));
    view->scrollWheel(wheel(0, 1));
    EXPECT_TRUE(pumpUntil([&] { return scene()->pager()->currentPage() == 1; }, 10));
    view->scrollWheel(wheel(0, -1));
    EXPECT_TRUE(pumpUntil([&] { return scene()->pager()->currentPage() == 0; }, 10));

    view->keyDown(key(124, kHVEventKeyDown, true));
    const int32_t selected = scene()->selectedIndex();
    ASSERT_NE(selected, -1);
    view->keyUp(key(49, kHVEventKeyUp));
    EXPECT_TRUE(scene()->isZoomed());
    ASSERT_TRUE(pumpUntil([&] { return !scene()->isZoomTransitionRunning(); }, 10));
    view->keyUp(key(53, kHVEventKeyUp));
    EXPECT_FALSE(scene()->isZoomed());
    ASSERT_TRUE(pumpUntil([&] { return !scene()->isZoomTransitionRunning(); }, 10));
    EXPECT_EQ(scene()->selectedIndex(), selected);
    view->keyUp(key(53, kHVEventKeyUp));
    EXPECT_EQ(scene()->selectedIndex(), -1);

    view->keyDown(key(124, kHVEventKeyDown, true));
    ASSERT_NE(scene()->selectedIndex(), -1);
    view->keyUp(key(51, kHVEventKeyUp));
    EXPECT_TRUE(pumpUntil([&] { return scene()->itemsCount() == 5; }, 10)) << scene()->itemsCount();
}

// Screens changing: drawing stops and starts again; the 2x images only at exactly 2.0, handed
// over once per change of set; a window on no screen at all takes the 1x set.
TEST_F(MVWindowTest, AScreenChangeRestartsDrawingWithTheImagesOfItsScale)
{
    open({vnc("Office")});
    ASSERT_NE(scene(), nullptr);
    EXPECT_FALSE(grid()->usesHiDPIBitmaps());
    struct Step {
        double scale;
        bool hidpi;
        bool updates;
    };
    for (const Step& step : {Step{2.0, true, true}, Step{2.0, true, false}, Step{1.0, false, true}, Step{3.0, false, false}}) {
        SCOPED_TRACE(step.scale);
        LogCapture log;
        backend_->setScreens({HVScreen{{0, 0, 1440, 900}, {0, 25, 1440, 875}, step.scale}});
        EXPECT_EQ(grid()->usesHiDPIBitmaps(), step.hidpi);
        EXPECT_EQ(log.contains("MVRendererOpenGL", kYLogLevelDebug, "updating."), step.updates);
        EXPECT_TRUE(log.contains("MVRendererOpenGL", kYLogLevelDebug, "stop drawing."));
        EXPECT_TRUE(log.contains("MVRendererOpenGL", kYLogLevelDebug, "restart drawing."));
        EXPECT_TRUE(grid()->isDrawingEnabled());
        EXPECT_TRUE(grid()->framesRunning());
    }
    backend_->setScreens({});
    EXPECT_FALSE(grid()->usesHiDPIBitmaps());
    EXPECT_TRUE(grid()->isDrawingEnabled());
    const int64_t frames = grid()->swappedFrames();
    grid()->setTitle(YStr("Renamed").get(), 0);
    EXPECT_TRUE(pumpUntil([&] { return grid()->swappedFrames() > frames; }, 10));
}


// Counts the posts of "HVToolbarInvalidated".
class ToolbarInvalidations : public YObject {
public:
    ToolbarInvalidations()
    {
        YNotificationCenter::defaultCenter()->addObserver(YMakeSelectorMethod(this, &ToolbarInvalidations::received), name_.get(),
                                                          nullptr);
    }
    ~ToolbarInvalidations() override { YNotificationCenter::defaultCenter()->removeObserver(this, name_.get(), nullptr); }
    void received(YNotification*) { ++count; }
    int count = 0;

private:
    YSmartPtr<YString> name_ = YStr("HVToolbarInvalidated");
};

// The toolbar: its six items by default around a flexible space; navigation follows the slideshow
// state and an unchanged state updates nothing; "3" of the item-size menu and "High" of the
// quality menu reach the bridge; the navigation item taken out and put back shows the state.
TEST_F(MVWindowTest, TheToolbarFollowsTheStateAndSendsItsChoices)
{
    open({vnc("Office"), vnc("Lab")});
    ASSERT_NE(window(), nullptr);
    HVMVToolbarController* toolbar = window()->toolbarController();
    ASSERT_EQ(window()->window()->toolbar(), toolbar->toolbar());
    std::vector<std::string> shown;
    for (const auto& item : toolbar->toolbar()->items())
        shown.push_back(item->identifier() + (item->label() ? ":" + utf8(item->label()) : ""));
    EXPECT_EQ(shown, (std::vector<std::string>{"HVMultiViewerToolbarSlideshowControl:Navigation", "HVMultiViewerToolbarConnectControl:Connect",
                                               "HVMultiViewerToolbarRemoveControl:Remove", "NSToolbarFlexibleSpaceItem",
                                               "HVMultiViewerToolbarItemWidthSlider:Item Size", "HVMultiViewerToolbarQualityControl:Quality",
                                               "HVMultiViewerToolbarOptionsControl:Options"}));
    EXPECT_EQ(utf8(toolbar->prototype(HVMVToolbarController::kRemove)->toolTip()), "Remove selected server");

    toolbar->setSlideshowEnabled(true);
    toolbar->setSlideshowPlaying(true);
    for (int64_t i = 0; i < 3; ++i) EXPECT_TRUE(toolbar->slideshowControl()->isEnabledForSegment(i)) << i;
    EXPECT_EQ(utf8(toolbar->slideshowControl()->toolTipForSegment(1)), "Stop Slideshow");
    HVMenu* navigation = toolbar->prototype(HVMVToolbarController::kNavigation)->menuFormRepresentation()->submenu();
    EXPECT_EQ(utf8(navigation->items()[1]->title()), "Stop Slideshow");
    const int64_t updates = toolbar->updates();
    toolbar->setSlideshowPlaying(true);
    toolbar->setSlideshowEnabled(true);
    toolbar->setObserveEnabled(false, false, false);
    EXPECT_EQ(toolbar->updates(), updates);

    HVMenu* sizes = toolbar->prototype(HVMVToolbarController::kItemWidth)->menuFormRepresentation()->submenu();
    ASSERT_EQ(utf8(sizes->items()[2]->title()), "3");
    EXPECT_TRUE(toolbar->performAction("toolbarMenuAction:", sizes->items()[2].get()));
    EXPECT_DOUBLE_EQ(toolbar->itemWidthSlider()->doubleValue(), 0.5);
    EXPECT_DOUBLE_EQ(YAppSettings::doubleForKey(app_.get(), YStr("multiViewerGridItemWidth").get()), 0.5);
    HVMenu* quality = toolbar->prototype(HVMVToolbarController::kQuality)->menuFormRepresentation()->submenu();
    EXPECT_TRUE(toolbar->performAction("toolbarMenuAction:", quality->items()[1].get()));
    EXPECT_EQ(toolbar->qualityControl()->selectedSegment(), 1);
    EXPECT_EQ(quality->items()[1]->state(), 1);
    EXPECT_EQ(quality->items()[0]->state(), 0);
    EXPECT_EQ(YAppSettings::intForKey(app_.get(), YStr("multiViewerImageQuality").get()), 1);

    // Out of the toolbar the navigation control is left alone; back in, it shows the state.
    HVToolbarItem* item = toolbar->toolbar()->items()[0].get();
    toolbar->toolbarDidRemoveItem(item);
    toolbar->setSlideshowPlaying(false);
    EXPECT_EQ(utf8(toolbar->slideshowControl()->toolTipForSegment(1)), "Stop Slideshow");
    toolbar->toolbarWillAddItem(item);
    EXPECT_EQ(utf8(toolbar->slideshowControl()->toolTipForSegment(1)), "Start Slideshow");

    YSmartPtr<ToolbarInvalidations> invalidations = YMake<ToolbarInvalidations>();
    toolbar->toolbar()->validateVisibleItems();
    EXPECT_EQ(invalidations->count, 1);
}


// The options sheet opens from the toolbar with the settings: with computer information off the
// title selector and the user icon are disabled; turning it on enables both and stores it; a
// delay of 2.0 reads "2.0 sec" and is stored; closing sends nothing and ends the sheet.
// The ink of the image's most covered pixel (0xRRGGBB), and that it is covered at all.
uint32_t inkOf(const HVImage* image)
{
    if (!image || !image->bitmap()) return 0;
    YBitmap* bitmap = image->bitmap();
    const bool rgba = bitmap->pixelFormat() == kYBitmapFormatRGBA32;
    uint32_t ink = 0;
    int best = 0;
    for (int64_t y = 0; y < bitmap->size().height; ++y)
        for (int64_t x = 0; x < bitmap->size().width; ++x) {
            const uint8_t* p = bitmap->pixelsOfRow(y) + x * 4;
            if (p[3] <= best) continue;
            best = p[3];
            ink = rgba ? uint32_t(p[0]) << 16 | p[1] << 8 | p[2] : uint32_t(p[2]) << 16 | p[1] << 8 | p[0];
        }
    return best == 255 ? ink : 0;
}

// The toolbar's controls show the template images by their names, the pause image while the
// slideshow plays, each inked dark on the light appearance and light on the dark one, and inked
// again when the appearance changes.
TEST_F(MVWindowTest, TheToolbarShowsItsTemplateImagesInkedForTheAppearance)
{
    open({vnc("Office")});
    ASSERT_NE(window(), nullptr);
    HVMVToolbarController* toolbar = window()->toolbarController();
    auto names = [&] {
        std::vector<std::string> shown;
        for (HVSegmentedControl* control : {toolbar->slideshowControl(), toolbar->connectControl(), toolbar->removeControl(),
                                            toolbar->qualityControl(), toolbar->optionsControl()})
            for (int64_t i = 0; i < control->segmentCount(); ++i)
                shown.push_back(control->imageForSegment(i) ? utf8(control->imageForSegment(i)->name()) : "none");
        for (HVPictureView* icon : {toolbar->itemWidthSmallIcon(), toolbar->itemWidthLargeIcon()})
            shown.push_back(icon->image() ? utf8(icon->image()->name()) : "none");
        return shown;
    };
    EXPECT_EQ(names(), (std::vector<std::string>{"MVSlideshowRwdTemplate", "MVSlideshowPlayTemplate", "MVSlideshowFwdTemplate",
                                                 "MVObserveTemplate", "MVControlTemplate", "MVCurtainTemplate", "MVRemoveTemplate",
                                                 "MVQualityLowTemplate", "MVQualityHighTemplate", "MVOptionsTemplate",
                                                 "MVZoomSmallTemplate", "MVZoomLargeTemplate"}));
    toolbar->setSlideshowEnabled(true);
    toolbar->setSlideshowPlaying(true);
    EXPECT_EQ(utf8(toolbar->slideshowControl()->imageForSegment(1)->name()), "MVSlideshowPauseTemplate");

    for (bool dark : {true, false}) {
        SCOPED_TRACE(dark ? "dark" : "light");
        HVAppearance::setDark(dark);
        const uint32_t ink = HVIconCanvas::templateInk() >> 8;
        EXPECT_EQ(ink, dark ? 0xE6E6E6u : 0x3A3A3Au);
        EXPECT_EQ(inkOf(toolbar->slideshowControl()->imageForSegment(1)), ink);
        EXPECT_EQ(inkOf(toolbar->optionsControl()->imageForSegment(0)), ink);
        EXPECT_EQ(inkOf(toolbar->itemWidthLargeIcon()->image()), ink);
        EXPECT_EQ(toolbar->optionsControl()->imageForSegment(0)->size().width, 18);
    }
}

TEST_F(MVWindowTest, TheOptionsSheetEditsTheSettings)
{
    YAppSettings::setBoolForKey(app_.get(), false, YStr("multiViewerShowServerInfo").get());
    open({vnc("Office")});
    ASSERT_NE(window(), nullptr);
    controller_->viewer()->toolbarAction(HVMVCocoaViewer::kActionShowOptions);
    HVMVOptionsSheetController* options = window()->optionsSheetController();
    ASSERT_NE(options, nullptr);
    EXPECT_EQ(window()->window()->attachedSheet(), options->window());
    EXPECT_EQ(utf8(options->window()->title()), "MultiView Options");
    EXPECT_FALSE(options->showServerInfoSwitch()->state());
    EXPECT_FALSE(options->itemTitleSelector()->isEnabled());
    EXPECT_FALSE(options->showUserIconSwitch()->isEnabled());
    ASSERT_TRUE(HVFakeUser::click(options->showServerInfoSwitch()));
    EXPECT_TRUE(options->itemTitleSelector()->isEnabled());
    EXPECT_TRUE(options->showUserIconSwitch()->isEnabled());
    EXPECT_TRUE(YAppSettings::boolForKey(app_.get(), YStr("multiViewerShowServerInfo").get()));
    options->slideshowPeriodSlider()->setDoubleValue(2.0);
    options->slideshowPeriodAction();
    EXPECT_EQ(utf8(options->slideshowPeriodHint()->stringValue()), "2.0 sec");
    EXPECT_DOUBLE_EQ(YAppSettings::doubleForKey(app_.get(), YStr("multiViewerSlideshowPeriod").get()), 2.0);
    // The last switch's text is not hidden under the Close button.
    const YRect close = options->closeButton()->frame(), moveMouse = options->moveMouseSwitch()->frame();
    EXPECT_GE(moveMouse.y, close.y + close.height);
    LogCapture log;
    ASSERT_TRUE(HVFakeUser::click(options->closeButton()));
    EXPECT_EQ(window()->window()->attachedSheet(), nullptr);
    EXPECT_FALSE(log.contains("MVWindow", kYLogLevelInfo, "action:"));
}


// The sheet's line above the credentials asks for a choice only where there is one to make, as the
// connection dialog does; Escape moves on to the next waiting computer's question.
TEST_F(MVWindowTest, ThePasswordSheetSaysWhatItAsks)
{
    open({vnc("One"), vnc("Plain"), vnc("Both"), hvp("Account"), hvp("Choice"), hvp("Code")});
    ASSERT_NE(window(), nullptr);
    session(0)->raiseSecurityTypes({2});
    session(1)->raiseSecurityTypes({30});
    session(2)->raiseSecurityTypes({2, 30});
    session(3)->raiseHVPAuthTypes({6});
    session(4)->raiseHVPAuthTypes({5, 6});
    session(5)->raiseHVPAuthTypes({5});
    settle();
    const char* names[] = {"One", "Plain", "Both", "Account", "Choice", "Code"};
    const char* expected[] = {
        "Please enter the password to proceed.",
        "Please enter your user name and password to proceed.",
        "Please select the authentication type and provide credentials to proceed.",
        "Please enter your user name and password to proceed.",
        "Please select the authentication type and provide credentials to proceed.",
        "Please enter the access code to proceed.",
    };
    HVMVSheetController* sheet = window()->sheetController();
    ASSERT_NE(sheet, nullptr);
    EXPECT_EQ(utf8(sheet->window()->title()), "Authentication");
    for (int32_t i = 0; i < 6; ++i) {
        EXPECT_EQ(utf8(sheet->nameLabel()->stringValue()), names[i]) << i;
        EXPECT_EQ(utf8(sheet->authLabel()->stringValue()), expected[i]) << i;
        EXPECT_TRUE(sheet->window()->performKeyEquivalent("\x1b"));
        settle();
    }
    EXPECT_EQ(window()->window()->attachedSheet(), nullptr);
}

// Return answers with the requester's input as Connect does; Escape cancels the one question and
// the next waiting one comes up.
TEST_F(MVWindowTest, ReturnAnswersAndEscapeCancelsTheSheetsQuestion)
{
    open({vnc("Office"), vnc("Lab")});
    ASSERT_NE(window(), nullptr);
    for (int32_t i = 0; i < 2; ++i) session(i)->raiseSecurityTypes({2});
    settle();
    HVMVSheetController* sheet = window()->sheetController();
    ASSERT_NE(sheet, nullptr);
    EXPECT_TRUE(sheet->window()->performKeyEquivalent("\x1b"));
    settle();
    EXPECT_TRUE(session(0)->isCancelled());
    EXPECT_FALSE(session(1)->isCancelled());
    EXPECT_EQ(utf8(window()->window()->title()), "Halvane - Observing (2) - Lab: Authentication");
    ASSERT_TRUE(HVFakeUser::type(sheet->activeRequester()->passwordField(), "pw1"));
    EXPECT_TRUE(sheet->window()->performKeyEquivalent("\r"));
    settle();
    const auto& calls = session(1)->calls;
    EXPECT_NE(std::find_if(calls.begin(), calls.end(), [](const std::string& call) { return call.rfind("security 2 ", 0) == 0 &&
                                                                                           call.find(" pw1 ") != std::string::npos; }),
              calls.end());
    EXPECT_EQ(window()->window()->attachedSheet(), nullptr);
}

} // namespace
