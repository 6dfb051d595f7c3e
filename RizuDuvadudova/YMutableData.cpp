/*
 * Keeps a growable byte buffer on top of YData: length changes go through setLength, which picks a
 * capacity and has resizeBuffer reallocate when needed. Appends and replacements check their
 * arguments, then make room, then move bytes, so a refused call has touched nothing. A
 * reallocation makes earlier pointers into the buffer stale, so methods read bytes_ again after
 * setLength. The constructors cannot report a failed allocation; the factories detect it from the
 * resulting fields and answer null.
 */
#include "RizuDuvadudova/YMutableData.h"

#include "RizuDuvadudova/YMemory.h"
#include "RizuDuvadudova/YResult.h"

#include <bit>
#include <cstring>
#include <functional>
#include <vector>

const YClassName YMutableData::kClassName = "YMutableData";

namespace {

constexpr uint64_t kSmallestCapacity = 8;
// This cap keeps `2 * size` in setLength at 2^63 or less, so it cannot wrap.
constexpr uint64_t kLargestCapacity = uint64_t{1} << 62;

// The smallest power of two from 8 that holds `length`; 0 when there is none we can allocate.
uint64_t capacityFor(uint64_t length)
{
    if (length > kLargestCapacity) return 0;
    return std::bit_ceil(length < kSmallestCapacity ? kSmallestCapacity : length);
}

} // namespace

YMutableData::YMutableData() = default;

YMutableData::YMutableData(uint64_t length, bool reserveOnly)
{
    if (reserveOnly) {
        uint64_t size = length ? capacityFor(length) : 0;
        // The reserve records the requested length, not the rounded one: 200 allocates 256 bytes
        // but stores 200. After a failed allocation it stays 0.
        if (size && resizeBuffer(size) == kYResultOK) reservedCapacity_ = length;
        return;
    }
    if (setLength(length) == kYResultOK) YZeroMemory(bytes_, length_);
}

YSmartPtr<YMutableData> YMutableData::data() { return YMake<YMutableData>(); }

YSmartPtr<YMutableData> YMutableData::dataWithBytes(const void* bytes, uint64_t length)
{
    YSmartPtr<YMutableData> data = YMake<YMutableData>();
    // Null bytes give an empty object, whatever the length says.
    if (bytes && data->appendBytes(bytes, length) < 0) return nullptr;
    return data;
}

YSmartPtr<YMutableData> YMutableData::dataWithCapacity(uint64_t capacity)
{
    YSmartPtr<YMutableData> data = YMake<YMutableData>(capacity, true);
    if (capacity && data->capacity_ == 0) return nullptr;
    return data;
}

YSmartPtr<YMutableData> YMutableData::dataWithLength(uint64_t length)
{
    YSmartPtr<YMutableData> data = YMake<YMutableData>(length, false);
    // A failed setLength in the constructor leaves length_ at 0, which shows here as a mismatch.
    if (data->length_ != length) return nullptr;
    return data;
}

// The YData:: qualifier matters: the plain name would find this class's own factory and return a
// mutable object.
YSmartPtr<YObject> YMutableData::copy() const { return YData::dataWithBytes(bytes_, length_); }

YSmartPtr<YObject> YMutableData::mutableCopy() const { return dataWithBytes(bytes_, length_); }

void* YMutableData::cast(YClassName name) const
{
    if (name == kClassName) return self();
    return YData::cast(name);
}

YResult YMutableData::resizeBuffer(uint64_t size)
{
    void* buffer = YRealloc(bytes_, size);
    // The fields change only after success, so on failure bytes_ and capacity_ still describe the
    // old buffer.
    if (!buffer) return kYResultFail;
    bytes_ = static_cast<uint8_t*>(buffer);
    capacity_ = size;
    return kYResultOK;
}

YResult YMutableData::setLength(uint64_t length)
{
    // Common case first: the buffer holds the length and is not oversized, so nothing moves.
    if (length <= capacity_ && capacity_ / 2 <= length) {
        length_ = length;
        return kYResultOK;
    }
    uint64_t size = capacityFor(length);
    if (size == 0) return kYResultOverflow;
    // Shrinks only when the buffer is more than twice the size needed. From capacity 128, length
    // 10 needs 16 and 128 > 32, so it shrinks; from 64, length 17 needs 32 and 64 is not above 64,
    // so it stays.
    if (capacity_ > 2 * size && reservedCapacity_ < size) {
        if (resizeBuffer(size) < 0) return kYResultFail;
    } else if (capacity_ < length) {
        if (resizeBuffer(size) < 0) return kYResultFail;
    }
    length_ = length;
    return kYResultOK;
}

