// The viewer window on Qt under Xvfb with openbox, drawn with Mesa's GLX at backing scale 1: the
// remote screen fitted and one to one, a computer opened for the first time at one to one or
// scaled to the screen, the session's toolbar above it taking a click, the
// connection-info panel with its refresh once a second of the test clock, the reconnect dimmer,
// the observing and lock notifiers, full screen (the toolbar hidden) with the background pattern
// and with the black background; minimising with xdotool pauses the session.
// Each state's picture is read from the X server into the screenshot folder and checked at the
// pixels that prove it.

#include "Client/Desktop/Sources/Qt/X11/Viewer/HVViewerWindowQtFixture.h"

#include "Client/Desktop/Sources/Models/UI/HVApplication.h"
#include "Client/Desktop/Sources/Models/UI/HVImage.h"
#include "Client/Desktop/Sources/Models/UI/HVMenu.h"
#include "Client/Desktop/Sources/Models/UI/HVSegmentedControl.h"
#include "Client/Desktop/Sources/Models/UI/HVToolbar.h"
#include "Engine/ViewerScene/Widgets/HVGLConnectionInfoPanel.h"
#include "Engine/ViewerScene/Widgets/HVGLReconnectScreen.h"
#include "ZoduDideruz/GLToolkit/YGLTextLabel.h"

#include <QMenuBar>
#include <QScreen>
#include <QToolBar>
#include <QWidget>

#include <algorithm>
#include <memory>
#include <string>
#include <thread>

using halvane::test::processQtPending;
using halvane::test::processQtUntil;
using halvane::test::qtX11Display;
using halvane::test::ViewerWindowQt;
using halvane::test::viewerQtHex;
using halvane::test::viewerQtNear;

namespace {

// 1280 x 800 fits the 1600 x 1200 screen one to one: a computer opened for the first time shows
// it so; in a stored size of 1024 x 768 it is fitted at 0.8.
constexpr int64_t kViewerQtWidth = 1280;
constexpr int64_t kViewerQtHeight = 800;

YSmartPtr<YMutableDictionary> viewerQtStoredSize(double width, double height)
{
    YSmartPtr<YMutableDictionary> state = YMake<YMutableDictionary>();
    state->setObjectForKey(YNumber::numberWithDouble(width).get(), YStr("contentWidth").get());
    state->setObjectForKey(YNumber::numberWithDouble(height).get(), YStr("contentHeight").get());
    YSmartPtr<YMutableDictionary> app = YMake<YMutableDictionary>();
    app->setObjectForKey(state.get(), YStr("windowState").get());
    return app;
}

// The window's tool bar, when it has one.
QToolBar* viewerQtToolBar(QWidget* window) { return window ? window->findChild<QToolBar*>() : nullptr; }

bool viewerQtDark(QRgb pixel) { return qRed(pixel) < 60 && qGreen(pixel) < 60 && qBlue(pixel) < 60; }
// The notifiers' translucent dark grey bubble over the light remote window.
bool viewerQtBubble(QRgb pixel)
{
    return qRed(pixel) < 100 && std::abs(qRed(pixel) - qGreen(pixel)) < 8 && std::abs(qRed(pixel) - qBlue(pixel)) < 8;
}

} // namespace

TEST_F(ViewerWindowQt, ANewComputerOpensOneToOneWhereItsScreenFits)
{
    ASSERT_NO_FATAL_FAILURE(open(kViewerQtWidth, kViewerQtHeight));
    if (IsSkipped()) return;
    EXPECT_EQ(viewWidget()->size(), QSize(int(kViewerQtWidth), int(kViewerQtHeight)));
    EXPECT_FLOAT_EQ(renderer->zoomScale(), 1.0f);
    EXPECT_TRUE(untilShown([&](const QImage& shot) { return shows(shot, desktop.green()); },
                           "viewer-first-one-to-one"));
    expectPicture(last);
}

