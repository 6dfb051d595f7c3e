#pragma once
// Reads a tagged binary message held in memory. setData indexes every field once (its key and
// the offset right after the key); the getters then look fields up by number and occurrence in
// any order, as often as wanted. The bytes are never copied: the caller keeps them alive and
// unchanged while this decoder, and every nested decoder made from it, is in use.
//
// Fields are kept in message order; the first occurrence of a small field number is found at
// once, other lookups walk the fields.
//
// The message comes from outside: every read is bounded by the message length, a varint has at
// most 10 bytes, a length that maps back to a negative number is malformed, and nested decoders
// go at most kMaxNestingDepth levels deep.

#include "ZoduDideruz/BinaryCoder/MDataDecoder.h"

#include "RizuDuvadudova/YObject.h"

#include <cstdint>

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

    YResult decodeUInt8(uint8_t* value, uint64_t field, uint64_t occurrence) override;
    YResult decodeUInt16(uint16_t* value, uint64_t field, uint64_t occurrence) override;
    // The unsigned getters undo the encoder's rotation, so every unsigned value comes back.
    YResult decodeUInt32(uint32_t* value, uint64_t field, uint64_t occurrence) override;
    YResult decodeUInt64(uint64_t* value, uint64_t field, uint64_t occurrence) override;
    YResult decodeInt8(int8_t* value, uint64_t field, uint64_t occurrence) override;
    YResult decodeInt16(int16_t* value, uint64_t field, uint64_t occurrence) override;
    YResult decodeInt32(int32_t* value, uint64_t field, uint64_t occurrence) override;
    YResult decodeInt64(int64_t* value, uint64_t field, uint64_t occurrence) override;
    YResult decodeLong(long* value, uint64_t field, uint64_t occurrence) override;
    // Wire types 1 and 2, converted to the out-parameter's precision; -9 when short.
    YResult decodeFloat(float* value, uint64_t field, uint64_t occurrence) override;
    YResult decodeDouble(double* value, uint64_t field, uint64_t occurrence) override;
    YResult decodeBytes(void* buffer, uint64_t length, uint64_t field, uint64_t occurrence) override;
    YResult decodeData(YSmartPtr<YData>* data, uint64_t field, uint64_t occurrence) override;
    YResult decodeString(YSmartPtr<YString>* text, uint64_t field, uint64_t occurrence) override;
    YResult decodeObject(YSmartPtr<YObject>* object, uint64_t field, uint64_t occurrence) override;
    uint64_t fieldCount() const override { return count_; }
    uint64_t fieldNumberAtIndex(uint64_t index) const override;
    uint64_t countOfField(uint64_t field) const override;
    // -1 past the nesting limit or for a malformed nested message.
    YResult decodeNested(YSmartPtr<MDataDecoder>* decoder, uint64_t field, uint64_t occurrence) override;

    // The raw varint at *position (moved past it); -1 when it is cut off or too long.
    YResult readVarint(uint64_t* position, uint64_t* value) const
    {
        uint64_t p = *position;
        if (p < length_ && !(bytes_[p] & 0x80)) { // most keys and lengths are one byte
            *value = bytes_[p];
            *position = p + 1;
            return 0;
        }
        uint64_t n = 0;
        for (uint32_t shift = 0; shift < 70; shift += 7) {
            if (p >= length_) return -1;
            const uint8_t b = bytes_[p++];
            n |= uint64_t(b & 0x7F) << shift;
            if (!(b & 0x80)) {
                *position = p;
                *value = n;
                return 0;
            }
        }
        return -1;
    }
    // Four or eight little-endian bytes at the position; -1 when they run past the end.
    YResult readFixed32(uint64_t position, uint32_t* value) const;
    YResult readFixed64(uint64_t position, uint64_t* value) const;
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
    YResult signedIntegerField(uint64_t field, uint64_t occurrence, int64_t* value) const;

    // The inverse of the signed (zigzag) mapping.
    static int64_t signedValue(uint64_t n) { return int64_t((n >> 1) ^ (0 - (n & 1))); }
    // The inverse of the unsigned mapping (a rotation right by one bit).
    static uint64_t unsignedValue(uint64_t n) { return (n >> 1) | (n << 63); }

private:
    YResult rawField(uint64_t field, uint64_t occurrence, uint64_t* value) const;
    // The payload of a length-prefixed field at the position: -1 malformed, -10 past the end.
    YResult payloadAt(uint64_t position, uint64_t* start, uint64_t* length) const;
    YResult payload(uint64_t field, uint64_t occurrence, int32_t wireType, uint64_t* start,
                    uint64_t* length) const;
    YResult floatingAt(int32_t wireType, uint64_t position, double* value) const;

    // One indexed field: its key and the offset right after the key.
    struct Field {
        int64_t key;
        uint64_t position;
    };
    static constexpr uint64_t kInlineFields = 32;
    // Field numbers below this find their first occurrence without a search.
    static constexpr uint64_t kDirectFields = 32;
    static constexpr uint32_t kNoIndex = UINT32_MAX;
    static constexpr uint64_t kMaxFields = uint64_t(1) << 31;

    bool appendField(int64_t key, uint64_t position)
    {
        if (count_ == capacity_ && !grow()) return false;
        const uint64_t field = uint64_t(key >> 3);
        if (field < kDirectFields && first_[field] == kNoIndex) first_[field] = uint32_t(count_);
        fields_[count_++] = {key, position};
        return true;
    }
    // Doubles the field storage, at most to kMaxFields.
    bool grow();
    int64_t findFrom(uint64_t start, uint64_t field, uint64_t occurrence, int32_t* wireType) const;
    YResult locate(uint64_t field, uint64_t occurrence, uint32_t acceptedTypes, uint64_t* position,
                   int32_t* wireType) const
    {
        int32_t type = 0;
        const int64_t index = findField(field, occurrence, &type);
        if (index == YNotFound || !(acceptedTypes & (1u << type))) return -9;
        *position = fields_[index].position;
        if (wireType) *wireType = type;
        return 0;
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
