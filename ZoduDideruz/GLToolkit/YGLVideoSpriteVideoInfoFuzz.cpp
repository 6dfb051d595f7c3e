// Plane layouts of in-memory video samples, the media type's numbers taken from the input and the
// picture bytes after them: a layout the check accepts must lie inside the bytes, which every
// row of every plane is then read to prove (AddressSanitizer sees the rest).

#include "ZoduDideruz/GLToolkit/YGLVideoSpriteVideoInfo.h"

#include "ZoduDideruz/Media/YMediaSample.h"
#include "ZoduDideruz/Media/YMediaTypeConstants.h"
#include "ZoduDideruz/Media/YMutableMediaType.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

namespace {

int32_t take32(const uint8_t*& data, size_t& size)
{
    uint32_t value = 0;
    if (size >= 4) {
        memcpy(&value, data, 4);
        data += 4;
        size -= 4;
    }
    return int32_t(value);
}

volatile uint8_t sink;

void readRows(const uint8_t* bytes, int64_t offset, int64_t pitch, int64_t rows, int64_t rowBytes)
{
    for (int64_t row = 0; row < rows; ++row) {
        sink = bytes[offset + row * pitch];
        sink = bytes[offset + row * pitch + rowBytes - 1];
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const int32_t format = (take32(data, size) & 1) ? kYMediaFormatNV12 : kYMediaFormat2VUY;
    YSmartPtr<YMutableMediaType> type = YMutableMediaType::videoType(format);
    for (int64_t key : {kYMediaAttributeWidth, kYMediaAttributeHeight, kYMediaAttributeYOffset,
                        kYMediaAttributeYPitch, kYMediaAttributeUVOffset, kYMediaAttributeUVPitch,
                        kYMediaAttributePitch})
        type->setIntAttribute(key, take32(data, size) % 70000);
    // The picture bytes in a buffer of exactly their size, so a read past them is caught.
    std::vector<uint8_t> bytes(data, data + size);
    YSmartPtr<YMediaSample> sample =
        YMediaSample::sampleWithBytes(type.get(), bytes.data(), bytes.size(), 0, nullptr, 0);
    YGLVideoSpriteVideoInfo info;
    if (!sample || !YGLVideoSpriteVideoInfo::fromSample(sample.get(), info)) return 0;
    const uint8_t* pixels = sample->bytes();
    if (info.format == YGLVideoSpriteVideoInfo::kPacked422) {
        readRows(pixels, 0, info.pitch0, info.height, info.width * 2);
    } else {
        readRows(pixels, info.offset0, info.pitch0, info.height, info.width);
        readRows(pixels, info.offset1, info.pitch1 * 2, info.chromaHeight(), info.chromaWidth() * 2);
    }
    return 0;
}
