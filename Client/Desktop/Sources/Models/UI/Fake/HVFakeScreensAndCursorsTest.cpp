// Screens and cursors on the fake: a screen change reaches the application's observers, a
// centred window opens on the screen of the window the user works in, a window framed late comes
// under its title bar, and a cursor picture that does not hold its pixels is a blank cursor.

#include "Client/Desktop/Sources/Models/UI/Fake/HVFakeBackend.h"
#include "Client/Desktop/Sources/Models/UI/HVApplication.h"
#include "Client/Desktop/Sources/Models/UI/HVCursor.h"
#include "Client/Desktop/Sources/Models/UI/HVUIWindow.h"
#include "RizuDuvadudova/YString.h"

#include <gtest/gtest.h>

#include <optional>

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

// The window manager frames a viewer's window only after the program placed it at the top of a
// 1440 x 900 screen (a busy machine): the title bar learnt then brings the window down under it, unless the
// user moved the window meanwhile. The moves, as the window system holds them, in the toolkit's
// top-left pixels.
TEST(FakeScreensAndCursors, AWindowFramedAfterItWasPlacedComesOnTheScreenUnlessTheUserMovedIt)
{
    YSmartPtr<HVFakeBackend> fake = HVFakeBackend::install();
    fake->setScreens({{{0, 0, 1440, 900}, {0, 0, 1440, 900}}});
    struct Case {
        const char* name;
        YRect placed;
        std::optional<YRect> userMove;
        bool placedAgain;
        YRect framed;
    } cases[] = {
        {"placed by the program", {100, 600, 400, 300}, std::nullopt, false, {100, 576, 400, 300}},
        // Rounded to whole pixels by the toolkit, which is no move of the user's.
        {"at a fraction of a point", {100.4, 600.3, 400, 299.5}, YRect{100, 0, 400, 300}, false, {100.4, 576.5, 400, 299.5}},
        {"moved by the user", {100, 600, 400, 300}, YRect{300, 0, 400, 300}, false, {300, 600, 400, 300}},
        {"placed again after the user's move", {100, 600, 400, 300}, YRect{300, 0, 400, 300}, true, {100, 576, 400, 300}},
    };
    for (const Case& item : cases) {
        SCOPED_TRACE(item.name);
        YSmartPtr<HVUIWindow> window = YMake<HVUIWindow>(item.placed);
        // A window that takes part in tab groups (a viewer's).
        window->setTabbingIdentifier(YString::stringWithUTF8String("viewer").get());
        window->makeKeyAndOrderFront();
        HVFakeWindowPeer* peer = HVFakeBackend::peerOf(window.get());
        peer->movedTo = item.userMove;
        if (item.placedAgain) {
            // The role learns of the move first, then the program puts the window back.
            window->placedFrame();
            peer->movedTo = std::nullopt;
            window->setFrame(item.placed);
        }
        peer->heightAbove = 24;
        window->windowManagerFramed();
        const YRect frame = window->frame();
        EXPECT_DOUBLE_EQ(frame.x, item.framed.x);
        EXPECT_DOUBLE_EQ(frame.y, item.framed.y);
        EXPECT_DOUBLE_EQ(frame.width, item.framed.width);
        EXPECT_DOUBLE_EQ(frame.height, item.framed.height);
        window->close();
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
