// The frame operations of the multi-window mode's local windows, as pure functions of the remote
// frame, the desktop, the margins, the scale and the screen.

#include "Client/Desktop/Sources/Windows/Viewer/HVCocoaMultiWindowController.h"

#include "Engine/RemoteConnection/Windows/HVWindow.h"
#include "RizuDuvadudova/YIntPoint.h"
#include "RizuDuvadudova/YIntRect.h"
#include "RizuDuvadudova/YIntSize.h"
#include "RizuDuvadudova/YRect.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using Controller = HVCocoaMultiWindowController;

std::string text(YIntRect r)
{
    return "(" + std::to_string(r.x) + ", " + std::to_string(r.y) + ", " + std::to_string(r.width) + ", " +
           std::to_string(r.height) + ")";
}

// The local window of a remote frame: margins, scale, flip, as the controller chains them.
YIntRect localFrame(YIntRect remote, HVWindowInsets margin, float scale, double screen, double menuBar)
{
    return Controller::flipMultiWindowFrame(
        Controller::scaleMultiWindowFrame(Controller::marginMultiWindowFrame(remote, margin), scale), screen, menuBar);
}

} // namespace

TEST(HVCocoaMultiWindowFrames, ClampingKeepsTheFrameOnTheDesktop)
{
    struct Case {
        YIntRect frame;
        YIntSize desktop;
        bool ownSurface;
        YIntRect expected;
    } cases[] = {
        {{-20, 10, 300, 200}, {1000, 800}, false, {0, 10, 280, 200}},
        {{900, 700, 300, 200}, {1000, 800}, false, {900, 700, 100, 100}},
        {{10, -30, 100, 20}, {1000, 800}, false, {10, 0, 100, -10}},
        {{100, 50, 801, 600}, {1920, 1080}, false, {100, 50, 801, 600}},
        // Its own surface, or a desktop of unknown size: as it comes.
        {{-20, 10, 300, 200}, {1000, 800}, true, {-20, 10, 300, 200}},
        {{-20, 10, 300, 200}, {0, 0}, false, {-20, 10, 300, 200}},
        // Entirely beyond the desktop: nothing left of it.
        {{1200, 10, 300, 200}, {1000, 800}, false, {1200, 10, -200, 200}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(text(Controller::clampedMultiWindowFrame(c.frame, c.desktop, c.ownSurface)), text(c.expected))
            << text(c.frame);
}

TEST(HVCocoaMultiWindowFrames, MarginsScaleFlipAndShift)
{
    const HVWindowInsets none{};
    HVWindowInsets margins;
    margins.left = 5;
    margins.right = 6;
    margins.bottom = 7;
    margins.top = 8;
    EXPECT_EQ(text(Controller::marginMultiWindowFrame({100, 100, 200, 100}, margins)), text({95, 92, 211, 115}));
    EXPECT_EQ(text(Controller::shiftMultiWindowFrame({100, 100, 200, 100}, margins)), text({5, 7, 200, 100}));

    struct Case {
        YIntRect remote;
        HVWindowInsets margin;
        float scale;
        double screen, menuBar;
        YIntRect expected;
    } cases[] = {
        // 801 / 2 = 400.5 rounds away from zero; y = 900 - 25 - 25 - 300.
        {{100, 50, 801, 600}, none, 2.0f, 900, 25, {50, 550, 401, 300}},
        // On Linux the menu bar is the window's own: 0.
        {{100, 50, 801, 600}, none, 2.0f, 900, 0, {50, 575, 401, 300}},
        {{100, 100, 200, 100}, margins, 1.0f, 1000, 0, {95, 793, 211, 115}},
        // A scale below 1 counts as 1.
        {{100, 50, 800, 600}, none, 0.5f, 900, 0, {100, 250, 800, 600}},
        {{-3, 0, 5, 5}, none, 2.0f, 100, 0, {-2, 97, 3, 3}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(text(localFrame(c.remote, c.margin, c.scale, c.screen, c.menuBar)), text(c.expected))
            << text(c.remote) << " at " << c.scale;
}

TEST(HVCocoaMultiWindowFrames, PointsBecomeRemotePixels)
{
    struct Case {
        YPoint global;
        double screen, menuBar;
        float scale;
        YIntPoint expected;
    } cases[] = {
        // An event at (10.7, 20.2) in a window at (100, 300): X = trunc(110.7), Y = trunc(554.8).
        {{110.7, 320.2}, 900, 25, 2.0f, {220, 1108}},
        {{110.7, 320.2}, 900, 0, 1.0f, {110, 579}},
        {{0, 900}, 900, 0, 1.5f, {0, 0}},
        {{10, 10}, 900, 0, 0.25f, {10, 890}},
    };
    for (const Case& c : cases) {
        const YIntPoint point = Controller::remotePoint(c.global, c.screen, c.menuBar, c.scale);
        EXPECT_EQ(point.x, c.expected.x) << c.global.x << " " << c.global.y;
        EXPECT_EQ(point.y, c.expected.y) << c.global.x << " " << c.global.y;
    }
}
