#pragma once
// Test support of the cursor decoder tests: a cursor decoder made directly (the reader makes
// them so), set up on a small framebuffer with its headless layer and a network source over bytes
// in memory.

#include "Engine/RFB/Decoders/RFBCursorDecoder.h"
#include "Engine/ViewerScene/Layers/HVGLFrameBufferLayer.h"
#include "RizuDuvadudova/YDataInputStream.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace halvane::test {

template <class Decoder> struct CursorFixture {
    CursorFixture(YBitmapPixelFormat framebufferFormat, std::vector<uint8_t> stream,
                  YBitmapPixelFormat cursorFormat = kYBitmapFormatRGBA32)
        : bytes(std::move(stream))
    {
        framebuffer = YMake<RFBFramebuffer>(0);
        framebuffer->setInternalFormat(framebufferFormat);
        EXPECT_EQ(framebuffer->setPhysicalSize(8, 8), kYResultOK);
        layer = HVGLFrameBufferLayer::create(framebuffer.get());
        inner = YDataInputStream::inputStreamWithBytes(bytes.data(), bytes.size());
        source = YMake<RFBNetworkSource>(inner.get());
        decoder = YMake<Decoder>(cursorFormat);
        EXPECT_EQ(decoder->setup(source.get(), layer.get()), kYResultOK);
    }

    YResult decode(uint8_t bitsPerPixel, YIntRect rect) const
    {
        RFBPixelFormat format;
        format.bitsPerPixel = bitsPerPixel;
        return decoder->decode(format, rect);
    }

    // The cursor pixel at (x, y) as a 32-bit word.
    uint32_t pixel(int64_t x, int64_t y) const
    {
        YSmartPtr<YBitmapGeneric> bitmap = decoder->cursorBitmap();
        uint32_t value = 0;
        std::memcpy(&value, bitmap->pixelsOfRow(y) + x * 4, 4);
        return value;
    }

    YIntSize cursorSize() const { return decoder->cursorBitmap()->size(); }

    // How many stream bytes are left for the reader.
    uint64_t remaining() const
    {
        uint8_t byte = 0;
        uint64_t count = 0;
        while (source->readExactly(&byte, 1) == kYResultOK)
            ++count;
        return count;
    }

    std::vector<uint8_t> bytes;
    YSmartPtr<RFBFramebuffer> framebuffer;
    YSmartPtr<HVGLFrameBufferLayer> layer;
    YSmartPtr<YDataInputStream> inner;
    YSmartPtr<RFBNetworkSource> source;
    YSmartPtr<Decoder> decoder;
};

} // namespace halvane::test