// A frame the session completes shows without waiting for the next refresh: the test clock stands
// still past half a refresh, so no refresh timer brings it.
TEST_F(ViewerWindowQt, AFrameTheSessionCompletesShowsBeforeTheNextRefresh)
{
    ASSERT_NO_FATAL_FAILURE(open(kViewerQtWidth, kViewerQtHeight));
    if (IsSkipped()) return;
    const auto red = desktop.red();
    // The refresh due now ticks, with nothing to draw; the next is a whole refresh after it.
    clock->advanceSeconds(HVOpenGLView::kRefreshInterval * 1.2);
    processQtUntil([] { return false; }, 0.05);
    framebuffer->fillRectRGBA(decltype(desktop)::packed(0x2040E0), {red.x, red.y, red.width, red.height});
    framebuffer->addDirtyRect({red.x, red.y, red.width, red.height});
    clock->advanceSeconds(HVOpenGLView::kRefreshInterval * 0.6);
    std::thread([&] { renderer->frameCompleted(); }).join();
    QImage shot;
    EXPECT_TRUE(processQtUntil([&] {
        shot = halvane::test::viewerQtImport(windowId(), "viewer-completed-frame");
        return !shot.isNull() && viewerQtNear(fitted(shot, red.midX(), red.midY()), 0x2040E0);
    }, 20.0)) << viewerQtHex(shot.isNull() ? 0 : fitted(shot, red.midX(), red.midY()));
}

// A remote screen as large as the display: scaled down so that the window, its title bar and bars
// included, stays on the screen. The viewer's title bar is not there yet when the window first
// shows; the program's other window, framed already, tells its height.
TEST_F(ViewerWindowQt, ANewComputerLargerThanTheScreenOpensScaledToIt)
{
    std::unique_ptr<QWidget> other;
    beforeViewer = [&] {
        other = std::make_unique<QWidget>();
        other->setGeometry(40, 40, 300, 200);
        other->show();
        ASSERT_TRUE(
            processQtUntil([&] { return other->frameGeometry().top() < other->geometry().top(); }, 20.0))
            << "the window manager framed no window";
    };
    ASSERT_NO_FATAL_FAILURE(open(kScreenWidth, kScreenHeight));
    if (IsSkipped()) return;
    QWidget* top = viewWidget()->window();
    const QRect available = top->screen()->availableGeometry();
    EXPECT_LT(viewWidget()->width(), kScreenWidth);
    EXPECT_NEAR(double(viewWidget()->width()) / viewWidget()->height(), 4.0 / 3.0, 0.01);
    EXPECT_LT(renderer->zoomScale(), 1.0f);
    EXPECT_TRUE(
        untilShown([&](const QImage& shot) { return shows(shot, desktop.green()); }, "viewer-first-scaled"));
    expectPicture(last);
    ASSERT_TRUE(processQtUntil([&] { return top->frameGeometry().top() < top->geometry().top(); }, 20.0));
    const QRect frame = top->frameGeometry();
    EXPECT_GE(frame.top(), available.top());
    // The window's borders below and beside the content may reach past the screen's edge by a pixel.
    EXPECT_LE(top->geometry().bottom(), available.bottom()) << frame.top() << " " << frame.height();
    EXPECT_LE(viewWidget()->height() + viewRect().y() + (top->geometry().top() - frame.top()),
              available.height());
}

