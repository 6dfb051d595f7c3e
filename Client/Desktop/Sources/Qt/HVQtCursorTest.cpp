// Cursors and screens on Qt: the role's kinds as Qt's shapes, a picture cursor at its size in
// points with its hot spot, the override cursor a cursor rectangle shows and gives back, and
// Qt's screen signals reaching the application's observers.

#include "Client/Desktop/Sources/Qt/HVQtCursor.h"

#include "Client/Desktop/Sources/Models/UI/HVApplication.h"
#include "Client/Desktop/Sources/Models/UI/HVCursor.h"
#include "Client/Desktop/Sources/Models/UI/HVUIBackend.h"
#include "Client/Desktop/Sources/Models/UI/HVUIWindow.h"
#include "Client/Desktop/Sources/Qt/HVQtBackend.h"
#include "Client/Desktop/Sources/Qt/TestHarness/HVQtTestHarness.h"

#include <QGuiApplication>
#include <QImage>
#include <QPixmap>
#include <QScreen>

#include <gtest/gtest.h>

// Both tests of override cursors and screens go through the shared backend, which is reset on each
// side of a test.
class QtCursorsAndScreens : public testing::Test {
protected:
    void SetUp() override
    {
        halvane::test::ensureQtApplication();
        HVUIBackend::setShared(nullptr);
    }
    void TearDown() override
    {
        // The override cursor belongs to the application and would outlive the test, while the
        // rectangle test begins by asserting that there is none.
        HVUIBackend::shared()->setCursor(nullptr);
        HVUIBackend::setShared(nullptr);
    }
};

TEST_F(QtCursorsAndScreens, KindsAndPicturesBecomeQtCursors)
{
    EXPECT_EQ(HVQtCursor::qCursor(HVCursor::arrowCursor()).shape(), Qt::ArrowCursor);
    EXPECT_EQ(HVQtCursor::qCursor(HVCursor::resizeLeftRightCursor()).shape(), Qt::SplitHCursor);
    EXPECT_EQ(HVQtCursor::qCursor(HVCursor::blankCursor()).shape(), Qt::BlankCursor);

    // A red 8 x 4 picture shown as 4 x 2 points, hot spot (3, 1).
    std::vector<uint8_t> rgba;
    // 32 opaque pixels of four bytes, 128 bytes in all.
    for (int i = 0; i < 8 * 4; ++i) rgba.insert(rgba.end(), {0xFF, 0, 0, 0xFF});
    YSmartPtr<HVCursor> picture = HVCursor::cursorWithImage(rgba, 8, 4, YSize{4, 2}, YPoint{3, 1});
    QCursor cursor = HVQtCursor::qCursor(picture.get());
    EXPECT_EQ(cursor.shape(), Qt::BitmapCursor);
    // The 8 x 4 pixels shrink to the size in points, while the hot spot is given in points already
    // and stays (3, 1).
    EXPECT_EQ(cursor.pixmap().size(), QSize(4, 2));
    EXPECT_EQ(cursor.hotSpot(), QPoint(3, 1));
    // The mask drops alpha. A single flat colour stays exact under smooth scaling, so equality is
    // a fair check.
    EXPECT_EQ(cursor.pixmap().toImage().pixel(1, 1) & 0xFFFFFF, 0xFF0000u);
}

TEST_F(QtCursorsAndScreens, ACursorRectangleOverridesTheCursorUntilThePointerLeavesIt)
{
    class Grip : public HVView {
    public:
        using HVView::HVView;
        // The rectangle is in the view's coordinates. With the view at x 50 it covers 60 to 80
        // across the window.
        void resetCursorRects() override { addCursorRect(YRect{10, 10, 20, 20}, HVCursor::resizeLeftRightCursor()); }
    };
    YSmartPtr<HVUIWindow> window = YMake<HVUIWindow>(YRect{100, 300, 200, 100});
    YSmartPtr<Grip> grip = YMake<Grip>(YRect{50, 0, 100, 100});
    window->contentView()->addSubview(grip.get());
    window->invalidateCursorRectsForView(grip.get());
    ASSERT_EQ(QGuiApplication::overrideCursor(), nullptr);
    // Window x 65 is 15 in the view, inside 10 to 30.
    window->userMouseMoved(YPoint{65, 15});
    ASSERT_NE(QGuiApplication::overrideCursor(), nullptr);
    EXPECT_EQ(QGuiApplication::overrideCursor()->shape(), Qt::SplitHCursor);
    // Window x 85 is 35 in the view, past the right edge at 30; y is unchanged, so only the
    // horizontal exit is tested.
    window->userMouseMoved(YPoint{85, 15});
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
    window->close();
}

TEST_F(QtCursorsAndScreens, ScreenSignalsReachTheObservers)
{
    QScreen* primary = QGuiApplication::primaryScreen();
    ASSERT_NE(primary, nullptr);
    HVScreenGeometry geometry = HVUIBackend::shared()->screens();
    EXPECT_EQ(geometry.screens()[0].frame.width, primary->geometry().width());
    EXPECT_EQ(geometry.mainScreenScale(), primary->devicePixelRatio());
    int heard = 0;
    // The observer holds a reference to the local counter, so it has to be removed before the test
    // returns.
    int64_t token = HVApplication::shared()->addScreenObserver([&] { ++heard; });
    // Both signals are emitted by hand with the present values, so no real screen change is
    // needed; one call for each makes 2.
    emit primary->geometryChanged(primary->geometry());
    emit qApp->primaryScreenChanged(primary);
    EXPECT_EQ(heard, 2);
    HVApplication::shared()->removeScreenObserver(token);
}
