/*
 * Checks the reconnect screen's starting state and its layout inside a rendered scene. SetUp gives
 * the root sprite the full scene size, makes a screen whose spinner has a 12 by 12 bitmap and
 * whose label has a short text, and hangs it in the tree. The first test works on the hidden
 * screen; the second shows it, lays it out in an off-centre view and compares both applied frames
 * and read-back pixels.
 */
#include "Engine/ViewerScene/Widgets/HVGLReconnectScreen.h"

#include "Engine/ViewerScene/Widgets/ViewerWidgetsTestSupport.h"

#include "ZoduDideruz/GLToolkit/YGLNotifierRenderer.h"
#include "ZoduDideruz/GLToolkit/YGLTapEvent.h"

#include "ZoduDideruz/Bitmap/YColor.h"
#include "ZoduDideruz/Bitmap/YFont.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace halvane::test;

namespace {

const Rgba kBlue = {40, 60, 230, 255}, kYellow = {240, 220, 40, 255};

class HVGLReconnectScreenTest : public WidgetSceneFixture {
protected:
    void SetUp() override
    {
        WidgetSceneFixture::SetUp();
        YCast<YGLSprite>(manager->root())->setFrame({0, 0, kWidth, kHeight});
        screen = HVGLReconnectScreen::create(manager.get());
        screen->spinner()->setBitmap(quadrants(12, 12, {kBlue, kYellow, kYellow, kBlue}).get());
        screen->label()->setText(text("Retry").get());
        tree->addChild(screen.get());
        // The text is a premultiplied picture over the screen.
        manager->stateManager()->setBlend(2);
        step();
    }
    YSmartPtr<HVGLReconnectScreen> screen;
};

TEST_F(HVGLReconnectScreenTest, StartsHiddenDimmedDarkGreyAndBlockingWithWhiteThirteenPointText)
{
    EXPECT_FALSE(screen->isVisible());
    EXPECT_TRUE(screen->isDimmed());
    EXPECT_TRUE(screen->blocksGestures());
    // The three colour channels share the value 48 out of 255; alpha is checked apart because it
    // must be full.
    for (size_t i = 0; i < 3; ++i)
        EXPECT_FLOAT_EQ(screen->appliedColor()[i], 48 / 255.0f);
    EXPECT_FLOAT_EQ(screen->appliedColor()[3], 1);
    YFont* font = screen->label()->appliedFont();
    ASSERT_TRUE(font);
    EXPECT_EQ(font->pointSize(), 13);
    EXPECT_TRUE(YObject::equalObjects(screen->label()->textColor().get(), YColor::whiteColor().get()));
    EXPECT_FALSE(screen->spinner()->isVisible());
    EXPECT_FALSE(screen->icon()->isVisible());
    // Hidden, it lays out nothing.
    screen->layout({0, 0, kWidth, kHeight});
    EXPECT_EQ(screen->label()->appliedFrame().width, 0);
    // Gestures stop here; with the flag cleared they go on.
    YSmartPtr<YGLTapEvent> tap = YGLTapEvent::create(1, 1, 10, 10);
    screen->handleEvent(tap.get());
    EXPECT_FALSE(tap->passOn);
    screen->setBlocksGestures(false);
    screen->handleEvent(tap.get());
    EXPECT_TRUE(tap->passOn);
}

TEST_F(HVGLReconnectScreenTest, CentresTheVisibleIconAboveTheTextOrTheTextAlone)
{
    screen->setVisible(true);
    screen->spinner()->setVisible(true);
    step();
    // The view starts at (4, 2) rather than at the origin, so a layout that dropped view.x or
    // view.y would miss the centre checks.
    const YRect view{4, 2, 56, 44};
    screen->layout(view);
    YRect icon = screen->spinner()->appliedFrame(), label = screen->label()->appliedFrame();
    ASSERT_GT(label.width, 0);
    ASSERT_GT(label.height, 0);
    EXPECT_EQ(icon.width, 12);
    EXPECT_EQ(label.y + label.height, icon.y) << "the icon sits on the text";
    EXPECT_NEAR(icon.x + icon.width / 2, view.x + view.width / 2, 0.5);
    // Frames are truncated to whole numbers, which can move the centre by part of a unit; hence
    // the tolerance.
    EXPECT_NEAR(label.x + label.width / 2, view.x + view.width / 2, 1);
    EXPECT_NEAR(label.y + (label.height + icon.height) / 2, view.y + view.height / 2, 1);
    EXPECT_EQ(screen->appliedFrame().width, kWidth) << "the screen covers the root";
    ASSERT_TRUE(frame());
    writeReadBack("reconnect-screen", sceneReadBack(), kWidth, kHeight);
    // Pixel (1, 1) lies outside the view but inside the root, so it shows the screen's own dimmed
    // fill: 48 * 0.7 is 33.6, rounded to 34, and alpha shrinks by the same factor.
    Pixel corner = pixelAt(sceneReadBack(), 1, 1);
    EXPECT_NEAR(corner[0], std::round(48 * 0.7), 1);
    EXPECT_NEAR(corner[3], std::round(255 * 0.7), 1);

    // Both icons hidden: the still icon's size (none) and the text alone in the middle.
    screen->spinner()->setVisible(false);
    step();
    screen->layout(view);
    label = screen->label()->appliedFrame();
    EXPECT_EQ(screen->icon()->appliedFrame().width, 0);
    EXPECT_NEAR(label.y + label.height / 2, view.y + view.height / 2, 1);
}

} // namespace