TEST_F(ViewerWindowQt, TheRemoteScreenFittedAndOneToOne)
{
    // Stored as VNC and RDP sessions store theirs, in BGRA order.
    framebufferFormat = kYBitmapFormatBGRA32;
    entryAppSettings = viewerQtStoredSize(1024, 768);
    ASSERT_NO_FATAL_FAILURE(open(kViewerQtWidth, kViewerQtHeight));
    if (IsSkipped()) return;
    // Fitted: the window keeps the framebuffer's ratio inside the stored size.
    EXPECT_EQ(viewWidget()->width(), 1024);
    EXPECT_EQ(viewWidget()->height(), 640);
    EXPECT_TRUE(untilShown([&](const QImage& shot) { return shows(shot, desktop.green()); }, "viewer-fitted"));
    expectPicture(last);

    // One to one: the window takes the framebuffer's size and every pixel shows as it is,
    // the checkerboard of single pixels too.
    viewer->performAction("zoomActual");
    ASSERT_TRUE(processQtUntil([&] { return viewWidget()->width() == kViewerQtWidth; }, 20.0)) << viewWidget()->width();
    EXPECT_EQ(viewWidget()->height(), kViewerQtHeight);
    EXPECT_FLOAT_EQ(renderer->zoomScale(), 1.0f);
    const auto board = desktop.checkerboard();
    auto exact = [&](const QImage& shot) {
        const QRect rect = viewRect();
        if (!shot.rect().contains(rect)) return false;
        for (int64_t y = board.y; y < board.y + 8; ++y)
            for (int64_t x = board.x; x < board.x + 8; ++x)
                if ((shot.pixel(rect.x() + int(x), rect.y() + int(y)) & 0xFFFFFF) != desktop.colourAt(x, y)) return false;
        return true;
    };
    ASSERT_TRUE(untilShown(exact, "viewer-one-to-one")) << "the checkerboard is not shown pixel for pixel";
    for (int64_t y : {int64_t(0), kViewerQtHeight / 3, kViewerQtHeight - 1})
        for (int64_t x : {int64_t(0), kViewerQtWidth / 2, kViewerQtWidth - 1}) {
            const QRgb pixel = last.pixel(viewRect().x() + int(x), viewRect().y() + int(y));
            EXPECT_EQ(pixel & 0xFFFFFF, desktop.colourAt(x, y)) << x << "," << y << " shown as " << viewerQtHex(pixel);
        }
}

TEST_F(ViewerWindowQt, TheSessionsToolbarShowsAboveTheRemoteScreenAndItsClicksReachTheSession)
{
    ASSERT_NO_FATAL_FAILURE(open(kViewerQtWidth, kViewerQtHeight));
    if (IsSkipped()) return;
    QToolBar* bar = viewerQtToolBar(viewWidget()->window());
    ASSERT_TRUE(bar && bar->isVisible());
    // The bar goes above the content, which keeps its size: the remote screen's, one to one.
    EXPECT_EQ(viewWidget()->size(), QSize(int(kViewerQtWidth), int(kViewerQtHeight)));
    EXPECT_GE(viewRect().y(), bar->geometry().bottom());
    HVToolbar* toolbar = window()->toolbar();
    ASSERT_TRUE(toolbar);
    HVSegmentedControl* modes = nullptr;
    for (const YSmartPtr<HVToolbarItem>& item : toolbar->items()) {
        auto* control = YCastPtr<HVSegmentedControl>(item->view());
        HVImage* image = control && control->segmentCount() == 2 ? control->imageForSegment(1) : nullptr;
        if (image && std::string(YUTF8OrEmpty(image->name())) == "VTObserveTemplate") modes = control;
    }
    ASSERT_TRUE(modes) << "no Control / Observe buttons";
    QWidget* buttons = HVQtBackend::widgetOf(modes);
    ASSERT_TRUE(buttons && buttons->isVisible());
    auto barShown = [&](const QImage& shot) {
        const QPoint at = buttons->mapTo(buttons->window(), QPoint(buttons->width() / 2, buttons->height() / 2));
        return shows(shot, desktop.red()) && shot.rect().contains(at) && at.y() < viewRect().y();
    };
    EXPECT_TRUE(untilShown(barShown, "viewer-toolbar"));
    expectPicture(last);

    // A real click on the Observe half reaches the session and the toolbar follows it.
    const QPoint observe = buttons->mapToGlobal(QPoint(buttons->width() * 3 / 4, buttons->height() / 2));
    ASSERT_EQ(qtX11Display()->run("xdotool mousemove " + std::to_string(observe.x()) + " " + std::to_string(observe.y()) +
                                      " click 1",
                                  20),
              0);
    EXPECT_TRUE(processQtUntil([&] { return delegate->observing; }, 20.0)) << "the click did not reach the session";
    EXPECT_TRUE(processQtUntil([&] { return modes->isSelectedForSegment(1) && !modes->isSelectedForSegment(0); }, 20.0));
    EXPECT_EQ(window()->toolbar(), toolbar);
}

