#pragma once
// A process-wide pool of worker threads that runs units of work in steps. New units run before
// those already waiting; a unit that ends its turn waits at the back at least 10 ms. A manager
// thread keeps between a minimum and a maximum of worker threads and, once a second, adds one
// when the threads were busy most of the time or removes an idle one when they were idle.
//
// Locks, in this order: the pool's, a worker thread's, the queue's, a unit's. Steps run with
// none of them held. Idle threads and the manager poll every 10 ms of the monotonic clock.

#include "RizuDuvadudova/MCancellable.h"
#include "RizuDuvadudova/YMutexInline.h"
#include "RizuDuvadudova/YObject.h"
#include "RizuDuvadudova/YThread.h"
#include "RizuDuvadudova/YThreadWorker.h"
#include "RizuDuvadudova/YThreadWorkerQueue.h"
#include "RizuDuvadudova/YThreadWorkerThread.h"

#include <vector>

class YThreadWorkerPool : public YObject, public MCancellable {
    Y_DECLARE_CLASS_NAME()
    Y_IMPLEMENTS_INTERFACES()
public:
    static constexpr int32_t kDefaultMinimumThreads = 4;
    static constexpr int32_t kDefaultMaximumThreads = 8;

    // The factory's creator: a pool whose manager runs already.
    static YObject* create();
    static void registerClass();
    // The pool kept by the class factory, made on the first request; null after shut-down.
    static YSmartPtr<YThreadWorkerPool> sharedPool();
    // A pool of one's own, started, with the given limits (see setThreadLimits).
    static YSmartPtr<YThreadWorkerPool> poolWithThreadLimits(int32_t minimum, int32_t maximum);

    YThreadWorkerPool();
    // Stops the pool, waits for steps in progress to end and joins every thread before the
    // queue, with the units still in it, is let go.
    ~YThreadWorkerPool() override;
    void* cast(YClassName name) const override;

    // Queues the unit at the front. False, and the unit never runs, without a unit or once the
    // pool is stopping.
    bool addWorker(YThreadWorker* unit);
    static bool addSharedWorker(YThreadWorker* unit);
    // Applied by the manager in its next passes. At least one thread is always kept, and the
    // maximum is never below the minimum.
    void setThreadLimits(int32_t minimum, int32_t maximum);
    int32_t threadCount() const;
    int32_t queuedWorkerCount() const;
    // Stops taking units and cancels every thread (as shut-down does); the threads end after
    // the steps they are in.
    void cancel() override;

private:
    YResult start();
    void managerBody();
    int32_t minimumThreads() const;
    int32_t maximumThreads() const;
    void addThread(double now);
    void adjust(double now);
    void removeIdleThread();
    void joinRetired();

    mutable YMutexInline mutex_;
    YSmartPtr<YThreadWorkerQueue> queue_;
    std::vector<YSmartPtr<YThreadWorkerThread>> threads_;
    // Removed threads, cancelled, waiting to be joined.
    std::vector<YSmartPtr<YThreadWorkerThread>> retired_;
    bool stopping_ = false;
    YSmartPtr<YThread> manager_;
    int32_t minimum_ = kDefaultMinimumThreads;
    int32_t maximum_ = kDefaultMaximumThreads;
    double lastAdjustment_ = 0;
};
