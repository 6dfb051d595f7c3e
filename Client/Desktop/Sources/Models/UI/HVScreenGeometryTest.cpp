#include "Client/Desktop/Sources/Models/UI/HVScreenGeometry.h"

#include <gtest/gtest.h>

namespace {

// A 2560 x 1440 main screen with a 32-point panel at its top, and a 1920 x 1080 screen to its
// right whose top lines up with the main screen's.
HVScreenGeometry twoScreens()
{
    return HVScreenGeometry({{{0, 0, 2560, 1440}, {0, 32, 2560, 1408}}, {{2560, 0, 1920, 1080}, {2560, 0, 1920, 1080}}});
}

void expectRect(YRect actual, YRect expected)
{
    EXPECT_DOUBLE_EQ(actual.x, expected.x);
    EXPECT_DOUBLE_EQ(actual.y, expected.y);
    EXPECT_DOUBLE_EQ(actual.width, expected.width);
    EXPECT_DOUBLE_EQ(actual.height, expected.height);
}

} // namespace

TEST(HVScreenGeometry, BottomLeftPointsAgainstTopLeftToolkitCoordinates)
{
    HVScreenGeometry geometry = twoScreens();
    // A frame at (0, 200), 600 high, lies 640 below the main screen's top.
    expectRect(geometry.rectToToolkit({0, 200, 800, 600}), {0, 640, 800, 600});
    expectRect(geometry.rectFromToolkit({0, 640, 800, 600}), {0, 200, 800, 600});
    EXPECT_EQ(geometry.pointToToolkit({10, 0}), (YPoint{10, 1440}));
    // The second screen is shorter: its bottom lies 360 points above the main screen's.
    expectRect(geometry.screenFrame(1), {2560, 360, 1920, 1080});
    // The panel at the top is outside the visible frame.
    expectRect(geometry.screenVisibleFrame(0), {0, 0, 2560, 1408});
}

TEST(HVScreenGeometry, FramesOutsideEveryScreenMoveOntoTheMainScreen)
{
    HVScreenGeometry geometry = twoScreens();
    struct Case {
        YRect frame;
        YRect expected;
    } cases[] = {
        // On a screen (even partly): unchanged.
        {{100, 200, 800, 600}, {100, 200, 800, 600}},
        {{4000, 500, 800, 600}, {4000, 500, 800, 600}},
        // Far to the left and below: its top-left corner comes onto the visible frame.
        {{-5000, -3000, 800, 600}, {0, 0, 800, 600}},
        // Above the top: the title bar comes just below the panel.
        {{300, 5000, 800, 600}, {300, 808, 800, 600}},
        // Below the shorter second screen, beyond the right of the main one: on no screen.
        {{2600, 0, 400, 300}, {2160, 0, 400, 300}},
        {{9000, -900, 400, 300}, {2160, 0, 400, 300}},
        // Taller than the visible frame: the top edge stays in view.
        {{-3000, 100, 800, 2000}, {0, -592, 800, 2000}},
    };
    for (const Case& c : cases) expectRect(geometry.constrainFrame(c.frame), c.expected);
}

TEST(HVScreenGeometry, AWindowsScreenHoldsMostOfItAndTheMainScreenGivesTheScale)
{
    HVScreenGeometry geometry({{{0, 0, 2560, 1440}, {0, 32, 2560, 1408}, 2}, {{2560, 0, 1920, 1080}, {2560, 0, 1920, 1080}}});
    const struct {
        YRect frame;
        int screen;
    } cases[] = {
        {{100, 200, 800, 600}, 0},
        // Across the edge, mostly on the second screen.
        {{2400, 500, 800, 600}, 1},
        {{2000, 500, 800, 600}, 0},
        {{-5000, 0, 800, 600}, -1},
    };
    for (const auto& c : cases) EXPECT_EQ(geometry.screenIndexForFrame(c.frame), c.screen) << c.frame.x;
    EXPECT_EQ(geometry.mainScreenScale(), 2);
    EXPECT_EQ(HVScreenGeometry({}).mainScreenScale(), 1);
}

TEST(HVScreenGeometry, AFittedFrameWithItsBarsAndBordersStaysWithinItsScreensVisibleFrame)
{
    HVScreenGeometry geometry = twoScreens();
    // A title bar, a menu bar and a tab bar above the content; openbox's borders beside and below.
    const HVEdgeInsets around{80, 1, 4, 1};
    struct Case {
        const char* what;
        YRect frame;
        YSize minimum;
        YRect expected;
    } cases[] = {
        {"inside: unchanged", {100, 200, 800, 600}, {}, {100, 200, 800, 600}},
        // The main screen's visible frame is 0,0 2560x1408: the content's room is 1,4 2558x1324.
        {"bars grew over the top: moved down", {100, 900, 800, 600}, {}, {100, 728, 800, 600}},
        {"as tall as the screen: shrunk, top kept below the bars", {0, -3, 2560, 1408}, {}, {1, 4, 2558, 1324}},
        {"past the right edge: moved left", {2200, 200, 800, 600}, {}, {1759, 200, 800, 600}},
        // Most of it on the second screen (2560,360 1920x1080): fitted there, not on the main one.
        {"on the second screen", {3800, 300, 800, 600}, {}, {3679, 364, 800, 600}},
        {"below every screen: onto the main one", {100, -5000, 800, 600}, {}, {100, 4, 800, 600}},
        // The minimum wins over the screen: the top-left corner with the title bar stays on it.
        {"minimum larger than the screen", {500, 100, 3000, 1500}, {2800, 1400}, {1, -72, 2800, 1400}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        expectRect(geometry.fitFrame(c.frame, around, c.minimum), c.expected);
    }
}
