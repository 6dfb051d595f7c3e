/*
 * Keeps samples in a time-sorted array, so the ordering work happens on insertion and taking a
 * sample is just a removal at the front. Both operations hold the same mutex for their whole body,
 * so one thread may add while another takes. The delay is only stored here; taking a sample does
 * not wait for it.
 */
#include "ZoduDideruz/Media/YMediaJitterBuffer.h"

#include "ZoduDideruz/Media/YMediaSample.h"

#include "RizuDuvadudova/YMutableArray.h"

#include <mutex>

const YClassName YMediaJitterBuffer::kClassName = "YMediaJitterBuffer";

YMediaJitterBuffer::YMediaJitterBuffer(double delay) : delay_(delay), samples_(YMutableArray::array()) {}

YMediaJitterBuffer::~YMediaJitterBuffer() = default;

void* YMediaJitterBuffer::cast(YClassName name) const
{
    if (name == kClassName) return self();
    return YObject::cast(name);
}

YResult YMediaJitterBuffer::addSample(YMediaSample* sample)
{
    if (!sample) return kYResultOK;
    std::lock_guard<YMutexInline> lock(mutex_);
    const double time = sample->time();
    const uint64_t count = samples_->count();
    // With 0.1 and 0.3 queued, a sample at 0.2 stops at index 1.
    uint64_t index = 0;
    while (index < count && static_cast<const YMediaSample*>(samples_->objectAtIndex(index))->time() <= time) ++index;
    samples_->insertObjectAtIndex(sample, index);
    return kYResultOK;
}

YSmartPtr<YMediaSample> YMediaJitterBuffer::takeFirstSample()
{
    std::lock_guard<YMutexInline> lock(mutex_);
    if (samples_->count() == 0) return nullptr;
    // The smart pointer takes its reference before the removal drops the array's.
    YSmartPtr<YMediaSample> first(static_cast<YMediaSample*>(samples_->objectAtIndex(0)));
    samples_->removeObjectAtIndex(0);
    return first;
}
