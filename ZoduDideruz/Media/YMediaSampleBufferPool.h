#pragma once
// Reuses sample buffers: a decoder that produces a steady stream of pictures or sound blocks
// takes a buffer per sample, and the buffer comes back here when its last holder lets it go, with
// its storage kept. Any thread may take and return buffers; the free list (last in, first out,
// unbounded) is guarded by the pool's recursive mutex.

#include "RizuDuvadudova/YMutexInline.h"
#include "RizuDuvadudova/YObject.h"
#include "RizuDuvadudova/YTRawArray.h"

class YMediaSampleBufferPooled;

class YMediaSampleBufferPool : public YObject {
    Y_DECLARE_CLASS_NAME()
public:
    YMediaSampleBufferPool();
    // Deletes the buffers that wait in the pool (none is out: each holds the pool).
    ~YMediaSampleBufferPool() override;
    void* cast(YClassName name) const override;

    // The buffer returned last, or a new one; retained once for the caller, length 0.
    YSmartPtr<YMediaSampleBufferPooled> takeBuffer();
    // How many buffers wait in the pool.
    uint64_t freeCount() const;

private:
    friend class YMediaSampleBufferPooled;
    // Puts a buffer whose count has reached 0 on the free list; false when the list cannot grow.
    bool putBack(YMediaSampleBufferPooled* buffer);

    mutable YMutexInline mutex_;
    // Grows in powers of two and never shrinks, so taking and returning allocates nothing.
    YTRawArray<YMediaSampleBufferPooled*> free_{YTRawArray<YMediaSampleBufferPooled*>::kGrowable |
                                                YTRawArray<YMediaSampleBufferPooled*>::kKeep};
};