TEST_F(ViewerWindowQt, TheInfoPanelRefreshesEverySecondAndGivesWayToTheReconnectDimmer)
{
    ASSERT_NO_FATAL_FAILURE(open(kViewerQtWidth, kViewerQtHeight));
    if (IsSkipped()) return;
    viewer->performAction("connectionInfoShow");
    HVGLConnectionInfoPanel* panel = renderer->connectionInfoPanel();
    ASSERT_TRUE(panel);
    auto details = [&] { return std::string(YUTF8OrEmpty(panel->details()->text().get())); };
    // The panel's texts apply with the next frame.
    for (int i = 0; i < 2; ++i) frameStep();
    const std::string first = details();
    EXPECT_NE(first.find("Input mode: Standard"), std::string::npos) << first;
    EXPECT_NE(first.find("1280"), std::string::npos) << first;
    EXPECT_EQ(YUTF8OrEmpty(panel->title()->text().get()), std::string("Studio Mac"));
    EXPECT_EQ(YUTF8OrEmpty(panel->subtitle()->text().get()), std::string("192.0.2.10"));

    // The statistics timer runs on the test clock: the text changes a second after the last
    // time it was set, not before. The panel takes a new text with the next frame.
    std::string before;
    ASSERT_TRUE(processQtUntil([&] {
        frameStep();
        before = details();
        return before != first;
    }, 30.0)) << "the panel was never refreshed";
    const uint64_t changedAt = clock->nowMicroseconds();
    clock->advanceSeconds(0.9);
    for (int i = 0; i < 3; ++i) frameStep();
    EXPECT_EQ(details(), before);
    clock->advanceMicroseconds(uint64_t(1e6) - (clock->nowMicroseconds() - changedAt));
    for (int i = 0; i < 10 && details() == before; ++i) frameStep();
    EXPECT_NE(details(), before);
    EXPECT_NE(details().find("Duration: 00:0"), std::string::npos) << details();

    // The panel in the bottom-right corner, over the remote screen.
    auto panelShown = [&](const QImage& shot) {
        const QRect rect = viewRect();
        return shot.rect().contains(rect) && viewerQtDark(shot.pixel(rect.right() - 30, rect.bottom() - 30)) &&
               shows(shot, desktop.red());
    };
    EXPECT_TRUE(untilShown(panelShown, "viewer-info-panel")) << viewerQtHex(last.pixel(viewRect().right() - 30, viewRect().bottom() - 30));

    // The session loses its server and reconnects by itself: the panel goes, the dimmer with
    // "Reconnecting..." comes over the screen, and goes once the session is back.
    delegate->session->raiseAutoreconnectStarting();
    ASSERT_TRUE(processQtUntil([&] { return viewer->isReconnecting(); }, 10.0));
    EXPECT_FALSE(viewer->isConnectionInfoShown());
    ASSERT_TRUE(renderer->reconnectScreen());
    EXPECT_TRUE(renderer->reconnectScreen()->isVisible());
    EXPECT_EQ(YUTF8OrEmpty(renderer->reconnectScreen()->label()->text().get()), std::string("Reconnecting..."));
    auto dimmed = [&](const QImage& shot) {
        // The red square darkened, the bar's yellow too, in the corner where the panel was.
        const QRgb red = fitted(shot, desktop.red().midX(), desktop.red().midY());
        const QRgb bar = fitted(shot, desktop.bar().midX() / 4, desktop.bar().midY());
        const QRgb corner = shot.pixel(viewRect().right() - 30, viewRect().bottom() - 10);
        return qRed(red) < 120 && qRed(red) > 20 && qRed(bar) < 120 && qGreen(bar) < 100 &&
               viewerQtNear(corner, bar, 6);
    };
    EXPECT_TRUE(untilShown(dimmed, "viewer-reconnect-dimmer")) << viewerQtHex(fitted(last, desktop.red().midX(), desktop.red().midY()));
    delegate->session->raiseAutoreconnectFinished();
    ASSERT_TRUE(processQtUntil([&] { return !viewer->isReconnecting(); }, 10.0));
    EXPECT_TRUE(untilShown([&](const QImage& shot) { return shows(shot, desktop.red()); }, "viewer-reconnected"));
    expectPicture(last);
}

