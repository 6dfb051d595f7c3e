/*
 * Runs the video layer and the alpha layer against a sprite that records what it is given instead
 * of drawing. Recording overrides makeVideoSprite to slip that sprite in, the fixture's frame()
 * lets submitted property changes reach it, and the tests then compare the recorded samples and
 * plane uploads with what was pushed. The alpha tests also compare source addresses, which shows
 * that the layer passes the framebuffer's own pixels.
 */
#include "Engine/ViewerScene/Layers/HVGLVideoLayer.h"

#include "Engine/ViewerScene/Layers/HVGLVideoAlphaLayer.h"

#include "ZoduDideruz/GLToolkit/GLToolkitTestSupport.h"

#include "ZoduDideruz/Media/YMediaTypeConstants.h"
#include "ZoduDideruz/Media/YMutableMediaType.h"

#include "RizuDuvadudova/YLog.h"
#include "Tests/Support/LogCapture.h"

#include <gtest/gtest.h>

namespace {

// A video sprite of no back end that notes the samples and alpha-plane uploads it is given.
class RecordingVideoSprite : public YGLVideoSprite {
public:
    // One upload: whole tells a replaced plane from a changed region, and bytes is kept as an
    // address to compare, not to read.
    struct Plane {
        bool whole;
        const void* bytes;
        YIntRect region;
    };
    bool acceptsContext(YGLContext*) const override { return true; }
    void setEffectForKey(int32_t) override {}
    void setSampleNonatomic(YMediaSample* sample) override { samples.emplace_back(sample); }
    YResult setAlphaPlaneNonatomic(const void* bytes, YIntSize size, YGLTextureFormat, int64_t, bool) override
    {
        planes.push_back({true, bytes, {0, 0, size.width, size.height}});
        // The layer compares this size with the content's to choose between a whole plane and a
        // region; if it were not kept, each upload would be whole.
        planeSize = size;
        return 0;
    }
    YResult updateAlphaPlaneNonatomic(const void* bytes, YIntRect region, YGLTextureFormat, int64_t, bool) override
    {
        planes.push_back({false, bytes, region});
        return 0;
    }
    YIntSize alphaPlaneSizeNonatomic() const override { return planeSize; }
    void contextWasReset() override { ++resets; }

