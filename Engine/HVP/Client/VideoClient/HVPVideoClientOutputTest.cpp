// Where the video client's pictures go, on its own with renderers of the test's: one layer is
// shown at a time at the display rectangle, the first renderer given stays, the video output
// reaches only the video layer shown, a taken layer is left to its taker, and the framebuffer is
// marked whole only through its layer.

#include "Engine/HVP/Client/VideoClient/HVPVideoClientOutput.h"

#include "Engine/ViewerScene/Layers/HVGLRenderer.h"

#include "ZoduDideruz/Media/YMediaTypeConstants.h"
#include "ZoduDideruz/Media/YMutableMediaSample.h"
#include "ZoduDideruz/Media/YMutableMediaType.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

YSmartPtr<YMutableMediaType> HVPVideoClientOutputTestType(int64_t width, int64_t height)
{
    YSmartPtr<YMutableMediaType> type = YMake<YMutableMediaType>(kYMediaKindVideo, kYMediaFormatNV12);
    type->setLongAttribute(kYMediaAttributeWidth, width);
    type->setLongAttribute(kYMediaAttributeHeight, height);
    return type;
}

YSmartPtr<YMutableMediaSample> HVPVideoClientOutputTestPicture(int64_t width, int64_t height)
{
    return YMutableMediaSample::sampleWithType(HVPVideoClientOutputTestType(width, height).get(), nullptr, 0,
                                               0.0);
}

// The layers the renderer holds, in order.
std::vector<HVGLLayer*> HVPVideoClientOutputTestLayers(HVGLRenderer* renderer)
{
    std::vector<HVGLLayer*> layers;
    for (int64_t index = 0; index < renderer->layerCount(); ++index)
        layers.push_back(renderer->layerAtIndex(index).get());
    return layers;
}

} // namespace

// A framebuffer layer over the session's framebuffer, then a video layer in its place and a new
// framebuffer layer in the video layer's: the first renderer holds exactly the layer shown, at
// the display rectangle set before or after, and a second renderer gets nothing; a layer already
// shown alone stays; the video output's pictures reach the video layer while it is shown.
TEST(HVPVideoClientOutput, ShowsOneLayerAtTheDisplayRectangle)
{
    HVPVideoClientOutput output;
    YSmartPtr<HVGLRenderer> renderer = YMake<HVGLRenderer>();
    YSmartPtr<HVGLRenderer> later = YMake<HVGLRenderer>();
    YSmartPtr<RFBFramebuffer> framebuffer = YMake<RFBFramebuffer>(0);
    framebuffer->setInternalFormat(kYBitmapFormatRGBA32);
    ASSERT_EQ(framebuffer->setPhysicalSize(16, 8), 0);
    ASSERT_EQ(framebuffer->size(), (YIntSize{16, 8}));
    const YIntRect first{0, 0, 32, 16}, second{10, 20, 64, 32};
    output.setDisplayRect(first);
    output.setRenderer(renderer.get());
    output.setRenderer(later.get());
    output.setFramebuffer(framebuffer.get());

    HVGLFrameBufferLayer* tiles = output.useFrameBufferLayer();
    ASSERT_TRUE(tiles);
    EXPECT_EQ(output.useFrameBufferLayer(), tiles);
    EXPECT_EQ(HVPVideoClientOutputTestLayers(renderer.get()), std::vector<HVGLLayer*>({tiles}));
    EXPECT_EQ(tiles->contentRect(), (YIntRect{0, 0, 16, 8}));
    EXPECT_EQ(tiles->frameRect(), first);
    EXPECT_EQ(output.contentSize(), (YIntSize{16, 8}));

    EXPECT_TRUE(output.showsType(HVPVideoClientOutputTestType(48, 24).get()));
    EXPECT_FALSE(output.showsType(YMediaType::videoType(kYMediaFormatYVS).get()));
    output.useVideoLayer();
    const std::vector<HVGLLayer*> shown = HVPVideoClientOutputTestLayers(renderer.get());
    ASSERT_EQ(shown.size(), 1u);
    HVGLVideoLayer* video = YCastPtr<HVGLVideoLayer>(shown[0]);
    ASSERT_TRUE(video);
    EXPECT_EQ(video->frameRect(), first);
    output.useVideoLayer();
    EXPECT_EQ(HVPVideoClientOutputTestLayers(renderer.get()), shown);
    output.setDisplayRect(second);
    EXPECT_EQ(video->frameRect(), second);
    EXPECT_EQ(output.show(HVPVideoClientOutputTestPicture(48, 24).get()), 0);
    EXPECT_EQ(video->contentRect(), (YIntRect{0, 0, 48, 24}));
    EXPECT_EQ(output.contentSize(), (YIntSize{48, 24}));

    HVGLFrameBufferLayer* again = output.useFrameBufferLayer();
    EXPECT_EQ(HVPVideoClientOutputTestLayers(renderer.get()), std::vector<HVGLLayer*>({again}));
    EXPECT_EQ(again->frameRect(), second);
    // The video layer is no longer shown: pictures are dropped.
    EXPECT_EQ(output.show(HVPVideoClientOutputTestPicture(8, 8).get()), 0);
    EXPECT_EQ(video->contentRect(), (YIntRect{0, 0, 48, 24}));
    EXPECT_EQ(later->layerCount(), 0);

    output.removeLayers();
    EXPECT_EQ(renderer->layerCount(), 0);
    EXPECT_EQ(output.contentSize(), (YIntSize{0, 0}));
}

