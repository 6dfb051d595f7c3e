#pragma once
// Growable data. The buffer's capacity is a power of two from 8 (or 0 without a buffer); it
// grows to the smallest such power that holds the length, shrinks when it is more than twice
// that, and never shrinks below the capacity reserved at creation. Bytes past the length are
// not cleared when the length grows.
//
// Operations that can fail answer a YResult and leave the contents unchanged on failure:
// -4 for a length that cannot be represented, -5 for a range outside the data, -1 when memory
// runs out. The bytes pointer may move on any change.

#include "RizuDuvadudova/YData.h"

class YMutableData : public YData {
    Y_DECLARE_CLASS_NAME()
public:
    YMutableData();
    // reserveOnly false: `length` zero bytes; true: an empty buffer reserved for `length` bytes.
    YMutableData(uint64_t length, bool reserveOnly);

    static YSmartPtr<YMutableData> data();
    static YSmartPtr<YMutableData> dataWithBytes(const void* bytes, uint64_t length);
    static YSmartPtr<YMutableData> dataWithCapacity(uint64_t capacity);
    static YSmartPtr<YMutableData> dataWithLength(uint64_t length);

    YSmartPtr<YObject> copy() const override;
    YSmartPtr<YObject> mutableCopy() const override;
    void* cast(YClassName name) const override;

    void* mutableBytes() { return bytes_; }
    uint64_t capacity() const { return capacity_; }

    YResult setLength(uint64_t length);
    // A copy of the other data's bytes; null frees the buffer (length and capacity 0).
    YResult setData(const YData* data);
    YResult appendByte(uint8_t byte);
    // The source may lie inside this object's own buffer.
    YResult appendBytes(const void* bytes, uint64_t length);
    YResult appendData(const YData* data);
    // Replaces the range by the replacement (longer, shorter or empty), moving the tail.
    YResult replaceBytesInRange(YRange range, const void* replacement, uint64_t replacementLength);
    YResult removeBytesInRange(YRange range);

private:
    YResult resizeBuffer(uint64_t size);

    uint64_t capacity_ = 0;
    uint64_t reservedCapacity_ = 0;
};
