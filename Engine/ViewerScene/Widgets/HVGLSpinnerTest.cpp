/*
 * Follows one spinner through turning, hiding and showing again, with the fixture's clock advanced
 * by hand. Four differently coloured quadrants make the orientation readable from single pixels.
 */
#include "Engine/ViewerScene/Widgets/HVGLSpinner.h"

#include "Engine/ViewerScene/Widgets/ViewerWidgetsTestSupport.h"

#include <gtest/gtest.h>

#include <numbers>

using namespace halvane::test;

namespace {

const Rgba kRed = {220, 30, 30, 255}, kGreen = {30, 200, 60, 255}, kBlue = {40, 60, 230, 255},
           kYellow = {240, 220, 40, 255};

class HVGLSpinnerTest : public WidgetSceneFixture {};

TEST_F(HVGLSpinnerTest, TurnsHalfATurnASecondWhileShownAndStartsAgainFromZero)
{
    YSmartPtr<YBitmap> image = quadrants(16, 16, {kRed, kGreen, kBlue, kYellow});
    YSmartPtr<HVGLSpinner> spinner = HVGLSpinner::create(manager.get());
    spinner->setFilteringMode(0);
    spinner->setBitmap(image.get());
    spinner->setFrame({24, 16, 16, 16});
    tree->addChild(spinner.get());
    step();
    ASSERT_TRUE(frame());
    EXPECT_FLOAT_EQ(spinner->angle(), 0);
    EXPECT_TRUE(manager->needsRedraw()) << "a turning spinner keeps asking for frames";
    // The frame spans x 24 to 40 and y 16 to 32, so (26, 29) lies near its top left corner and
    // (37, 18) near its bottom right.
    std::vector<uint8_t> pixels = sceneReadBack();
    // Upright: red top left, yellow bottom right (rows from the bottom).
    EXPECT_EQ(pixelAt(pixels, 26, 29), (Pixel{kRed[0], kRed[1], kRed[2], 255}));
    EXPECT_EQ(pixelAt(pixels, 37, 18), (Pixel{kYellow[0], kYellow[1], kYellow[2], 255}));

    clock.advanceSeconds(0.5);
    ASSERT_TRUE(frame());
    EXPECT_NEAR(spinner->angle(), std::numbers::pi / 2, 1e-5);
    clock.advanceSeconds(0.5);
    ASSERT_TRUE(frame());
    EXPECT_NEAR(spinner->angle(), std::numbers::pi, 1e-5);
    // Half a turn about the centre: yellow top left, red bottom right, in the same square.
    pixels = sceneReadBack();
    writeReadBack("spinner-half-turn", pixels, kWidth, kHeight);
    EXPECT_EQ(pixelAt(pixels, 26, 29), (Pixel{kYellow[0], kYellow[1], kYellow[2], 255}));
    EXPECT_EQ(pixelAt(pixels, 37, 18), (Pixel{kRed[0], kRed[1], kRed[2], 255}));
    // One pixel left of the frame and the first one past its right edge (24 + 16 = 40) stay
    // transparent.
    EXPECT_EQ(pixelAt(pixels, 23, 24)[3], 0);
    EXPECT_EQ(pixelAt(pixels, 40, 24)[3], 0);

    spinner->setVisible(false);
    step();
    EXPECT_EQ(spinner->angle(), 0);
    // Counted while hidden, these three seconds would add 3 * pi to the angle.
    clock.advanceSeconds(3);
    frame();
    spinner->setVisible(true);
    step();
    EXPECT_EQ(spinner->angle(), 0) << "a hidden spinner does not turn";
    clock.advanceSeconds(0.25);
    ASSERT_TRUE(frame());
    // A quarter second can add at most pi / 4; the check is an upper bound only, so a smaller
    // first step also passes.
    EXPECT_LE(spinner->angle(), std::numbers::pi / 4 + 1e-5);
}

} // namespace