    std::vector<YSmartPtr<YMediaSample>> samples;
    std::vector<Plane> planes;
    YIntSize planeSize;
    int resets = 0;
};

// Wraps either layer and inherits its constructors, so the code under test stays the layer's own
// apart from the making of the sprite.
template <class Layer> class Recording : public Layer {
public:
    using Layer::Layer;
    YSmartPtr<YGLVideoSprite> makeVideoSprite(YGLRenderManager* manager) override
    {
        // Kept under its recording type as well, since the layer's own pointer does not offer
        // samples and planes. It is null until createSprite runs.
        sprite = YMake<RecordingVideoSprite>();
        sprite->setDefaultsFromRenderManager(manager);
        return sprite;
    }
    YSmartPtr<RecordingVideoSprite> sprite;
};

class HVGLVideoLayerTest : public halvane::test::RenderManagerFixture {
protected:
    // The number travels as the sample's width attribute, which numbers() reads back to tell
    // samples apart; no real picture is needed.
    static YSmartPtr<YMediaSample> sample(int32_t number)
    {
        YSmartPtr<YMutableMediaType> type = YMutableMediaType::videoType(kYMediaFormatNV12);
        type->setIntAttribute(kYMediaAttributeWidth, number);
        return YMediaSample::sampleWithBytes(type.get(), &number, sizeof number, 0, nullptr, 0);
    }
    static std::vector<int32_t> numbers(const std::vector<YSmartPtr<YMediaSample>>& samples)
    {
        std::vector<int32_t> seen;
        for (const YSmartPtr<YMediaSample>& s : samples)
            seen.push_back(s->mediaType()->intAttribute(kYMediaAttributeWidth));
        return seen;
    }
};

TEST_F(HVGLVideoLayerTest, TwentySamplesBeforeTheSpriteWaitAndGoToItInOrderAndThe21stIsRefused)
{
    YSmartPtr<Recording<HVGLVideoLayer>> layer = YMake<Recording<HVGLVideoLayer>>();
    EXPECT_TRUE(YCastPtr<MHVPVideoLayer>(layer.get()));
    EXPECT_FALSE(layer->hasContent());
    EXPECT_EQ(layer->pushSample(nullptr, {}), -1);
    EXPECT_FALSE(layer->latestSample());
    std::vector<int32_t> pushed;
    for (int32_t i = 1; i <= 20; ++i) {
        EXPECT_EQ(layer->pushSample(sample(i).get(), {0, 0, 64, 48}), 0) << i;
        pushed.push_back(i);
    }
    // The capture starts after the twenty accepted samples, so the message found can only come
    // from the twenty-first.
    halvane::test::LogCapture log;
    EXPECT_EQ(layer->pushSample(sample(21).get(), {0, 0, 64, 48}), -1);
    EXPECT_TRUE(log.contains("HVGLVideoLayer", kYLogLevelDebug, "sample queue is more than 20 samples, FAILING!"));
    EXPECT_EQ(layer->pendingSampleCount(), 20u);
    EXPECT_TRUE(layer->hasContent());
    // The newest one taken, not the refused one.
    EXPECT_EQ(numbers({layer->latestSample()}), (std::vector<int32_t>{20}));

    layer->createSprite(manager.get());
    EXPECT_EQ(layer->pendingSampleCount(), 0u);
    // The queue is already empty here, but the samples left it as property changes and reach
    // setSampleNonatomic with the frame.
    frame();
    EXPECT_EQ(numbers(layer->sprite->samples), pushed);
}

TEST_F(HVGLVideoLayerTest, OnceTheSpriteExistsANewSampleReplacesOneNotYetDrawn)
{
    YSmartPtr<Recording<HVGLVideoLayer>> layer = YMake<Recording<HVGLVideoLayer>>();
    layer->createSprite(manager.get());
    // Uses up what making the sprite submitted, so the pushes below start from a drawn state.
    frame();
    // Nothing draws (no view, or frames slower than the decoder): only the newest stays.
    for (int32_t i = 1; i <= 50; ++i)
        EXPECT_EQ(layer->pushSample(sample(i).get(), {0, 0, 64, 48}), 0);
    frame();
    // Each push cancels the one before it, so one frame after 50 pushes delivers a single sample.
    EXPECT_EQ(numbers(layer->sprite->samples), (std::vector<int32_t>{50}));
    EXPECT_EQ(layer->pushSample(sample(51).get(), {0, 0, 32, 24}), 0);
    frame();
    // Sample 50 was taken by the earlier frame, so 51 has nothing to replace and follows it.
    EXPECT_EQ(numbers(layer->sprite->samples), (std::vector<int32_t>{50, 51}));
    EXPECT_EQ(numbers({layer->latestSample()}), (std::vector<int32_t>{51}));

    // The rectangles reach the sprite in the prepare pass.
    layer->setFrameRect({0, 0, 32, 24});
    EXPECT_TRUE(layer->needsUpdate());
    layer->updateForFrame(nullptr);
    EXPECT_EQ(layer->sprite->appliedVideoRect(), (YIntRect{0, 0, 32, 24}));
    EXPECT_EQ(layer->sprite->appliedFrame().height, 24);
    // The update used up both rectangle flags, so an unchanged layer asks for no further frame.
    EXPECT_FALSE(layer->needsUpdate());
    layer->setAlphaMode(true);
    EXPECT_TRUE(layer->sprite->appliedAlphaPlane());
    layer->reloadResources();
    EXPECT_EQ(layer->sprite->resets, 1);
}

class HVGLVideoAlphaLayerTest : public HVGLVideoLayerTest {
protected:
    // The framebuffer gets its size and its complete mark first, as the layer sends no alpha from
    // an incomplete one. The alpha mode comes after createSprite, because it acts on an existing
    // sprite.
    void SetUp() override
    {
        HVGLVideoLayerTest::SetUp();
        framebuffer = YMake<RFBFramebuffer>(0);
        framebuffer->setInternalFormat(kYBitmapFormatRGBA32);
        ASSERT_EQ(framebuffer->setPhysicalSize(64, 48), 0);
        framebuffer->setComplete(true);
        layer = YMake<Recording<HVGLVideoAlphaLayer>>(framebuffer.get());
        layer->createSprite(manager.get());
        layer->setAlphaMode(true);
    }
    // Updates only when the layer asks for it, so a test that finds no planes also covers an
    // update that was never requested.
    void step()
    {
        frame();
        if (layer->needsUpdate()) layer->updateForFrame(nullptr);
    }
    // RGBA32 takes 4 bytes a pixel: pixel(10, 12) lies 40 bytes into row 12.
    const void* pixel(int64_t x, int64_t y) { return framebuffer->bitmap()->pixelsOfRow(y) + x * 4; }
    // Empties the record, so each check sees the uploads since the last one.
    std::vector<RecordingVideoSprite::Plane> takePlanes() { return std::exchange(layer->sprite->planes, {}); }