TEST_F(ViewerWindowQt, TheObservingAndLockNotifiersShowOverTheScreen)
{
    ASSERT_NO_FATAL_FAILURE(open(kViewerQtWidth, kViewerQtHeight));
    if (IsSkipped()) return;
    // The icon notifiers sit in the middle of the view: their bubble darkens it and the white
    // icon shows in it, while the corners keep the remote screen.
    auto notifierShown = [&](const QImage& shot) {
        const QRect rect = viewRect();
        if (!shot.rect().contains(rect)) return false;
        int white = 0, dark = 0;
        for (int dy = -40; dy <= 40; dy += 4)
            for (int dx = -40; dx <= 40; dx += 4) {
                const QRgb pixel = shot.pixel(rect.center().x() + dx, rect.center().y() + dy);
                white += viewerQtNear(pixel, 0xFFFFFF, 8);
                dark += viewerQtBubble(pixel);
            }
        return white > 20 && dark > 20 && shows(shot, desktop.red());
    };
    viewer->showObservingNotifier();
    EXPECT_TRUE(untilShown(notifierShown, "viewer-observing-notifier"));
    // It goes by itself after its time (1.5 s and a fade of 0.5 s).
    for (int i = 0; i < 150; ++i) clock->advanceSeconds(HVOpenGLView::kRefreshInterval), processQtPending();
    EXPECT_TRUE(untilShown([&](const QImage& shot) { return !notifierShown(shot); }, "viewer-notifier-gone"));

    view()->showLockStateChangedNotifier(true);
    EXPECT_TRUE(untilShown(notifierShown, "viewer-lock-notifier"));
}

TEST_F(ViewerWindowQt, FullScreenShowsTheBackgroundPatternOrBlack)
{
    ASSERT_NO_FATAL_FAILURE(open(kViewerQtWidth, kViewerQtHeight));
    if (IsSkipped()) return;
    QToolBar* bar = viewerQtToolBar(viewWidget()->window());
    ASSERT_TRUE(bar && bar->isVisible());
    const QSize windowed = viewWidget()->size();
    // The remote screen takes the whole screen: the toolbar hides meanwhile.
    window()->toggleFullScreen();
    ASSERT_TRUE(processQtUntil([&] { return viewWidget()->width() == kScreenWidth && viewWidget()->height() == kScreenHeight; }, 20.0))
        << viewWidget()->width() << " x " << viewWidget()->height();
    EXPECT_TRUE(view()->isFullscreenMode());
    EXPECT_FALSE(bar->isVisible());
    // 1280 x 800 fitted into 1600 x 1200 leaves bands above and below, where the background
    // shows: the pattern's greys, never the remote screen's sky.
    auto band = [&](const QImage& shot, int y) { return shot.pixel(viewRect().center().x(), viewRect().y() + y); };
    auto patterned = [&](const QImage& shot) {
        if (!shows(shot, desktop.red())) return false;
        const QRgb top = band(shot, 20), bottom = band(shot, viewRect().height() - 20);
        return qRed(top) > 30 && qRed(top) < 90 && qBlue(top) - qRed(top) < 20 && qRed(bottom) > 30 && qRed(bottom) < 90;
    };
    EXPECT_TRUE(untilShown(patterned, "viewer-full-screen")) << viewerQtHex(band(last, 20));
    expectPicture(last);

    // The pointer at the screen's top edge brings the toolbar down over the remote screen, which
    // keeps its size; moved well below it, the toolbar goes again.
    std::string out;
    const auto moveTo = [&](int x, int y) {
        return qtX11Display()->run("xdotool mousemove " + std::to_string(x) + " " + std::to_string(y), 10, &out) == 0;
    };
    ASSERT_TRUE(moveTo(kScreenWidth / 2, kScreenHeight / 2)) << out;
    ASSERT_TRUE(moveTo(kScreenWidth / 2, 0)) << out;
    EXPECT_TRUE(processQtUntil([&] { return bar->isVisible(); }, 20.0)) << "the toolbar did not come down";
    EXPECT_EQ(viewWidget()->size(), QSize(kScreenWidth, kScreenHeight));
    EXPECT_EQ(bar->mapTo(bar->window(), QPoint(0, 0)).y(), 0);
    // On the screen: the bar's light grey where the dark background pattern was.
    EXPECT_TRUE(untilShown([&](const QImage& shot) {
        const QRgb pixel = shot.pixel(kScreenWidth - 4, bar->height() / 2);
        return qRed(pixel) > 180 && qGreen(pixel) > 180 && qBlue(pixel) > 180;
    }, "viewer-full-screen-toolbar")) << viewerQtHex(last.pixel(kScreenWidth - 4, bar->height() / 2));
    ASSERT_TRUE(moveTo(kScreenWidth / 2, kScreenHeight / 2)) << out;
    EXPECT_TRUE(processQtUntil([&] { return !bar->isVisible(); }, 20.0)) << "the toolbar stayed";

    YAppSettings::setBoolForKey(YAppSettings::sharedSettings().get(), true, YStr("viewer.blackBackground").get());
    viewer->appSettingsChanged();
    EXPECT_TRUE(view()->isBlackBackground());
    auto black = [&](const QImage& shot) {
        return shows(shot, desktop.red()) && (band(shot, 20) & 0xFFFFFF) == 0 &&
               (band(shot, viewRect().height() - 20) & 0xFFFFFF) == 0;
    };
    EXPECT_TRUE(untilShown(black, "viewer-full-screen-black")) << viewerQtHex(band(last, 20));

    window()->toggleFullScreen();
    EXPECT_TRUE(processQtUntil([&] { return viewWidget()->width() < kScreenWidth; }, 20.0));
    EXPECT_FALSE(view()->isFullscreenMode());
    // Back in its window, the toolbar shows again above the content, of the size it had (the
    // ratio's rounding may add a pixel).
    EXPECT_TRUE(bar->isVisible());
    auto near = [](int a, int b) { return std::abs(a - b) <= 1; };
    EXPECT_TRUE(processQtUntil([&] {
        return near(viewWidget()->width(), windowed.width()) && near(viewWidget()->height(), windowed.height());
    }, 20.0)) << viewWidget()->width() << " x " << viewWidget()->height();
    EXPECT_GE(viewRect().y(), bar->geometry().bottom());
}

