// Screens and cursors on the fake: a screen change reaches the application's observers, a
// centred window opens on the screen of the window the user works in, and a cursor picture that
// does not hold its pixels is a blank cursor.

#include "Client/Desktop/Sources/Models/UI/Fake/HVFakeBackend.h"
#include "Client/Desktop/Sources/Models/UI/HVApplication.h"
#include "Client/Desktop/Sources/Models/UI/HVCursor.h"
#include "Client/Desktop/Sources/Models/UI/HVUIWindow.h"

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

// A 1440 x 900 main screen with an 800 x 600 one to its right (bottom-left points: 1440, 300).
TEST(FakeScreensAndCursors, CentredWindowsOpenWhollyOnTheKeyWindowsScreen)
{
    YSmartPtr<HVFakeBackend> fake = HVFakeBackend::install();
    fake->setScreens({{{0, 0, 1440, 900}, {0, 0, 1440, 900}}, {{1440, 0, 800, 600}, {1440, 0, 800, 600}}});
    const YRect mainScreen{0, 0, 1440, 900}, right{1440, 300, 800, 600};
    auto within = [](YRect frame, YRect screen) {
        return frame.x >= screen.x && frame.y >= screen.y && frame.x + frame.width <= screen.x + screen.width &&
               frame.y + frame.height <= screen.y + screen.height;
    };
    struct Case {
        const char* name;
        YRect keyWindow;
        YSize size;
        YRect screen;
        YSize placed;
    } cases[] = {
        {"no key window: the main screen", {0, 0, 0, 0}, {700, 500}, mainScreen, {700, 500}},
        {"key window on the right", {1500, 400, 300, 200}, {700, 500}, right, {700, 500}},
        // Shrunk to the screen, the room for the window manager's borders kept.
        {"larger than the right screen", {1500, 400, 300, 200}, {1024, 768}, right, {776, 588}},
    };
    for (const Case& item : cases) {
        SCOPED_TRACE(item.name);
        YSmartPtr<HVUIWindow> key;
        if (item.keyWindow.width > 0) {
            key = YMake<HVUIWindow>(item.keyWindow);
            key->makeKeyAndOrderFront();
        }
        YSmartPtr<HVUIWindow> window = YMake<HVUIWindow>(YRect{0, 0, item.size.width, item.size.height});
        window->center();
        EXPECT_TRUE(within(window->frame(), item.screen));
        EXPECT_EQ(window->frame().width, item.placed.width);
        EXPECT_EQ(window->frame().height, item.placed.height);
        if (key) key->close();
    }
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
