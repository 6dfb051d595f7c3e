/*
 * Manages the memory behind a stream, either owned and freed here or borrowed from a caller.
 * Growth goes from ensureRemainingCapacity through reserveTotal to roundedCapacity, and turns a
 * borrowed buffer into an owned one.
 */
#include "RDP/portability/wStream.h"

#include "RizuDuvadudova/YMemory.h"

const YClassName wStream::kClassName = "wStream";

wStream::~wStream()
{
    if (ownsData && data) YFree(data);
}

void* wStream::cast(YClassName name) const
{
    if (name == kClassName) return self();
    return YObject::cast(name);
}

bool wStream::initWithCapacity(uint64_t capacity)
{
    // Capacity 0 still allocates one byte, so data is not null although allocated is 0.
    auto* buffer = static_cast<uint8_t*>(YCalloc(capacity ? capacity : 1));
    if (!buffer) return false;
    // The old buffer goes only after the new one exists, so a failure changes nothing.
    if (ownsData && data) YFree(data);
    data = cursor = buffer;
    used = allocated = capacity;
    ownsData = true;
    return true;
}

void wStream::initWithBuffer(uint8_t* buffer, uint64_t size, bool owns)
{
    if (ownsData && data && data != buffer) YFree(data);
    data = cursor = buffer;
    used = allocated = size;
    ownsData = owns;
}

uint64_t wStream::roundedCapacity(uint64_t size)
{
    uint64_t capacity = 8;
    while (capacity < size) {
        // Doubling 2^63 would wrap to 0 and the loop would never end.
        if (capacity > (UINT64_MAX >> 1)) return 0;
        capacity <<= 1;
    }
    return capacity;
}

bool wStream::reserveTotal(uint64_t size)
{
    if (allocated < size) {
        uint64_t capacity = roundedCapacity(size);
        if (capacity == 0 || capacity > SIZE_MAX) return false;
        // Taken as an offset before growing, since the buffer may move.
        uint64_t position = ws_position(this);
        uint8_t* grown;
        if (ownsData) {
            grown = static_cast<uint8_t*>(YRealloc(data, capacity));
            if (!grown) return false;
        } else {
            // The caller's buffer stays theirs: continue in an owned copy.
            grown = static_cast<uint8_t*>(YMalloc(capacity));
            if (!grown) return false;
            if (allocated) std::memcpy(grown, data, allocated);
        }
        data = grown;
        cursor = grown + position;
        allocated = capacity;
        ownsData = true;
    }
    used = size;
    return true;
}

bool wStream::ensureRemainingCapacity(uint64_t count)
{
    uint64_t position = ws_position(this);
    // A wrapped sum would reserve too little and still report success.
    if (count > UINT64_MAX - position) return false;
    return reserveTotal(position + count);
}