TEST_F(ViewerWindowQt, MinimisingWithTheWindowManagerPausesTheSessionAndRestoringResumesIt)
{
    YAppSettings::setBoolForKey(YAppSettings::sharedSettings().get(), true, YStr("pauseViewerOnHide").get());
    ASSERT_NO_FATAL_FAILURE(open(kViewerQtWidth, kViewerQtHeight));
    if (IsSkipped()) return;
    std::ostringstream id;
    id << windowId();
    std::string out;
    ASSERT_EQ(halvane::test::qtX11Display()->run("xdotool windowminimize --sync " + id.str(), 20, &out), 0) << out;
    ASSERT_TRUE(processQtUntil([&] { return window()->isMiniaturized(); }, 20.0));
    EXPECT_EQ(delegate->session->calls, (std::vector<std::string>{"pause"}));
    ASSERT_EQ(halvane::test::qtX11Display()->run("xdotool windowactivate --sync " + id.str(), 20, &out), 0) << out;
    ASSERT_TRUE(processQtUntil([&] { return !window()->isMiniaturized(); }, 20.0));
    EXPECT_EQ(delegate->session->calls, (std::vector<std::string>{"pause", "resume"}));
    EXPECT_TRUE(untilShown([&](const QImage& shot) { return shows(shot, desktop.red()); }, "viewer-restored"));
}

