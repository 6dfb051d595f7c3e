#pragma once
// A sample buffer that goes back to its pool when its last reference goes: the length drops to
// 0 and the storage (which only grows, in powers of two) is kept for the next taker. While it is
// out it holds its pool, so the pool outlives every buffer taken from it.

#include "ZoduDideruz/Media/YMediaSampleBuffer.h"

class YMediaSampleBufferPool;

class YMediaSampleBufferPooled : public YMediaSampleBuffer {
    Y_DECLARE_CLASS_NAME()
public:
    ~YMediaSampleBufferPooled() override;
    void* cast(YClassName name) const override;

    // Gives up the caller's reference; the last one returns the buffer to its pool.
    void recycle() const { release(); }

    // The pool it came from while it is out, null while it waits in the pool.
    YMediaSampleBufferPool* pool() const { return pool_.get(); }

protected:
    // Count 0: back to the pool instead of being destroyed.
    void deletingDestructor() const override;

private:
    friend class YMediaSampleBufferPool;
    YMediaSampleBufferPooled();

    YSmartPtr<YMediaSampleBufferPool> pool_;
};
