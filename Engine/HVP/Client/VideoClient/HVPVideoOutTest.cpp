#include "Engine/HVP/Client/VideoClient/HVPVideoOut.h"

#include "Engine/ViewerScene/Layers/HVGLVideoLayer.h"

#include "ZoduDideruz/Media/YMediaTypeConstants.h"
#include "ZoduDideruz/Media/YMutableMediaSample.h"
#include "ZoduDideruz/Media/YMutableMediaType.h"

#include "Tests/Support/LogCapture.h"

#include <gtest/gtest.h>

namespace {

YSmartPtr<YMutableMediaSample> HVPVideoOutTestSample(int64_t width, int64_t height)
{
    YSmartPtr<YMutableMediaType> type = YMake<YMutableMediaType>(kYMediaKindVideo, kYMediaFormatNV12);
    type->setLongAttribute(kYMediaAttributeWidth, width);
    type->setLongAttribute(kYMediaAttributeHeight, height);
    return YMutableMediaSample::sampleWithType(type.get(), nullptr, 0, 0.0);
}

} // namespace

// The formats shown as they are; the cast names of the interface part.
TEST(HVPVideoOut, TakesTheRawFormatsOfTheLayer)
{
    YSmartPtr<HVPVideoOut> output = YMake<HVPVideoOut>();
    for (int32_t format : {300, 301, 303, 304}) EXPECT_EQ(output->setInputType(YMediaType::videoType(format).get()), 0) << format;
    for (int32_t format : {302, 400, 410, 414}) EXPECT_EQ(output->setInputType(YMediaType::videoType(format).get()), -1) << format;
    EXPECT_EQ(output->setInputType(nullptr), -1);
    EXPECT_TRUE(YCastPtr<MVideoOut>(output.get()));
    EXPECT_TRUE(YCastPtr<MMediaDest>(output.get()));
    EXPECT_TRUE(YCastPtr<YVideoOut>(output.get()));
}

// Without a layer samples are dropped with 0 and a layer set later never sees them; with one a
// 1920 by 1080 picture goes with its whole rectangle; a layer in no renderer refuses the 21st
// waiting picture; after the layer is taken away pictures are dropped again.
TEST(HVPVideoOut, HandsPicturesToTheCurrentLayer)
{
    halvane::test::LogCapture logs;
    YSmartPtr<HVPVideoOut> output = YMake<HVPVideoOut>();
    EXPECT_EQ(output->putSample(HVPVideoOutTestSample(64, 64).get()), 0);
    YSmartPtr<HVGLVideoLayer> layer = HVGLVideoLayer::create();
    output->setVideoLayer(layer.get());
    EXPECT_EQ(layer->pendingSampleCount(), 0u);
    EXPECT_EQ(output->putSample(HVPVideoOutTestSample(1920, 1080).get()), 0);
    EXPECT_EQ(layer->contentRect(), (YIntRect{0, 0, 1920, 1080}));
    for (int i = 1; i < 20; ++i) EXPECT_EQ(output->putSample(HVPVideoOutTestSample(1920, 1080).get()), 0);
    EXPECT_EQ(output->putSample(HVPVideoOutTestSample(1920, 1080).get()), -1);
    EXPECT_TRUE(logs.contains("HVGLVideoLayer", 3, "sample queue is more than 20 samples, FAILING!"));
    output->setVideoLayer(nullptr);
    EXPECT_EQ(output->putSample(HVPVideoOutTestSample(8, 8).get()), 0);
    EXPECT_EQ(layer->pendingSampleCount(), 20u);
}
