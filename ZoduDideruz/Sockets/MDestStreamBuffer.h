#pragma once
// An output stream that holds bytes in a buffer of its own before they reach the device, and can
// say how much of that buffer is free, so a caller can hold back bulk data until the bytes
// already queued have gone.

#include "RizuDuvadudova/MObject.h"

#include <cstdint>

class MDestStreamBuffer : public MObject {
public:
    static const YClassName kClassName; // "MDestStreamBuffer"

    // The free space in bytes that counts as writable for waits on space.
    virtual void setLowWater(int64_t bytes) = 0;
    // The buffer's size in bytes.
    virtual int64_t capacity() = 0;
    // The bytes that can be taken now without waiting.
    virtual int64_t freeSpace() = 0;

protected:
    MDestStreamBuffer() = default;
    ~MDestStreamBuffer() = default;
};
