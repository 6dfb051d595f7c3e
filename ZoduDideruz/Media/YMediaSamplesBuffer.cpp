/*
 * Keeps samples in arrival order in one array guarded by one mutex, which each queue operation
 * holds to its end, so a thread that adds and one that takes do not see a half-made change. The
 * array exists from construction on, so the methods test its count and not its pointer.
 */
#include "ZoduDideruz/Media/YMediaSamplesBuffer.h"

#include "ZoduDideruz/Media/YMediaSample.h"

#include "RizuDuvadudova/YMutableArray.h"

#include <mutex>

const YClassName YMediaSamplesBuffer::kClassName = "YMediaSamplesBuffer";

namespace {

// The newest sample is counted as this long.
constexpr double kLastSampleDuration = 0.02;

// The plain cast holds because addSample is the one place that inserts. The caller must hold the
// mutex and give an index below the count.
const YMediaSample* sampleAt(const YMutableArray* samples, uint64_t index)
{
    return static_cast<const YMediaSample*>(samples->objectAtIndex(index));
}

} // namespace

YMediaSamplesBuffer::YMediaSamplesBuffer() : samples_(YMutableArray::array()) {}

YMediaSamplesBuffer::~YMediaSamplesBuffer() = default;

void* YMediaSamplesBuffer::cast(YClassName name) const
{
    if (name == kClassName) return self();
    return YObject::cast(name);
}

void YMediaSamplesBuffer::addSample(YMediaSample* sample)
{
    if (!sample) return;
    std::lock_guard<YMutexInline> lock(mutex_);
    samples_->addObject(sample);
}

YSmartPtr<YMediaSample> YMediaSamplesBuffer::takeFirstSample()
{
    std::lock_guard<YMutexInline> lock(mutex_);
    if (samples_->count() == 0) return nullptr;
    // Takes its own reference first, because removing the sample drops the array's, which may be
    // the last.
    YSmartPtr<YMediaSample> first(const_cast<YMediaSample*>(sampleAt(samples_.get(), 0)));
    samples_->removeObjectAtIndex(0);
    return first;
}

void YMediaSamplesBuffer::removeAllSamples()
{
    std::lock_guard<YMutexInline> lock(mutex_);
    samples_->removeAllObjects();
}

uint64_t YMediaSamplesBuffer::count() const
{
    std::lock_guard<YMutexInline> lock(mutex_);
    return samples_->count();
}

double YMediaSamplesBuffer::firstSampleTime() const
{
    std::lock_guard<YMutexInline> lock(mutex_);
    if (samples_->count() == 0) return -1.0;
    return sampleAt(samples_.get(), 0)->time();
}

double YMediaSamplesBuffer::duration() const
{
    std::lock_guard<YMutexInline> lock(mutex_);
    const uint64_t count = samples_->count();
    if (count == 0) return 0.0;
    // First and last go by arrival. Times 1.00, 1.02 and 1.04 give 0.04 + 0.02 = 0.06; a single
    // sample gives 0.02.
    return sampleAt(samples_.get(), count - 1)->time() - sampleAt(samples_.get(), 0)->time() + kLastSampleDuration;
}
