// Viewer windows as tabs on Qt under Xvfb with openbox, driven with xdotool as a user would: with
// "Open new viewers as tabs" on, three viewers open as the tabs of one window that shows the
// selected session's screen under a tab bar naming all three; a click on a tab shows its session
// there; a tab dragged down off the bar becomes a window of its own where it is dropped; the close
// button of a tab closes that session's viewer and the group of one left becomes a plain window;
// the tab's context menu moves it into a window of its own.
// Each state's picture is read from the X server into the screenshot folder and checked at the
// pixels that prove it.

#include "Client/Desktop/Sources/Qt/X11/Viewer/HVViewerWindowQtFixture.h"

#include "Client/Desktop/Sources/Models/UI/HVApplication.h"

#include <QAbstractButton>
#include <QApplication>
#include <QMenu>
#include <QScreen>
#include <QTabBar>
#include <QTest>
#include <QTimer>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

using halvane::test::FakeClock;
using halvane::test::processQtPending;
using halvane::test::processQtUntil;
using halvane::test::qtX11Display;
using halvane::test::viewerQtHex;
using halvane::test::viewerQtImport;
using halvane::test::viewerQtNear;

namespace {

constexpr int64_t kTabsQtWidth = 800;
constexpr int64_t kTabsQtHeight = 500;

// One session's viewer over a framebuffer of one colour.
struct TabsQtViewer {
    uint32_t colour = 0;
    YSmartPtr<RFBFramebuffer> framebuffer;
    YSmartPtr<HVGLFrameBufferLayer> layer;
    YSmartPtr<HVGLRenderer> renderer;
    YSmartPtr<halvane::test::ViewerWindowFakeDelegate> delegate = YMake<halvane::test::ViewerWindowFakeDelegate>();
    YSmartPtr<HVCocoaViewer> viewer;

