/*
 * Moves bytes through one circular block: write and read copy in pieces that stop at the block's
 * end, while commit and consume advance the positions and wrap them to 0. The count tells a full
 * ring from an empty one, since the two positions are equal in both. Once there is storage, the
 * write position equals the read position plus the count, modulo the capacity, and any change has
 * to keep that.
 */
#include "RizuDuvadudova/Common/YRingBuffer.h"

#include "RizuDuvadudova/YLog.h"
#include "RizuDuvadudova/YMemory.h"

#include <algorithm>
#include <cstring>

namespace {

constexpr int64_t kSmallestCapacity = 8;

int64_t roundedCapacity(int64_t requested)
{
    int64_t size = kSmallestCapacity;
    // The second test stops the doubling at 2^62, before it could overflow. A request of 9 gives
    // 16.
    while (size < requested && size <= INT64_MAX / 2)
        size *= 2;
    return size;
}

} // namespace

YRingBuffer::YRingBuffer(int64_t capacity)
{
    if (capacity <= 0) return;
    data_ = static_cast<uint8_t*>(YMalloc(static_cast<size_t>(capacity)));
    // If the allocation fails the capacity stays 0, so a later write tries to allocate again.
    if (data_) capacity_ = capacity;
}

YRingBuffer::~YRingBuffer()
{
    YFreeIfNotNull(data_);
}

void YRingBuffer::clear()
{
    readPosition_ = 0;
    writePosition_ = 0;
    count_ = 0;
}

bool YRingBuffer::resize(int64_t requested)
{
    const int64_t size = roundedCapacity(requested);
    // The rounded size is what counts: with 6 bytes stored, a request for 4 becomes 8 and goes
    // ahead.
    if (data_ && size < count_) {
        YLog("YRingBuffer", this, kYLogLevelDebug, "trying to resize lower, ignoring");
        return true;
    }
    auto* storage = static_cast<uint8_t*>(YMalloc(static_cast<size_t>(size)));
    if (!storage) return false;
    const int64_t stored = count_;
    if (data_) {
        // Puts wrapped bytes in order at the front of the new block. It also takes count_ down to
        // 0, hence the saved copy.
        read(storage, stored);
        YFree(data_);
    }
    data_ = storage;
    capacity_ = size;
    readPosition_ = 0;
    count_ = stored;
    writePosition_ = stored == size ? 0 : stored;
    return true;
}

bool YRingBuffer::write(const void* bytes, int64_t length)
{
    if (length <= 0) return true;
    if (freeSpace() < length && !resize(count_ + length)) return false;
    const auto* source = static_cast<const uint8_t*>(bytes);
    while (length > 0) {
        const int64_t piece = std::min(contiguousWriteLength(), length);
        if (source)
            std::memcpy(writePointer(), source, static_cast<size_t>(piece));
        else
            std::memset(writePointer(), 0, static_cast<size_t>(piece));
        commit(piece);
        if (source) source += piece;
        length -= piece;
    }
    return true;
}

int64_t YRingBuffer::read(void* destination, int64_t length)
{
    length = std::min(std::max<int64_t>(length, 0), count_);
    auto* out = static_cast<uint8_t*>(destination);
    const int64_t total = length;
    while (length > 0) {
        const int64_t piece = std::min(contiguousReadLength(), length);
        std::memcpy(out, readPointer(), static_cast<size_t>(piece));
        consume(piece);
        out += piece;
        length -= piece;
    }
    return total;
}

int64_t YRingBuffer::contiguousReadLength() const
{
    return std::min(capacity_, readPosition_ + count_) - readPosition_;
}

int64_t YRingBuffer::contiguousWriteLength() const
{
    // From the count upwards the stored bytes do not wrap, and the free run reaches the block's
    // end. Below it the free bytes are one run ending at the read position: capacity 8 with 3
    // bytes at 5 to 7 and write position 0 gives 5.
    return writePosition_ >= count_ ? capacity_ - writePosition_ : capacity_ - count_;
}

void YRingBuffer::consume(int64_t n)
{
    n = std::min(n, count_);
    while (n > 0) {
        const int64_t piece = std::min(contiguousReadLength(), n);
        readPosition_ += piece;
        if (readPosition_ >= capacity_) readPosition_ = 0;
        count_ -= piece;
        n -= piece;
    }
}

void YRingBuffer::commit(int64_t n)
{
    // Copies nothing: the bytes must already be at writePointer, within contiguousWriteLength.
    n = std::min(n, freeSpace());
    while (n > 0) {
        const int64_t piece = std::min(contiguousWriteLength(), n);
        writePosition_ += piece;
        if (writePosition_ >= capacity_) writePosition_ = 0;
        count_ += piece;
        n -= piece;
    }
}
