#pragma once
// The event poller below a run loop: a set of descriptors, each watched for reading and/or
// writing, whose readiness one wait returns in batches; a wait can be ended from another thread.
// Made through the class factory under "YSocketPoll".

#include "RizuDuvadudova/MRunLoopSourceNative.h"
#include "RizuDuvadudova/YMutexInline.h"
#include "RizuDuvadudova/YObject.h"

#include <cstdint>

// One record of a wait: the source given when it was added (or a timer's user value) and its
// flags: 1 readable, 2 writable, 4 error, 8 end of file with nothing left, 16 timer.
struct YSocketPollEvent {
    void* source = nullptr;
    int32_t flags = 0;
};

class YSocketPoll : public YObject {
    Y_DECLARE_CLASS_NAME()
public:
    static constexpr int32_t kEventRead = 1;
    static constexpr int32_t kEventWrite = 2;
    static constexpr int32_t kEventError = 4;
    static constexpr int32_t kEventEndOfFile = 8;
    static constexpr int32_t kEventTimer = 16;

    static YSmartPtr<YSocketPoll> create();

    void* cast(YClassName name) const override;

    virtual bool canHandle(const YObject* source) const = 0;
    // Adds the watched events (1 read, 2 write) of the source's descriptor.
    virtual YResult addSource(MRunLoopSourceNative* source, int32_t events) = 0;
    // Sets the watched events to exactly these: read first, then write; dropping an event that is
    // not watched fails with -1 and ends the call.
    virtual YResult modifySource(MRunLoopSourceNative* source, int32_t events) = 0;
    // Stops watching the source; never fails.
    virtual YResult removeSource(MRunLoopSourceNative* source) = 0;
    // Waits up to timeoutMicroseconds (0: do not block) and fills at most capacity records (and
    // at most 64): 0 when records were made, -102 when none were (also when only woken), else
    // the system's failure.
    virtual YResult wait(YSocketPollEvent* events, int64_t capacity, int64_t* count, int64_t timeoutMicroseconds) = 0;

    virtual bool canWakeUp() const;
    // A descriptor that polls readable while a wait would return records or has been woken, for
    // a host event loop that watches the poller from outside; -1 when there is none.
    virtual int descriptor() const;
    // Ends the current or next wait; further wakes before that wait cost nothing.
    virtual void wakeUp();
    virtual bool supportsTimers() const;
    virtual YResult addTimer(uint64_t* identifier, bool repeats, void* userValue, double interval);
    virtual YResult removeTimer(uint64_t identifier);

protected:
    YSocketPoll() = default;

    YMutexInline mutex_;
};
