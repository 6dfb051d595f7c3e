#include "Engine/MVS/HVMVSBitReader.h"

#include "Engine/MVS/HVMVSLogTag.h"
#include "RizuDuvadudova/YLog.h"

void HVMVSBitReaderInit(HVMVSBitReader* reader, const uint8_t* begin, const uint8_t* end)
{
    *reader = HVMVSBitReader{};
    reader->position = begin;
    reader->end = end < begin ? begin : end;
}

void BitReadDropBits(HVMVSBitReader* reader, int32_t n)
{
    if (reader->count < n) {
        YLog(kHVDecoderMVSTag, nullptr, kYLogLevelDebug, "warning: BitReadDropBits() overrun.");
        BitReadFill(reader, n);
    }
    reader->accumulator <<= n;
    reader->count -= n;
}

const uint8_t* HVMVSBitReaderPosition(const HVMVSBitReader* reader)
{
    // Whole bytes still held in the accumulator have not been read yet.
    int64_t held = reader->count / 8 - static_cast<int64_t>(reader->zeroBytes);
    if (held < 0) held = 0;
    return reader->position - held;
}
