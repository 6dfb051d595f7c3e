// The window frame's arithmetic over screens of the test's own: where a frame lands, the scale of
// the screen it is on, centring (with the title bar and the borders' room, and a frame too large
// for the screen), a resize that keeps the top edge, and reading back a placement the user moved.

#include "Client/Desktop/Sources/Models/UI/HVUIWindowGeometry.h"

#include <gtest/gtest.h>

namespace {

// A 1600 x 1000 main screen (scale 1) with a 40-point panel at its top, and a 1000 x 800 screen
// at scale 2 to its right, tops lined up: in bottom-left points the second spans y 200-1000.
HVScreenGeometry twoScreens()
{
    return HVScreenGeometry(
        {{{0, 0, 1600, 1000}, {0, 40, 1600, 960}, 1}, {{1600, 0, 1000, 800}, {1600, 0, 1000, 800}, 2}});
}

void expectRect(YRect actual, YRect expected)
{
    EXPECT_DOUBLE_EQ(actual.x, expected.x);
    EXPECT_DOUBLE_EQ(actual.y, expected.y);
    EXPECT_DOUBLE_EQ(actual.width, expected.width);
    EXPECT_DOUBLE_EQ(actual.height, expected.height);
}

HVUIWindowGeometry placedAt(YRect frame)
{
    HVUIWindowGeometry geometry;
    geometry.place(frame, twoScreens());
    return geometry;
}

} // namespace

TEST(HVUIWindowGeometry, PlacesFramesOnTheScreensAndFindsTheirScale)
{
    const HVScreenGeometry screens = twoScreens();
    struct Case {
        const char* name;
        YRect frame;
        YRect placed;
        double scale;
        YRect toolkit;
    } cases[] = {
        {"on the main screen", {100, 100, 400, 300}, {100, 100, 400, 300}, 1, {100, 600, 400, 300}},
        // More of it on the second screen than on the main one.
        {"mostly on the second screen",
         {1500, 300, 600, 300},
         {1500, 300, 600, 300},
         2,
         {1500, 400, 600, 300}},
        // Meets no screen: its top comes down to the main screen's visible top, its left edge in.
        {"far off every screen", {-3000, 5000, 400, 300}, {0, 660, 400, 300}, 1, {0, 40, 400, 300}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        HVUIWindowGeometry geometry = placedAt(c.frame);
        expectRect(geometry.frame(), c.placed);
        EXPECT_DOUBLE_EQ(geometry.backingScaleFactor(screens), c.scale);
        expectRect(geometry.toolkitRect(screens), c.toolkit);
    }
    // Without screens a frame stays where it is and takes the main screen's scale of 1.
    const HVScreenGeometry none({});
    HVUIWindowGeometry geometry;
    geometry.place({-3000, 5000, 400, 300}, none);
    expectRect(geometry.frame(), {-3000, 5000, 400, 300});
    EXPECT_DOUBLE_EQ(geometry.backingScaleFactor(none), 1);
}

TEST(HVUIWindowGeometry, CentresAcrossAndALittleAboveTheMiddle)
{
    // The main screen's visible frame in bottom-left points: 0, 0, 1600 x 960.
    const YRect visible = twoScreens().screenVisibleFrame(0);
    struct Case {
        const char* name;
        YRect frame;
        double titleBar;
        YRect centred;
    } cases[] = {
        // 960 - 30 - 300 = 630 points of room: 420 below, 210 above the title bar.
        {"fits", {5, 5, 400, 300}, 30, {600, 420, 400, 300}},
        // Half points go down: x 600.5 and y 420.66 fall to 600 and 420.
        {"odd width", {5, 5, 399, 299}, 30, {600, 420, 399, 299}},
        // Wider and taller than the screen: it shrinks to leave 12 points of border room on each
        // side and the title bar with 12 more, that room shared out as any other (8 below).
        {"too large", {0, 0, 3000, 2000}, 30, {12, 8, 1576, 918}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        HVUIWindowGeometry geometry = placedAt(c.frame);
        expectRect(geometry.centeredOn(visible, c.titleBar), c.centred);
        // Centring computes a frame; the window's stays until it is placed there.
        expectRect(geometry.frame(), c.frame);
    }
    // The second screen's visible frame starts at x 1600, y 200.
    HVUIWindowGeometry geometry = placedAt({5, 5, 400, 300});
    expectRect(geometry.centeredOn(twoScreens().screenVisibleFrame(1), 0), {1900, 533, 400, 300});
}

TEST(HVUIWindowGeometry, ResizeKeepsTheTopEdgeAndMovesTakeTheOrigin)
{
    HVUIWindowGeometry geometry = placedAt({100, 200, 400, 300});
    geometry.resizeKeepingTop({500, 250});
    // The top edge stays at 500.
    expectRect(geometry.frame(), {100, 250, 500, 250});
    geometry.moveTo({10, 20});
    expectRect(geometry.frame(), {10, 20, 500, 250});
}

TEST(HVUIWindowGeometry, APlacementMovedByTheUserGivesTheOriginOfItsTopLeftCorner)
{
    // The frame's top-left corner is at (100, 500).
    const HVUIWindowGeometry geometry = placedAt({100, 200, 400, 300});
    struct Case {
        const char* name;
        YRect placed;
        bool moved;
        YPoint origin;
    } cases[] = {
        {"where the frame is", {100, 200, 400, 300}, false, {}},
        // The window system's content may be of another height: only the corner counts.
        {"same corner, other height", {100, 260, 400, 240}, false, {}},
        {"moved right", {150, 200, 400, 300}, true, {150, 200}},
        {"moved down", {100, 150, 400, 300}, true, {100, 150}},
        {"moved up, other height", {100, 400, 400, 200}, true, {100, 300}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        YPoint origin{-1, -1};
        EXPECT_EQ(geometry.originForPlacement(c.placed, &origin), c.moved);
        if (c.moved)
            EXPECT_EQ(origin, c.origin);
        else
            EXPECT_EQ(origin, (YPoint{-1, -1}));
    }
}
