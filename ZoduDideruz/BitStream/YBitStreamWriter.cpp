/*
 * Collects bits in a pending byte and moves it to the byte array when it is full. The write
 * operations all end in writeBits, while the append operations go straight to the array and leave
 * the pending bits alone.
 */
#include "ZoduDideruz/BitStream/YBitStreamWriter.h"

#include "RizuDuvadudova/YResult.h"

const YClassName YBitStreamWriter::kClassName = "YBitStreamWriter";

YBitStreamWriter::YBitStreamWriter() = default;

YBitStreamWriter::~YBitStreamWriter() = default;

void* YBitStreamWriter::cast(YClassName name) const
{
    if (name == kClassName) return self();
    return YObject::cast(name);
}

YResult YBitStreamWriter::writeBits(int32_t n, uint64_t value, int32_t width)
{
    // Bits above the operation's width are cleared, so a larger n leads with zeros.
    if (width < 64) value &= (uint64_t(1) << width) - 1;
    while (n > 0) {
        // Takes what still fits in the pending byte. With 3 bits pending, a 7-bit 0x50 (1010000)
        // goes in as 10100 and then 00.
        const int32_t k = n < 8 - pendingCount_ ? n : 8 - pendingCount_;
        n -= k;
        // The highest bits go first. For n of 64 or more the shift would be undefined, and those
        // bits are zero anyway.
        const uint64_t bits = n >= 64 ? 0 : (value >> n) & ((1u << k) - 1);
        pending_ = uint8_t(pending_ | (bits << (8 - pendingCount_ - k)));
        pendingCount_ += k;
        if (pendingCount_ == 8) {
            if (!bytes_.append(pending_)) return kYResultFail;
            pending_ = 0;
            pendingCount_ = 0;
        }
    }
    return kYResultOK;
}

YResult YBitStreamWriter::writeZeroBits(int32_t n)
{
    if (n <= 8) return writeBits8(n, 0);
    if (n <= 16) return writeBits16(n, 0);
    if (n <= 32) return writeBits32(n, 0);
    return writeBits64(n, 0);
}

YResult YBitStreamWriter::writeBytes(const uint8_t* bytes, int32_t count)
{
    // Unlike appendBytes, keeps bit order: with bits pending, each byte is split over two stored
    // ones.
    for (int32_t i = 0; i < count; ++i) {
        const YResult result = writeBits8(8, bytes[i]);
        if (result < 0) return result;
    }
    return kYResultOK;
}

YResult YBitStreamWriter::writeZeros(int32_t count)
{
    for (int32_t i = 0; i < count; ++i)
        if (writeBits8(1, 0) < 0) return kYResultFail;
    return kYResultOK;
}

YResult YBitStreamWriter::writeOnes(int32_t count)
{
    for (int32_t i = 0; i < count; ++i)
        if (writeBits8(1, 1) < 0) return kYResultFail;
    return kYResultOK;
}

YResult YBitStreamWriter::appendByte(uint8_t byte)
{
    return bytes_.append(byte) ? kYResultOK : kYResultFail;
}

YResult YBitStreamWriter::appendBytes(const uint8_t* bytes, int32_t count)
{
    // Must come before the cast, which would turn a negative count into a huge one.
    if (count <= 0) return kYResultOK;
    return bytes_.replaceRange(bytes_.count, 0, bytes, uint64_t(count)) ? kYResultOK : kYResultFail;
}

YResult YBitStreamWriter::appendByteRepeated(uint8_t byte, int32_t count)
{
    for (int32_t i = 0; i < count; ++i)
        if (!bytes_.append(byte)) return kYResultFail;
    return kYResultOK;
}