YResult YMutableData::setData(const YData* data)
{
    if (data == this) return kYResultOK;
    // The reserve set at creation is not reset here, so it still limits shrinking once the object
    // is filled again.
    if (!data) {
        YFreeIfNotNull(bytes_);
        bytes_ = nullptr;
        length_ = 0;
        capacity_ = 0;
        return kYResultOK;
    }
    YResult result = setLength(data->length());
    if (result < 0) return result;
    if (length_) std::memcpy(bytes_, data->bytes(), length_);
    return kYResultOK;
}

YResult YMutableData::appendByte(uint8_t byte) { return appendBytes(&byte, 1); }

YResult YMutableData::appendBytes(const void* bytes, uint64_t length)
{
    if (length == 0) return kYResultOK;
    if (!bytes) return kYResultInvalidArguments;
    if (length > UINT64_MAX - length_) return kYResultOverflow;
    uint64_t oldLength = length_;
    const uint8_t* source = static_cast<const uint8_t*>(bytes);
    // A source inside our own buffer is found again by its offset once the buffer has moved.
    bool own = bytes_ && std::less_equal<>()(bytes_, source) && std::less<>()(source, bytes_ + capacity_);
    uint64_t offset = own ? static_cast<uint64_t>(source - bytes_) : 0;
    YResult result = setLength(oldLength + length);
    if (result < 0) return result;
    if (own) source = bytes_ + offset;
    // The source may overlap the destination when it lies in this buffer, so memcpy would not do.
    std::memmove(bytes_ + oldLength, source, length);
    return kYResultOK;
}

YResult YMutableData::appendData(const YData* data)
{
    if (!data || data->length() == 0) return kYResultOK;
    return appendBytes(data->bytes(), data->length());
}

YResult YMutableData::replaceBytesInRange(YRange range, const void* replacement, uint64_t replacementLength)
{
    // Testing the location first keeps the subtraction from wrapping, and no sum is formed that a
    // huge range.length could overflow.
    if (range.location > length_ || range.length > length_ - range.location) return kYResultInvalidArguments;
    if (replacementLength && !replacement) return kYResultInvalidArguments;
    uint64_t tailStart = range.location + range.length;
    uint64_t tailLength = length_ - tailStart;
    if (replacementLength > UINT64_MAX - tailLength - range.location) return kYResultOverflow;
    uint64_t newLength = range.location + replacementLength + tailLength;
    // A replacement taken from our own bytes would be moved or overwritten below: copy it first.
    std::vector<uint8_t> ownCopy;
    const uint8_t* source = static_cast<const uint8_t*>(replacement);
    if (replacementLength && bytes_ && std::less_equal<>()(bytes_, source) &&
        std::less<>()(source, bytes_ + capacity_)) {
        ownCopy.assign(source, source + replacementLength);
        source = ownCopy.data();
    }
    // Growth must come before the tail moves up and shrinking after it has moved down. Putting
    // "XYZ" over {1, 2} of "ABCDE" grows the length to 6, moves "DE" from 3 to 4, then writes at
    // 1: "AXYZDE".
    if (newLength > length_) {
        YResult result = setLength(newLength);
        if (result < 0) return result;
    }
    if (tailLength && replacementLength != range.length)
        std::memmove(bytes_ + range.location + replacementLength, bytes_ + tailStart, tailLength);
    if (newLength < length_) {
        // Shrinking keeps the first newLength bytes wherever the buffer goes, so it cannot fail
        // in a way that loses them; on a failed shrink the larger buffer simply stays.
        if (setLength(newLength) < 0) length_ = newLength;
    }
    if (replacementLength) std::memcpy(bytes_ + range.location, source, replacementLength);
    return kYResultOK;
}

YResult YMutableData::removeBytesInRange(YRange range) { return replaceBytesInRange(range, nullptr, 0); }
