#include "ZoduDideruz/Media/YMediaTypeConverter.h"

#include "ZoduDideruz/Media/YMutableMediaType.h"

#include "RizuDuvadudova/YLog.h"

namespace {

constexpr const char* kYMediaTypeConverterTag = "YMediaTypeConverter";

uint16_t u16At(const uint8_t* bytes, uint64_t offset)
{
    return uint16_t(bytes[offset] | bytes[offset + 1] << 8);
}

uint32_t u32At(const uint8_t* bytes, uint64_t offset)
{
    return uint32_t(u16At(bytes, offset)) | uint32_t(u16At(bytes, offset + 2)) << 16;
}

// The media format of a tag, 0 when refused; logs the tags that have a name.
int32_t formatOfTag(uint16_t tag)
{
    switch (tag) {
    case 0x0001: return kYMediaFormatPCM;
    case 0x0055: YLog(kYMediaTypeConverterTag, nullptr, kYLogLevelDebug, "YWAVE_FORMAT_MPEGLAYER3"); return 0;
    case 0xA106: YLog(kYMediaTypeConverterTag, nullptr, kYLogLevelDebug, "YWAVE_FORMAT_MPEG4_AAC"); return kYMediaFormatMP4A;
    case 0xFFFE: YLog(kYMediaTypeConverterTag, nullptr, kYLogLevelDebug, "YWAVE_FORMAT_EXTENSIBLE"); return 0;
    default: return 0;
    }
}

} // namespace

YSmartPtr<YMutableMediaType> YMediaTypeConverter::mediaTypeFromWaveFormat(const void* record, uint64_t length)
{
    if (!record || length < kWaveFormatBytes) return nullptr;
    const uint8_t* bytes = static_cast<const uint8_t*>(record);
    const int32_t format = formatOfTag(u16At(bytes, 0));
    if (format == 0) return nullptr;
    YSmartPtr<YMutableMediaType> type = YMutableMediaType::audioType(format);
    type->setIntAttribute(kYMediaAttributeSampleRate, int32_t(u32At(bytes, 4)));
    type->setIntAttribute(kYMediaAttributeChannels, int32_t(u16At(bytes, 2)));
    type->setIntAttribute(kYMediaAttributeDepthBits, int32_t(u16At(bytes, 14)));
    type->setIntAttribute(kYMediaAttributeAvgBytesPerSec, int32_t(u32At(bytes, 8)));
    type->setIntAttribute(kYMediaAttributeBlockAlign, int32_t(u16At(bytes, 12)));
    return type;
}
