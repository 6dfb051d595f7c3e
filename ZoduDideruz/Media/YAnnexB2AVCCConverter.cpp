/*
 * Turns H.264 with Annex B start codes into samples whose NAL units carry four-byte lengths
 * instead. convert splits the input into units_, keeps the output type in step with the parameter
 * sets and the size, and hands each run of slices to emitFrame, which copies it into a pooled
 * buffer and appends a sample to the destination. units_ holds offsets into the bytes of the
 * current call, so emitFrame must get those same bytes. The output type and its size stay between
 * calls, while an SPS and a PPS are paired only within one call.
 */
#include "ZoduDideruz/Media/YAnnexB2AVCCConverter.h"

#include "ZoduDideruz/Media/YMediaSampleBufferPool.h"
#include "ZoduDideruz/Media/YMediaSampleBufferPooled.h"
#include "ZoduDideruz/Media/YMediaTypeConverter.h"
#include "ZoduDideruz/Media/YMutableMediaSample.h"
#include "ZoduDideruz/Media/YMutableMediaType.h"
#include "ZoduDideruz/Media/YNALBitReader.h"

#include "RizuDuvadudova/YData.h"
#include "RizuDuvadudova/YMutableArray.h"

#include <cstring>

namespace {

// NAL unit types, the low five bits of a unit's first byte: 0x67 is 7, an SPS, and 0x65 is 5, an
// IDR slice.
constexpr uint8_t kAnnexB2AVCCSliceNonIDR = 1;
constexpr uint8_t kAnnexB2AVCCSliceIDR = 5;
constexpr uint8_t kAnnexB2AVCCSPS = 7;
constexpr uint8_t kAnnexB2AVCCPPS = 8;
bool annexB2AVCCHighProfile(uint8_t profile)
{
    switch (profile) {
    case 100: case 110: case 122: case 244: case 83: case 86: case 118: case 128: case 138: return true;
    default: return false;
    }
}

// Reads past the SPS fields in their coded order and leaves the reader on the gaps_in_frame_num
// flag. Fields have no fixed place, since most are variable-length codes, so a field skipped
// wrongly would move the bit that patchSPS sets. The reader must start just after the level byte.
bool annexB2AVCCSkipToGapsFlag(YNALBitReader& bits, uint8_t profile)
{
    if (!bits.skipUE()) return false; // seq_parameter_set_id
    // Only these profiles code the chroma format, bit depths and scaling flags; for others the
    // next field follows at once.
    if (annexB2AVCCHighProfile(profile)) {
        uint32_t chroma = 0;
        uint32_t scaling = 0;
        if (!bits.ue(&chroma)) return false;
        if (chroma == 3 && !bits.skip(1)) return false;
        if (!bits.skipUE(2) || !bits.skip(1) || !bits.bits(1, &scaling)) return false;
        if (scaling && !bits.skip(chroma == 3 ? 12 : 8)) return false;
    }
    uint32_t pocType = 0;
    if (!bits.skipUE() || !bits.ue(&pocType)) return false; // log2_max_frame_num_minus4
    if (pocType == 0 && !bits.skipUE()) return false;
    // Type 1 adds a flag, two offsets, a count and that many offsets. The signed offsets have the
    // same code lengths as unsigned ones, so skipUE passes them too. Type 2 adds nothing.
    if (pocType == 1) {
        uint32_t cycle = 0;
        if (!bits.skip(1) || !bits.skipUE(2) || !bits.ue(&cycle)) return false;
        // Each value takes at least one bit, so the SPS's length bounds this loop.
        for (uint32_t i = 0; i < cycle; ++i)
            if (!bits.skipUE()) return false;
    }
    return bits.skipUE(); // max_num_ref_frames
}

} // namespace

const YClassName YAnnexB2AVCCConverter::kClassName = "YAnnexB2AVCCConverter";

YAnnexB2AVCCConverter::YAnnexB2AVCCConverter() : pool_(YMake<YMediaSampleBufferPool>()) {}

YAnnexB2AVCCConverter::~YAnnexB2AVCCConverter() = default;

YSmartPtr<YAnnexB2AVCCConverter> YAnnexB2AVCCConverter::create()
{
    return YMake<YAnnexB2AVCCConverter>();
}

void* YAnnexB2AVCCConverter::cast(YClassName name) const
{
    if (name == kClassName) return self();
    return YObject::cast(name);
}

// Each unit starts at its start code and runs to the next one, so its length includes the code and
// is known only when the next code or the end is found.
bool YAnnexB2AVCCConverter::findNALUnits(const uint8_t* bytes, uint64_t length, std::vector<NALUnit>& units)
{
    units.clear();
    if (!bytes || length < 4) return false;
    // A start code counts only with at least one byte after it, hence the four bytes.
    for (uint64_t p = 0; p + 4 <= length; ++p) {
        if (bytes[p] != 0 || bytes[p + 1] != 0 || bytes[p + 2] != 1) continue;
        // A zero before the three bytes belongs to the code. 00 00 00 01 67 AA 00 00 01 68 gives a
        // unit at 0 of length 6 with a code of 4, and one at 6 of length 4 with a code of 3.
        const bool four = p > 0 && bytes[p - 1] == 0;
        const uint64_t start = four ? p - 1 : p;
        if (!units.empty()) units.back().length = start - units.back().start;
        units.push_back({start, 0, uint8_t(four ? 4 : 3)});
        p += 2;
    }
    if (units.empty()) return false;
    units.back().length = length - units.back().start;
    return true;
}

