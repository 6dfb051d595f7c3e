// Fuzz target: YVS frames decoded into a 37 by 29 framebuffer (partial tiles at the right and
// bottom). The input is one byte choosing the pixel format (RGBA or BGRA), then frames, each a
// two-byte length and its bytes, until the input ends. The decoder is made once per format (its
// 19 MB cache is what a stream keeps too), so later inputs meet the records, tables and cache
// entries earlier ones left. Seeds: frames of the agent's encoder (TestData/HVPYVSDecoderFuzzSeeds).

#include "Engine/HVP/Codecs/YVSDecoder/HVPYVSDecoder.h"
#include "Engine/ViewerScene/Layers/HVGLFrameBufferLayer.h"
#include "ZoduDideruz/Bitmap/YBitmapPixelFormat.h"
#include "ZoduDideruz/Media/YMediaSample.h"
#include "ZoduDideruz/Media/YMediaTypeConstants.h"
#include "ZoduDideruz/Media/YMutableMediaType.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace {

struct HVPYVSDecoderFuzzStream {
    explicit HVPYVSDecoderFuzzStream(YBitmapPixelFormat format)
    {
        framebuffer = YMake<RFBFramebuffer>(0);
        framebuffer->setInternalFormat(format);
        layer = HVGLFrameBufferLayer::create(framebuffer.get());
        decoder = YMake<HVPYVSDecoder>();
        decoder->setFrameBufferLayer(layer.get());
        type = YMutableMediaType::videoType(kYMediaFormatYVS);
        type->setIntAttribute(kYMediaAttributeWidth, 37);
        type->setIntAttribute(kYMediaAttributeHeight, 29);
    }
    YSmartPtr<RFBFramebuffer> framebuffer;
    YSmartPtr<HVGLFrameBufferLayer> layer;
    YSmartPtr<HVPYVSDecoder> decoder;
    YSmartPtr<YMutableMediaType> type;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1) return 0;
    static HVPYVSDecoderFuzzStream* streams[2] = {new HVPYVSDecoderFuzzStream(kYBitmapFormatRGBA32),
                                                  new HVPYVSDecoderFuzzStream(kYBitmapFormatBGRA32)};
    HVPYVSDecoderFuzzStream* stream = streams[data[0] & 1];
    size_t at = 1;
    while (size - at >= 2) {
        size_t length = size_t(data[at]) << 8 | data[at + 1];
        at += 2;
        if (length > size - at) length = size - at;
        // The sample holds a copy of exactly the frame, so that any read past it is caught.
        YSmartPtr<YMediaSample> sample =
            YMediaSample::sampleWithBytes(stream->type.get(), data + at, length, 0, nullptr, 0.0);
        stream->decoder->putSample(sample.get());
        at += length;
    }
    return 0;
}
