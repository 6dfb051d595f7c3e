/*
 * Parses sound format records into audio types and rewrites H.264 parameter sets between avcC and
 * Annex B. Nothing is kept between calls: input bytes are read in place and results are new
 * objects. The Annex B reader splits its input at start codes into sets that point into the
 * caller's buffer, then avccRecord checks the sizes and copies them out. A refused input gives
 * null rather than a partial result.
 */
#include "ZoduDideruz/Media/YMediaTypeConverter.h"

#include "ZoduDideruz/Media/YMutableMediaType.h"

#include "RizuDuvadudova/YLog.h"
#include "RizuDuvadudova/YMutableData.h"

#include <cstring>

namespace {

constexpr const char* kYMediaTypeConverterTag = "YMediaTypeConverter";

uint16_t u16At(const uint8_t* bytes, uint64_t offset)
{
    // Built from single bytes, so any alignment and host byte order work; 80 BB gives 0xBB80, or
    // 48000.
    return uint16_t(bytes[offset] | bytes[offset + 1] << 8);
}

uint32_t u32At(const uint8_t* bytes, uint64_t offset)
{
    // The upper half is widened before the shift; as a promoted int, a value of 0x8000 or more
    // would reach the sign bit.
    return uint32_t(u16At(bytes, offset)) | uint32_t(u16At(bytes, offset + 2)) << 16;
}

// The media format of a tag, 0 when refused; logs the tags that have a name.
int32_t formatOfTag(uint16_t tag)
{
    // A line in the log doesn't mean refusal: the AAC tag is logged and accepted, while the MP3
    // and extensible tags are logged and give 0.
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
    // The highest offset read below is 15, the upper byte of the bits per sample, so 16 bytes are
    // enough.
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

namespace {

constexpr uint8_t kYMediaTypeConverterStartCode[4] = {0, 0, 0, 1};

uint16_t mediaTypeConverterBE16(const uint8_t* bytes)
{
    return uint16_t(bytes[0] << 8 | bytes[1]);
}

// The offset of the next 00 00 00 01 at or after from, or length when there is none.
uint64_t mediaTypeConverterNextStartCode(const uint8_t* bytes, uint64_t length, uint64_t from)
{
    // When from is at or near the end the loop doesn't run and length comes back, so a start code
    // that closes the input yields an empty last unit.
    for (uint64_t i = from; i + 4 <= length; ++i)
        if (std::memcmp(bytes + i, kYMediaTypeConverterStartCode, 4) == 0) return i;
    return length;
}

} // namespace

YSmartPtr<YData> YMediaTypeConverter::annexBFromAVCC(const YData* record, uint8_t* nalLengthSize)
{
    // Eight bytes reach through the SPS length at offsets 6 and 7, which is read before any
    // further check.
    if (!record || record->length() < 8) return nullptr;
    const uint8_t* bytes = static_cast<const uint8_t*>(record->bytes());
    const uint64_t length = record->length();
    if (bytes[0] != 1) return nullptr;
    const uint64_t spsLength = mediaTypeConverterBE16(bytes + 6);
    // With an SPS of 9 bytes this is 17, the offset of the PPS count.
    uint64_t at = 8 + spsLength;
    // The PPS count byte must follow the SPS.
    if (spsLength == 0 || at + 1 > length) return nullptr;
    YSmartPtr<YMutableData> out = YMutableData::dataWithCapacity(length + 64);
    out->appendBytes(kYMediaTypeConverterStartCode, 4);
    out->appendBytes(bytes + 8, spsLength);
    const uint8_t ppsCount = bytes[at++];
    for (uint8_t i = 0; i < ppsCount; ++i) {
        // Each length field and its payload is checked before it is read, so a count larger than
        // the PPS present ends in null.
        if (at + 2 > length) return nullptr;
        const uint64_t ppsLength = mediaTypeConverterBE16(bytes + at);
        at += 2;
        if (at + ppsLength > length) return nullptr;
        out->appendBytes(kYMediaTypeConverterStartCode, 4);
        out->appendBytes(bytes + at, ppsLength);
        at += ppsLength;
    }
    // Written after the last check, so a refused record leaves the caller's value untouched.
    if (nalLengthSize) *nalLengthSize = uint8_t((bytes[4] & 3) + 1);
    return out;
}

YSmartPtr<YData> YMediaTypeConverter::avccFromAnnexB(const uint8_t* bytes, uint64_t length, uint8_t nalLengthSize)
{
    if (!bytes || length < 9 || std::memcmp(bytes, kYMediaTypeConverterStartCode, 4) != 0) return nullptr;
    // Outside 1 to 4 the two low bits would wrap: 5 would be coded as 0xFC, which reads back as 1.
    if (nalLengthSize < 1 || nalLengthSize > 4) return nullptr;
    uint64_t end = mediaTypeConverterNextStartCode(bytes, length, 4);
    // Points into the caller's bytes, which therefore have to stay valid until avccRecord has
    // copied them.
    const ParameterSet sps{bytes + 4, end - 4};
    std::vector<ParameterSet> pps;
    while (end < length) {
        const uint64_t begin = end + 4;
        end = mediaTypeConverterNextStartCode(bytes, length, begin);
        pps.push_back({bytes + begin, end - begin});
    }
    // The upper six bits are set and the low two hold the size less one: 4 gives 0xFF, 2 gives
    // 0xFD.
    return avccRecord(sps, pps, uint8_t(0xFC | (nalLengthSize - 1)));
}

YSmartPtr<YData> YMediaTypeConverter::avccRecord(ParameterSet sps, const std::vector<ParameterSet>& pps,
                                                 uint8_t lengthSizeByte)
{
    // The head takes SPS bytes 1 to 3, hence the minimum of 4; the maxima are what a 16-bit length
    // and an 8-bit count can hold, so the casts below lose nothing.
    if (sps.length < 4 || sps.length > 0xFFFF || pps.size() > 0xFF) return nullptr;
    uint64_t total = 11 + sps.length;
    for (const ParameterSet& set : pps) {
        if (set.length > 0xFFFF) return nullptr;
        total += 2 + set.length;
    }
    YSmartPtr<YMutableData> out = YMutableData::dataWithCapacity(total);
    // SPS bytes 1 to 3 are the profile, compatibility and level that follow the NAL header. The
    // low five bits of 0xE1 give the count of one SPS.
    const uint8_t head[8] = {1,
                             sps.bytes[1],
                             sps.bytes[2],
                             sps.bytes[3],
                             lengthSizeByte,
                             0xE1,
                             uint8_t(sps.length >> 8),
                             uint8_t(sps.length)};
    out->appendBytes(head, sizeof head);
    out->appendBytes(sps.bytes, sps.length);
    out->appendByte(uint8_t(pps.size()));
    for (const ParameterSet& set : pps) {
        out->appendByte(uint8_t(set.length >> 8));
        out->appendByte(uint8_t(set.length));
        out->appendBytes(set.bytes, set.length);
    }
    return out;
}
