// The multi-viewer window on Qt under Xvfb with openbox and Mesa's GLX: a started multi-viewer of
// three stand-in sessions, each item's renderer showing a solid desktop of its own colour, is on
// the screen as ImageMagick's import reads the window, its tiles in their colours with their
// titles under them; the grid's scene is built on the context the view keeps.

#include "Client/Desktop/Sources/Windows/MultiViewer/HVMVOptionsSheetController.h"
#include "Client/Desktop/Sources/Windows/MultiViewer/HVMVSheetController.h"
#include "Client/Desktop/Sources/Models/UI/HVApplication.h"
#include "Client/Desktop/Sources/Models/UI/HVAppearance.h"
#include "Client/Desktop/Sources/Models/UI/HVColor.h"
#include "Client/Desktop/Sources/Models/UI/HVEvent.h"
#include "Client/Desktop/Sources/Qt/HVQtBackend.h"
#include "Client/Desktop/Sources/Qt/X11/MultiViewer/HVMVQtFixture.h"
#include "Client/Desktop/Sources/Windows/MainWindow/HVCocoaMenuController.h"
#include "Engine/ViewerScene/Framebuffer/RFBFramebuffer.h"
#include "Engine/ViewerScene/Layers/HVGLFrameBufferLayer.h"
#include "Engine/ViewerScene/MHVPRenderer.h"
#include "Engine/ViewerScene/MultiViewer/HVGLMultiViewerPager.h"
#include "Engine/ViewerScene/MultiViewer/HVGLMultiViewerRenderer.h"
#include "RizuDuvadudova/YLog.h"
#include "RizuDuvadudova/YNumber.h"
#include "RizuDuvadudova/YStringShortcuts.h"
#include "Tests/Support/LogCapture.h"

#include <QApplication>
#include <QImage>
#include <QPixmap>
#include <QWheelEvent>
#include <QWidget>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

using namespace halvane::test;
using namespace halvane::test::multiviewer;

namespace {

// The three remote desktops: red, green and blue, 0xRRGGBB.
const uint32_t kDesktopColours[] = {0xD23C32, 0x32B450, 0x3264DC};

class MVGridQt : public MultiViewerQtFixture {
protected:
    void TearDown() override
    {
        releaseDesktops();
        MultiViewerQtFixture::TearDown();
    }
    void releaseDesktops()
    {
        closeMultiViewer();
        for (auto& layer : layers_) layer->setHolder(nullptr);
        layers_.clear();
    }
    // A started controller of the entries, their connections established, on Qt's main loop.
    void start(std::vector<YSmartPtr<RFBServerSettings>> entries)
    {
        YSmartPtr<YMutableArray> array = YMutableArray::array();
        for (auto& settings : entries) array->addObject(settings.get());
        controller_ = YMake<HVMultiViewerController>(array.get(), list_.get(), &dispatcher_);
        ASSERT_TRUE(controller_->start());
        ASSERT_TRUE(processQtUntil([&] { return established(); }, 30.0)) << "the connections were never established";
    }
    // The item's renderer shows a solid desktop of the colour.
    void showDesktop(int32_t index, uint32_t rgb)
    {
        YSmartPtr<RFBFramebuffer> framebuffer = YMake<RFBFramebuffer>(0);
        framebuffer->setInternalFormat(kYBitmapFormatRGBA32);
        ASSERT_EQ(framebuffer->setPhysicalSize(640, 400), 0);
        // Red in the lowest byte.
        framebuffer->fillRectRGBA(0xFF000000u | (rgb & 0xFF) << 16 | (rgb & 0xFF00) | (rgb >> 16 & 0xFF), {0, 0, 640, 400});
        framebuffer->setComplete(true);
        YSmartPtr<HVGLFrameBufferLayer> layer = HVGLFrameBufferLayer::create(framebuffer.get());
        layer->setContentRect({0, 0, 640, 400});
        layer->setFrameRect({0, 0, 640, 400});
        MHVPRenderer* renderer = grid()->rendererForItem(index);
        ASSERT_NE(renderer, nullptr) << index;
        renderer->addLayer(layer.get());
        renderer->setDesktopRect({0, 0, 640, 400});
        framebuffers_.push_back(framebuffer);
        layers_.push_back(layer);
    }
    // A held right arrow's repeat: the next item selected.
    void selectNext()
    {
        HVEvent event;
        event.type = kHVEventKeyDown;
        event.keyCode = 124;
        event.isARepeat = true;
        grid()->keyDown(event);
    }

