/*
 * Checks the dock's clamping and reveal rule on a table of requests, then its slide against a
 * controlled clock. The helper gives the frame the bitmap's size, so the picture is drawn
 * unscaled. Movement happens only inside frame(), so each check of the offset first advances the
 * clock and then draws. The expected offsets follow from the dock's width of 40 at four widths a
 * second.
 */
#include "Engine/ViewerScene/Widgets/HVGLDock.h"

#include "Engine/ViewerScene/Widgets/ViewerWidgetsTestSupport.h"

#include "Tests/Support/ExternalTool.h"

#include <gtest/gtest.h>

using namespace halvane::test;

namespace {

const Rgba kBlue = {40, 60, 230, 255}, kYellow = {240, 220, 40, 255};

class HVGLDockTest : public WidgetSceneFixture {
protected:
    YSmartPtr<HVGLDock> dock(int64_t width, int64_t height)
    {
        image = quadrants(width, height, {kBlue, kYellow, kYellow, kBlue});
        YSmartPtr<HVGLDock> object = HVGLDock::create(manager.get());
        object->setFilteringMode(0);
        object->setBitmap(image.get());
        // The frame starts at x 64, so an offset of -40 brings the picture to x 24 to 64.
        object->setFrame({64, 10, double(width), double(height)});
        tree->addChild(object.get());
        step();
        return object;
    }
    // Kept by the fixture because the picture comparison needs the same bitmap after the helper
    // has returned.
    YSmartPtr<YBitmap> image;
};

TEST_F(HVGLDockTest, TheTargetStaysWithinTheDockAndRevealsPastHalfItsSize)
{
    YSmartPtr<HVGLDock> object = dock(40, 20);
    struct Case {
        YPoint requested, target;
        bool revealed;
    };
    // The cases straddle half of 40 and half of 20: 20.9 and -10.5 are cut to 20 and 10 and do not
    // reveal, -21 does. Requests beyond the size come back clamped with their sign.
    for (Case c :
         {Case{{-500, 0}, {-40, 0}, true}, Case{{-15, 0}, {-15, 0}, false}, Case{{-21, 0}, {-21, 0}, true},
          Case{{20.9, 0}, {20.9, 0}, false}, Case{{0, 30}, {0, 20}, true},
          Case{{0, -10.5}, {0, -10.5}, false}, Case{{0, 0}, {0, 0}, false}}) {
        EXPECT_EQ(object->setTargetOffset(c.requested), c.revealed) << c.requested.x << ", " << c.requested.y;
        EXPECT_EQ(object->targetOffset().x, c.target.x);
        EXPECT_EQ(object->targetOffset().y, c.target.y);
    }
    // Without a bitmap every request is clamped to nothing and any slide reveals.
    YSmartPtr<HVGLDock> bare = HVGLDock::create(manager.get());
    EXPECT_TRUE(bare->setTargetOffset({-3, 0}));
    EXPECT_EQ(bare->targetOffset().x, 0);
}

TEST_F(HVGLDockTest, ItSlidesAtFourTimesItsSizeASecondAndIsDrawnMovedByItsOffset)
{
    HALVANE_REQUIRE_TOOL("python3");
    YSmartPtr<HVGLDock> object = dock(40, 20);
    // Drawn once before the target is set, so the time of the next frame counts from here.
    ASSERT_TRUE(frame());
    object->setTargetOffset({-40, 0});
    // 160 points a second: 20 after an eighth of a second, never past the target.
    clock.advanceSeconds(0.125);
    ASSERT_TRUE(frame());
    EXPECT_DOUBLE_EQ(object->offset().x, -20);
    EXPECT_TRUE(manager->needsRedraw()) << "still moving";
    // 0.2 seconds would allow 32 points, but only 20 are left, so this also checks that the slide
    // stops at the target.
    clock.advanceSeconds(0.2);
    ASSERT_TRUE(frame());
    EXPECT_DOUBLE_EQ(object->offset().x, -40);
    std::vector<uint8_t> pixels = sceneReadBack();
    EXPECT_EQ(compareWithPicture("dock-revealed", pixels, {{image.get(), {24, 10, 40, 20}}}), "ok");

    // Within 0.9 of the target it jumps there; an offset under a point on both axes draws
    // nothing.
    object->setTargetOffset({0.4, 0});
    // From -40 the first frame moves 40 points to 0. The second finds 0.4 left and jumps there,
    // and the third has nothing more to do.
    for (int i = 0; i < 3; ++i) {
        clock.advanceSeconds(0.25);
        frame();
    }
    EXPECT_DOUBLE_EQ(object->offset().x, 0.4);
    ASSERT_TRUE(frame());
    pixels = sceneReadBack();
    // Row 20 crosses the dock's frame, y 10 to 30, so a drawn dock would show up in it.
    for (int x = 0; x < kWidth; x += 7)
        EXPECT_EQ(pixelAt(pixels, x, 20), (Pixel{0, 0, 0, 0})) << x;
    EXPECT_FALSE(object->hitTestPoint({60, 20}));
}

} // namespace
