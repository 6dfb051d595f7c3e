#pragma once
// Something another party can ask to stop: a thread, a stream, a queue. Cancelling never
// interrupts code; it sets flags and unblocks waits so the owner notices and returns.

#include "RizuDuvadudova/MObject.h"

class MCancellable : public MObject {
public:
    static const YClassName kClassName; // "MCancellable"

    virtual void cancel() = 0;

protected:
    MCancellable() = default;
    ~MCancellable() = default;
};
