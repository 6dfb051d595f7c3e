#pragma once
// The first half of a tee: reading the doubler reads its source and keeps a copy of every byte
// read, which the doubler's second stream (YDoublerInputStream) serves to a second reader, on
// another thread if need be. The copy holds at most kMaximumCopy bytes: past that the doubler
// answers -110 ("Buffer full") until the second stream takes bytes, so nothing read is lost and
// an unread second stream cannot grow memory without bound.

#include "RizuDuvadudova/YInputStream.h"
#include "RizuDuvadudova/YMutableData.h"

#include <cstdint>

class YDoublerInputStream;

class YSourceStreamDoubler : public YInputStream {
    Y_DECLARE_CLASS_NAME()
public:
    static constexpr uint64_t kMaximumCopy = 16u << 20;

    explicit YSourceStreamDoubler(YInputStream* source);
    void* cast(YClassName name) const override;

    // The source's answer.
    YResult waitForBytes(double seconds) override;
    // The source's read; the bytes read are copied for the second stream. Source failures pass
    // through and copy nothing; -110 while the copy is full.
    YResult read(void* buffer, uint64_t length, uint64_t* count) override;
    void cancel() override;

    YSmartPtr<YDoublerInputStream> doubleStream();
    // 0 while the copy holds bytes, else -1.
    YResult hasCopy() const;
    // Moves up to `length` bytes from the front of the copy; always 0.
    YResult take(void* buffer, uint64_t length, uint64_t* count);

private:
    mutable YMutexInline copyMutex_;
    YSmartPtr<YMutableData> copy_;
    // Where the untaken bytes of the copy begin; the taken front is dropped in larger steps.
    uint64_t copyStart_ = 0;
    YSmartPtr<YInputStream> source_;
};
