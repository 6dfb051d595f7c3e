/*
 * Builds a video format description from raw H.264 or HEVC parameter sets. Both factories take the
 * same path: shared checks of the sets, the NAL type of the SPS, a parse of the SPS for the
 * picture size, then the configuration record, which is an avcC from YMediaTypeConverter or an
 * hvcC written here. The status is set to the error first and to 0 only at the end, so an early
 * return needs no status of its own.
 */
#include "ZoduDideruz/Media/Platform/Linux/YCMFormatDescription.h"

#include "ZoduDideruz/Media/YMediaTypeConverter.h"
#include "ZoduDideruz/Media/YVideoParameterSets.h"

#include "RizuDuvadudova/YData.h"
#include "RizuDuvadudova/YMutableData.h"

namespace {

// The platform's status for parameter sets it cannot use (kCMFormatDescriptionError_InvalidParameter).
constexpr int32_t kCMFormatDescriptionInvalid = -12710;

// An hvcC record as the platform writes it: the general profile, tier and level bytes of the
// SPS, the chroma format, one temporal layer, and one array per parameter set.
YSmartPtr<YData> cmFormatDescriptionHVCC(const std::vector<YCMFormatDescription::ParameterSet>& sets,
                                         int32_t nalLengthSize, uint32_t chroma)
{
    // Relies on the caller's checks: sets[1] is the SPS and has at least 15 bytes, because the 12
    // bytes copied below start at offset 3, after the two-byte NAL header and one more byte.
    const YCMFormatDescription::ParameterSet& sps = sets[1];
    YSmartPtr<YMutableData> out = YMutableData::dataWithCapacity(64);
    out->appendByte(1);
    out->appendBytes(sps.bytes + 3, 12);
    // The last two bytes hold the layer flags with the NAL length size less one, so a size of 4
    // gives 0x0F, and the number of arrays. A chroma format of 1 gives 0xFD.
    const uint8_t middle[] = {0xF0, 0x00, 0xFC, uint8_t(0xFC | chroma), 0xF8, 0xF8, 0, 0,
                              uint8_t(0x0C | (nalLengthSize - 1)), uint8_t(sets.size())};
    out->appendBytes(middle, sizeof middle);
    for (const auto& set : sets) {
        // The type is taken from bits 1 to 6 of the set's first byte: an SPS starting with 0x42 is
        // type 33 and gives 0xA1. Then come a count of one and the length as 16 bits, high byte
        // first.
        const uint8_t head[] = {uint8_t(0x80 | ((set.bytes[0] >> 1) & 0x3F)), 0, 1, uint8_t(set.length >> 8),
                                uint8_t(set.length)};
        out->appendBytes(head, sizeof head);
        out->appendBytes(set.bytes, set.length);
    }
    return out;
}

bool cmFormatDescriptionSetsUsable(const std::vector<YCMFormatDescription::ParameterSet>& sets, size_t least,
                                   int32_t nalLengthSize)
{
    if (sets.size() < least || (nalLengthSize != 1 && nalLengthSize != 2 && nalLengthSize != 4)) return false;
    // The hvcC record keeps a set's length in 16 bits, so a longer set could not be written.
    for (const auto& set : sets)
        if (!set.bytes || set.length == 0 || set.length > 0xFFFF) return false;
    return true;
}

} // namespace

const YClassName YCMFormatDescription::kClassName = "YCMFormatDescription";

YCMFormatDescription::YCMFormatDescription(int32_t mediaType, int32_t subtype, int32_t width, int32_t height)
    : mediaType_(mediaType), subtype_(subtype), width_(width), height_(height)
{
}

YCMFormatDescription::~YCMFormatDescription() = default;

void* YCMFormatDescription::cast(YClassName name) const
{
    if (name == kClassName) return self();
    return YObject::cast(name);
}

void YCMFormatDescription::setPixelAspectRatio(int64_t horizontal, int64_t vertical)
{
    hasAspect_ = true;
    horizontalSpacing_ = horizontal;
    verticalSpacing_ = vertical;
}

void YCMFormatDescription::setConfigurationAtom(YData* atom)
{
    atom_ = atom;
}

YSmartPtr<YCMFormatDescription> YCMFormatDescription::fromH264ParameterSets(const std::vector<ParameterSet>& sets,
                                                                            int32_t nalLengthSize, int32_t* status)
{
    YVideoParameterSets::Picture picture;
    if (status) *status = kCMFormatDescriptionInvalid;
    // The shared checks must come first: they make sure that sets[0] exists and is not empty
    // before its first byte is read.
    if (!cmFormatDescriptionSetsUsable(sets, 2, nalLengthSize) || (sets[0].bytes[0] & 0x1F) != 7 ||
        !YVideoParameterSets::h264Picture(sets[0].bytes, sets[0].length, &picture))
        return nullptr;
    std::vector<YMediaTypeConverter::ParameterSet> pps;
    for (size_t i = 1; i < sets.size(); ++i) pps.push_back({sets[i].bytes, sets[i].length});
    // The last argument carries the NAL length size less one in its low two bits: 4 gives 0xFF, 2
    // gives 0xFD.
    YSmartPtr<YData> atom =
        YMediaTypeConverter::avccRecord({sets[0].bytes, sets[0].length}, pps, uint8_t(0xFC | (nalLengthSize - 1)));
    if (!atom) return nullptr;
    auto description = YMake<YCMFormatDescription>(int32_t(fourCC("vide")), int32_t(fourCC("avc1")), picture.width,
                                                   picture.height);
    description->nalLengthSize_ = nalLengthSize;
    description->atom_ = atom;
    if (status) *status = 0;
    return description;
}

YSmartPtr<YCMFormatDescription> YCMFormatDescription::fromHEVCParameterSets(const std::vector<ParameterSet>& sets,
                                                                            int32_t nalLengthSize, int32_t* status)
{
    YVideoParameterSets::Picture picture;
    if (status) *status = kCMFormatDescriptionInvalid;
    if (!cmFormatDescriptionSetsUsable(sets, 3, nalLengthSize) || sets[1].length < 15 ||
        ((sets[1].bytes[0] >> 1) & 0x3F) != 33 ||
        !YVideoParameterSets::hevcPicture(sets[1].bytes, sets[1].length, &picture))
        return nullptr;
    auto description = YMake<YCMFormatDescription>(int32_t(fourCC("vide")), int32_t(fourCC("hvc1")), picture.width,
                                                   picture.height);
    description->nalLengthSize_ = nalLengthSize;
    description->atom_ = cmFormatDescriptionHVCC(sets, nalLengthSize, picture.chromaFormat);
    if (status) *status = 0;
    return description;
}
