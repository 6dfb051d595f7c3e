// Fuzz target: MVS messages of any update type decoded into a small framebuffer. The input is
// one byte choosing the framebuffer format and the cache strictness, then records of a rectangle
// (x, y, width, height: one byte each, x and y signed so that negative origins occur), a
// message length (two bytes) and the message, until the input ends. The decoder is made once
// (its 6.4 MB cache is what a session keeps too), so later inputs meet the records and cache
// entries earlier ones left.

#include "Engine/MVS/HVDecoderMVS.h"
#include "Engine/ViewerScene/Layers/HVGLFrameBufferLayer.h"

#include <cstddef>
#include <cstdint>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1) return 0;
    auto framebuffer = YMake<RFBFramebuffer>(0);
    framebuffer->setInternalFormat(static_cast<YBitmapPixelFormat>(data[0] & 3));
    framebuffer->setPhysicalSize(37, 29);
    YSmartPtr<HVGLFrameBufferLayer> layer = HVGLFrameBufferLayer::create(framebuffer.get());
    static HVDecoderMVS* decoder = new HVDecoderMVS();
    decoder->setStrictCacheIndex(data[0] & 4);
    size_t at = 1;
    while (size - at >= 6) {
        const int64_t x = int8_t(data[at]), y = int8_t(data[at + 1]), width = data[at + 2], height = data[at + 3];
        size_t length = size_t(data[at + 4]) << 8 | data[at + 5];
        at += 6;
        if (length > size - at) length = size - at;
        // A copy of exactly the message, so that any read past it is caught.
        std::vector<uint8_t> message(data + at, data + at + length);
        decoder->decode(message.data(), int64_t(message.size()), layer.get(), x, y, width, height);
        at += length;
    }
    return 0;
}
