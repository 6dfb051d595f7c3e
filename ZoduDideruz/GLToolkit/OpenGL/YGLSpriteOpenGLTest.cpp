#include "ZoduDideruz/GLToolkit/OpenGL/GLSceneTestSupport.h"
#include "ZoduDideruz/GLToolkit/OpenGL/YGLOpenGLTexture.h"
#include "ZoduDideruz/GLToolkit/YGLLayer.h"
#include "ZoduDideruz/GLToolkit/YGLPrepareInfo.h"
#include "ZoduDideruz/GLToolkit/YGLRenderManager.h"
#include "ZoduDideruz/GLToolkit/YGLSprite.h"

#include "ZoduDideruz/Bitmap/YBitmapCanvas.h"
#include "ZoduDideruz/Bitmap/YBitmapGeneric.h"

#include "Tests/Support/ExternalTool.h"
#include "Tests/Support/RunLoopPump.h"

#include <gtest/gtest.h>

using namespace halvane::test;

namespace {

// Red at the top half of its pixels, blue below.
class TwoBandLayer : public YGLLayer {
public:
    void drawContent(YRect rect, YBitmapCanvas* canvas) override
    {
        int64_t width = int64_t(rect.width), height = int64_t(rect.height);
        canvas->fillRect32(0xFF0000FFu, YIntRect{0, 0, width, height / 2});
        canvas->fillRect32(0xFFFF0000u, YIntRect{0, height / 2, width, height - height / 2});
        ++draws;
    }
    int draws = 0;
};

class YGLSpriteOpenGLTest : public SceneFixture {
protected:
    void step()
    {
        pumpPending();
        manager->stepTransactions();
    }
    // One prepare and render pass of the object over the whole target in pixels, no blending.
    std::vector<uint8_t> draw(YGLSceneObject* object)
    {
        YGLStateManager* drawing = manager->stateManager();
        drawing->setViewPort(0, 0, kWidth, kHeight, false);
        drawing->setBlend(0);
        drawing->setClearColor(0, 0, 0, 0);
        drawing->clearBuffer(7);
        YRect viewport{0, 0, kWidth, kHeight};
        YSmartPtr<YGLPrepareInfo> info =
            YGLPrepareInfo::create(false, viewport, viewport, 1, drawing->contextTransform(), YGLMatrix4(),
                                   YGLMatrix4::makeOrtho(0, kWidth, 0, kHeight, -1, 1), 0, {0, 0});
        object->prepare(info.get());
        object->render(info.get());
        std::vector<uint8_t> pixels(size_t(kWidth) * kHeight * 4);
        drawing->readPixels(0, 0, kWidth, kHeight, pixels.data(), 0);
        return pixels;
    }
};

} // namespace

