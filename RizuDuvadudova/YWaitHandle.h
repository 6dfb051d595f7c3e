#pragma once
// A one-shot event that a thread can wait on and that a run loop can watch as a readable
// descriptor. Signalling twice is signalling once: the descriptor never holds more than one byte,
// and a signalled handle satisfies every wait until it is reset.

#include "RizuDuvadudova/MRunLoopSourceNative.h"
#include "RizuDuvadudova/YObject.h"

class YWaitHandle : public YObject, public MRunLoopSourceNative {
    Y_DECLARE_CLASS_NAME()
    Y_IMPLEMENTS_INTERFACES()
public:
    // A new, open, unsignalled handle; null when no descriptors could be made.
    static YSmartPtr<YWaitHandle> waitHandle();

    void* cast(YClassName name) const override;

    // When signalled: clears the flag and drains the byte.
    virtual void reset() = 0;
    // 0 when signalled, -2 when `seconds` pass first (negative: no limit), -1 on a descriptor error.
    virtual YResult wait(double seconds) = 0;
    // When not signalled: sets the flag and makes the descriptor readable.
    virtual void signal() = 0;
    virtual YResult open() = 0;
    virtual int32_t readDescriptor() const = 0;

    int32_t nativeDescriptor() const override { return readDescriptor(); }

protected:
    YWaitHandle() = default;
};
