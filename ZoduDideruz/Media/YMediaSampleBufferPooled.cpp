#include "ZoduDideruz/Media/YMediaSampleBufferPooled.h"

#include "ZoduDideruz/Media/YMediaSampleBufferPool.h"

#include <utility>

const YClassName YMediaSampleBufferPooled::kClassName = "YMediaSampleBufferPooled";

YMediaSampleBufferPooled::YMediaSampleBufferPooled()
    : YMediaSampleBuffer(uint8_t(YTRawArray<uint8_t>::kGrowable | YTRawArray<uint8_t>::kKeep))
{
}

YMediaSampleBufferPooled::~YMediaSampleBufferPooled() = default;

void* YMediaSampleBufferPooled::cast(YClassName name) const
{
    if (name == kClassName) return self();
    return YMediaSampleBuffer::cast(name);
}

void YMediaSampleBufferPooled::deletingDestructor() const
{
    auto* buffer = const_cast<YMediaSampleBufferPooled*>(this);
    buffer->storage_.resize(0); // keeps the capacity
    // The buffer's reference to the pool becomes the temporary one that keeps the pool alive
    // until the buffer is on its list; once it goes, the pool may go too, and with it this buffer.
    YSmartPtr<YMediaSampleBufferPool> pool = std::move(buffer->pool_);
    if (!pool || !pool->putBack(buffer)) delete this;
}