// F11 pressed through the window manager enters and leaves full screen; the View menu's item says
// which it will do; in full screen the menu bar hides with the toolbar and both come down over the
// remote screen while the pointer touches the screen's top edge.
TEST_F(ViewerWindowQt, F11AndTheViewMenuEnterAndLeaveFullScreenAndTheBarsHideThere)
{
    ASSERT_NO_FATAL_FAILURE(open(kViewerQtWidth, kViewerQtHeight));
    if (IsSkipped()) return;
    YSmartPtr<HVMenu> main = YMake<HVMenu>(YStr("Main").get());
    YSmartPtr<HVMenuItem> title = YMake<HVMenuItem>(YStr("View").get(), "", "");
    YSmartPtr<HVMenu> viewMenu = YMake<HVMenu>(YStr("View").get());
    YSmartPtr<HVMenuItem> fullScreen = YMake<HVMenuItem>(YStr("Enter Full Screen").get(), "toggleFullScreen:", "\xEF\x9C\x8E");
    fullScreen->setKeyEquivalentModifierMask(0);
    viewMenu->addItem(fullScreen.get());
    title->setSubmenu(viewMenu.get());
    main->addItem(title.get());
    HVApplication::shared()->setMainMenu(main.get());
    struct MainMenuReset {
        ~MainMenuReset() { HVApplication::shared()->setMainMenu(nullptr); }
    } reset;
    QWidget* top = viewWidget()->window();
    QMenuBar* menuBar = top->findChild<QMenuBar*>();
    QToolBar* bar = viewerQtToolBar(top);
    ASSERT_TRUE(menuBar && bar);
    ASSERT_TRUE(processQtUntil([&] { return menuBar->isVisible() && bar->isVisible(); }, 20.0));
    std::string out;
    const auto xdotool = [&](const std::string& arguments) {
        return qtX11Display()->run("xdotool " + arguments, 10, &out) == 0;
    };
    const std::string id = std::to_string(windowId());
    const auto titleNow = [&] {
        viewMenu->update(window()->firstResponder());
        return std::string(fullScreen->title()->UTF8String());
    };
    EXPECT_EQ(titleNow(), "Enter Full Screen");

    ASSERT_TRUE(xdotool("windowactivate --sync " + id + " key F11")) << out;
    ASSERT_TRUE(processQtUntil([&] { return viewWidget()->width() == kScreenWidth && viewWidget()->height() == kScreenHeight; }, 20.0))
        << "F11 did not enter full screen: " << viewWidget()->width() << " x " << viewWidget()->height();
    EXPECT_TRUE(window()->isFullScreen());
    EXPECT_FALSE(menuBar->isVisible());
    EXPECT_FALSE(bar->isVisible());
    EXPECT_EQ(titleNow(), "Exit Full Screen");

    // At the top edge both bars come down over the remote screen, which keeps its size.
    ASSERT_TRUE(xdotool("mousemove " + std::to_string(kScreenWidth / 2) + " " + std::to_string(kScreenHeight / 2))) << out;
    ASSERT_TRUE(xdotool("mousemove " + std::to_string(kScreenWidth / 2) + " 0")) << out;
    EXPECT_TRUE(processQtUntil([&] { return menuBar->isVisible() && bar->isVisible(); }, 20.0)) << "the bars did not come down";
    EXPECT_EQ(viewWidget()->size(), QSize(kScreenWidth, kScreenHeight));
    EXPECT_EQ(menuBar->mapTo(top, QPoint(0, 0)).y(), 0);
    EXPECT_EQ(bar->mapTo(top, QPoint(0, 0)).y(), menuBar->height());
    EXPECT_TRUE(untilShown([&](const QImage& shot) {
        const QRgb pixel = shot.pixel(kScreenWidth - 4, menuBar->height() / 2);
        return qRed(pixel) > 150 && qGreen(pixel) > 150 && qBlue(pixel) > 150;
    }, "viewer-full-screen-menu-bar")) << viewerQtHex(last.pixel(kScreenWidth - 4, menuBar->height() / 2));
    ASSERT_TRUE(xdotool("mousemove " + std::to_string(kScreenWidth / 2) + " " + std::to_string(kScreenHeight / 2))) << out;
    EXPECT_TRUE(processQtUntil([&] { return !menuBar->isVisible() && !bar->isVisible(); }, 20.0)) << "the bars stayed";

    ASSERT_TRUE(xdotool("windowactivate --sync " + id + " key F11")) << out;
    EXPECT_TRUE(processQtUntil([&] { return viewWidget()->width() < kScreenWidth; }, 20.0)) << "F11 did not leave full screen";
    EXPECT_FALSE(window()->isFullScreen());
    EXPECT_TRUE(processQtUntil([&] { return menuBar->isVisible() && bar->isVisible(); }, 20.0));
    EXPECT_EQ(titleNow(), "Enter Full Screen");
    EXPECT_GE(viewRect().y(), bar->geometry().bottom());
    EXPECT_TRUE(untilShown([&](const QImage& shot) { return shows(shot, desktop.red()); }, "viewer-full-screen-left"));
}
