/*
 * Draws a bitmap cut into tiles through a whole frame and compares the read-back with the bitmap,
 * pixel by pixel. gradient() supplies a picture in which a misplaced tile shows, and countWrong()
 * checks the entire view, including the area the sprite must leave alone. The same sprite is then
 * checked again after part of its bitmap has been changed and reported as dirty.
 */
#include "ZoduDideruz/GLToolkit/OpenGL/GLSceneTestSupport.h"
#include "ZoduDideruz/GLToolkit/YGLRenderTree.h"
#include "ZoduDideruz/GLToolkit/YGLTiledSprite.h"
#include "ZoduDideruz/GLToolkit/YGLUpdatableTiledSprite.h"

#include "ZoduDideruz/Bitmap/YBitmapGeneric.h"

#include <gtest/gtest.h>

#include <cstdlib>

using namespace halvane::test;

namespace {

// Every pixel differs from its neighbours, so a tile drawn a pixel off or upside down shows.
YSmartPtr<YBitmap> gradient(int32_t width, int32_t height)
{
    YSmartPtr<YBitmap> bitmap = YBitmapGeneric::bitmapWithFormat(kYBitmapFormatRGBA32);
    EXPECT_EQ(bitmap->setSize(width, height), 0);
    for (int32_t row = 0; row < height; ++row)
        for (int32_t column = 0; column < width; ++column) {
            uint8_t* p = bitmap->pixelsOfRow(row) + column * 4;
            // The factors keep the values inside a byte for the 40 x 30 picture used here: column
            // 39 gives 244 and row 29 gives 242. A larger picture would wrap around.
            p[0] = uint8_t(10 + column * 6);
            p[1] = uint8_t(10 + row * 8);
            p[2] = uint8_t((row * 7 + column * 3) % 200);
            p[3] = 255;
        }
    return bitmap;
}

class YGLTiledSpriteOpenGLTest : public SceneFixture {
protected:
    // The bitmap as the sprite should show it from the bottom-left of the view, the rest clear.
    int countWrong(const std::vector<uint8_t>& pixels, const YBitmap* bitmap)
    {
        int wrong = 0;
        YIntSize size = bitmap->size();
        for (int32_t y = 0; y < kHeight; ++y)
            for (int32_t x = 0; x < kWidth; ++x) {
                Pixel want = {51, 77, 128, 255};
                if (x < size.width && y < size.height) {
                    // Row 0 of the read-back is the bottom of the view, while row 0 of the bitmap
                    // is its top. With 30 rows, y = 0 is compared with row 29.
                    const uint8_t* p = bitmap->pixelsOfRow(size.height - 1 - y) + x * 4;
                    want = {p[0], p[1], p[2], p[3]};
                }
                Pixel got = pixelAt(pixels, x, y);
                bool near = true;
                for (size_t c = 0; c < 4; ++c)
                    near = near && std::abs(int(got[c]) - int(want[c])) <= 1;
                // The count goes up for each wrong pixel, but a message is added for the first
                // three, so a shifted tile doesn't flood the log.
                if (!near && wrong++ < 3)
                    ADD_FAILURE() << "pixel " << x << ", " << y << " is " << int(got[0]) << " " << int(got[1])
                                  << " " << int(got[2]) << ", expected " << int(want[0]) << " "
                                  << int(want[1]) << " " << int(want[2]);
            }
        return wrong;
    }
};

TEST_F(YGLTiledSpriteOpenGLTest, TilesWithPartialEdgesReadBackAsTheBitmapAndAnUpdateShowsTheChange)
{
    YSmartPtr<YGLRenderTree> tree = YGLRenderTree::create(manager.get());
    tree->setFrame({0, 0, kWidth, kHeight});
    manager->addRenderer(tree.get());
    // 40 × 30 in tiles of 16: 3 × 2, the last column 8 wide, the bottom row 14 high.
    YSmartPtr<YBitmap> bitmap = gradient(40, 30);
    YSmartPtr<YGLUpdatableTiledSprite> sprite = YGLUpdatableTiledSprite::create(manager.get());
    sprite->setFilteringMode(0);
    sprite->setTileSize({16, 16});
    sprite->setBitmap(bitmap.get());
    // Frame, content size and bitmap size agree, so one bitmap pixel falls on one view pixel. Any
    // scaling would blend or repeat pixels and break the tolerance of 1 in countWrong().
    sprite->setFrame({0, 0, 40, 30});
    sprite->setContentSize({40, 30});
    sprite->requestUpdate();
    tree->addChild(sprite.get());
    ASSERT_TRUE(frame());
    EXPECT_EQ(sprite->columns(), 3);
    EXPECT_EQ(sprite->rows(), 2);
    std::vector<uint8_t> pixels = sceneReadBack();
    writeReadBack("tiled-sprite", pixels, kWidth, kHeight);
    EXPECT_EQ(countWrong(pixels, bitmap.get()), 0);

    // Pixels drawn into the bitmap across four tiles show after an update of their rectangle.
    for (int64_t row = 12; row < 20; ++row)
        for (int64_t column = 12; column < 36; ++column) {
            uint8_t* p = bitmap->pixelsOfRow(row) + column * 4;
            p[0] = 250;
            p[1] = uint8_t(column * 5);
            p[2] = 20;
        }
    // Given as x, y, width and height in the bitmap's own rows from the top down: columns 12 to 35
    // and rows 12 to 19, exactly the pixels written above. A smaller rectangle could leave old
    // pixels on screen, which the second countWrong() would find.
    sprite->addDirtyRect({12, 12, 24, 8});
    sprite->requestUpdate();
    ASSERT_TRUE(frame());
    pixels = sceneReadBack();
    writeReadBack("tiled-sprite-updated", pixels, kWidth, kHeight);
    EXPECT_EQ(countWrong(pixels, bitmap.get()), 0);
}

} // namespace
