/*
 * Checks where the cursor's image lands, how its properties read back and that clicks pass through
 * it. The helper makes a shown cursor, adds it to the tree and steps once, so its properties are
 * already applied when a test goes on. Placement is set directly and needs only a frame, while
 * later property changes need another step() before they are drawn. Pixels are read with y
 * upwards, so the image's top row has the highest y.
 */
#include "Engine/ViewerScene/Widgets/HVGLCursor.h"

#include "Engine/ViewerScene/Widgets/ViewerWidgetsTestSupport.h"

#include "ZoduDideruz/GLToolkit/GLToolkitTestSupport.h"

#include "Tests/Support/ExternalTool.h"

#include <gtest/gtest.h>

using namespace halvane::test;

namespace {

const Rgba kRed = {220, 30, 30, 255}, kGreen = {30, 200, 60, 255}, kBlue = {40, 60, 230, 255},
           kYellow = {240, 220, 40, 255};

class HVGLCursorTest : public WidgetSceneFixture {
protected:
    YSmartPtr<HVGLCursor> cursor(YBitmap* bitmap, float scale, YIntPoint hotSpot)
    {
        YSmartPtr<HVGLCursor> object = HVGLCursor::create(manager.get());
        object->setFilteringMode(0);
        object->setBitmap(bitmap);
        object->setScale(scale);
        object->setHotSpot(hotSpot);
        // Needed because create() hands the cursor out hidden.
        object->setVisible(true);
        tree->addChild(object.get());
        step();
        return object;
    }
};

TEST_F(HVGLCursorTest, TheHotSpotLandsOnThePlacementAtTheCursorsScale)
{
    HALVANE_REQUIRE_TOOL("python3");
    YSmartPtr<YBitmap> image = quadrants(32, 32, {kRed, kGreen, kBlue, kYellow});
    YSmartPtr<HVGLCursor> object = cursor(image.get(), 0.5f, {8, 8});
    EXPECT_EQ(object->hotSpot(), (YIntPoint{8, 8}));
    EXPECT_EQ(object->scale(), 0.5f);
    object->applyPlacement({30, 24});
    ASSERT_TRUE(frame());
    // 16 x 16 with its top-left corner 4 points left of and 4 above the placement: x 26 to 42,
    // y (upwards) 12 to 28.
    std::vector<uint8_t> pixels = sceneReadBack();
    EXPECT_EQ(compareWithPicture("cursor-hot-spot", pixels, {{image.get(), {26, 12, 16, 16}}}), "ok");
    // The single pixels prove that the image is upright: red, the first quadrant, is at the top
    // left, whose row is 12 + 16 - 1 = 27, and yellow, the last, at the bottom right.
    EXPECT_EQ(pixelAt(pixels, 26, 27), (Pixel{kRed[0], kRed[1], kRed[2], 255}));
    EXPECT_EQ(pixelAt(pixels, 41, 12), (Pixel{kYellow[0], kYellow[1], kYellow[2], 255}));
    // One pixel left of the image and, in the next check, one row above it: both must stay empty,
    // which pins the edges at x 26 and y 28.
    EXPECT_EQ(pixelAt(pixels, 25, 20)[3], 0);
    EXPECT_EQ(pixelAt(pixels, 30, 28)[3], 0);

    // At scale 1 with the hot spot at the top-left corner the image hangs from the point.
    object->setScale(1);
    object->setHotSpot({0, 0});
    // With no hot spot offset the top edge lies on y 40, so the 32 high image starts at 40 - 32 =
    // 8.
    object->applyPlacement({10, 40});
    step();
    ASSERT_TRUE(frame());
    pixels = sceneReadBack();
    EXPECT_EQ(compareWithPicture("cursor-top-left", pixels, {{image.get(), {10, 8, 32, 32}}}), "ok");
}

TEST_F(HVGLCursorTest, PropertiesReadBackAndNullsGiveTheirDefaults)
{
    YSmartPtr<HVGLCursor> object = HVGLCursor::create(manager.get());
    EXPECT_FALSE(object->isVisible());
    object->setPosition({12.5, 7});
    object->setHotSpot({3, 4});
    object->setScale(2);
    step();
    // The applied field and the getter are both checked, since they take different paths to the
    // value.
    EXPECT_EQ(object->appliedPosition().x, 12.5);
    EXPECT_EQ(object->position().y, 7);
    EXPECT_EQ(object->appliedHotSpot(), (YIntPoint{3, 4}));
    // Nulls go straight to the manager, as the typed setters have no way to submit one. All three
    // properties were moved off their defaults above, so a reset that did nothing would show.
    for (int32_t key : {HVGLCursor::kHotSpotKey, HVGLCursor::kScaleKey, HVGLCursor::kPositionKey})
        manager->setProperty(object.get(), nullptr, key);
    step();
    EXPECT_EQ(object->appliedHotSpot(), (YIntPoint{0, 0}));
    EXPECT_EQ(object->appliedScale(), 1.0f);
    EXPECT_EQ(object->appliedPosition().x, 0);
    EXPECT_TRUE(YCastPtr<YGLSprite>(object.get()) && YCastPtr<HVGLCursor>(object.get()));

    // Shown without a bitmap, it draws nothing.
    object->setVisible(true);
    // The frame covers the scene, so the empty pixels below are due to the missing bitmap and not
    // to an empty frame.
    object->setFrame({0, 0, 64, 48});
    tree->addChild(object.get());
    step();
    object->applyPlacement({30, 24});
    ASSERT_TRUE(frame());
    std::vector<uint8_t> pixels = sceneReadBack();
    for (int x = 0; x < kWidth; x += 5)
        EXPECT_EQ(pixelAt(pixels, x, 20)[3], 0) << x;
}

TEST_F(HVGLCursorTest, ClicksGoToWhatLiesUnderTheCursor)
{
    std::vector<std::string> log;
    YSmartPtr<EventBox> under = YMake<EventBox>("under", &log, 0, 0, 64, 48);
    tree->addChild(under.get());
    YSmartPtr<YBitmap> image = solid(16, 16, kRed);
    YSmartPtr<HVGLCursor> object = cursor(image.get(), 1, {0, 0});
    // The cursor's frame is made to cover the click as well, so that only its refusing hit tests
    // can let the click through to the box.
    object->setFrame({0, 0, 64, 48});
    object->applyPlacement({20, 30});
    step();
    ASSERT_TRUE(frame());
    manager->dispatchEvent(YGLMouseEvent::createLeftDown(25, 25).get());
    // Exactly one entry: the box received the press, once.
    EXPECT_EQ(log, (std::vector<std::string>{"under:mouse1"}));
    EXPECT_FALSE(object->hitTestPoint({25, 25}));
}

} // namespace
