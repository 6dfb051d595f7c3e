#pragma once
// The bytes of a media sample. The plain kind owns a growable byte array; the pooled and the
// pixel-buffer kinds derive from it and answer bytes and length their own way.

#include "RizuDuvadudova/YObject.h"
#include "RizuDuvadudova/YResult.h"
#include "RizuDuvadudova/YTRawArray.h"

#include <cstdint>

class YMediaSampleBuffer : public YObject {
    Y_DECLARE_CLASS_NAME()
public:
    // No storage; the capacity follows the length exactly.
    YMediaSampleBuffer();
    // Capacity in powers of two; the bytes are copied when given, left as allocated when not.
    YMediaSampleBuffer(const void* bytes, uint64_t length);
    ~YMediaSampleBuffer() override;

    void* cast(YClassName name) const override;

    // The readable bytes (null when there are none).
    virtual const uint8_t* bytes() const { return storage_.data; }
    // The owned storage.
    virtual uint8_t* mutableBytes() { return storage_.data; }
    virtual uint64_t length() const { return storage_.count; }

    // Each answers 0, or -4 when the storage cannot grow (nothing changed then).
    // Sets the length, then copies the bytes when given.
    YResult setBytes(const void* bytes, uint64_t length);
    YResult setLength(uint64_t length);
    YResult appendBytes(const void* bytes, uint64_t length);
    YResult appendZeros(uint64_t count);
    YResult appendByte(uint8_t value);

    uint64_t capacity() const { return storage_.capacity; }

protected:
    explicit YMediaSampleBuffer(uint8_t growthFlags) : storage_(growthFlags) {}

    YTRawArray<uint8_t> storage_;
};