    HVUIWindow* window() const { return viewer->windowController()->window(); }
    QWidget* viewWidget() const { return HVQtBackend::widgetOf(viewer->rendererView()); }
    QWidget* topLevel() const { return viewWidget()->window(); }
};

class ViewerTabsQt : public testing::Test {
protected:
    void SetUp() override
    {
        qtX11Display(kScreenWidth, kScreenHeight);
        HALVANE_REQUIRE_QT_X11_WINDOW_MANAGER("import", "xdotool");
        setenv("LIBGL_ALWAYS_SOFTWARE", "1", 1);
        setenv("MESA_SHADER_CACHE_DISABLE", "true", 1);
        halvane::test::testHome();
        clock = std::make_unique<FakeClock>();
        setMerging(true);
    }
    void TearDown() override
    {
        for (const std::unique_ptr<TabsQtViewer>& one : viewers) {
            if (HVViewerWindowController* controller = one->viewer->windowController())
                if (HVUIWindow* window = controller->window()) window->close();
            one->viewer->cleanup();
            one->viewer = nullptr;
        }
        processQtPending();
        for (const std::unique_ptr<TabsQtViewer>& one : viewers)
            if (one->layer) one->layer->setHolder(nullptr);
        viewers.clear();
        setMerging(false);
        clock = nullptr;
        HVUIBackend::setShared(nullptr);
    }
    static void setMerging(bool on)
    {
        YAppSettings::setBoolForKey(YAppSettings::sharedSettings().get(), on, YStr("isAutoMergingViewerWindows").get());
    }
    // A viewer of the named computer whose screen is all one colour, activated and drawn.
    void open(const char* name, uint32_t colour)
    {
        auto one = std::make_unique<TabsQtViewer>();
        one->colour = colour;
        one->framebuffer = YMake<RFBFramebuffer>(0);
        one->framebuffer->setInternalFormat(kYBitmapFormatRGBA32);
        ASSERT_EQ(one->framebuffer->setPhysicalSize(kTabsQtWidth, kTabsQtHeight), 0);
        one->framebuffer->fillRectRGBA(halvane::test::ViewerQtDesktop::packed(colour), {0, 0, kTabsQtWidth, kTabsQtHeight});
        one->framebuffer->setComplete(true);
        one->renderer = YMake<HVGLRenderer>();
        one->layer = HVGLFrameBufferLayer::create(one->framebuffer.get());
        one->layer->setContentRect({0, 0, kTabsQtWidth, kTabsQtHeight});
        one->layer->setFrameRect({0, 0, kTabsQtWidth, kTabsQtHeight});
        one->renderer->addLayer(one->layer.get());
        one->renderer->setDesktopRect({0, 0, kTabsQtWidth, kTabsQtHeight});
        one->delegate->entry = RFBServerSettings::settingsWithType(YStr("connectionTypeVNC"), YStr(name), YStr("192.0.2.10"));
        one->delegate->session = YMake<halvane::test::ViewerWindowFakeSession>();
        one->delegate->session->setRenderer(one->renderer.get());
        one->delegate->session->entry = one->delegate->entry;
        one->delegate->info = YMake<HVRemoteConnectionInfo>(one->delegate->session.get(), [this] {
            return double(clock->nowMicroseconds()) / 1e6;
        });
        one->delegate->info->markStarted();
        one->viewer = HVCocoaViewer::create(one->delegate.get());
        one->viewer->initViewer(false);
        ASSERT_TRUE(one->viewer->rendererView()) << "the viewer made no renderer view";
        one->viewer->activate();
        TabsQtViewer* made = one.get();
        viewers.push_back(std::move(one));
        ASSERT_TRUE(processQtUntil([&] { return made->renderer->isAttached(); }, 30.0))
            << "Qt made no OpenGL context for the viewer";
        ASSERT_TRUE(untilShows(*made, std::string("tabs-opened-") + name)) << name << " never showed its screen";
    }
    void frameStep()
    {
        clock->advanceSeconds(HVOpenGLView::kRefreshInterval);
        processQtUntil([] { return false; }, 0.02);
    }
    // The viewer's window on the screen shows its session's colour at a point of the view (its
    // middle, or a point given as fractions of its size where another window lies over the
    // middle); the last picture stays in the screenshot folder under the name.
    bool untilShows(const TabsQtViewer& one, const std::string& name, double fx = 0.5, double fy = 0.5, double seconds = 90)
    {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
        while (true) {
            for (int i = 0; i < 3; ++i) frameStep();
            if (one.topLevel()->isVisible()) {
                last = viewerQtImport(uint64_t(one.topLevel()->winId()), name);
                const QPoint inView(int(one.viewWidget()->width() * fx), int(one.viewWidget()->height() * fy));
                const QPoint middle = one.viewWidget()->mapTo(one.topLevel(), inView);
                const double ratio = one.viewWidget()->devicePixelRatioF();
                const QPoint at(int(middle.x() * ratio), int(middle.y() * ratio));
                if (!last.isNull() && last.rect().contains(at) && viewerQtNear(last.pixel(at), one.colour)) return true;
            }
            if (std::chrono::steady_clock::now() > deadline) return false;
        }
    }
    static QTabBar* tabBar(const TabsQtViewer& one) { return one.topLevel()->findChild<QTabBar*>(); }
    static std::vector<std::string> tabTexts(QTabBar* bar)
    {
        std::vector<std::string> texts;
        for (int i = 0; i < bar->count(); ++i) texts.push_back(bar->tabText(i).toStdString());
        return texts;
    }
    bool xdotool(const std::string& arguments)
    {
        return qtX11Display()->run("xdotool " + arguments, 20, &out) == 0;
    }
    static std::string at(QPoint point) { return std::to_string(point.x()) + " " + std::to_string(point.y()); }

    static constexpr int kScreenWidth = 1600;
    static constexpr int kScreenHeight = 1200;

    std::unique_ptr<FakeClock> clock;
    std::vector<std::unique_ptr<TabsQtViewer>> viewers;
    QImage last;
    std::string out;
};

} // namespace

