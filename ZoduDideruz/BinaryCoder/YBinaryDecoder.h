#pragma once
// Reads a tagged binary message held in memory. setData indexes every field once (its key and
// the offset right after the key); the getters then look fields up by number and occurrence in
// any order, as often as wanted. The bytes are never copied: the caller keeps them alive and
// unchanged while this decoder, and every nested decoder made from it, is in use.
//
// Fields are kept in message order; the first occurrence of a small field number is found at
// once, other lookups walk the fields. Indexing also keeps each integer's raw value and each
// payload's start and length, so the getters of numbers and bytes (inline here) are a lookup
// and a copy.
//
// The message comes from outside: every read is bounded by the message length, a varint has at
// most 10 bytes, a length that maps back to a negative number is malformed, and nested decoders
// go at most kMaxNestingDepth levels deep.

#include "ZoduDideruz/BinaryCoder/MDataDecoder.h"
#include "ZoduDideruz/BinaryCoder/YBinaryEncoder.h"

#include "RizuDuvadudova/YObject.h"
#include "RizuDuvadudova/YResult.h"

#include <cstdint>
#include <cstring>

class YBinaryDecoder : public YObject, public MDataDecoder {
    Y_DECLARE_CLASS_NAME()
    Y_IMPLEMENTS_INTERFACES()
public:
    static constexpr int32_t kMaxNestingDepth = 64;

    YBinaryDecoder();
    ~YBinaryDecoder() override;
    void* cast(YClassName name) const override;

    // Indexes the message (appending to any earlier index: use a fresh decoder per message).
    // 0; -1 for a key or value varint cut off or longer than 10 bytes, a negative length or a
    // key of wire type 7 ("unknown tag %d" is logged). A payload running past the end is no
    // indexing error: indexing stops there and the getters find the field short (-10).
    YResult setData(const void* bytes, uint64_t length);

    YResult decodeUInt8(uint8_t* value, uint64_t field, uint64_t occurrence) override
    {
        return storeSigned(field, occurrence, value);
    }
    YResult decodeUInt16(uint16_t* value, uint64_t field, uint64_t occurrence) override
    {
        return storeSigned(field, occurrence, value);
    }
    // The unsigned getters undo the encoder's rotation, so every unsigned value comes back.
    YResult decodeUInt32(uint32_t* value, uint64_t field, uint64_t occurrence) override
    {
        uint64_t n = 0;
        const YResult result = rawField(field, occurrence, &n);
        if (result == 0) *value = uint32_t(unsignedValue(n));
        return result;
    }
    YResult decodeUInt64(uint64_t* value, uint64_t field, uint64_t occurrence) override
    {
        uint64_t n = 0;
        const YResult result = rawField(field, occurrence, &n);
        if (result == 0) *value = unsignedValue(n);
        return result;
    }
    YResult decodeInt8(int8_t* value, uint64_t field, uint64_t occurrence) override
    {
        return storeSigned(field, occurrence, value);
    }
    YResult decodeInt16(int16_t* value, uint64_t field, uint64_t occurrence) override
    {
        return storeSigned(field, occurrence, value);
    }
    YResult decodeInt32(int32_t* value, uint64_t field, uint64_t occurrence) override
    {
        return storeSigned(field, occurrence, value);
    }
    YResult decodeInt64(int64_t* value, uint64_t field, uint64_t occurrence) override
    {
        return storeSigned(field, occurrence, value);
    }
    YResult decodeLong(long* value, uint64_t field, uint64_t occurrence) override
    {
        return storeSigned(field, occurrence, value);
    }
    // Wire types 1 and 2, converted to the out-parameter's precision; -9 when short.
    YResult decodeFloat(float* value, uint64_t field, uint64_t occurrence) override
    {
        double d;
        const YResult result = decodeDouble(&d, field, occurrence);
        if (result == 0) *value = float(d);
        return result;
    }
    YResult decodeDouble(double* value, uint64_t field, uint64_t occurrence) override
    {
        const Field* f = entry(field, occurrence, typeBit(kYBinaryWireFloat) | typeBit(kYBinaryWireDouble));
        double d;
        if (!f || floatingAt(int32_t(f->key & 7), f->position, &d) < 0) return kYResultNotFound;
        *value = d;
        return kYResultOK;
    }
    YResult decodeBytes(void* buffer, uint64_t length, uint64_t field, uint64_t occurrence) override
    {
        uint64_t start = 0, size = 0;
        const YResult result = payload(field, occurrence, kYBinaryWireData, &start, &size);
        if (result == kYResultNotFound || result == kYResultFail) return result;
        if (size != length) return kYResultFail;
        if (result < 0) return result;
        if (length) {
            if (!buffer) return kYResultInvalidArguments;
            std::memcpy(buffer, bytes_ + start, length);
        }
        return kYResultOK;
    }
    YResult decodeData(YSmartPtr<YData>* data, uint64_t field, uint64_t occurrence) override;
    YResult decodeString(YSmartPtr<YString>* text, uint64_t field, uint64_t occurrence) override;
    YResult decodeObject(YSmartPtr<YObject>* object, uint64_t field, uint64_t occurrence) override;
    uint64_t fieldCount() const override { return count_; }
    uint64_t fieldNumberAtIndex(uint64_t index) const override;
    uint64_t countOfField(uint64_t field) const override;
    // -1 past the nesting limit or for a malformed nested message.
    YResult decodeNested(YSmartPtr<MDataDecoder>* decoder, uint64_t field, uint64_t occurrence) override;

