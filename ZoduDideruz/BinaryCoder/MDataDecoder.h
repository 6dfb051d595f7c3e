#pragma once
// Reads numbered, typed fields of a message in any order. Getters take the out-parameter first,
// then the field number and the occurrence (0 for the first of a repeated field); they answer
// 0, -9 for a field that is absent or of another type, -10 for a payload that runs past the end
// of the message, -1 for malformed bytes; the out-parameter changes only on success (a null
// field read through decodeObject is the exception: the shared null with -9).

#include "RizuDuvadudova/MObject.h"

#include <cstdint>

class YData;
class YString;

class MDataDecoder : public MObject {
public:
    static const YClassName kClassName; // "MDataDecoder"

    virtual YResult decodeUInt8(uint8_t* value, uint64_t field, uint64_t occurrence) = 0;
    virtual YResult decodeUInt16(uint16_t* value, uint64_t field, uint64_t occurrence) = 0;
    virtual YResult decodeUInt32(uint32_t* value, uint64_t field, uint64_t occurrence) = 0;
    virtual YResult decodeUInt64(uint64_t* value, uint64_t field, uint64_t occurrence) = 0;
    virtual YResult decodeInt8(int8_t* value, uint64_t field, uint64_t occurrence) = 0;
    virtual YResult decodeInt16(int16_t* value, uint64_t field, uint64_t occurrence) = 0;
    virtual YResult decodeInt32(int32_t* value, uint64_t field, uint64_t occurrence) = 0;
    virtual YResult decodeInt64(int64_t* value, uint64_t field, uint64_t occurrence) = 0;
    virtual YResult decodeLong(long* value, uint64_t field, uint64_t occurrence) = 0;
    virtual YResult decodeFloat(float* value, uint64_t field, uint64_t occurrence) = 0;
    virtual YResult decodeDouble(double* value, uint64_t field, uint64_t occurrence) = 0;
    // The field's length must equal `length` (else -1 and the buffer is untouched).
    virtual YResult decodeBytes(void* buffer, uint64_t length, uint64_t field, uint64_t occurrence) = 0;
    virtual YResult decodeData(YSmartPtr<YData>* data, uint64_t field, uint64_t occurrence) = 0;
    // -1 for bytes that are not valid UTF-8.
    virtual YResult decodeString(YSmartPtr<YString>* text, uint64_t field, uint64_t occurrence) = 0;
    // Numbers, data, strings and the shared null by the field's type.
    virtual YResult decodeObject(YSmartPtr<YObject>* object, uint64_t field, uint64_t occurrence) = 0;
    virtual uint64_t fieldCount() const = 0;
    virtual uint64_t fieldNumberAtIndex(uint64_t index) const = 0;
    virtual uint64_t countOfField(uint64_t field) const = 0;
    // A decoder over the nested message's bytes (which stay the caller's, as the parent's do).
    virtual YResult decodeNested(YSmartPtr<MDataDecoder>* decoder, uint64_t field, uint64_t occurrence) = 0;

protected:
    MDataDecoder() = default;
    ~MDataDecoder() = default;
};