TEST_F(ViewerTabsQt, ViewersOpenAsTabsThatAClickSelectsADragTakesOutAndACloseButtonCloses)
{
    ASSERT_NO_FATAL_FAILURE(open("Studio", 0xD63030));
    if (IsSkipped()) return;
    ASSERT_NO_FATAL_FAILURE(open("Office", 0x34A853));
    ASSERT_NO_FATAL_FAILURE(open("Lab", 0x2050E0));
    TabsQtViewer& studio = *viewers[0];
    TabsQtViewer& office = *viewers[1];
    TabsQtViewer& lab = *viewers[2];

    // One window on the screen, the last one opened, under a tab bar naming all three.
    ASSERT_EQ(lab.window()->tabbedWindows().size(), 3u);
    EXPECT_TRUE(processQtUntil([&] { return !studio.topLevel()->isVisible() && !office.topLevel()->isVisible(); }, 20.0));
    QTabBar* bar = tabBar(lab);
    ASSERT_TRUE(bar && bar->isVisible());
    EXPECT_EQ(tabTexts(bar), (std::vector<std::string>{"Studio (VNC)", "Office (VNC)", "Lab (VNC)"}));
    EXPECT_EQ(bar->currentIndex(), 2);
    ASSERT_TRUE(untilShows(lab, "tabs-three")) << "the group's window did not show the last session";

    // A click on the first tab shows that session in the group's place.
    const QRect labBody = lab.viewWidget()->geometry().translated(lab.viewWidget()->mapToGlobal(QPoint(0, 0)) -
                                                                  lab.viewWidget()->geometry().topLeft());
    ASSERT_TRUE(xdotool("mousemove " + at(bar->mapToGlobal(bar->tabRect(0).center())) + " click 1")) << out;
    EXPECT_TRUE(processQtUntil([&] { return studio.topLevel()->isVisible() && !lab.topLevel()->isVisible(); }, 20.0))
        << "the click did not select the first tab";
    ASSERT_TRUE(untilShows(studio, "tabs-first-selected")) << "the first tab's session did not show";
    EXPECT_TRUE(studio.window()->isSelectedTab());
    EXPECT_EQ(tabBar(studio)->currentIndex(), 0);
    EXPECT_EQ(studio.viewWidget()->mapToGlobal(QPoint(0, 0)), labBody.topLeft());
    EXPECT_EQ(studio.viewWidget()->size(), labBody.size());

    // The second tab dragged well down off the bar and let go: a window of its own there.
    QTabBar* shown = tabBar(studio);
    const QPoint grab = shown->mapToGlobal(shown->tabRect(1).center());
    const int heldAt = shown->tabRect(1).center().x() - shown->tabRect(1).left();
    const QPoint drop(grab.x() + 120, grab.y() + 360);
    ASSERT_TRUE(xdotool("mousemove " + at(grab) + " mousedown 1 mousemove " + at(grab + QPoint(10, 40)) + " mousemove " +
                        at(grab + QPoint(60, 200)) + " mousemove " + at(drop) + " sleep 0.2 mouseup 1"))
        << out;
    EXPECT_TRUE(processQtUntil([&] { return office.window()->tabbedWindows().empty() && office.topLevel()->isVisible(); }, 20.0))
        << "the dragged tab did not leave the bar";
    EXPECT_EQ(studio.window()->tabbedWindows().size(), 2u);
    EXPECT_EQ(tabTexts(tabBar(studio)), (std::vector<std::string>{"Studio (VNC)", "Lab (VNC)"}));
    EXPECT_FALSE(tabBar(office)->isVisible());
    // Without the tab bar the window is shorter by it: the remote screen fills what is below its bars.
    EXPECT_TRUE(processQtUntil([&] {
        return office.topLevel()->height() == office.viewWidget()->mapTo(office.topLevel(), QPoint(0, 0)).y() +
                                                  office.viewWidget()->height();
    }, 20.0)) << "the window kept the tab bar's room";
    ASSERT_TRUE(untilShows(office, "tabs-dragged-out")) << "the window of the dragged tab did not show its session";
    // The new window lies over the group's lower right: its upper left shows the group's session.
    EXPECT_TRUE(untilShows(studio, "tabs-after-drag-out", 0.15, 0.15)) << "the group lost its picture";
    // The window's content has its corner where the held tab's corner was let go (the window
    // manager may nudge it a little), as far as the window stays on the screen: one that would
    // reach past the screen's right or bottom edge is moved back onto it, its frame included.
    const QPoint officeAt = office.viewWidget()->window()->mapToGlobal(QPoint(0, 0));
    const QRect officeFrame = office.topLevel()->frameGeometry();
    const QRect screen = office.topLevel()->screen()->availableGeometry();
    EXPECT_TRUE(screen.contains(officeFrame)) << officeFrame.x() << "," << officeFrame.y() << " "
                                              << officeFrame.width() << "x" << officeFrame.height();
    const QPoint corner = officeAt - officeFrame.topLeft();
    EXPECT_NEAR(officeAt.x(), std::min(drop.x() - heldAt, screen.right() + 1 - officeFrame.width() + corner.x()), 40);
    EXPECT_NEAR(officeAt.y(), std::min(drop.y() - shown->height() / 2, screen.bottom() + 1 - officeFrame.height() + corner.y()),
                80);

    // The close button on the second tab (Lab, not selected) closes Lab's viewer only; the group
    // of one left is a plain window again.
    QTabBar* remaining = tabBar(studio);
    QWidget* close = remaining->tabButton(1, QTabBar::RightSide);
    ASSERT_TRUE(close);
    ASSERT_TRUE(xdotool("mousemove " + at(close->mapToGlobal(close->rect().center())) + " click 1")) << out;
    EXPECT_TRUE(processQtUntil([&] { return lab.delegate->closes == 1; }, 20.0)) << "the close button did not close the tab";
    EXPECT_EQ(studio.delegate->closes, 0);
    EXPECT_EQ(office.delegate->closes, 0);
    EXPECT_TRUE(processQtUntil([&] { return !tabBar(studio)->isVisible() && !lab.topLevel()->isVisible(); }, 20.0));
    EXPECT_TRUE(studio.window()->tabbedWindows().empty());
    EXPECT_TRUE(untilShows(studio, "tabs-last-alone")) << "the last window did not show its session";
    EXPECT_EQ(studio.viewWidget()->mapToGlobal(QPoint(0, 0)).y(), labBody.top()) << "the remote screen moved";
}

