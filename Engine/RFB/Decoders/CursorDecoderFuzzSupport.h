#pragma once
// Shared body of the cursor decoder fuzz targets: the input is one byte choosing the pixel size
// and framebuffer format, then rectangles of a 6-byte header (x, y one byte each; width and height
// big-endian u16, so sizes pass the cursor limit) and the encoding's bytes, all read through a
// network source, until a rectangle fails or the input ends. The decoder is made directly, as the
// reader makes it, with a 32-bit cursor format chosen by the first byte too.

#include "Engine/RFB/Decoders/RFBCursorDecoder.h"
#include "Engine/ViewerScene/Layers/HVGLFrameBufferLayer.h"
#include "RizuDuvadudova/YDataInputStream.h"

#include <cstddef>
#include <cstdint>

template <class Decoder> int RFBFuzzCursorDecoder(const uint8_t* data, size_t size)
{
    if (size < 1) return 0;
    static const uint8_t kBits[] = {8, 16, 32, 24};
    RFBPixelFormat format;
    format.bitsPerPixel = kBits[data[0] & 3];
    auto framebuffer = YMake<RFBFramebuffer>(0);
    framebuffer->setInternalFormat(static_cast<YBitmapPixelFormat>((data[0] >> 2) & 3));
    framebuffer->setPhysicalSize(33, 21);
    YSmartPtr<HVGLFrameBufferLayer> layer = HVGLFrameBufferLayer::create(framebuffer.get());
    YSmartPtr<YDataInputStream> inner = YDataInputStream::inputStreamWithBytes(data + 1, size - 1);
    auto source = YMake<RFBNetworkSource>(inner.get());
    auto decoder = YMake<Decoder>((data[0] & 16) ? kYBitmapFormatBGRA32 : kYBitmapFormatRGBA32);
    if (decoder->setup(source.get(), layer.get()) != kYResultOK) return 0;
    uint8_t header[6];
    while (source->readExactly(header, sizeof header) == kYResultOK) {
        YIntRect rect{header[0], header[1], header[2] << 8 | header[3], header[4] << 8 | header[5]};
        if (decoder->decode(format, rect) < 0) break;
        // Touch every pixel of the result, so a bitmap smaller than it claims shows.
        YSmartPtr<YBitmapGeneric> bitmap = decoder->cursorBitmap();
        YIntSize shape = bitmap->size();
        volatile uint32_t sum = 0;
        for (int64_t y = 0; y < shape.height; ++y)
            for (int64_t x = 0; x < shape.width * 4; ++x)
                sum = sum + bitmap->pixelsOfRow(y)[x];
    }
    return 0;
}
