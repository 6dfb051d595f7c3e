/*
 * Owns the bytes of a sample in a growable array. Setting and appending both resize first and copy
 * afterwards, so a failed resize returns before anything is written. A null source with a nonzero
 * length only makes room.
 */
#include "ZoduDideruz/Media/YMediaSampleBuffer.h"

#include <cstring>

const YClassName YMediaSampleBuffer::kClassName = "YMediaSampleBuffer";

YMediaSampleBuffer::YMediaSampleBuffer() = default;

YMediaSampleBuffer::YMediaSampleBuffer(const void* bytes, uint64_t length)
    : storage_(YTRawArray<uint8_t>::kGrowable)
{
    if (storage_.resize(length) && bytes && length) std::memcpy(storage_.data, bytes, length);
}

YMediaSampleBuffer::~YMediaSampleBuffer() = default;

void* YMediaSampleBuffer::cast(YClassName name) const
{
    if (name == kClassName) return self();
    return YObject::cast(name);
}

YResult YMediaSampleBuffer::setBytes(const void* bytes, uint64_t length)
{
    if (!storage_.resize(length)) return kYResultOverflow;
    if (bytes && length) std::memcpy(storage_.data, bytes, length);
    return kYResultOK;
}

// Bytes gained by growing are not cleared; the caller must write them before reading.
YResult YMediaSampleBuffer::setLength(uint64_t length) { return setBytes(nullptr, length); }

YResult YMediaSampleBuffer::appendBytes(const void* bytes, uint64_t length)
{
    const uint64_t start = storage_.count;
    // Without the first test the sum could wrap: 10 plus UINT64_MAX - 5 gives 4, and the copy
    // would run far past the storage.
    if (length > UINT64_MAX - start || !storage_.resize(start + length)) return kYResultOverflow;
    if (bytes && length) std::memcpy(storage_.data + start, bytes, length);
    return kYResultOK;
}

YResult YMediaSampleBuffer::appendZeros(uint64_t count)
{
    const uint64_t start = storage_.count;
    const YResult result = appendBytes(nullptr, count);
    // Clears only the new tail, using the data pointer read after the resize, which may have moved
    // the storage.
    if (result == kYResultOK && count) std::memset(storage_.data + start, 0, count);
    return result;
}

YResult YMediaSampleBuffer::appendByte(uint8_t value) { return appendBytes(&value, 1); }