// The layer taken is the one shown (video before framebuffer); it stays in the renderer, which
// later removals leave alone, and pictures no longer reach a taken video layer.
TEST(HVPVideoClientOutput, LeavesATakenLayerInTheRenderer)
{
    for (const bool withVideo : {true, false}) {
        SCOPED_TRACE(withVideo ? "video layer" : "framebuffer layer");
        HVPVideoClientOutput output;
        YSmartPtr<HVGLRenderer> renderer = YMake<HVGLRenderer>();
        output.setRenderer(renderer.get());
        HVPLayer* expected = output.useFrameBufferLayer();
        if (withVideo) {
            output.useVideoLayer();
            ASSERT_EQ(output.show(HVPVideoClientOutputTestPicture(8, 8).get()), 0);
            expected = renderer->layerAtIndex(0).get();
        }
        YSmartPtr<HVPLayer> taken = output.takeLayer();
        EXPECT_EQ(taken.get(), expected);
        EXPECT_EQ(output.contentSize(), (YIntSize{0, 0}));
        output.removeLayers();
        ASSERT_EQ(renderer->layerCount(), 1);
        EXPECT_EQ(static_cast<HVPLayer*>(renderer->layerAtIndex(0).get()), expected);
        if (withVideo) {
            EXPECT_EQ(output.show(HVPVideoClientOutputTestPicture(16, 16).get()), 0);
            EXPECT_EQ(taken->contentRect(), (YIntRect{0, 0, 8, 8}));
        }
    }
}

// Before a renderer there is no video output (no type is shown as it is, pictures are dropped)
// and nothing to remove layers from; a framebuffer layer is made over a framebuffer of its own
// when the session gave none. The framebuffer is marked whole or not only while a framebuffer
// layer shows it.
TEST(HVPVideoClientOutput, WorksBeforeARendererAndMarksThePictureThroughItsLayer)
{
    HVPVideoClientOutput output;
    EXPECT_FALSE(output.showsType(HVPVideoClientOutputTestType(8, 8).get()));
    EXPECT_EQ(output.show(HVPVideoClientOutputTestPicture(8, 8).get()), 0);
    HVGLFrameBufferLayer* tiles = output.useFrameBufferLayer();
    ASSERT_TRUE(tiles);
    EXPECT_EQ(output.contentSize(), (YIntSize{0, 0}));
    output.removeLayers();
    EXPECT_EQ(output.useFrameBufferLayer(), tiles);

    YSmartPtr<RFBFramebuffer> framebuffer = YMake<RFBFramebuffer>(0);
    HVPVideoClientOutput session;
    session.setFramebuffer(framebuffer.get());
    session.setPictureComplete(true);
    EXPECT_FALSE(framebuffer->isComplete());
    session.useFrameBufferLayer();
    session.setPictureComplete(true);
    EXPECT_TRUE(framebuffer->isComplete());
    session.setPictureComplete(false);
    EXPECT_FALSE(framebuffer->isComplete());
}