TEST_F(YGLSpriteOpenGLTest, ASpriteShowsItsBitmapInItsFrameAsTheTextureFiltersIt)
{
    HALVANE_REQUIRE_TOOL("python3");
    // 4 x 4 pixels of distinct opaque colours, row 0 the top of the picture.
    YSmartPtr<YBitmap> bitmap = YBitmapGeneric::bitmapWithFormat(kYBitmapFormatRGBA32);
    ASSERT_EQ(bitmap->setSize(4, 4), 0);
    for (int row = 0; row < 4; ++row)
        for (int column = 0; column < 4; ++column) {
            uint8_t* p = bitmap->pixelsOfRow(row) + column * 4;
            p[0] = uint8_t(40 + 60 * column);
            p[1] = uint8_t(30 + 70 * row);
            p[2] = uint8_t(200 - 20 * (row + column));
            p[3] = 255;
        }
    YSmartPtr<YGLSprite> sprite = YGLSprite::create(manager.get());
    sprite->setFilteringMode(0); // before the first bitmap: the texture is made with it
    sprite->setBitmap(bitmap.get());
    sprite->setFrame({8, 8, 32, 32});
    step();
    YGLOpenGLTexture* texture = YCastPtr<YGLOpenGLTexture>(sprite->appliedTexture());
    ASSERT_TRUE(texture);
    EXPECT_EQ(texture->filteringMode(), 0);
    GLint filter = 0;
    glBindTexture(GL_TEXTURE_2D, texture->name());
    glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, &filter);
    EXPECT_EQ(filter, GL_NEAREST);

    std::vector<uint8_t> drawn = draw(sprite.get());
    writeReadBack(drawn, kWidth, kHeight, "YGLSprite-4x4-nearest");
    for (int row = 0; row < 4; ++row)
        for (int column = 0; column < 4; ++column) {
            const uint8_t* p = bitmap->pixelsOfRow(row) + column * 4;
            // Read-back rows count from the bottom: bitmap row 0 is the sprite's top band.
            int32_t x = 8 + 8 * column + 4, y = 8 + 8 * (3 - row) + 4;
            EXPECT_EQ(pixelAt(drawn, x, y), (Pixel{p[0], p[1], p[2], 255})) << column << "," << row;
        }
    EXPECT_EQ(pixelAt(drawn, 7, 20), (Pixel{0, 0, 0, 0}));
    EXPECT_EQ(pixelAt(drawn, 40, 20), (Pixel{0, 0, 0, 0}));
    EXPECT_EQ(pixelAt(drawn, 20, 40), (Pixel{0, 0, 0, 0}));

    // The alpha reaches the plain effect, which premultiplies: every channel of the top-left
    // pixel (40, 30, 200, 255) is halved (no blending, so that is what the target keeps).
    sprite->setAlpha(0.5f);
    step();
    drawn = draw(sprite.get());
    Pixel half = pixelAt(drawn, 12, 36);
    const int expected[4] = {20, 15, 100, 128};
    for (int channel = 0; channel < 4; ++channel) EXPECT_NEAR(int(half[channel]), expected[channel], 1) << channel;

    // A 16-bit bitmap of the format textures cannot take: the sprite then draws nothing rather
    // than the picture before.
    YSmartPtr<YBitmap> refused = YBitmap::bitmapWithFormat(kYBitmapFormatRGB555);
    ASSERT_EQ(refused->setSize(4, 4), 0);
    sprite->setBitmap(refused.get());
    step();
    EXPECT_FALSE(texture->isFilled());
    drawn = draw(sprite.get());
    EXPECT_EQ(pixelAt(drawn, 20, 20), (Pixel{0, 0, 0, 0}));
}

TEST_F(YGLSpriteOpenGLTest, ALayerShowsWhatItDrewThroughItsCanvas)
{
    HALVANE_REQUIRE_TOOL("python3");
    YSmartPtr<TwoBandLayer> layer = YMake<TwoBandLayer>();
    layer->setDefaultsFromRenderManager(manager.get());
    layer->setFilteringMode(0);
    layer->setFrame({16, 8, 24, 20});
    step();
    std::vector<uint8_t> drawn = draw(layer.get());
    writeReadBack(drawn, kWidth, kHeight, "YGLLayer-two-bands");
    EXPECT_EQ(layer->draws, 1);
    EXPECT_EQ(pixelAt(drawn, 20, 25), (Pixel{255, 0, 0, 255})); // top band
    EXPECT_EQ(pixelAt(drawn, 38, 10), (Pixel{0, 0, 255, 255})); // bottom band
    EXPECT_EQ(pixelAt(drawn, 15, 10), (Pixel{0, 0, 0, 0}));
    EXPECT_EQ(pixelAt(drawn, 20, 28), (Pixel{0, 0, 0, 0}));
    // Drawn again without a change: the texture is kept, nothing is redrawn.
    drawn = draw(layer.get());
    EXPECT_EQ(layer->draws, 1);
    EXPECT_EQ(pixelAt(drawn, 20, 25), (Pixel{255, 0, 0, 255}));
}
