#pragma once
// A circular byte queue (a plain record embedded in its owner, which serialises access). The
// capacities it chooses itself are powers of two from 8; it grows when a write needs room and
// compacts its bytes to the front on resize. Owners can read from a descriptor straight into it
// (writePointer, contiguousWriteLength, commit) and parse straight out of it (readPointer,
// contiguousReadLength, consume), in at most two pieces per wrap.

#include <cstdint>

class YRingBuffer {
public:
    YRingBuffer() = default;
    // Storage of exactly that many bytes.
    explicit YRingBuffer(int64_t capacity);
    ~YRingBuffer();
    YRingBuffer(const YRingBuffer&) = delete;
    YRingBuffer& operator=(const YRingBuffer&) = delete;

    bool isAllocated() const { return data_ != nullptr; }
    void clear();
    // Capacity to the smallest power of two from 8 that holds `requested`, the bytes moved to
    // the front. Below the stored count it is refused (a debug line) and nothing changes.
    // False when the storage could not be allocated (nothing changes then either).
    bool resize(int64_t requested);
    // Appends, growing first when the free space is short; false only when memory runs out.
    bool write(const void* bytes, int64_t length);
    // Copies the oldest bytes out and consumes them; at most the stored count. The count copied.
    int64_t read(void* destination, int64_t length);

    int64_t length() const { return count_; }
    int64_t capacity() const { return capacity_; }
    int64_t freeSpace() const { return capacity_ - count_; }

    const uint8_t* readPointer() const { return data_ + readPosition_; }
    int64_t contiguousReadLength() const;
    // Drops the oldest n bytes (at most the stored count).
    void consume(int64_t n);
    uint8_t* writePointer() { return data_ + writePosition_; }
    int64_t contiguousWriteLength() const;
    // Marks n bytes written at writePointer as stored (at most the free space).
    void commit(int64_t n);

private:
    int64_t capacity_ = 0;
    uint8_t* data_ = nullptr;
    int64_t readPosition_ = 0;
    int64_t writePosition_ = 0;
    int64_t count_ = 0;
};
