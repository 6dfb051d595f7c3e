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
