#pragma once
// A sample buffer whose bytes are reached only after locking it. The lock is taken once and
// held until the buffer dies; unlock leaves it held.

#include "RizuDuvadudova/MObject.h"
#include "RizuDuvadudova/YResult.h"

class MMediaSampleBufferLocking : public MObject {
public:
    static const YClassName kClassName; // "MMediaSampleBufferLocking"

    // 0 (also when already locked), or -1 when the lock fails.
    virtual YResult lock() = 0;
    virtual void unlock() = 0;

protected:
    MMediaSampleBufferLocking() = default;
    ~MMediaSampleBufferLocking() = default;
};
