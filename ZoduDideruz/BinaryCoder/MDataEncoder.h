#pragma once
// Writes numbered, typed fields of a message. Every operation writes one complete field at once
// and answers 0 or the first failure met (a failed field may leave a partial field behind: the
// caller discards the whole message).

#include "RizuDuvadudova/MObject.h"

#include <cstdint>

class YNumber;
class YString;

class MDataEncoder : public MObject {
public:
    static const YClassName kClassName; // "MDataEncoder"

    virtual YResult encodeUInt8(uint8_t value, uint64_t field) = 0;
    virtual YResult encodeUInt16(uint16_t value, uint64_t field) = 0;
    virtual YResult encodeUInt32(uint32_t value, uint64_t field) = 0;
    virtual YResult encodeUInt64(uint64_t value, uint64_t field) = 0;
    virtual YResult encodeInt8(int8_t value, uint64_t field) = 0;
    virtual YResult encodeInt16(int16_t value, uint64_t field) = 0;
    virtual YResult encodeInt32(int32_t value, uint64_t field) = 0;
    virtual YResult encodeInt64(int64_t value, uint64_t field) = 0;
    virtual YResult encodeLong(long value, uint64_t field) = 0;
    virtual YResult encodeFloat(float value, uint64_t field) = 0;
    virtual YResult encodeDouble(double value, uint64_t field) = 0;
    virtual YResult encodeBytes(const void* bytes, uint64_t length, uint64_t field) = 0;
    virtual YResult encodeNumber(const YNumber* number, uint64_t field) = 0;
    virtual YResult encodeString(const YString* text, uint64_t field) = 0;
    // Null, strings, numbers, data and objects implementing MDataCoding; -1 for anything else.
    virtual YResult encodeObject(const YObject* object, uint64_t field) = 0;
    // A new in-memory encoder for a sub-message; writes nothing.
    virtual YSmartPtr<MDataEncoder> nestedEncoder() = 0;
    // Writes what an encoder from nestedEncoder collected as one nested-message field.
    virtual YResult encodeNested(MDataEncoder* nested, uint64_t field) = 0;

protected:
    MDataEncoder() = default;
    ~MDataEncoder() = default;
};
