// Screens and cursors on the fake: a screen change reaches the application's observers, and a
// cursor picture that does not hold its pixels is a blank cursor.

#include "Client/Desktop/Sources/UI/Fake/HVFakeBackend.h"
#include "Client/Desktop/Sources/UI/HVApplication.h"
#include "Client/Desktop/Sources/UI/HVCursor.h"

#include <gtest/gtest.h>

TEST(FakeScreensAndCursors, ScreenChangesReachTheObserversUntilRemoved)
{
    YSmartPtr<HVFakeBackend> fake = HVFakeBackend::install();
    int heard = 0;
    int64_t token = HVApplication::shared()->addScreenObserver([&] {
        ++heard;
        EXPECT_EQ(HVUIBackend::shared()->screens().screens().size(), 2u);
    });
    fake->setScreens({{{0, 0, 1440, 900}, {0, 0, 1440, 900}}, {{1440, 0, 800, 600}, {1440, 0, 800, 600}}});
    EXPECT_EQ(heard, 1);
    HVApplication::shared()->removeScreenObserver(token);
    fake->setScreens({{{0, 0, 1440, 900}, {0, 0, 1440, 900}}});
    EXPECT_EQ(heard, 1);
    HVUIBackend::setShared(nullptr);
}

TEST(FakeScreensAndCursors, CursorPicturesKeepTheirHotSpotAndSizeInPoints)
{
    YSmartPtr<HVFakeBackend> fake = HVFakeBackend::install();
    // A 4 x 2 picture of a screen scaled by 2: 2 x 1 points.
    YSmartPtr<HVCursor> cursor = HVCursor::cursorWithImage(std::vector<uint8_t>(4 * 2 * 4, 0xFF), 4, 2, YSize{2, 1}, YPoint{1, 0.5});
    EXPECT_EQ(cursor->kind(), HVCursorKind::image);
    EXPECT_EQ(cursor->pointSize(), (YSize{2, 1}));
    EXPECT_EQ(cursor->hotSpot(), (YPoint{1, 0.5}));
    cursor->set();
    EXPECT_EQ(fake->shownCursor(), cursor.get());
    // Without a size in points, the pixels' size; pixels short of the size, or none: blank.
    EXPECT_EQ(HVCursor::cursorWithImage(std::vector<uint8_t>(16, 0), 2, 2, YSize{}, YPoint{})->pointSize(), (YSize{2, 2}));
    EXPECT_EQ(HVCursor::cursorWithImage(std::vector<uint8_t>(15, 0), 2, 2, YSize{}, YPoint{})->kind(), HVCursorKind::blank);
    EXPECT_EQ(HVCursor::cursorWithImage({}, 0, 0, YSize{}, YPoint{})->kind(), HVCursorKind::blank);
    HVUIBackend::setShared(nullptr);
}