    YSmartPtr<RFBFramebuffer> framebuffer;
    YSmartPtr<Recording<HVGLVideoAlphaLayer>> layer;
};

TEST_F(HVGLVideoAlphaLayerTest, ThePlaneIsReplacedUntilItsSizeMatchesThenOnlyChangesAreSent)
{
    EXPECT_EQ(layer->framebuffer().get(), framebuffer.get());
    layer->setContentRect({0, 0, 64, 48});
    step();
    std::vector<RecordingVideoSprite::Plane> planes = takePlanes();
    ASSERT_EQ(planes.size(), 1u);
    EXPECT_TRUE(planes[0].whole);
    EXPECT_EQ(planes[0].bytes, pixel(0, 0));
    EXPECT_EQ(planes[0].region, (YIntRect{0, 0, 64, 48}));

    framebuffer->addDirtyRect({10, 12, 4, 4});
    step();
    planes = takePlanes();
    ASSERT_EQ(planes.size(), 1u);
    EXPECT_FALSE(planes[0].whole);
    EXPECT_EQ(planes[0].bytes, pixel(10, 12));
    EXPECT_EQ(planes[0].region, (YIntRect{10, 12, 4, 4}));
    // The upload has to take the change with it, or the next step would send it again.
    EXPECT_FALSE(framebuffer->hasDirtyRect());

    // Another size: replaced whole from the content's first pixel, then regions inside it.
    layer->setContentRect({8, 8, 32, 32});
    step();
    planes = takePlanes();
    ASSERT_EQ(planes.size(), 1u);
    EXPECT_TRUE(planes[0].whole);
    EXPECT_EQ(planes[0].bytes, pixel(8, 8));
    framebuffer->addDirtyRect({10, 12, 4, 4});
    step();
    planes = takePlanes();
    ASSERT_EQ(planes.size(), 1u);
    EXPECT_EQ(planes[0].bytes, pixel(10, 12));
    // Counted from the content's corner at 8, 8: 10 - 8 = 2 and 12 - 8 = 4.
    EXPECT_EQ(planes[0].region, (YIntRect{2, 4, 4, 4}));
}

TEST_F(HVGLVideoAlphaLayerTest, ContentOutsideTheFramebufferIsCutOrRefusedAndAnOffFlagTakesNothing)
{
    layer->setContentRect({40, 30, 100, 100});
    step();
    std::vector<RecordingVideoSprite::Plane> planes = takePlanes();
    ASSERT_EQ(planes.size(), 1u);
    EXPECT_EQ(planes[0].bytes, pixel(40, 30));
    // Of the 100 by 100 content, 64 - 40 = 24 columns and 48 - 30 = 18 rows lie inside the
    // framebuffer.
    EXPECT_EQ(planes[0].region, (YIntRect{0, 0, 24, 18}));

    layer->setContentRect({100, 100, 10, 10});
    step();
    // The cut leaves no width or height, so not even an empty plane is sent.
    EXPECT_TRUE(takePlanes().empty());

    layer->setContentRect({0, 0, 64, 48});
    layer->setAlphaMode(false);
    step();
    framebuffer->addDirtyRect({1, 1, 2, 2});
    step();
    EXPECT_TRUE(takePlanes().empty());
    // With the plane off the change must stay in the framebuffer, ready for when the plane is used
    // again.
    EXPECT_EQ(framebuffer->dirtyRect(), (YIntRect{1, 1, 2, 2}));
}

} // namespace
