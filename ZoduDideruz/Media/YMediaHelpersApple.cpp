/*
 * Converts in both directions between platform records and media types or samples. Configuration
 * records are walked by their big-endian length fields, each checked against the record's end
 * before the parameter sets are handed on; the resulting description can then be turned into a
 * media type that carries its configuration atom. Pictures are wrapped, converted to YV12 or
 * copied, and pixelBufferFromSample recovers the picture from the wrapped form, since the other
 * two hold plain bytes.
 */
#include "ZoduDideruz/Media/YMediaHelpersApple.h"

#include "ZoduDideruz/Media/Platform/Linux/YCMFormatDescription.h"
#include "ZoduDideruz/Media/Platform/Linux/YCMSampleBuffer.h"
#include "ZoduDideruz/Media/YMediaSample.h"
#include "ZoduDideruz/Media/YMediaSampleBuffer.h"
#include "ZoduDideruz/Media/YMediaSampleBufferCVPB.h"
#include "ZoduDideruz/Media/YMutableMediaType.h"
#include "ZoduDideruz/Media/YPixelBuffer.h"
#include "ZoduDideruz/Media/YRawVideoConverter.h"

#include "RizuDuvadudova/YData.h"
#include "RizuDuvadudova/YLog.h"

#include <cstring>
#include <vector>

namespace {

constexpr const char* kYMediaHelpersAppleTag = "YMediaHelpersApple";
constexpr int32_t kYMediaHelpersAppleTimescale = 6000;

// Reads two bytes without a bounds check, so callers make sure both exist. Bytes 0x01 0x02 give
// 258; the 64-bit result keeps later offset sums from overflowing.
uint64_t mediaHelpersAppleBE16(const uint8_t* bytes)
{
    return uint64_t(bytes[0]) << 8 | bytes[1];
}

} // namespace

// A zero timescale gives 0.0 instead of a division by zero; the valid flag is not consulted.
double YMediaHelpersApple::secondsFromTime(YCMTime time)
{
    return time.timescale ? double(time.value) / double(time.timescale) : 0.0;
}

// A zero duration gives 0.0. With 100 units at timescale 6000 the rate is 60.
double YMediaHelpersApple::rateFromTime(YCMTime time)
{
    return time.value ? double(time.timescale) / double(time.value) : 0.0;
}

YCMTime YMediaHelpersApple::timeFromSeconds(double seconds)
{
    return YCMTime{int64_t(seconds * kYMediaHelpersAppleTimescale), kYMediaHelpersAppleTimescale, YCMTime::kValid, 0};
}

YSmartPtr<YCMFormatDescription> YMediaHelpersApple::formatDescriptionFromAVCC(const YData* record)
{
    // Eight bytes are the least that hold the fixed header and the SPS length at bytes 6 and 7.
    if (!record || record->length() < 8) return nullptr;
    const auto* bytes = static_cast<const uint8_t*>(record->bytes());
    const uint64_t length = record->length();
    if (bytes[0] != 1) return nullptr;
    const uint64_t spsLength = mediaHelpersAppleBE16(bytes + 6);
    // The PPS count byte is skipped; the first PPS's length follows it.
    const uint64_t ppsAt = 8 + spsLength + 1;
    // This also proves that the SPS lies inside the record, because the PPS length comes after it.
    // With an SPS of 20 bytes, the SPS fills bytes 8 to 27, the count is byte 28, the PPS length
    // bytes 29 and 30, and the PPS starts at 31.
    if (ppsAt + 2 > length) return nullptr;
    const uint64_t ppsLength = mediaHelpersAppleBE16(bytes + ppsAt);
    if (ppsAt + 2 + ppsLength > length) return nullptr;
    int32_t status = 0;
    // The low two bits of byte 4 hold the size of the NAL length prefix less one, so a value of 3
    // means 4-byte prefixes. The sets point into the record, which must stay alive during the
    // call.
    return YCMFormatDescription::fromH264ParameterSets({{bytes + 8, spsLength}, {bytes + ppsAt + 2, ppsLength}},
                                                       (bytes[4] & 3) + 1, &status);
}

