#pragma once
// Packs bit fields, most significant bit first, into a growing byte array. There is no flush:
// a caller completes a partial byte by writing zero bits up to the byte boundary. The append
// operations bypass the pending byte: pending bits land after the appended bytes once the
// pending byte fills.

#include "RizuDuvadudova/YObject.h"
#include "RizuDuvadudova/YTRawArray.h"

#include <cstdint>

class YBitStreamWriter : public YObject {
    Y_DECLARE_CLASS_NAME()
public:
    YBitStreamWriter();
    ~YBitStreamWriter() override;
    void* cast(YClassName name) const override;

    // The low n bits of the value (narrowed to the operation's width first); n of 0 or less
    // writes nothing. 0, or -1 when memory runs out.
    YResult writeBits8(int32_t n, uint8_t value) { return writeBits(n, value, 8); }
    YResult writeBits16(int32_t n, uint16_t value) { return writeBits(n, value, 16); }
    YResult writeBits32(int32_t n, uint32_t value) { return writeBits(n, value, 32); }
    YResult writeBits64(int32_t n, uint64_t value) { return writeBits(n, value, 64); }
    YResult writeZeroBits(int32_t n);
    YResult writeBytes(const uint8_t* bytes, int32_t count);
    YResult writeZeros(int32_t count);
    YResult writeOnes(int32_t count);
    YResult appendByte(uint8_t byte);
    YResult appendBytes(const uint8_t* bytes, int32_t count);
    YResult appendByteRepeated(uint8_t byte, int32_t count);

    uint64_t byteCount() const { return bytes_.count; }
    // The completed bytes.
    const uint8_t* bytes() const { return bytes_.data; }

private:
    YResult writeBits(int32_t n, uint64_t value, int32_t width);

    YTRawArray<uint8_t> bytes_{YTRawArray<uint8_t>::kGrowable};
    uint8_t pending_ = 0;
    int32_t pendingCount_ = 0;
};
