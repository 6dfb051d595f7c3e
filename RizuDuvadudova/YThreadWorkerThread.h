#pragma once
// One thread of the worker pool: takes due units from the pool's queue and runs their steps,
// and keeps how long it found nothing to run so that the pool's manager can size the pool.

#include "RizuDuvadudova/YMutexInline.h"
#include "RizuDuvadudova/YObject.h"
#include "RizuDuvadudova/YResult.h"
#include "RizuDuvadudova/YThread.h"
#include "RizuDuvadudova/YThreadWorker.h"

class YThreadWorkerQueue;

class YThreadWorkerThread : public YObject {
    Y_DECLARE_CLASS_NAME()
public:
    // A started thread over the queue, which the pool keeps alive until it has joined the
    // thread; null when no system thread could be made. It counts as idle from `now` on.
    static YSmartPtr<YThreadWorkerThread> startedThread(YThreadWorkerQueue* queue, double now);

    YThreadWorkerThread(YThreadWorkerQueue* queue, double now);
    void* cast(YClassName name) const override;

    // True while it found nothing to run.
    bool isIdle() const;
    // The time it has been idle since the last call (up to `now`).
    double takeIdleTime(double now);
    void cancel();
    void join();

private:
    YResult start();
    void body();
    void waitForWork(double now);
    void runTurn(YThreadWorker* unit);
    void showName(const char* name);

    mutable YMutexInline mutex_;
    YThreadWorkerQueue* queue_;
    YSmartPtr<YThread> thread_;
    YSmartPtr<YThreadWorker> current_;
    // Since when it found nothing to run; negative while it runs units.
    double idleSince_;
    const char* shownName_ = nullptr;
};
