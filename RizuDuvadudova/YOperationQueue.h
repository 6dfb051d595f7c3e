#pragma once
// Runs operations on a pool of at most 10 worker threads. Idle workers are reused before new ones
// are made, and stop once no operation was dispatched for 5 seconds of the monotonic clock.
// Completion is reported through a bound call, or by releasing a caller that waits.
//
// Locks: the queue's mutex before a worker's. Completions, operations and waiting callers are
// never served with a worker's mutex held, and no timer's lock is ever waited for while the
// queue's mutex is held (a timer runs its target under its own lock, and the idle timer's target
// takes the queue's).

#include "RizuDuvadudova/MCancellable.h"
#include "RizuDuvadudova/YCondition.h"
#include "RizuDuvadudova/YMutexInline.h"
#include "RizuDuvadudova/YObject.h"
#include "RizuDuvadudova/YOperation.h"
#include "RizuDuvadudova/YSelector.h"

#include <deque>
#include <utility>
#include <vector>

class YOperationQueueThread;
class YTimer;

// A caller of addOperationAndWait: done is guarded by the queue's mutex.
class YOperationWait : public YObject {
public:
    bool done = false;
    YConditionInline condition;
};

class YOperationQueue : public YObject, public MCancellable {
    Y_DECLARE_CLASS_NAME()
    Y_IMPLEMENTS_INTERFACES()
public:
    static constexpr int32_t kMaximumWorkers = 10;
    static constexpr double kIdleSeconds = 5.0;

    YOperationQueue();
    ~YOperationQueue() override;
    static YObject* create();
    static void registerClass();
    // The queue shared through the class factory.
    static YSmartPtr<YOperationQueue> sharedQueue();

    void* cast(YClassName name) const override;

    // Queues the operation; the completion (may be null) is called on the worker once it ends,
    // unless it was cancelled while running.
    void addOperation(YOperation* operation, YSelector* completion);
    // Queues the operation and waits: 0 when it ran to its end, -3 as soon as it was cancelled.
    YResult addOperationAndWait(YOperation* operation);
    // Cancels the operation if a worker is running it; a pending one is still started.
    void cancelOperation(YOperation* operation);
    // Cancels the running operations and stops every worker; pending operations then start on
    // new workers.
    virtual void cancelAllOperations();
    void cancel() override { cancelAllOperations(); }

    int64_t runningCount() const;
    int64_t idleWorkerCount() const;
    int64_t pendingCount() const;

    // From a worker that finished an operation (not cancelled or stopped).
    void operationFinished(YOperation* operation, YOperationQueueThread* worker);
    // Releases a waiting caller (from a worker; takes the queue's mutex).
    void finishWait(YOperationWait* wait);

private:
    struct Pending {
        YSmartPtr<YOperation> operation;
        YSmartPtr<YSelector> completion;
        YSmartPtr<YOperationWait> wait;
    };
    // With the mutex held; gives the idle timer that the caller invalidates after unlocking.
    YSmartPtr<YTimer> dispatch();
    YSmartPtr<YTimer> stopEverything();
    void restartIdleTimer();
    void idleTimerFired(YTimer* timer);

    mutable YMutexInline mutex_;
    std::vector<std::pair<YSmartPtr<YOperation>, YSmartPtr<YOperationQueueThread>>> running_;
    std::vector<YSmartPtr<YOperationQueueThread>> idle_;
    std::deque<Pending> pending_;
    YSmartPtr<YTimer> idleTimer_;
};
