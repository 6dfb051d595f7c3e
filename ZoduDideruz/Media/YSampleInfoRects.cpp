#include "ZoduDideruz/Media/YSampleInfoRects.h"

#include "ZoduDideruz/BinaryCoder/MDataDecoder.h"
#include "ZoduDideruz/BinaryCoder/MDataEncoder.h"
#include "ZoduDideruz/Media/YMediaCodingFailure.h"

#include "RizuDuvadudova/YData.h"
#include "RizuDuvadudova/YMutableString.h"

#include <cstring>
#include <limits>

const YClassName YSampleInfoRects::kClassName = "YSampleInfoRects";

namespace {

constexpr const char* kYSampleInfoRectsSource = "ZoduDideruz/Media/YSampleInfoRects";

void putLittleEndian(uint8_t* out, int64_t value)
{
    for (int shift = 0; shift < 64; shift += 8) *out++ = uint8_t(uint64_t(value) >> shift);
}

int64_t getLittleEndian(const uint8_t* in)
{
    uint64_t value = 0;
    for (int shift = 0; shift < 64; shift += 8) value |= uint64_t(*in++) << shift;
    return int64_t(value);
}

} // namespace

YSampleInfoRects::YSampleInfoRects() = default;
YSampleInfoRects::~YSampleInfoRects() = default;

void* YSampleInfoRects::cast(YClassName name) const
{
    if (name == kClassName) return self();
    if (void* base = YObject::cast(name)) return base;
    if (name == MDataCoding::kClassName) return const_cast<MDataCoding*>(static_cast<const MDataCoding*>(this));
    return nullptr;
}

YSmartPtr<YString> YSampleInfoRects::description() const
{
    YSmartPtr<YMutableString> text = YMutableString::string();
    for (uint64_t index = 0; index < rects_.count; ++index) {
        const YIntRect& r = rects_[index];
        text->appendFormat("YSampleInfoRects[%llu] %lld:%lld %lld:%lld\n", (unsigned long long)index,
                           (long long)r.x, (long long)r.y, (long long)r.width, (long long)r.height);
    }
    return text;
}

YResult YSampleInfoRects::encodeWithEncoder(MDataEncoder* encoder)
{
    if (rects_.count > uint64_t(std::numeric_limits<int32_t>::max()))
        return YMediaCodingFailure(kYSampleInfoRectsSource, __LINE__, kYResultOverflow);
    Y_MEDIA_CHECK(kYSampleInfoRectsSource, encoder->encodeInt32(int32_t(rects_.count), 0));
    YTRawArray<uint8_t> bytes;
    if (!bytes.resize(rects_.count * kRectBytes)) return YMediaCodingFailure(kYSampleInfoRectsSource, __LINE__, kYResultOverflow);
    for (uint64_t index = 0; index < rects_.count; ++index) {
        uint8_t* out = bytes.data + index * kRectBytes;
        const YIntRect& r = rects_[index];
        putLittleEndian(out, r.x);
        putLittleEndian(out + 8, r.y);
        putLittleEndian(out + 16, r.width);
        putLittleEndian(out + 24, r.height);
    }
    Y_MEDIA_CHECK(kYSampleInfoRectsSource, encoder->encodeBytes(bytes.data, bytes.count, 1));
    return kYResultOK;
}

YResult YSampleInfoRects::decodeWithDecoder(MDataDecoder* decoder)
{
    rects_.resize(0);
    int32_t count = 0;
    Y_MEDIA_CHECK(kYSampleInfoRectsSource, decoder->decodeInt32(&count, 0, 0));
    if (count < 0) return YMediaCodingFailure(kYSampleInfoRectsSource, __LINE__, kYResultFail);
    YSmartPtr<YData> data;
    Y_MEDIA_CHECK(kYSampleInfoRectsSource, decoder->decodeData(&data, 1, 0));
    // The data holds only bytes that arrived; the count must match them before it sizes anything.
    if (!data || data->length() != uint64_t(count) * kRectBytes)
        return YMediaCodingFailure(kYSampleInfoRectsSource, __LINE__, kYResultFail);
    if (!rects_.resize(uint64_t(count))) return YMediaCodingFailure(kYSampleInfoRectsSource, __LINE__, kYResultOverflow);
    const uint8_t* in = static_cast<const uint8_t*>(data->bytes());
    for (uint64_t index = 0; index < uint64_t(count); ++index, in += kRectBytes)
        rects_[index] = YIntRect{getLittleEndian(in), getLittleEndian(in + 8), getLittleEndian(in + 16),
                                 getLittleEndian(in + 24)};
    return kYResultOK;
}
