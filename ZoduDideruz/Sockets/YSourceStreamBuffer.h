#pragma once
// An input stream that reads its source on the caller's thread into a ring buffer and hands
// bytes out only once at least a threshold of them is held (1 unless set). With threshold 1 it
// is a read-ahead: one source read fills as much of the ring as the source has, and many small
// reads are then served from memory.
//
// When the source ends, the bytes still held are delivered first, below the threshold too; then
// reads answer -103. Other source failures are returned as they come.

#include "RizuDuvadudova/Common/YRingBuffer.h"
#include "RizuDuvadudova/YInputStream.h"

#include <cstdint>

class YSourceStreamBuffer : public YInputStream {
    Y_DECLARE_CLASS_NAME()
public:
    // Over the source (retained), with a ring of the capacity rounded up to a power of two (at
    // least 8).
    YSourceStreamBuffer(YInputStream* source, int64_t capacity);

    void* cast(YClassName name) const override;

    void setThreshold(uint64_t bytes);
    // 0 when the threshold is held (or the source's end makes the bytes held the last ones);
    // else the source's wait, -3 when cancelled meanwhile.
    YResult waitForBytes(double seconds) override;
    // Up to `length` of the bytes held, -102 below the threshold, -103 after the end.
    YResult read(void* buffer, uint64_t length, uint64_t* count) override;
    void cancel() override;

    uint64_t heldLength() const;

private:
    // Reads the source while the ring has room and holds less than the threshold: 0, or the
    // source's failure (its end is kept and answered 0 while bytes are held).
    YResult fill();
    bool readyToRead() const;

    YSmartPtr<YInputStream> source_;
    YRingBuffer ring_;
    uint64_t threshold_ = 1;
    bool sourceEnded_ = false;
};