    // Four or eight little-endian bytes at the position; -1 when they run past the end.
    YResult readFixed32(uint64_t position, uint32_t* value) const
    {
        if (position > length_ || length_ - position < 4) return kYResultFail;
        uint32_t v;
        std::memcpy(&v, bytes_ + position, 4);
        if constexpr (__BYTE_ORDER__ == __ORDER_BIG_ENDIAN__) v = __builtin_bswap32(v);
        *value = v;
        return kYResultOK;
    }
    YResult readFixed64(uint64_t position, uint64_t* value) const
    {
        if (position > length_ || length_ - position < 8) return kYResultFail;
        uint64_t v;
        std::memcpy(&v, bytes_ + position, 8);
        if constexpr (__BYTE_ORDER__ == __ORDER_BIG_ENDIAN__) v = __builtin_bswap64(v);
        *value = v;
        return kYResultOK;
    }
    // The index of the occurrence of the field and its wire type; YNotFound when absent.
    int64_t findField(uint64_t field, uint64_t occurrence, int32_t* wireType) const
    {
        uint64_t start = 0;
        if (field < kDirectFields) {
            if (first_[field] == kNoIndex) return YNotFound;
            start = first_[field];
            if (occurrence == 0) {
                if (wireType) *wireType = int32_t(fields_[start].key & 7);
                return int64_t(start);
            }
        }
        return findFrom(start, field, occurrence, wireType);
    }
    // The length of a data field; -9 when absent or of another type, -1 when malformed.
    int64_t dataLengthOfField(uint64_t field, uint64_t occurrence) const;

    // The signed value of an integer field.
    YResult signedIntegerField(uint64_t field, uint64_t occurrence, int64_t* value) const
    {
        uint64_t n;
        const YResult result = rawField(field, occurrence, &n);
        if (result == 0) *value = signedValue(n);
        return result;
    }

    // The inverse of the signed (zigzag) mapping.
    static int64_t signedValue(uint64_t n) { return int64_t((n >> 1) ^ (0 - (n & 1))); }
    // The inverse of the unsigned mapping (a rotation right by one bit).
    static uint64_t unsignedValue(uint64_t n) { return (n >> 1) | (n << 63); }

private:
    // One indexed field: its key; for a length-prefixed field the start and length of its
    // payload, for an integer the offset after the key and its raw value, for other types the
    // offset after the key. The position is kMalformed when the field's value could not be read
    // (indexing stopped there).
    struct Field {
        int64_t key;
        uint64_t position;
        uint64_t value;
    };
    static constexpr uint64_t kMalformed = UINT64_MAX;
    static constexpr uint64_t kInlineFields = 32;
    // Field numbers below this find their first occurrence without a search.
    static constexpr uint64_t kDirectFields = 32;
    static constexpr uint32_t kNoIndex = UINT32_MAX;
    static constexpr uint64_t kMaxFields = uint64_t(1) << 31;

    static constexpr uint32_t typeBit(int32_t wireType) { return 1u << wireType; }

    // Doubles the field storage, at most to kMaxFields.
    bool grow();
    int64_t findFrom(uint64_t start, uint64_t field, uint64_t occurrence, int32_t* wireType) const;
    // The occurrence of the field when its wire type is among the accepted ones, else null.
    const Field* entry(uint64_t field, uint64_t occurrence, uint32_t acceptedTypes) const
    {
        int32_t type = 0;
        const int64_t index = findField(field, occurrence, &type);
        if (index == YNotFound || !(acceptedTypes & typeBit(type))) return nullptr;
        return &fields_[index];
    }
    // The raw varint of an integer field: -9 absent, -1 malformed.
    YResult rawField(uint64_t field, uint64_t occurrence, uint64_t* value) const
    {
        const Field* f = entry(field, occurrence, typeBit(kYBinaryWireInteger));
        if (!f) return kYResultNotFound;
        if (f->position == kMalformed) return kYResultFail;
        *value = f->value;
        return kYResultOK;
    }
    // The payload of a length-prefixed field: -9 absent, -1 malformed, -10 past the end (start
    // and length are still set then).
    YResult payload(uint64_t field, uint64_t occurrence, int32_t wireType, uint64_t* start,
                    uint64_t* length) const
    {
        const Field* f = entry(field, occurrence, typeBit(wireType));
        if (!f) return kYResultNotFound;
        if (f->position == kMalformed) return kYResultFail;
        *start = f->position;
        *length = f->value;
        return f->value > length_ - f->position ? kYResultInsufficientData : kYResultOK;
    }
    YResult floatingAt(int32_t wireType, uint64_t position, double* value) const
    {
        if (wireType == kYBinaryWireFloat) {
            uint32_t bits;
            if (readFixed32(position, &bits) < 0) return kYResultFail;
            float f;
            std::memcpy(&f, &bits, 4);
            *value = f;
            return kYResultOK;
        }
        uint64_t bits;
        if (readFixed64(position, &bits) < 0) return kYResultFail;
        std::memcpy(value, &bits, 8);
        return kYResultOK;
    }
    // The signed value of an integer field, narrowed to the out-parameter's width.
    template <class T> YResult storeSigned(uint64_t field, uint64_t occurrence, T* out) const
    {
        uint64_t n = 0;
        const YResult result = rawField(field, occurrence, &n);
        if (result == 0) *out = T(signedValue(n));
        return result;
    }

    const uint8_t* bytes_ = nullptr;
    uint64_t length_ = 0;
    // Typical messages fit the inline fields, so indexing them allocates nothing.
    Field inline_[kInlineFields];
    Field* fields_ = inline_;
    uint64_t count_ = 0;
    uint64_t capacity_ = kInlineFields;
    uint32_t first_[kDirectFields];
    int32_t depth_ = 0;
};
