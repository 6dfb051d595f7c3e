#pragma once
// A first-in, first-out queue of samples between a receiving and a playing thread, which can
// also say how many seconds it holds. Every operation is atomic under the queue's mutex.

#include "RizuDuvadudova/YMutexInline.h"
#include "RizuDuvadudova/YObject.h"

#include <cstdint>

class YMediaSample;
class YMutableArray;

class YMediaSamplesBuffer : public YObject {
    Y_DECLARE_CLASS_NAME()
public:
    YMediaSamplesBuffer();
    ~YMediaSamplesBuffer() override;
    void* cast(YClassName name) const override;

    void addSample(YMediaSample* sample);
    // The oldest sample, removed and handed over; null when empty.
    YSmartPtr<YMediaSample> takeFirstSample();
    void removeAllSamples();
    uint64_t count() const;
    // The oldest sample's time (-1.0 for an untimed one), -1.0 when empty.
    double firstSampleTime() const;
    // 0.0 when empty, else newest time - oldest time + 0.02 (the newest sample's own length).
    double duration() const;

private:
    mutable YMutexInline mutex_;
    YSmartPtr<YMutableArray> samples_;
};
