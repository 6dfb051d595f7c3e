#pragma once
// Test support of the decoder tests: a framebuffer with its headless layer and a network source
// over bytes in memory, and a decoder of one encoding set up on them.

#include "Engine/RFB/Decoders/RFBDecoder.h"
#include "Engine/ViewerScene/Layers/HVGLFrameBufferLayer.h"
#include "RizuDuvadudova/YDataInputStream.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace halvane::test {

struct DecoderFixture {
    DecoderFixture(int32_t encoding, YBitmapPixelFormat format, int64_t width, int64_t height,
                   std::vector<uint8_t> stream)
        : bytes(std::move(stream))
    {
        framebuffer = YMake<RFBFramebuffer>(0);
        framebuffer->setInternalFormat(format);
        EXPECT_EQ(framebuffer->setPhysicalSize(width, height), kYResultOK);
        std::memset(framebuffer->pixelData(), 0xEE, static_cast<size_t>(framebuffer->byteCount()));
        layer = HVGLFrameBufferLayer::create(framebuffer.get());
        inner = YDataInputStream::inputStreamWithBytes(bytes.data(), bytes.size());
        source = YMake<RFBNetworkSource>(inner.get());
        decoder = RFBDecoder::decoderForEncoding(encoding);
        EXPECT_TRUE(decoder);
        if (decoder) {
            EXPECT_EQ(decoder->setup(source.get(), layer.get()), kYResultOK);
        }
    }

    YResult decode(uint8_t bitsPerPixel, YIntRect rect) const
    {
        RFBPixelFormat format;
        format.bitsPerPixel = bitsPerPixel;
        return decoder->decode(format, rect);
    }

    // The pixel at (x, y) in the framebuffer's own bytes.
    uint32_t pixel(int64_t x, int64_t y) const
    {
        int64_t size = YBitmapBytesPerPixel(framebuffer->pixelFormat());
        uint32_t value = 0;
        std::memcpy(&value, framebuffer->pixelData() + y * framebuffer->rowBytes() + x * size,
                    static_cast<size_t>(size));
        return value;
    }

    // How many stream bytes are left for the reader.
    uint64_t remaining() const
    {
        std::vector<uint8_t> rest(bytes.size() + 1);
        uint64_t count = 0;
        while (source->readExactly(rest.data() + count, 1) == kYResultOK)
            ++count;
        return count;
    }

    std::vector<uint8_t> bytes;
    YSmartPtr<RFBFramebuffer> framebuffer;
    YSmartPtr<HVGLFrameBufferLayer> layer;
    YSmartPtr<YDataInputStream> inner;
    YSmartPtr<RFBNetworkSource> source;
    YSmartPtr<RFBDecoder> decoder;
};

} // namespace halvane::test
