/*
 * Sets a reader over a byte range and reports the overrun mark it gathers. The mark stays set
 * until the next init, so a run of reads can be checked once at its end.
 */
#include "Engine/MVS/HVMVSBitReader.h"

#include "Engine/MVS/HVMVSLogTag.h"
#include "RizuDuvadudova/YLog.h"

#include <climits>

// An end at or before `begin` gives an empty stream, not a negative size.
void HVMVSBitReaderInit(HVMVSBitReader* reader, const uint8_t* begin, const uint8_t* end)
{
    *reader = HVMVSBitReader{};
    // A message beyond the bit reader's 2 GiB limit reads as cut there (and is refused as overrun).
    const int64_t size = end > begin ? end - begin : 0;
    reader->bits.init(begin, int32_t(size < INT32_MAX ? size : INT32_MAX));
}

YResult HVMVSBitReaderCheck(const HVMVSBitReader* reader)
{
    if (!reader->overrun) [[likely]]
        return kYResultOK;
    YLog(kHVDecoderMVSTag, nullptr, kYLogLevelDebug, "error: the stream needs more bits than the message holds.");
    return kYResultFBInvalidMessageFormat;
}

void BitReadDropBits(HVMVSBitReader* reader, int32_t n)
{
    if (reader->bits.skipBits(n) < 0) {
        YLog(kHVDecoderMVSTag, nullptr, kYLogLevelDebug, "warning: BitReadDropBits() overrun.");
        reader->overrun = true;
    }
}