// The tab's context menu, opened with a right click, moves the tab into a window of its own beside
// the group (its first item, chosen with the keyboard); the group of one left ends.
TEST_F(ViewerTabsQt, TheTabsMenuMovesATabIntoAWindowOfItsOwn)
{
    ASSERT_NO_FATAL_FAILURE(open("Studio", 0xD63030));
    if (IsSkipped()) return;
    ASSERT_NO_FATAL_FAILURE(open("Office", 0x34A853));
    TabsQtViewer& studio = *viewers[0];
    TabsQtViewer& office = *viewers[1];
    ASSERT_EQ(office.window()->tabbedWindows().size(), 2u);
    QTabBar* bar = tabBar(office);
    ASSERT_TRUE(bar && bar->isVisible());
    const QPoint group = office.viewWidget()->mapToGlobal(QPoint(0, 0));
    // The menu runs its own loop once it opens: the keys reach it from there.
    std::vector<std::string> items;
    std::function<void()> choose = [&] {
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        if (!menu) {
            QTimer::singleShot(50, choose);
            return;
        }
        for (QAction* action : menu->actions()) items.push_back(action->text().toStdString());
        QTest::keyClick(menu, Qt::Key_Down);
        QTest::keyClick(menu, Qt::Key_Return);
    };
    QTimer::singleShot(50, choose);
    ASSERT_TRUE(xdotool("mousemove " + at(bar->mapToGlobal(bar->tabRect(0).center())) + " click 3")) << out;
    EXPECT_TRUE(processQtUntil([&] { return studio.window()->tabbedWindows().empty(); }, 20.0))
        << "the menu did not move the tab out";
    EXPECT_EQ(items, (std::vector<std::string>{"Move Tab to New Window", "Close Tab"}));
    EXPECT_TRUE(office.window()->tabbedWindows().empty());
    EXPECT_TRUE(processQtUntil([&] { return studio.topLevel()->isVisible() && office.topLevel()->isVisible(); }, 20.0));
    EXPECT_FALSE(tabBar(studio)->isVisible());
    EXPECT_FALSE(tabBar(office)->isVisible());
    ASSERT_TRUE(untilShows(studio, "tabs-moved-to-new-window", 0.15, 0.15));
    // Only a strip along its left edge shows from under the moved window.
    EXPECT_TRUE(untilShows(office, "tabs-moved-group-left", 0.01, 0.5));
    // A little below and right of the group; the window left keeps the group's place.
    const QPoint moved = studio.viewWidget()->mapToGlobal(QPoint(0, 0));
    EXPECT_NEAR(moved.x(), group.x() + 24, 12);
    EXPECT_GT(moved.y(), group.y() - 40);
    EXPECT_EQ(office.viewWidget()->mapToGlobal(QPoint(0, 0)).x(), group.x());
    EXPECT_EQ(studio.delegate->closes + office.delegate->closes, 0);
}

// With the setting off each viewer opens a window of its own, without a tab bar.
TEST_F(ViewerTabsQt, WithTheSettingOffEachViewerHasItsOwnWindow)
{
    setMerging(false);
    ASSERT_NO_FATAL_FAILURE(open("Studio", 0xD63030));
    if (IsSkipped()) return;
    ASSERT_NO_FATAL_FAILURE(open("Office", 0x34A853));
    for (const std::unique_ptr<TabsQtViewer>& one : viewers) {
        EXPECT_TRUE(one->window()->tabbedWindows().empty());
        EXPECT_TRUE(one->topLevel()->isVisible());
        EXPECT_FALSE(tabBar(*one)->isVisible());
    }
    EXPECT_NE(viewers[0]->topLevel(), viewers[1]->topLevel());
}
