/*
 * Decodes prefix codes in which a unary length picks a base magnitude and the number of bits that
 * follow it, and reads the run header. Each length's range starts where the one before ends, so no
 * magnitude has two codes. Bits past the stream's end read as zeros and still decode to a value
 * with kYResultOK, so the caller must also check the reader.
 */
#include "Engine/MVS/HVMVSCodes.h"

#include "Engine/MVS/HVMVSLogTag.h"
#include "RizuDuvadudova/YLog.h"

namespace {

// A magnitude from d: the base plus d without its lowest bit, which is the sign (1 negative).
int16_t mvsCodesSigned(int32_t base, uint32_t d)
{
    // Base 2 with d = 3 (binary 11) gives 2 + 1, made negative by the low bit: -3.
    int32_t magnitude = base + static_cast<int32_t>(d >> 1);
    return static_cast<int16_t>((d & 1) ? -magnitude : magnitude);
}

} // namespace

YResult ExpandDC(HVMVSBitReader* reader, int16_t* value)
{
    int32_t length = BitReadUnary(reader, 40);
    if (length == 40) {
        YLog(kHVDecoderMVSTag, nullptr, kYLogLevelDebug, "ExpandDC error: oneBits >= 40.");
        return kYResultFBInvalidMessageFormat;
    }
    // Length 1 holds 0 and, with a sign bit, 1 and -1; zero has no sign. Length 2 covers
    // magnitudes 2 to 3, length 3 covers 4 to 7, and each later length eight more: 4 starts at 8,
    // 39 ends at 295.
    if (length == 1) {
        if (BitReadBits(reader, 1) == 0)
            *value = 0;
        else
            *value = BitReadBits(reader, 1) ? -1 : 1;
    } else if (length == 2) {
        *value = mvsCodesSigned(2, BitReadBits(reader, 2));
    } else if (length == 3) {
        *value = mvsCodesSigned(4, BitReadBits(reader, 3));
    } else {
        *value = mvsCodesSigned(8 * length - 24, BitReadBits(reader, 4));
    }
    return kYResultOK;
}

YResult mvs_read_low_magnitude(HVMVSBitReader* reader, int16_t* value)
{
    int32_t length = BitReadUnary(reader, 34);
    if (length == 34) {
        YLog(kHVDecoderMVSTag, nullptr, kYLogLevelDebug, "error: onebits == 34.");
        return kYResultFBInvalidMessageFormat;
    }
    // Lengths 1 to 4 cover four magnitudes each, from 2, 6, 10 and 14; length 5 goes on at 18 with
    // eight each.
    if (length <= 4)
        *value = mvsCodesSigned(4 * length - 2, BitReadBits(reader, 3));
    else
        *value = mvsCodesSigned(8 * length - 22, BitReadBits(reader, 4));
    return kYResultOK;
}

YResult mvs_read_high_magnitude(HVMVSBitReader* reader, int16_t* value)
{
    int32_t length = BitReadUnary(reader, 20);
    if (length == 20) {
        YLog(kHVDecoderMVSTag, nullptr, kYLogLevelDebug, "error: oneBits == 20.");
        return kYResultFBInvalidMessageFormat;
    }
    // The ranges start at 2, 4 and 8, then every eight: length 4 gives 16 to 23.
    if (length == 1)
        *value = mvsCodesSigned(2, BitReadBits(reader, 2));
    else if (length == 2)
        *value = mvsCodesSigned(4, BitReadBits(reader, 3));
    else
        *value = mvsCodesSigned(8 * length - 16, BitReadBits(reader, 4));
    return kYResultOK;
}

void mvs_read_block_run(HVMVSBitReader* reader, int32_t* type, int64_t* blocks)
{
    *type = static_cast<int32_t>(BitReadBits(reader, 3));
    if (BitReadBits(reader, 1) == 0) {
        *blocks = 1;
        return;
    }
    uint32_t n = BitReadBits(reader, 4);
    // 0 to 14 mean 2 to 16 blocks; 15 announces the longer form.
    if (n < 15) {
        *blocks = n + 2;
        return;
    }
    // Sixteen plus a little-endian base-128 number of up to three bytes.
    int64_t number = BitReadBits(reader, 8);
    // The bytes 0x80 0x01 give 0 + 128, so 145 blocks. The third byte counts with all eight bits,
    // which caps a run at 4,194,320 blocks.
    if (number >= 128) {
        int64_t second = BitReadBits(reader, 8);
        if (second < 128) {
            number = (number & 127) + 128 * second;
        } else {
            int64_t third = BitReadBits(reader, 8);
            number = (number & 127) + 128 * (second & 127) + 16384 * third;
        }
    }
    *blocks = 16 + number + 1;
}
