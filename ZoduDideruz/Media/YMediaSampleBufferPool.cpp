/*
 * Hands out reusable sample buffers from a list worked at its end, so taking and returning need no
 * shifting. A new buffer is made only when the list is empty. The list holds plain pointers, so
 * waiting buffers belong to the pool and are deleted with it.
 */
#include "ZoduDideruz/Media/YMediaSampleBufferPool.h"

#include "ZoduDideruz/Media/YMediaSampleBufferPooled.h"

#include <mutex>

const YClassName YMediaSampleBufferPool::kClassName = "YMediaSampleBufferPool";

YMediaSampleBufferPool::YMediaSampleBufferPool() = default;

YMediaSampleBufferPool::~YMediaSampleBufferPool()
{
    for (YMediaSampleBufferPooled* buffer : free_) delete buffer;
}

void* YMediaSampleBufferPool::cast(YClassName name) const
{
    if (name == kClassName) return self();
    return YObject::cast(name);
}

YSmartPtr<YMediaSampleBufferPooled> YMediaSampleBufferPool::takeBuffer()
{
    std::lock_guard<YMutexInline> lock(mutex_);
    YMediaSampleBufferPooled* buffer;
    if (!free_.isEmpty()) {
        buffer = free_[free_.count - 1];
        free_.resize(free_.count - 1);
    } else {
        buffer = new YMediaSampleBufferPooled();
    }
    // Set on each take, for new and reused buffers alike, so the buffer knows where to return.
    buffer->pool_ = this;
    return YSmartPtr<YMediaSampleBufferPooled>(buffer);
}

uint64_t YMediaSampleBufferPool::freeCount() const
{
    std::lock_guard<YMutexInline> lock(mutex_);
    return free_.count;
}

bool YMediaSampleBufferPool::putBack(YMediaSampleBufferPooled* buffer)
{
    std::lock_guard<YMutexInline> lock(mutex_);
    // On false the pool has not kept the buffer, so it still belongs to the caller.
    return free_.append(buffer);
}