bool YAnnexB2AVCCConverter::patchSPS(uint8_t* sps, uint64_t length)
{
    if (!sps || length < 4) return false;
    // Bit 32 is just past the NAL header, profile, constraint and level bytes.
    YNALBitReader bits(sps, length, 32);
    if (!annexB2AVCCSkipToGapsFlag(bits, sps[1]) || bits.position() >= length * 8) return false;
    // Sets one bit in place, so the length stays the same: position 45 is byte 5, mask 0x04.
    sps[bits.position() / 8] |= uint8_t(0x80 >> (bits.position() % 8));
    return true;
}

YResult YAnnexB2AVCCConverter::convert(const uint8_t* bytes, uint64_t length, int32_t width, int32_t height,
                                       bool patch, double time, bool* changed, YMutableArray* destination)
{
    if (changed) *changed = false;
    if (!bytes || length == 0 || width <= 0 || height <= 0 || !destination) return kYResultFail;
    if (!findNALUnits(bytes, length, units_)) return kYResultFail;
    Span sps;
    Span pps;
    bool open = false;
    size_t first = 0;
    // With unit types 9, 7, 8, 5, 5, 9, 1, the PPS completes the pair and sets the type, the
    // second 9 closes a frame of units 3 to 4, and unit 6 is emitted after the loop.
    for (size_t i = 0; i < units_.size(); ++i) {
        const NALUnit& unit = units_[i];
        const Span payload{bytes + unit.start + unit.startCodeSize, unit.length - unit.startCodeSize};
        // Two start codes in a row leave an empty payload, which has no type byte to read.
        const uint8_t type = payload.length ? (payload.bytes[0] & 0x1F) : 0;
        if (type == kAnnexB2AVCCSliceNonIDR || type == kAnnexB2AVCCSliceIDR) {
            if (!open) first = i;
            open = true;
        } else if (type == kAnnexB2AVCCSPS || type == kAnnexB2AVCCPPS) {
            (type == kAnnexB2AVCCSPS ? sps : pps) = payload;
            if (sps.bytes && pps.bytes && updateOutputType(width, height, sps, pps, patch) && changed) *changed = true;
        } else if (open) {
            emitFrame(bytes, first, i - 1, width, height, time, changed, destination);
            open = false;
        }
    }
    if (open) emitFrame(bytes, first, units_.size() - 1, width, height, time, changed, destination);
    return kYResultOK;
}

YSmartPtr<YMutableArray> YAnnexB2AVCCConverter::convertToArray(const uint8_t* bytes, uint64_t length, int32_t width,
                                                               int32_t height, bool patch, bool* changed)
{
    YSmartPtr<YMutableArray> frames = YMutableArray::array();
    // Every sample gets the time -1. Input with start codes but no slices gives an empty array,
    // not null.
    if (convert(bytes, length, width, height, patch, -1.0, changed, frames.get()) != kYResultOK) return nullptr;
    return frames;
}

bool YAnnexB2AVCCConverter::updateOutputType(int32_t width, int32_t height, Span sps, Span pps, bool patch)
{
    const bool withSets = sps.bytes && pps.bytes;
    // Without parameter sets only a new size makes a new type; with them a type is made each time,
    // even from equal sets.
    if (!withSets && width == width_ && height == height_) return false;
    width_ = width;
    height_ = height;
    YSmartPtr<YMutableMediaType> type = YMutableMediaType::videoType(kYMediaFormatAVCC);
    type->setIntAttribute(kYMediaAttributeWidth, width);
    type->setIntAttribute(kYMediaAttributeHeight, height);
    if (withSets) {
        // The input is const, so the patch goes into a copy; when patchSPS fails, the copy still
        // equals the SPS that came.
        std::vector<uint8_t> spsCopy(sps.bytes, sps.bytes + sps.length);
        if (patch) patchSPS(spsCopy.data(), spsCopy.size());
        // 0xFF announces four-byte NAL lengths, which is what emitFrame writes.
        YSmartPtr<YData> record = YMediaTypeConverter::avccRecord({spsCopy.data(), spsCopy.size()},
                                                                  {{pps.bytes, pps.length}}, 0xFF);
        if (record) type->setObjectAttribute(kYMediaAttributeExtraDataAVCC, record.get());
    }
    outputType_ = type;
    return true;
}

void YAnnexB2AVCCConverter::emitFrame(const uint8_t* bytes, size_t first, size_t last, int32_t width, int32_t height,
                                      double time, bool* changed, YMutableArray* destination)
{
    if ((!outputType_ || width != width_ || height != height_) && updateOutputType(width, height, {}, {}, false) &&
        changed)
        *changed = true;
    if (!outputType_) return;
    uint64_t total = 0;
    // Each start code becomes a four-byte length, so a three-byte code adds one byte: units of 6
    // (code 4) and 4 (code 3) need 6 + 5 = 11.
    for (size_t i = first; i <= last; ++i) total += units_[i].length + (units_[i].startCodeSize == 3 ? 1 : 0);
    YSmartPtr<YMediaSampleBufferPooled> buffer = pool_->takeBuffer();
    if (buffer->setLength(total) != kYResultOK) return;
    uint8_t* out = buffer->mutableBytes();
    for (size_t i = first; i <= last; ++i) {
        const NALUnit& unit = units_[i];
        const uint64_t payload = unit.length - unit.startCodeSize;
        // The length is big-endian and does not count its own four bytes.
        out[0] = uint8_t(payload >> 24);
        out[1] = uint8_t(payload >> 16);
        out[2] = uint8_t(payload >> 8);
        out[3] = uint8_t(payload);
        std::memcpy(out + 4, bytes + unit.start + unit.startCodeSize, payload);
        out += 4 + payload;
    }
    destination->addObject(YMutableMediaSample::sampleWithType(outputType_.get(), buffer.get(), 0, time).get());
}
