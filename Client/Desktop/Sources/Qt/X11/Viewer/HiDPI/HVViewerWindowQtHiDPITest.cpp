// The viewer window on Qt under Xvfb with openbox at backing scale 2: Qt's scale factor 2 on a
// screen of 1600 x 1200 pixels (800 x 600 points). The window's drawing takes the scale (its
// pictures have two pixels a point), the platform helper hands out the HiDPI images, and the
// remote screen shows fitted and one to one with the info panel and the observing notifier over
// it. Each picture is read from the X server into the screenshot folder.

#include "Client/Desktop/Sources/Qt/X11/Viewer/HVViewerWindowQtFixture.h"

#include "Client/Desktop/Sources/Shell/HVPlatformHelper.h"
#include "ZoduDideruz/Bitmap/YBitmap.h"

#include <QGuiApplication>
#include <QScreen>

using halvane::test::processQtPending;
using halvane::test::processQtUntil;
using halvane::test::ViewerWindowQt;
using halvane::test::viewerQtHex;
using halvane::test::viewerQtNear;

namespace {

// Fitted into the stored content of 576 x 360 points at 0.8; one to one (720 x 450 points,
// 1440 x 900 pixels) it fits the screen.
constexpr int64_t kViewerHiDPIWidth = 720;
constexpr int64_t kViewerHiDPIHeight = 450;

class ViewerWindowQtHiDPI : public ViewerWindowQt {
protected:
    void openAtScaleTwo()
    {
        // Qt reads its scale factor once, when the application starts.
        setenv("QT_SCALE_FACTOR", "2", 1);
        YSmartPtr<YMutableDictionary> state = YMake<YMutableDictionary>();
        state->setObjectForKey(YNumber::numberWithDouble(576).get(), YStr("contentWidth").get());
        state->setObjectForKey(YNumber::numberWithDouble(360).get(), YStr("contentHeight").get());
        YSmartPtr<YMutableDictionary> app = YMake<YMutableDictionary>();
        app->setObjectForKey(state.get(), YStr("windowState").get());
        entryAppSettings = app;
        open(kViewerHiDPIWidth, kViewerHiDPIHeight);
    }
};

} // namespace

TEST_F(ViewerWindowQtHiDPI, TheScreenFittedOneToOneWithPanelAndNotifierAtTwoPixelsAPoint)
{
    ASSERT_NO_FATAL_FAILURE(openAtScaleTwo());
    if (IsSkipped()) return;
    ASSERT_EQ(QGuiApplication::primaryScreen()->devicePixelRatio(), 2.0);
    EXPECT_EQ(window()->backingScaleFactor(), 2.0);
    EXPECT_EQ(view()->backingScale(), 2.0f);
    // The HiDPI set: the bubble behind the notifiers is 4 radius + 1 pixels wide, not 2 radius + 1.
    YSmartPtr<HVPlatformHelper> helper = HVPlatformHelper::instance();
    ASSERT_TRUE(helper);
    YSmartPtr<YBitmap> bubble = helper->imageNamed(YStr("tooltip_bg").get());
    ASSERT_TRUE(bubble);
    EXPECT_EQ(bubble->size().width, 33);

    // Fitted: the picture has the view's points twice over in pixels.
    EXPECT_EQ(viewRect().width(), 2 * viewWidget()->width());
    EXPECT_TRUE(untilShown([&](const QImage& shot) { return shows(shot, desktop.green()); }, "viewer-hidpi-fitted"));
    expectPicture(last);

    viewer->performAction("zoomActual");
    ASSERT_TRUE(processQtUntil([&] { return viewWidget()->width() == kViewerHiDPIWidth; }, 20.0)) << viewWidget()->width();
    // One to one at scale 2: each remote pixel covers two by two pixels of the picture.
    auto oneToOne = [&](const QImage& shot) {
        const QRect rect = viewRect();
        if (!shot.rect().contains(rect) || rect.width() != 2 * kViewerHiDPIWidth) return false;
        for (const auto& box : {desktop.red(), desktop.green(), desktop.titleBar()})
            for (int dx : {0, 1})
                if (!viewerQtNear(shot.pixel(rect.x() + int(2 * box.x + 4 + dx), rect.y() + int(2 * box.midY())), box.colour))
                    return false;
        return true;
    };
    EXPECT_TRUE(untilShown(oneToOne, "viewer-hidpi-one-to-one"));

    viewer->performAction("connectionInfoShow");
    auto panelShown = [&](const QImage& shot) {
        const QRect rect = viewRect();
        const QRgb corner = shot.pixel(rect.right() - 60, rect.bottom() - 60);
        return qRed(corner) < 60 && qGreen(corner) < 60 && shows(shot, desktop.red());
    };
    EXPECT_TRUE(untilShown(panelShown, "viewer-hidpi-info-panel"))
        << viewerQtHex(last.pixel(viewRect().right() - 60, viewRect().bottom() - 60));
    viewer->performAction("connectionInfoHide");
    EXPECT_TRUE(untilShown([&](const QImage& shot) { return !panelShown(shot); }, "viewer-hidpi-info-panel-gone"));

    viewer->showObservingNotifier();
    auto notifierShown = [&](const QImage& shot) {
        const QRect rect = viewRect();
        int white = 0;
        for (int dy = -60; dy <= 60; dy += 4)
            for (int dx = -60; dx <= 60; dx += 4) white += viewerQtNear(shot.pixel(rect.center().x() + dx, rect.center().y() + dy), 0xFFFFFF, 8);
        return white > 30;
    };
    EXPECT_TRUE(untilShown(notifierShown, "viewer-hidpi-observing-notifier"));
}
