#include "Engine/ViewerScene/Layers/HVGLTiledSprite.h"

#include "Engine/ViewerScene/Layers/HVGLFrameBufferLayerSceneTestSupport.h"

#include "ZoduDideruz/GLToolkit/YGLStateManager.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <string>

using namespace halvane::test;

namespace {

constexpr std::array<uint8_t, 4> kUnder = {200, 40, 90, 255};

// A remote screen over a flat colour: the sprite drawn by the scene's blending mode.
class HVGLTiledSpriteOpenGLTest : public FrameBufferLayerSceneFixture {
protected:
    void SetUp() override
    {
        SceneFixture::SetUp();
        ASSERT_NO_FATAL_FAILURE(makeLayerScene());
        tree->addChild(FlatRect::create(manager.get(), {0, 0, kWidth, kHeight}, kUnder).get());
        addLayerSprite();
        sprite = layer->tiledSprite();
        ASSERT_TRUE(sprite);
    }
    // Every pixel different, with the given alpha byte.
    void paint(uint8_t alpha)
    {
        YBitmap* bitmap = framebuffer->bitmap();
        for (int32_t y = 0; y < kHeight; ++y)
            for (int32_t x = 0; x < kWidth; ++x) {
                uint8_t* pixel = bitmap->pixelsOfRow(y) + x * 4;
                pixel[0] = uint8_t(x * 4 + y);
                pixel[1] = uint8_t(y * 5 + 3);
                pixel[2] = uint8_t((x * 7) ^ (y * 11));
                pixel[3] = alpha;
            }
        framebuffer->addDirtyRect({0, 0, kWidth, kHeight});
    }
    // One frame of the scene drawn with the blending mode (4: the factors of mode 2 given one by
    // one), uploading the framebuffer first; the read-back, rows from the bottom.
    std::vector<uint8_t> draw(YGLBlendingMode mode)
    {
        YGLStateManager* states = manager->stateManager();
        states->setBlend(mode);
        if (mode == 4) states->setBlendFunc(1, 3, 1, 3);
        EXPECT_TRUE(frame());
        EXPECT_EQ(states->blend(), mode) << "the scene's blending is put back after the sprite";
        return sceneReadBack();
    }
    // The framebuffer's byte of channel c at (x, y) of a read-back.
    uint8_t screenByte(int32_t x, int32_t y, int c)
    {
        return framebuffer->bitmap()->pixelsOfRow(kHeight - 1 - y)[x * 4 + c];
    }

    YSmartPtr<HVGLTiledSprite> sprite;
};

// An opaque screen covers the colour under it: the same bytes whether the scene blends with
// mode 1, mode 2 or the factors of mode 2 set one by one (which the sprite leaves on), and they
// are the framebuffer's, with the screen's own alpha byte (zero here) replaced by opaque.
TEST_F(HVGLTiledSpriteOpenGLTest, AnOpaqueScreenDrawsTheSameBytesAsBlendedAndTheFramebuffersOwn)
{
    paint(0);
    const std::vector<uint8_t> blended = draw(4);
    writeReadBack("tiled-sprite-opaque-blended", blended, kWidth, kHeight);
    int wrong = 0;
    for (int32_t y = 0; y < kHeight; ++y)
        for (int32_t x = 0; x < kWidth; ++x) {
            Pixel got = pixelAt(blended, x, y);
            for (int c = 0; c < 3; ++c)
                if (got[size_t(c)] != screenByte(x, y, c) && wrong++ < 3)
                    ADD_FAILURE() << "pixel " << x << ", " << y << " channel " << c << " is " << int(got[size_t(c)])
                                  << ", the framebuffer has " << int(screenByte(x, y, c));
            if (got[3] != 255 && wrong++ < 3) ADD_FAILURE() << "pixel " << x << ", " << y << " alpha " << int(got[3]);
        }
    for (YGLBlendingMode mode : {1, 2}) {
        sprite->applyAlpha(1.0f);
        std::vector<uint8_t> pixels = draw(mode);
        writeReadBack("tiled-sprite-opaque-mode-" + std::to_string(mode), pixels, kWidth, kHeight);
        EXPECT_TRUE(pixels == blended) << "mode " << mode << " drew other bytes than the blended frame";
    }
}

// What shows through still blends: a screen at half alpha, and one drawn with the alpha effect
// whose pixels carry alpha 128, each over the colour under it (premultiplied blending).
TEST_F(HVGLTiledSpriteOpenGLTest, ATranslucentScreenStillBlendsWithWhatLiesUnder)
{
    struct Case {
        const char* name;
        bool alphaEffect;
        float alpha;
        uint8_t pixelAlpha;
    };
    for (const Case& c : {Case{"half-alpha", false, 0.5f, 255}, Case{"alpha-effect", true, 1.0f, 128}}) {
        SCOPED_TRACE(c.name);
        paint(c.pixelAlpha);
        layer->setAlphaMode(c.alphaEffect);
        sprite->applyAlpha(c.alpha);
        pumpPending();
        const std::vector<uint8_t> pixels = draw(2);
        writeReadBack(std::string("tiled-sprite-") + c.name, pixels, kWidth, kHeight);
        int wrong = 0;
        for (int32_t y = 0; y < kHeight; ++y)
            for (int32_t x = 0; x < kWidth; ++x) {
                Pixel got = pixelAt(pixels, x, y);
                for (int ch = 0; ch < 3; ++ch) {
                    // Normal effect: (s, alpha) over d; alpha effect: s (as premultiplied) plus
                    // d times one minus the pixel's alpha.
                    const double s = screenByte(x, y, ch), d = kUnder[size_t(ch)];
                    const double want = c.alphaEffect ? s + d * (1 - c.pixelAlpha / 255.0)
                                                      : s + d * (1 - c.alpha);
                    if (std::abs(got[size_t(ch)] - std::min(want, 255.0)) > 1.5 && wrong++ < 3)
                        ADD_FAILURE() << "pixel " << x << ", " << y << " channel " << ch << " is "
                                      << int(got[size_t(ch)]) << ", blended it is " << want;
                }
            }
    }
}

} // namespace
