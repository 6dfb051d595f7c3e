#pragma once
// Writes a message as tagged binary fields: each field is a key (field number x 8 + wire type)
// and its payload, every key and length a zigzag varint. The encoder keeps no state besides its
// destination, so every operation writes through at once: to an output stream, or (for nested
// messages) appended to its own data.

#include "ZoduDideruz/BinaryCoder/MDataEncoder.h"

#include "RizuDuvadudova/YObject.h"

#include <cstdint>

class YMutableData;
class YOutputStream;

// The wire types in the low three bits of a key.
inline constexpr int32_t kYBinaryWireInteger = 0;
inline constexpr int32_t kYBinaryWireFloat = 1;
inline constexpr int32_t kYBinaryWireDouble = 2;
inline constexpr int32_t kYBinaryWireData = 3;
inline constexpr int32_t kYBinaryWireString = 4;
inline constexpr int32_t kYBinaryWireNull = 5;
inline constexpr int32_t kYBinaryWireNested = 6;
inline constexpr int32_t kYBinaryWireInvalid = 7;

class YBinaryEncoder : public YObject, public MDataEncoder {
    Y_DECLARE_CLASS_NAME()
    Y_IMPLEMENTS_INTERFACES()
public:
    // Appends to a new empty data (the form nestedEncoder makes).
    YBinaryEncoder();
    // Writes every byte to the stream (retained).
    explicit YBinaryEncoder(YOutputStream* stream);
    ~YBinaryEncoder() override;
    void* cast(YClassName name) const override;

    YResult encodeUInt8(uint8_t value, uint64_t field) override;
    YResult encodeUInt16(uint16_t value, uint64_t field) override;
    YResult encodeUInt32(uint32_t value, uint64_t field) override;
    YResult encodeUInt64(uint64_t value, uint64_t field) override;
    YResult encodeInt8(int8_t value, uint64_t field) override;
    YResult encodeInt16(int16_t value, uint64_t field) override;
    YResult encodeInt32(int32_t value, uint64_t field) override;
    YResult encodeInt64(int64_t value, uint64_t field) override;
    YResult encodeLong(long value, uint64_t field) override;
    YResult encodeFloat(float value, uint64_t field) override;
    YResult encodeDouble(double value, uint64_t field) override;
    YResult encodeBytes(const void* bytes, uint64_t length, uint64_t field) override;
    YResult encodeNumber(const YNumber* number, uint64_t field) override;
    YResult encodeString(const YString* text, uint64_t field) override;
    YResult encodeObject(const YObject* object, uint64_t field) override;
    YSmartPtr<MDataEncoder> nestedEncoder() override;
    // -5 when the nested encoder is not an in-memory binary encoder.
    YResult encodeNested(MDataEncoder* nested, uint64_t field) override;

    // The in-memory destination (null for a stream encoder).
    YMutableData* data() const { return data_; }

    // The two varint mappings: signed (zigzag) for keys, lengths and signed values; unsigned
    // (rotation by one bit) for unsigned 32- and 64-bit values.
    static uint64_t signedMapping(int64_t value) { return (uint64_t(value) << 1) ^ uint64_t(value >> 63); }
    static uint64_t unsignedMapping(uint64_t value) { return (value << 1) | (value >> 63); }
    // Writes n as 7-bit groups into out (room for 10 bytes); the byte count.
    static uint32_t putVarint(uint8_t* out, uint64_t n);

private:
    YResult writeBytes(const void* bytes, uint64_t length, int32_t line);
    // Key and up to 10 further bytes of payload in one write.
    YResult writeKeyWith(uint64_t field, int32_t wireType, const uint8_t* payload, uint32_t payloadLength,
                         int32_t line);
    YResult writeVarintField(uint64_t field, uint64_t mapped);
    // Key, mapped length, then the bytes when there are any.
    YResult writeLengthField(uint64_t field, int32_t wireType, uint64_t mappedLength, const void* bytes,
                             uint64_t length);

    YSmartPtr<YMutableData> data_;
    YSmartPtr<YOutputStream> stream_;
};
