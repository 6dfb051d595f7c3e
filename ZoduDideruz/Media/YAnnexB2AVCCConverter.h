#pragma once
// Turns H.264 in Annex B framing (NAL units behind 00 00 01 or 00 00 00 01 start codes, parameter
// sets inline) into AVCC frames (each NAL unit behind its 4-byte big-endian length) of a format 410
// type whose avcC record (attribute 17) is rebuilt from every buffer that carries both an SPS and
// a PPS. One decoder thread drives a converter.

#include "RizuDuvadudova/YObject.h"
#include "RizuDuvadudova/YResult.h"

#include <cstdint>
#include <vector>

class YMediaSampleBufferPool;
class YMediaType;
class YMutableArray;

class YAnnexB2AVCCConverter : public YObject {
    Y_DECLARE_CLASS_NAME()
public:
    // One NAL unit of an Annex B buffer: where its start code begins, its length with the start
    // code, and the start code's size (3 or 4).
    struct NALUnit {
        uint64_t start;
        uint64_t length;
        uint8_t startCodeSize;
    };

    YAnnexB2AVCCConverter();
    ~YAnnexB2AVCCConverter() override;
    static YSmartPtr<YAnnexB2AVCCConverter> create();
    void* cast(YClassName name) const override;

    // Splits one buffer into frames and appends one sample per frame (the time, flag 0x8 when it
    // is 0 or more) to the destination. The changed flag tells whether the output type was
    // replaced. -1 for no bytes, a size of 0 or less, or no start code; nothing is appended then.
    YResult convert(const uint8_t* bytes, uint64_t length, int32_t width, int32_t height, bool patchSPS, double time,
                    bool* changed, YMutableArray* destination);
    // The same without a time, into a new array; null when conversion fails.
    YSmartPtr<YMutableArray> convertToArray(const uint8_t* bytes, uint64_t length, int32_t width, int32_t height,
                                            bool patchSPS, bool* changed);

    // The type of the frames emitted last (null before the first).
    YMediaType* outputType() const { return outputType_.get(); }

    // The NAL units of an Annex B buffer, in order; false (and none) without a start code.
    static bool findNALUnits(const uint8_t* bytes, uint64_t length, std::vector<NALUnit>& units);
    // Sets gaps_in_frame_num_value_allowed_flag in an SPS (from its NAL header byte) in place; false
    // and the bytes unchanged when the SPS ends early or holds an Exp-Golomb code of more than
    // 31 leading zeros.
    static bool patchSPS(uint8_t* sps, uint64_t length);

private:
    struct Span {
        const uint8_t* bytes = nullptr;
        uint64_t length = 0;
    };
    bool updateOutputType(int32_t width, int32_t height, Span sps, Span pps, bool patch);
    void emitFrame(const uint8_t* bytes, size_t first, size_t last, int32_t width, int32_t height, double time,
                   bool* changed, YMutableArray* destination);

    YSmartPtr<YMediaType> outputType_;
    YSmartPtr<YMediaSampleBufferPool> pool_;
    std::vector<NALUnit> units_; // reused between inputs: clear keeps the storage
    int32_t width_ = 0;
    int32_t height_ = 0;
};