YSmartPtr<YCMFormatDescription> YMediaHelpersApple::formatDescriptionFromHVCC(const YData* record)
{
    if (!record || record->length() < 23) return nullptr;
    const auto* bytes = static_cast<const uint8_t*>(record->bytes());
    const uint64_t length = record->length();
    if (bytes[0] != 1) return nullptr;
    // Each array is taken as one unit: type, a count that is not read, the length, the unit.
    std::vector<YCMFormatDescription::ParameterSet> sets;
    // The arrays begin after the 23-byte fixed header, whose last byte counts them.
    uint64_t at = 23;
    // At most three arrays are read; later ones are ignored.
    for (int i = 0; i < bytes[22] && i < 3; ++i) {
        if (at + 5 > length) return nullptr;
        const uint64_t unit = mediaHelpersAppleBE16(bytes + at + 3);
        if (at + 5 + unit > length) return nullptr;
        sets.push_back({bytes + at + 5, unit});
        // Five header bytes and the unit are stepped over. A first unit of 24 bytes occupies 28 to
        // 51, so the next array starts at 52.
        at += 5 + unit;
    }
    int32_t status = 0;
    return YCMFormatDescription::fromHEVCParameterSets(sets, (bytes[21] & 3) + 1, &status);
}

YSmartPtr<YMutableMediaType> YMediaHelpersApple::mediaTypeFromFormatDescription(const YCMFormatDescription* description)
{
    // The media type is tested before the subtype, so a sound description marked 'avc1' is still
    // refused.
    if (!description || uint32_t(description->mediaType()) != YCMFormatDescription::fourCC("vide")) return nullptr;
    int32_t format = 0;
    int64_t atomKey = 0;
    if (uint32_t(description->subtype()) == YCMFormatDescription::fourCC("hvc1")) {
        format = kYMediaFormatHVCC;
        atomKey = kYMediaAttributeExtraDataHVCC;
    } else if (uint32_t(description->subtype()) == YCMFormatDescription::fourCC("avc1")) {
        format = kYMediaFormatAVCC;
        atomKey = kYMediaAttributeExtraDataAVCC;
    } else {
        return nullptr;
    }
    YSmartPtr<YMutableMediaType> type = YMutableMediaType::videoType(format);
    type->setIntAttribute(kYMediaAttributeWidth, description->width());
    type->setIntAttribute(kYMediaAttributeHeight, description->height());
    // A ratio may be present yet hold zeros; then both attributes stay unset, so readers never get
    // half a ratio or a zero spacing.
    if (description->hasPixelAspectRatio() && description->horizontalSpacing() > 0 &&
        description->verticalSpacing() > 0) {
        type->setLongAttribute(kYMediaAttributeAspectWidth, description->horizontalSpacing());
        type->setLongAttribute(kYMediaAttributeAspectHeight, description->verticalSpacing());
    }
    // atomKey was chosen together with the format, so an 'hvc1' record cannot end up under the
    // AVCC attribute.
    if (description->configurationAtom()) type->setObjectAttribute(atomKey, description->configurationAtom());
    return type;
}

