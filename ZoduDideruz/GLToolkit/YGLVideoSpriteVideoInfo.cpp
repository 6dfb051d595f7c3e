#include "ZoduDideruz/GLToolkit/YGLVideoSpriteVideoInfo.h"

#include "ZoduDideruz/Media/YMediaSample.h"
#include "ZoduDideruz/Media/YMediaSampleBuffer.h"
#include "ZoduDideruz/Media/YMediaType.h"
#include "ZoduDideruz/Media/YMediaTypeConstants.h"

namespace {

// Whether rows of `pitch` bytes, `rows` of them from `offset`, each holding `rowBytes`, lie in
// `length` bytes. The values are bounded first, so the products cannot overflow.
bool planeFits(int64_t offset, int64_t pitch, int64_t rows, int64_t rowBytes, uint64_t length)
{
    constexpr int64_t kLimit = int64_t(1) << 40;
    if (offset < 0 || pitch < rowBytes || rows <= 0 || offset > kLimit || pitch > kLimit) return false;
    // The last row needs only its own bytes, not a whole pitch.
    uint64_t end = uint64_t(offset) + uint64_t(pitch) * uint64_t(rows - 1) + uint64_t(rowBytes);
    return end <= length;
}

} // namespace

bool YGLVideoSpriteVideoInfo::fromSample(const YMediaSample* sample, YGLVideoSpriteVideoInfo& info)
{
    const YMediaType* type = sample ? sample->mediaType() : nullptr;
    const YMediaSampleBuffer* buffer = sample ? sample->buffer() : nullptr;
    if (!type || !buffer || !buffer->bytes()) return false;
    info = {};
    info.width = type->intAttribute(kYMediaAttributeWidth);
    info.height = type->intAttribute(kYMediaAttributeHeight);
    switch (type->format()) {
    case kYMediaFormatNV12:
        info.format = kBiPlanar420;
        info.pitch0 = type->intAttribute(kYMediaAttributeYPitch);
        info.offset0 = type->intAttribute(kYMediaAttributeYOffset);
        info.pitch1 = type->intAttribute(kYMediaAttributeUVPitch);
        info.offset1 = type->intAttribute(kYMediaAttributeUVOffset);
        break;
    case kYMediaFormat2VUY:
        info.format = kPacked422;
        info.pitch0 = type->intAttribute(kYMediaAttributePitch);
        break;
    default:
        return false;
    }
    return info.fitsIn(buffer->length());
}

bool YGLVideoSpriteVideoInfo::fitsIn(uint64_t length) const
{
    if (width <= 0 || height <= 0 || width > kMaximumSide || height > kMaximumSide) return false;
    if (format == kPacked422)
        // Two pixels a four-byte texel, rows whole texels.
        return width % 2 == 0 && pitch0 % 4 == 0 && offset0 == 0 && planeFits(0, pitch0, height, width * 2, length);
    if (format != kBiPlanar420) return false;
    if (!planeFits(offset0, pitch0, height, width, length)) return false;
    // A picture one pixel wide or high has no chroma to show it with.
    return chromaWidth() > 0 && chromaHeight() > 0 && pitch1 >= chromaWidth() && planeFits(offset1, pitch1 * 2, chromaHeight(), chromaWidth() * 2, length);
}
