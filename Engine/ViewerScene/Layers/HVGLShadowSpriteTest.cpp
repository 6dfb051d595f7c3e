/*
 * Checks the shadow sprite in two ways: the numbers it derives from a bitmap and its scales, and
 * the pixels it draws. The fixture registers the shadow model before each test, and changes to a
 * sprite are followed by a frame before their results are read.
 */
#include "Engine/ViewerScene/Layers/HVGLShadowSprite.h"

#include "ZoduDideruz/GLToolkit/OpenGL/GLSceneTestSupport.h"
#include "ZoduDideruz/GLToolkit/YGLRenderTree.h"
#include "ZoduDideruz/GLToolkit/YGLVertexRepo.h"

#include "ZoduDideruz/Bitmap/YBitmapGeneric.h"
#include "ZoduDideruz/Bitmap/YColor.h"

#include <gtest/gtest.h>

using namespace halvane::test;

namespace {

// Fills every byte with 255, alpha included, so the bitmap is opaque white. Each row is reached
// through pixelsOfRow, which makes no assumption about how far apart the rows lie in memory.
YSmartPtr<YBitmap> whiteBitmap(int32_t width, int32_t height)
{
    YSmartPtr<YBitmap> bitmap = YBitmapGeneric::bitmapWithFormat(kYBitmapFormatRGBA32);
    EXPECT_EQ(bitmap->setSize(width, height), 0);
    for (int32_t row = 0; row < height; ++row)
        std::fill(bitmap->pixelsOfRow(row), bitmap->pixelsOfRow(row) + width * 4, uint8_t(255));
    return bitmap;
}

class HVGLShadowSpriteTest : public SceneFixture {
protected:
    void SetUp() override
    {
        SceneFixture::SetUp();
        // render() returns early when it finds no model, so without this the ring test would see
        // only the clear colour.
        HVGLShadowSprite::registerShadowModel(manager->vertexRepo());
    }
};

TEST_F(HVGLShadowSpriteTest, TheRingWidthAndTextureStepFollowTheBitmapAndItsScales)
{
    struct Case {
        int32_t width, height;
        float contentsScale, bitmapScale;
        YPoint border, offset;
    };
    // With both scales at 2 the ratio is 1, so 41 pixels give (41 - 1) / 2 = 20, the same as with
    // both at 1; the texture step uses the contents scale alone and doubles from 1/82 to 2/82.
    const Case cases[] = {
        {41, 41, 2, 2, {20, 20}, {2.0 / 82, 2.0 / 82}},
        {41, 41, 1, 1, {20, 20}, {1.0 / 82, 1.0 / 82}},
        // Two pixels a point: (20 - 2) / 4 rounds up to 5, (10 - 2) / 4 is 2.
        {20, 10, 2, 1, {5, 2}, {2.0 / 40, 2.0 / 20}},
    };
    for (const Case& c : cases) {
        YSmartPtr<HVGLShadowSprite> shadow = HVGLShadowSprite::create(manager.get());
        shadow->setContentsScale(c.contentsScale);
        shadow->setBitmapScale(c.bitmapScale);
        // applyBitmap() works from the applied scales, so a frame runs between setting them and
        // setting the bitmap.
        frame();
        shadow->setBitmap(whiteBitmap(c.width, c.height).get());
        frame();
        EXPECT_DOUBLE_EQ(shadow->border().x, c.border.x) << c.width << " x " << c.height;
        EXPECT_DOUBLE_EQ(shadow->border().y, c.border.y) << c.width << " x " << c.height;
        EXPECT_NEAR(shadow->textureOffset().x, c.offset.x, 1e-9);
        EXPECT_NEAR(shadow->textureOffset().y, c.offset.y, 1e-9);
        // Without a bitmap the ring keeps its size.
        shadow->setBitmap(nullptr);
        frame();
        EXPECT_DOUBLE_EQ(shadow->border().x, c.border.x);
    }
    YSmartPtr<YGLModel> model = manager->vertexRepo()->modelForNumber(HVGLShadowSprite::kShadowModel);
    ASSERT_TRUE(model);
    EXPECT_EQ(model->vertices().size(), 16u * 8);
    EXPECT_EQ(model->indices().size(), 48u);
}

TEST_F(HVGLShadowSpriteTest, TheRingLiesAroundItsFrameAndLeavesTheMiddleOpen)
{
    YSmartPtr<YGLRenderTree> tree = YGLRenderTree::create(manager.get());
    tree->setFrame({0, 0, kWidth, kHeight});
    tree->setClearColor(YColor::colorWithRGBA(0, 0, 80, 255).get());
    manager->addRenderer(tree.get());
    // 9 × 9 pixels at one pixel a point: a ring 4 points wide.
    YSmartPtr<HVGLShadowSprite> shadow = HVGLShadowSprite::create(manager.get());
    shadow->setBitmap(whiteBitmap(9, 9).get());
    shadow->setFrame({20, 14, 24, 20});
    tree->addChild(shadow.get());
    ASSERT_TRUE(frame());
    EXPECT_DOUBLE_EQ(shadow->border().x, 4);
    std::vector<uint8_t> pixels = sceneReadBack();
    writeReadBack("layer-shadow-ring", pixels, kWidth, kHeight);
    int wrong = 0;
    for (int32_t y = 0; y < kHeight; ++y)
        for (int32_t x = 0; x < kWidth; ++x) {
            // The frame covers 20 to 44 across and 14 to 34 down; 4 points more on each side give
            // 16 to 48 and 10 to 38, upper ends excluded.
            bool inOuter = x >= 16 && x < 48 && y >= 10 && y < 38;
            bool inFrame = x >= 20 && x < 44 && y >= 14 && y < 34;
            Pixel want = inOuter && !inFrame ? Pixel{255, 255, 255, 255} : Pixel{0, 0, 80, 255};
            // The count goes up for each wrong pixel, but only the first three are reported one by
            // one; the total is checked after the loops.
            if (pixelAt(pixels, x, y) != want && wrong++ < 3)
                ADD_FAILURE() << "pixel " << x << ", " << y << (inOuter && !inFrame ? " in the ring" : " outside it");
        }
    EXPECT_EQ(wrong, 0);
}

} // namespace