YSmartPtr<YMediaSample> YMediaHelpersApple::sampleFromPixelBuffer(YPixelBuffer* pixelBuffer, YMediaType* type,
                                                                  bool wrap, double time)
{
    if (!pixelBuffer || !type) return nullptr;
    const int64_t width = pixelBuffer->width();
    const int64_t height = pixelBuffer->height();
    // The size is written to a copy, which leaves the caller's type as it was.
    YSmartPtr<YMutableMediaType> outType = YCast<YMutableMediaType>(type->mutableCopy().get());
    outType->setLongAttribute(kYMediaAttributeWidth, width);
    outType->setLongAttribute(kYMediaAttributeHeight, height);
    const int32_t format = type->format();
    // YV12 goes on to the conversion even when wrapping is asked for, because the picture's own
    // bytes are not in that layout. The wrapped path returns before the lock is taken.
    if (format != kYMediaFormatYV12 && wrap) {
        auto buffer = YMake<YMediaSampleBufferCVPB>(pixelBuffer);
        return YMediaSample::sampleWithBuffer(outType.get(), buffer.get(), kYMediaSampleTimeValid, nullptr, time);
    }
    const uint8_t* base = nullptr;
    if (pixelBuffer->lockReadOnly(&base) != 0) {
        YLog(kYMediaHelpersAppleTag, nullptr, kYLogLevelInfo, "CVPixelBufferLockBaseAddress() error %d.", -1);
        return nullptr;
    }
    YSmartPtr<YMediaSampleBuffer> buffer;
    if (format == kYMediaFormatYV12) {
        const YRawVideoConverter::YV12Layout layout = YRawVideoConverter::yv12Layout(width, height);
        buffer = YMake<YMediaSampleBuffer>(nullptr, uint64_t(layout.size));
        // Bytes that the conversion does not write, such as row padding, thus have a defined
        // value.
        std::memset(buffer->mutableBytes(), 0, size_t(layout.size));
        YRawVideoConverter::create()->convert2vuyToYV12(base, int32_t(pixelBuffer->planePitch(0)), int32_t(width),
                                                        int32_t(height), buffer->mutableBytes(), 0,
                                                        int32_t(layout.yPitch), layout.uOffset, layout.vOffset,
                                                        int32_t(layout.chromaPitch));
        // Readers find the planes through these attributes. A 10 × 4 picture gets a luma pitch of
        // 12, U at 48, V at 64 and a chroma pitch of 8.
        outType->setLongAttribute(kYMediaAttributeYOffset, 0);
        outType->setLongAttribute(kYMediaAttributeYPitch, layout.yPitch);
        outType->setLongAttribute(kYMediaAttributeUOffset, layout.uOffset);
        outType->setLongAttribute(kYMediaAttributeUPitch, layout.chromaPitch);
        outType->setLongAttribute(kYMediaAttributeVOffset, layout.vOffset);
        outType->setLongAttribute(kYMediaAttributeVPitch, layout.chromaPitch);
    } else {
        // Row padding is copied too, so row n starts at n × pitch in the sample.
        buffer = YMake<YMediaSampleBuffer>(base, pixelBuffer->planePitch(0) * uint64_t(height));
    }
    // base is used only between lock and unlock, so both branches have filled the buffer by now.
    pixelBuffer->unlockReadOnly();
    return YMediaSample::sampleWithBuffer(outType.get(), buffer.get(), 0, nullptr, time);
}

YSmartPtr<YMediaSample> YMediaHelpersApple::sampleFromSampleBuffer(const YCMSampleBuffer* sampleBuffer,
                                                                   YMediaType* type, double time)
{
    if (!sampleBuffer) return nullptr;
    const uint64_t total = sampleBuffer->dataLength();
    auto buffer = YMake<YMediaSampleBuffer>();
    // The coded data may lie in several ranges, so each call asks for the bytes from offset on and
    // the loop advances by the length it got.
    for (uint64_t offset = 0; offset < total;) {
        const uint8_t* bytes = nullptr;
        uint64_t length = 0;
        if (sampleBuffer->dataPointer(offset, &bytes, &length) != 0) {
            YLog(kYMediaHelpersAppleTag, nullptr, kYLogLevelDebug, "failed CMBlockBufferGetDataPointer");
            // The bytes gathered so far still go into the returned sample.
            break;
        }
        buffer->appendBytes(bytes, length);
        offset += length;
    }
    return YMediaSample::sampleWithBuffer(type, buffer.get(), 0, nullptr, time);
}

YSmartPtr<YPixelBuffer> YMediaHelpersApple::pixelBufferFromSample(const YMediaSample* sample)
{
    auto* buffer = sample ? YCastPtr<YMediaSampleBufferCVPB>(sample->buffer()) : nullptr;
    if (!buffer) return nullptr;
    return YSmartPtr<YPixelBuffer>(buffer->pixelBuffer());
}
