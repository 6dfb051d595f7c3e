/*
 * Places two coloured sprites in a scrolled and zoomed YGLScrollRenderTree, renders a frame and
 * compares every pixel with a picture computed from the offset and zoom alone. The expected
 * rectangles repeat the tree's settings as plain numbers (100, 80 and 2), so they must be changed
 * together with the setters.
 */
#include "ZoduDideruz/GLToolkit/OpenGL/GLSceneTestSupport.h"
#include "ZoduDideruz/GLToolkit/YGLScrollRenderTree.h"
#include "ZoduDideruz/GLToolkit/YGLSprite.h"

#include "ZoduDideruz/Bitmap/YBitmapGeneric.h"

#include <gtest/gtest.h>

#include <cstdlib>

using namespace halvane::test;

namespace {

YSmartPtr<YBitmap> solidBitmap(int32_t width, int32_t height, Pixel rgba)
{
    YSmartPtr<YBitmap> bitmap = YBitmapGeneric::bitmapWithFormat(kYBitmapFormatRGBA32);
    EXPECT_EQ(bitmap->setSize(width, height), 0);
    for (int32_t row = 0; row < height; ++row)
        for (int32_t column = 0; column < width; ++column)
            std::copy(rgba.begin(), rgba.end(), bitmap->pixelsOfRow(row) + column * 4);
    return bitmap;
}

class YGLScrollRenderTreeOpenGLTest : public SceneFixture {};

TEST_F(YGLScrollRenderTreeOpenGLTest, TexturedQuadsInTheContentReadBackWhereTheOffsetAndZoomPutThem)
{
    YSmartPtr<YGLScrollRenderTree> tree = YGLScrollRenderTree::create(manager.get());
    tree->setFrame({0, 0, kWidth, kHeight});
    tree->setContentRect({0, 0, 200, 200});
    tree->setContentOffset({100, 80});
    tree->setZoomScale(2);
    manager->addRenderer(tree.get());
    struct Quad {
        YRect frame;
        Pixel color;
    };
    // The first quad lies left of and below the offset (100, 80), the second right of and above
    // it, so a mirrored axis would show. At zoom 2 the first spans 16 x 12 pixels, from 20 left of
    // the view's centre to 4 left of it, and from 12 below the centre up to it.
    const Quad quads[] = {{{90, 74, 8, 6}, {250, 40, 10, 255}}, {{104, 83, 5, 3}, {20, 230, 60, 255}}};
    std::vector<YSmartPtr<YGLSprite>> sprites;
    for (const Quad& quad : quads) {
        YSmartPtr<YGLSprite> sprite = YGLSprite::create(manager.get());
        // One colour throughout, so filtering between texels inside a quad cannot change what is
        // read back.
        sprite->setBitmap(solidBitmap(4, 4, quad.color).get());
        sprite->setFrame(quad.frame);
        tree->addChild(sprite.get());
        sprites.push_back(sprite);
    }
    ASSERT_TRUE(frame());
    std::vector<uint8_t> pixels = sceneReadBack();
    writeReadBack("scroll-tree-content", pixels, kWidth, kHeight);

    // A content point p shows at view size / 2 + zoom × (p - offset).
    auto expectedAt = [&](int32_t x, int32_t y) -> Pixel {
        Pixel colour = {51, 77, 128, 255};
        for (const Quad& quad : quads) {
            double left = kWidth / 2 + 2 * (quad.frame.x - 100), bottom = kHeight / 2 + 2 * (quad.frame.y - 80);
            // Left and bottom belong to the quad, right and top do not: 8 points at zoom 2 cover
            // exactly 16 columns.
            if (x >= left && x < left + 2 * quad.frame.width && y >= bottom && y < bottom + 2 * quad.frame.height)
                colour = quad.color;
        }
        return colour;
    };
    int wrong = 0;
    for (int32_t y = 0; y < kHeight; ++y)
        for (int32_t x = 0; x < kWidth; ++x) {
            Pixel got = pixelAt(pixels, x, y), want = expectedAt(x, y);
            bool near = true;
            // One level of difference per channel is allowed for rounding to 8 bits.
            for (size_t c = 0; c < 4; ++c)
                near = near && std::abs(int(got[c]) - int(want[c])) <= 1;
            // Every mismatch is counted, but only the first five are printed.
            if (!near && wrong++ < 5)
                ADD_FAILURE() << "pixel " << x << ", " << y << " is " << int(got[0]) << " " << int(got[1]) << " "
                              << int(got[2]) << ", expected " << int(want[0]) << " " << int(want[1]) << " "
                              << int(want[2]);
        }
    EXPECT_EQ(wrong, 0);
}

} // namespace
