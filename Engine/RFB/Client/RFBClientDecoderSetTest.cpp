// The reader's decoders: made once per encoding and source.

#include "Engine/RFB/Client/RFBClientDecoderSet.h"

#include "Engine/RFB/Client/RFBClientTestSupport.h"
#include "Engine/RFB/Decoders/RFBCursorDecoder.h"
#include "Engine/RFB/Decoders/RFBDecoder.h"

#include <gtest/gtest.h>

namespace {

TEST(RFBClientDecoderSet, ADecoderIsMadeOncePerEncodingUntilANewSourceComes)
{
    YSmartPtr<RFBFramebuffer> framebuffer = YMake<RFBFramebuffer>(0);
    YSmartPtr<HVGLFrameBufferLayer> layer = HVGLFrameBufferLayer::create(framebuffer.get());
    const uint8_t none[1] = {};
    YSmartPtr<RFBNetworkSource> source =
        YMake<RFBNetworkSource>(YDataInputStream::inputStreamWithBytes(none, 0).get());
    RFBClientDecoderSet decoders;
    EXPECT_EQ(decoders.cursor(), nullptr);
    decoders.attach(source, layer.get(), kYBitmapFormatBGRA32);
    ASSERT_NE(decoders.cursor(), nullptr);
    ASSERT_NE(decoders.appleCursor(), nullptr);
    EXPECT_NE(decoders.cursor(), decoders.appleCursor());
    EXPECT_EQ(decoders.cursor()->source(), source.get());

    RFBDecoder* zrle = decoders.decoderFor(16, source, layer.get());
    ASSERT_NE(zrle, nullptr);
    EXPECT_EQ(decoders.decoderFor(16, source, layer.get()), zrle);
    EXPECT_NE(decoders.decoderFor(5, source, layer.get()), zrle);
    EXPECT_EQ(decoders.decoderFor(12345, source, layer.get()), nullptr);
    // A decoder that cannot be set up is not kept.
    EXPECT_EQ(decoders.decoderFor(0, nullptr, layer.get()), nullptr);
    EXPECT_NE(decoders.decoderFor(0, source, layer.get()), nullptr);

    YSmartPtr<RFBNetworkSource> next =
        YMake<RFBNetworkSource>(YDataInputStream::inputStreamWithBytes(none, 0).get());
    decoders.attach(next, layer.get(), kYBitmapFormatBGRA32);
    RFBDecoder* again = decoders.decoderFor(16, next, layer.get());
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(again->source(), next.get());
}

} // namespace
