#pragma once
// A queue of samples kept in time order, so samples that arrive out of order leave in order.
// Untimed samples count as time -1.0 and go first; equal times keep their arrival order.
// Every operation is atomic under the queue's mutex.

#include "RizuDuvadudova/YMutexInline.h"
#include "RizuDuvadudova/YObject.h"
#include "RizuDuvadudova/YResult.h"

class YMediaSample;
class YMutableArray;

class YMediaJitterBuffer : public YObject {
    Y_DECLARE_CLASS_NAME()
public:
    // The delay is kept with the queue for its user (seconds).
    explicit YMediaJitterBuffer(double delay);
    ~YMediaJitterBuffer() override;
    void* cast(YClassName name) const override;

    // Inserts before the first queued sample with a later time; answers 0.
    virtual YResult addSample(YMediaSample* sample);
    // The earliest sample, removed and handed over; null when empty.
    virtual YSmartPtr<YMediaSample> takeFirstSample();

    double delay() const { return delay_; }

private:
    mutable YMutexInline mutex_;
    const double delay_;
    YSmartPtr<YMutableArray> samples_;
};
