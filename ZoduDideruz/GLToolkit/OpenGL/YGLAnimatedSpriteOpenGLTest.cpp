/*
 * Plays an animated sprite of ten plain colours against a fake clock and reads the pixels back to
 * see which frame was drawn. Setters are followed by step, which applies them, and drawn then runs
 * one prepare and render pass. As only the test moves the clock, the frame expected at each draw
 * is exact.
 */
#include "ZoduDideruz/GLToolkit/YGLAnimatedSprite.h"

#include "ZoduDideruz/GLToolkit/OpenGL/GLSceneTestSupport.h"

#include "ZoduDideruz/Bitmap/YBitmapGeneric.h"

#include "Tests/Support/FakeClock.h"

#include <gtest/gtest.h>

using namespace halvane::test;

namespace {

// The colour formula holds for up to 13 frames: index 12 gives red 250 and green 20, while index
// 13 would give red 270, which wraps to 14 in a byte.
constexpr int kFrameCount = 10;

// Frame i is one opaque colour: red 20 i + 10, green 200 - 15 i.
Pixel colourOf(int frame) { return {uint8_t(20 * frame + 10), uint8_t(200 - 15 * frame), 60, 255}; }

YSmartPtr<YBitmap> solid(Pixel colour)
{
    // RGBA32 takes four bytes a pixel, hence the step of 4 * column along a row.
    YSmartPtr<YBitmap> bitmap = YBitmapGeneric::bitmapWithFormat(kYBitmapFormatRGBA32);
    EXPECT_EQ(bitmap->setSize(4, 4), 0);
    for (int row = 0; row < 4; ++row)
        for (int column = 0; column < 4; ++column) std::copy(colour.begin(), colour.end(), bitmap->pixelsOfRow(row) + 4 * column);
    return bitmap;
}

class YGLAnimatedSpriteOpenGLTest : public SceneFixture {
protected:
    void SetUp() override
    {
        SceneFixture::SetUp();
        sprite = YGLAnimatedSprite::create(manager.get());
        YSmartPtr<YMutableArray> frames = YMutableArray::array();
        for (int i = 0; i < kFrameCount; ++i) frames->addObject(solid(colourOf(i)).get());
        sprite->setFrames(frames.get());
        sprite->setFrame({0, 0, 16, 12});
        sprite->setPosition({32, 24});
        // Applies the setters above, so each test starts with the frames, size and position in
        // place.
        step();
    }
    void step()
    {
        pumpPending();
        manager->stepTransactions();
    }
    // One prepare and render pass over the whole target in pixels; the colour at the middle of
    // the quad, and whether the pass asked for another frame.
    Pixel drawn(bool* another = nullptr)
    {
        YGLStateManager* drawing = manager->stateManager();
        drawing->setBlend(0);
        clear();
        YRect viewport{0, 0, kWidth, kHeight};
        // The projection spans kWidth by kHeight units over a viewport of as many pixels, so one
        // scene unit is one pixel and the tests can use sprite positions as pixel coordinates.
        YSmartPtr<YGLPrepareInfo> info =
            YGLPrepareInfo::create(false, viewport, viewport, 1, drawing->contextTransform(), YGLMatrix4(),
                                   YGLMatrix4::makeOrtho(0, kWidth, 0, kHeight, -1, 1), 0, {0, 0});
        sprite->prepare(info.get());
        sprite->render(info.get());
        // Read after both passes, so a request made in either of them is seen.
        if (another) *another = info->needsAnotherFrame;
        last = readBack();
        return pixelAt(last, 32, 24);
    }
    FakeClock clock;
    YSmartPtr<YGLAnimatedSprite> sprite;
    std::vector<uint8_t> last;
};

} // namespace

TEST_F(YGLAnimatedSpriteOpenGLTest, PlaysEveryFrameOnceThenHidesItself)
{
    EXPECT_EQ(sprite->frameTextureCount(), uint64_t(kFrameCount));
    EXPECT_EQ(sprite->framesPerSecond(), 30);
    sprite->setPlaying(true);
    step();
    ASSERT_TRUE(sprite->isPlaying());
    // Half-way through each thirtieth of a second.
    clock.advanceSeconds(0.5 / 30);
    // The draws fall at 0.5, 1.5 and so on up to 9.5 thirtieths of a second, in the middle of each
    // frame's time, so rounding cannot tip a draw into the next frame.
    for (int frame = 0; frame < kFrameCount; ++frame) {
        bool another = false;
        EXPECT_EQ(drawn(&another), colourOf(frame)) << frame;
        EXPECT_EQ(sprite->frameIndex(), frame);
        EXPECT_TRUE(another) << "playing asks for the next frame";
        clock.advanceSeconds(1.0 / 30);
    }
    // The quad is the frame's size, centred on the position.
    EXPECT_EQ(pixelAt(last, 24, 18), colourOf(kFrameCount - 1));
    // A 16 by 12 quad centred on (32, 24) covers x 24 to 39 and y 18 to 29. The checks take two
    // opposite corners inside it, then one pixel beyond its left edge and one beyond its top row.
    EXPECT_EQ(pixelAt(last, 39, 29), colourOf(kFrameCount - 1));
    EXPECT_EQ(pixelAt(last, 23, 24), (Pixel{0, 0, 0, 0}));
    EXPECT_EQ(pixelAt(last, 32, 30), (Pixel{0, 0, 0, 0}));

    // A third of a second has gone: the sprite hides itself.
    EXPECT_EQ(drawn(), (Pixel{0, 0, 0, 0}));
    // The loop left the clock at 10.5 thirtieths, past the end of the ten frames. The draw itself
    // stopped the playing, with no step in between.
    EXPECT_FALSE(sprite->isPlaying());
    EXPECT_FALSE(sprite->isVisibleApplied());
    EXPECT_EQ(sprite->frameIndex(), 0);

    // Playing again starts at frame 0 but stays hidden until shown.
    sprite->setPlaying(true);
    step();
    EXPECT_EQ(drawn(), (Pixel{0, 0, 0, 0}));
    EXPECT_EQ(sprite->frameIndex(), 0);
    sprite->setVisible(true);
    step();
    EXPECT_EQ(drawn(), colourOf(0));
    writeReadBack("YGLAnimatedSprite-frame-0", last, kWidth, kHeight);
}

// Also covers taking the frames away while the sprite is playing.
TEST_F(YGLAnimatedSpriteOpenGLTest, EmptyFramesDrawNothingAndTheFilteringReachesEveryFrame)
{
    sprite->setFilteringMode(0);
    step();
    for (uint64_t i = 0; i < sprite->frameTextureCount(); ++i) EXPECT_EQ(sprite->frameTexture(i)->filteringMode(), 0);
    sprite->setPlaying(true);
    step();
    EXPECT_EQ(drawn(), colourOf(0));

    sprite->setFrames(YArray::array().get());
    step();
    EXPECT_EQ(sprite->frameTextureCount(), 0u);
    // Starts as true so that the false expected below must come from the pass.
    bool another = true;
    EXPECT_EQ(drawn(&another), (Pixel{0, 0, 0, 0}));
    EXPECT_FALSE(another);
}
