#pragma once
// An output stream that collects bytes in memory (the first 2048 in inline storage, so most
// protocol messages are built without a heap allocation, then in a growable data object), or
// forwards them to another output stream. It writes the system's variable-length integer
// (YByteBuffer.h). It takes no lock: one thread fills it at a time.

#include "RizuDuvadudova/YOutputStream.h"
#include "RizuDuvadudova/YResult.h"

#include <cstdint>

class YData;
class YMutableData;

class YWriteByteBuffer : public YOutputStream {
    Y_DECLARE_CLASS_NAME()
public:
    static constexpr uint64_t kInlineCapacity = 2048;

    // A memory buffer, empty and inline.
    YWriteByteBuffer();
    // A forwarding buffer: every byte goes to the target (retained); it keeps none itself.
    explicit YWriteByteBuffer(YOutputStream* target);
    ~YWriteByteBuffer() override;
    void* cast(YClassName name) const override;

    // Appends the bytes (zero bytes for a null pointer); 0, or the target's failure.
    YResult writeBytes(const void* bytes, uint64_t length);
    // Appends the value as a variable-length integer; the first failing byte's result.
    YResult writeVarInt(int64_t value)
    {
        // Room for the longest encoding inline: the common case, written in place.
        if (inlineMode_ && kInlineCapacity - inlineLength_ >= 10) {
            uint64_t z = (static_cast<uint64_t>(value) << 1) ^ static_cast<uint64_t>(value >> 63);
            uint8_t* out = inlineStorage_ + inlineLength_;
            while (z >= 0x80) {
                *out++ = static_cast<uint8_t>(z | 0x80);
                z >>= 7;
            }
            *out++ = static_cast<uint8_t>(z);
            inlineLength_ = static_cast<uint64_t>(out - inlineStorage_);
            return kYResultOK;
        }
        return writeVarIntSlow(value);
    }
    // A data block: the length as a variable-length integer, then the bytes.
    YResult writeDataBlock(const void* bytes, uint64_t length);
    YResult writeDataBlock(const YData* data);
    // writeBytes, passing on its result.
    YResult write(const void* bytes, uint64_t length) override;

    // The collected bytes of a memory buffer; null and 0 for a forwarding one.
    const uint8_t* bytes() const;
    uint64_t length() const;
    bool isInline() const { return inlineMode_; }

private:
    YResult writeVarIntSlow(int64_t value);
    YResult leaveInlineMode();

    bool inlineMode_;
    uint8_t inlineStorage_[kInlineCapacity];
    uint64_t inlineLength_ = 0;
    YSmartPtr<YMutableData> data_;
    YSmartPtr<YOutputStream> target_;
};
