#pragma once
// Shared body of the decoder fuzz targets: the input is one byte choosing the pixel size and
// framebuffer format, then rectangles of a 4-byte header (x, y, width, height, one byte each,
// so rectangles reach past the small framebuffer) and the encoding's bytes, all read through a
// network source, until a rectangle fails or the input ends.

#include "Engine/RFB/Decoders/RFBDecoder.h"
#include "Engine/ViewerScene/Layers/HVGLFrameBufferLayer.h"
#include "RizuDuvadudova/YDataInputStream.h"

#include <cstddef>
#include <cstdint>

inline int RFBFuzzDecoder(int32_t encoding, const uint8_t* data, size_t size)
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
    YSmartPtr<RFBDecoder> decoder = RFBDecoder::decoderForEncoding(encoding);
    if (!decoder || decoder->setup(source.get(), layer.get()) != kYResultOK) return 0;
    uint8_t header[4];
    while (source->readExactly(header, sizeof header) == kYResultOK) {
        if (decoder->decode(format, YIntRect{header[0], header[1], header[2], header[3]}) < 0) break;
        framebuffer->addDirtyRect(YIntRect{header[0], header[1], header[2], header[3]});
    }
    return 0;
}
