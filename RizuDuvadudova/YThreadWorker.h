#pragma once
// One unit of work of the worker pool: a target whose step runs in turns on the pool's
// threads, and the place of the unit in the pool's queue.

#include "RizuDuvadudova/MThreadWorkerTarget.h"
#include "RizuDuvadudova/YMutexInline.h"
#include "RizuDuvadudova/YObject.h"

class YThreadWorker : public YObject {
    Y_DECLARE_CLASS_NAME()
public:
    // A new unit, not finished, due at once; null without a target. `name` is kept as given
    // (pass a constant): the worker thread takes it as its name while it runs the unit.
    static YSmartPtr<YThreadWorker> workerWithTarget(MThreadWorkerTarget* target, const char* name);

    YThreadWorker(MThreadWorkerTarget* target, const char* name);
    void* cast(YClassName name) const override;

    YSmartPtr<MThreadWorkerTarget> target() const;
    const char* name() const;
    bool isFinished() const;
    void markFinished();
    // Seconds of the library's monotonic clock before which the unit does not run.
    double notBefore() const;
    void setNotBefore(double seconds);

    // The queue's link; the queue guards it with its own lock.
    YSmartPtr<YThreadWorker> next() const;
    void setNext(YThreadWorker* next);

private:
    mutable YMutexInline mutex_;
    YSmartPtr<MThreadWorkerTarget> target_;
    bool finished_ = false;
    const char* name_;
    double notBefore_ = 0;
    YSmartPtr<YThreadWorker> next_;
};