    std::vector<YSmartPtr<RFBFramebuffer>> framebuffers_;
    std::vector<YSmartPtr<HVGLFrameBufferLayer>> layers_;
};

TEST_F(MVGridQt, TheTilesOfThreeComputersShowInTheirColoursWithTheirTitles)
{
    LogCapture log;
    start({vnc("Office"), vnc("Lab"), vnc("Home")});
    ASSERT_NE(grid()->renderer(), nullptr);
    for (int32_t i = 0; i < 3; ++i) showDesktop(i, kDesktopColours[i]);
    // The titles are dark text on the light background.
    auto textPixels = [](const QImage& picture) {
        int64_t count = 0;
        for (int y = 0; y < picture.height(); ++y)
            for (int x = 0; x < picture.width(); ++x) {
                const QRgb pixel = picture.pixel(x, y);
                if (qRed(pixel) < 110 && qGreen(pixel) < 110 && qBlue(pixel) < 110) ++count;
            }
        return count;
    };
    auto shows = [&](const QImage& picture) {
        if (picture.isNull() || textPixels(picture) < 60) return false;
        for (uint32_t colour : kDesktopColours)
            if (qtPixelsNear(picture, colour) < 20000) return false;
        return true;
    };
    QImage image;
    const bool shown = processQtUntil([&] { return shows(image = shot("multiviewer-qt-grid")); }, 40.0);
    std::ostringstream counts;
    for (uint32_t colour : kDesktopColours) counts << std::hex << colour << ": " << std::dec << qtPixelsNear(image, colour) << " ";
    EXPECT_TRUE(shown) << "the window never showed the three tiles with their titles; " << counts.str()
                       << "text pixels: " << textPixels(image) << ", frames swapped: " << grid()->swappedFrames();
    // One context for the whole life of the window: the scene was built on the one it draws with.
    EXPECT_FALSE(log.contains("MVRendererOpenGL", kYLogLevelWarn, "the OpenGL context was made again."));
    // The background between the tiles is the theme's, not a tile's.
    ASSERT_FALSE(image.isNull());
    for (uint32_t colour : kDesktopColours) EXPECT_FALSE(qtPixelNear(image.pixel(4, image.height() / 2), colour, 6));
}


// Every shortcut the wall's menus show (the application's and the wall's own) is the one enabled
// action of its window that takes it.
TEST_F(MVGridQt, EveryShortcutTheMenusShowIsTakenByOneAction)
{
    HVCocoaMenuController::shared();
    start({vnc("Office"), vnc("Lab")});
    window()->window()->makeKeyAndOrderFront();
    QWidget* shown = HVQtBackend::widgetOf(window()->window());
    ASSERT_TRUE(shown);
    ASSERT_TRUE(processQtUntil([&] { return shown->isVisible(); }, 30.0));
    const std::vector<std::string> shortcuts = menuBarShortcuts(shown);
    EXPECT_TRUE(std::any_of(shortcuts.begin(), shortcuts.end(),
                            [](const std::string& line) { return line.rfind("File > ", 0) == 0; }))
        << ::testing::PrintToString(shortcuts);
    EXPECT_EQ(menuBarShortcutFaults(shown), std::vector<std::string>{}) << ::testing::PrintToString(shortcuts);
    HVApplication::shared()->setMainMenu(nullptr);
}

// A double-click on a tile, pressed through the X server, opens that computer in its own viewer
// in control mode, as the toolbar's Connect in Control Mode does; a single click only selects.
TEST_F(MVGridQt, ADoubleClickOnATileOpensItsComputerInControlMode)
{
    start({vnc("Office"), vnc("Lab"), vnc("Home")});
    for (int32_t i = 0; i < 3; ++i) showDesktop(i, kDesktopColours[i]);
    // Their first pictures came: the sessions are connected.
    for (int32_t i = 0; i < 3; ++i) session(i)->raiseValidated();
    processQtPending();
    // The middle of the green tile (Lab) in the window's picture.
    QImage image;
    QPoint middle;
    ASSERT_TRUE(processQtUntil([&] {
        image = shot("multiviewer-qt-double-click");
        int64_t count = 0, x = 0, y = 0;
        for (int row = 0; !image.isNull() && row < image.height(); ++row)
            for (int column = 0; column < image.width(); ++column)
                if (qtPixelNear(image.pixel(column, row), kDesktopColours[1], 6)) {
                    ++count;
                    x += column;
                    y += row;
                }
        if (count < 20000) return false;
        middle = QPoint(int(x / count), int(y / count));
        return true;
    }, 40.0)) << "the green tile never showed";
    QWidget* top = HVQtBackend::widgetOf(window()->window());
    const QPoint at = top->mapToGlobal(middle / top->devicePixelRatioF());
    const std::string place = std::to_string(at.x()) + " " + std::to_string(at.y());
    std::string out;
    ASSERT_EQ(qtX11Display()->run("xdotool mousemove --sync " + place + " click 1", 10, &out), 0) << out;
    ASSERT_TRUE(processQtUntil([&] { return grid()->indexOfSelectedItem() == 1; }, 10.0)) << grid()->indexOfSelectedItem();
    processQtUntil([] { return false; }, 0.5);
    EXPECT_TRUE(dispatcher_.connects.empty());
    ASSERT_EQ(qtX11Display()->run("xdotool click --repeat 2 --delay 80 1", 10, &out), 0) << out;
    EXPECT_TRUE(processQtUntil([&] { return !dispatcher_.connects.empty(); }, 10.0)) << "the double-click opened nothing";
    EXPECT_EQ(dispatcher_.connects, (std::vector<std::string>{"Lab 00"}));
}

// A touchpad's two-finger swipe comes to the grid's widget as Qt's wheel events with scroll
// phases: the swipe pans the pages (the slideshow stops when it begins), a swipe to the left far
// enough turns to the next page, to the right back to the previous one, and the momentum that
// follows a swipe turns nothing.
TEST_F(MVGridQt, ATouchpadSwipePansThePages)
{
    start({vnc("A"), vnc("B"), vnc("C"), vnc("D"), vnc("E"), vnc("F")});
    HVGLMultiViewerRenderer* scene = grid()->renderer();
    ASSERT_NE(scene, nullptr);
    ASSERT_TRUE(processQtUntil([&] { return scene->pager()->pageCount() == 2; }, 20.0)) << scene->pager()->pageCount();
    QWidget* widget = HVQtBackend::widgetOf(grid());
    ASSERT_NE(widget, nullptr);
    auto send = [&](Qt::ScrollPhase phase, int dx) {
        const QPointF at(400, 300);
        QWheelEvent event(at, widget->mapToGlobal(at), QPoint(dx, 0), QPoint(dx, 0), Qt::NoButton, Qt::NoModifier, phase, false);
        QApplication::sendEvent(widget, &event);
    };
    auto swipe = [&](int dx) {
        send(Qt::ScrollBegin, 0);
        for (int i = 0; i < 4; ++i) send(Qt::ScrollUpdate, dx);
        send(Qt::ScrollEnd, 0);
        // Momentum after the fingers left, back the other way: nothing. (Read as wheel turns, an
        // odd number of them would leave the other page shown.)
        for (int i = 0; i < 3; ++i) send(Qt::ScrollMomentum, -dx);
    };
    controller_->viewer()->setSlideshowPlaying(true);
    swipe(-60);
    EXPECT_TRUE(processQtUntil([&] { return scene->pager()->currentPage() == 1; }, 20.0)) << scene->pager()->currentPage();
    EXPECT_FALSE(controller_->viewer()->isSlideshowPlaying());
    swipe(60);
    EXPECT_TRUE(processQtUntil([&] { return scene->pager()->currentPage() == 0; }, 20.0)) << scene->pager()->currentPage();
}


YSmartPtr<YMutableDictionary> request(std::initializer_list<std::pair<const char*, YSmartPtr<YObject>>> values)
{
    YSmartPtr<YMutableDictionary> out = YMutableDictionary::dictionary();
    out->setObjectForKey(YStr("Office").get(), YStr("name").get());
    for (const auto& [key, value] : values) out->setObjectForKey(value.get(), YStr(key).get());
    return out;
}

YSmartPtr<YArray> numbers(std::initializer_list<int> values)
{
    YSmartPtr<YMutableArray> out = YMutableArray::array();
    for (int value : values) out->addObject(YNumber::numberWithInt(value).get());
    return out;
}

double lightness(const QImage& image, int x, int y) { return qGray(image.pixel(x, y)); }

// The screenshot set, light and dark: the grid of three, a zoomed item with its notifier, each
// credential sheet and the session choice, and an empty grid saying "No computers".
TEST_F(MVGridQt, TheScreenshotSetInLightAndDark)
{
    for (bool dark : {false, true}) {
        const std::string theme = dark ? "dark" : "light";
        SCOPED_TRACE(theme);
        // The whole program in the dark palette, as on a dark desktop: the Qt sheets too.
        showScreenshotAppearance(dark);
        ASSERT_EQ(HVAppearance::isDark(), dark);
        start({vnc("Office"), vnc("Lab"), vnc("Home")});
        for (int32_t i = 0; i < 3; ++i) showDesktop(i, kDesktopColours[i]);
        QImage grid;
        ASSERT_TRUE(processQtUntil([&] {
            grid = shot("multiviewer-grid-" + theme);
            if (grid.isNull()) return false;
            for (uint32_t colour : kDesktopColours)
                if (qtPixelsNear(grid, colour) < 20000) return false;
            return true;
        }, 40.0));
        // The background follows the theme.
        EXPECT_EQ(lightness(grid, 4, grid.height() / 2) < 128, dark) << lightness(grid, 4, grid.height() / 2);

        // The first item zoomed, with the panel naming it.
        selectNext();
        const int32_t selected = this->grid()->indexOfSelectedItem();
        ASSERT_GE(selected, 0);
        this->grid()->zoomSelectedItem();
        QImage zoomed;
        EXPECT_TRUE(processQtUntil([&] {
            zoomed = shot("multiviewer-zoomed-" + theme);
            return !zoomed.isNull() && !this->grid()->renderer()->isZoomTransitionRunning() &&
                   qtPixelsNear(zoomed, kDesktopColours[selected]) > 150000;
        }, 40.0)) << qtPixelsNear(zoomed, kDesktopColours[selected]);
        this->grid()->zoomSelectedItem();

        // Each question in the sheet; every shot waits for the sheet to show its new content.
        YSmartPtr<RFBServerSettings> office = vnc("Office");
        struct Question {
            const char* name;
            std::function<void()> ask;
        };
        HVMVWindowController* controller = window();
        const std::vector<Question> questions = {
            {"security", [&] { controller->requestSecurityType(request({{"availableTypes", numbers({2, 30})}, {"settings", office}}).get()); }},
            {"ssh-password", [&] { controller->requestSSHPassword(request({}).get()); }},
            {"ssh-passphrase", [&] { controller->requestSSHKeyPassphrase(request({}).get()); }},
            {"vesk-auth", [&] { controller->requestHVPAuthType(request({{"authTypes", numbers({1, 2})}}).get()); }},
            {"session-choice", [&] {
                 controller->requestSessionSelect(request({{"userOnConsole", YStr("ann")}, {"userLoggingIn", YStr("bob")},
                                                           {"wouldAsk", YNumber::numberWithBool(true)},
                                                           {"wouldLogin", YNumber::numberWithBool(false)}})
                                                      .get());
             }},
        };
        // The sheet as Qt draws it, wherever the window manager has put it.
        for (const Question& question : questions) {
            SCOPED_TRACE(question.name);
            question.ask();
            HVMVSheetController* sheet = controller->sheetController();
            ASSERT_NE(sheet, nullptr);
            processQtPending();
            QWidget* widget = HVQtBackend::widgetOf(sheet->window());
            ASSERT_NE(widget, nullptr);
            const QImage image = widget->grab().toImage();
            image.save(QString::fromStdString(screenshotFolder() + "/multiviewer-sheet-" + question.name + "-" + theme + ".png"));
            EXPECT_EQ(image.width(), int(HVMVSheetController::kWidth * image.devicePixelRatio()));
            EXPECT_EQ(image.height(), int(sheet->window()->frame().height * image.devicePixelRatio()));
            // The header band under the name, in the connection dialog's header colour, for the
            // questions that have one.
            if (sheet->isAuthDialog()) {
                const double ratio = image.devicePixelRatio();
                const QRgb band = image.pixel(int(5 * ratio), int((40 + HVMVSheetController::kHeaderBandHeight / 2) * ratio));
                EXPECT_TRUE(qtPixelNear(band, HVColor::initDialogAuthHeaderColor().rgb(), 2)) << std::hex << band;
            }
        }
        controller->sheetCancel();

        // The options sheet, from the toolbar.
        controller_->viewer()->toolbarAction(HVMVCocoaViewer::kActionShowOptions);
        HVMVOptionsSheetController* options = controller->optionsSheetController();
        ASSERT_NE(options, nullptr);
        processQtPending();
        const QImage optionsImage = HVQtBackend::widgetOf(options->window())->grab().toImage();
        optionsImage.save(QString::fromStdString(screenshotFolder() + "/multiviewer-options-" + theme + ".png"));
        EXPECT_GT(optionsImage.height(), 100);
        options->closeAction();

        // The last computer removed: the empty grid says so.
        closeMultiViewer();
        start({vnc("Office")});
        ASSERT_TRUE(processQtUntil([&] { return this->grid()->renderer()->itemsCount() == 1; }, 10.0));
        selectNext();
        this->grid()->removeSelectedItem();
        QImage empty;
        EXPECT_TRUE(processQtUntil([&] {
            empty = shot("multiviewer-empty-" + theme);
            // The tile's dark placeholder gone from the grid (under the toolbar), the text left in the middle.
            if (empty.isNull() || controller_->connections()->count() != 0) return false;
            const int gridHeight = int(this->grid()->frame().height);
            if (qtPixelsNear(empty.copy(0, empty.height() - gridHeight, empty.width(), gridHeight), 0x4A4A4A) >= 100) return false;
            // The message stands out from the background on either theme.
            const int background = qGray(empty.pixel(4, empty.height() / 2));
            int64_t text = 0;
            for (int y = empty.height() / 3; y < empty.height() * 2 / 3; ++y)
                for (int x = empty.width() / 3; x < empty.width() * 2 / 3; ++x)
                    if (std::abs(qGray(empty.pixel(x, y)) - background) > 100) ++text;
            return text > 20;
        }, 20.0));
        releaseDesktops();
    }
    showScreenshotAppearance(false);
}

} // namespace
