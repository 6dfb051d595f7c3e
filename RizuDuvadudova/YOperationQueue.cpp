/*
 * Moves operations from a pending list to worker threads and back to an idle list, with all the
 * lists and the idle timer guarded by one mutex. Adding, finishing and cancelling each change the
 * lists and then call dispatch, which pairs waiting operations with workers while the limit
 * allows. Dispatch and stopEverything hand the old idle timer to their caller, who invalidates it
 * once the mutex is released. A worker reports back through finishWait and operationFinished.
 */
#include "RizuDuvadudova/YOperationQueue.h"

#include "RizuDuvadudova/YClassFactory.h"
#include "RizuDuvadudova/YConsole.h"
#include "RizuDuvadudova/YLog.h"
#include "RizuDuvadudova/YOperationQueueThread.h"
#include "RizuDuvadudova/YPerform.h"
#include "RizuDuvadudova/YResult.h"
#include "RizuDuvadudova/YSelectorMethod.h"
#include "RizuDuvadudova/YTimer.h"

#include <algorithm>
#include <mutex>

const YClassName YOperationQueue::kClassName = "YOperationQueue";

YOperationQueue::YOperationQueue() = default;

// Detaches the workers so that none keeps a pointer to this queue, then gives back the target
// references that addOperation took for completions never handed to a worker.
YOperationQueue::~YOperationQueue()
{
    if (YLibraryVerbosity() > 2) YConsolePrint("~YOperationQueue");
    YSmartPtr<YTimer> stale;
    {
        std::lock_guard<YMutexInline> lock(mutex_);
        stale = stopEverything();
        for (Pending& pending : pending_)
            if (pending.completion) pending.completion->releaseTarget();
        pending_.clear();
    }
    if (stale) stale->invalidate();
}

YObject* YOperationQueue::create() { return new YOperationQueue; }

void YOperationQueue::registerClass() { YClassFactory::sharedFactory()->registerClass(kClassName, &create); }

YSmartPtr<YOperationQueue> YOperationQueue::sharedQueue()
{
    YSmartPtr<YClassFactory> factory = YClassFactory::sharedFactory();
    return factory ? YCast<YOperationQueue>(factory->sharedInstance(true, kClassName)) : nullptr;
}

void* YOperationQueue::cast(YClassName name) const
{
    if (name == kClassName) return self();
    if (void* found = YObject::cast(name)) return found;
    // The queue has two bases, so the pointer must be converted to the MCancellable subobject
    // before it becomes a void pointer.
    if (name == MCancellable::kClassName) return const_cast<MCancellable*>(static_cast<const MCancellable*>(this));
    return nullptr;
}

// A successful retainTarget is paired with one releaseTarget, made by the worker after the
// operation, by the worker's destructor, or by the queue's destructor if the operation never
// started.
void YOperationQueue::addOperation(YOperation* operation, YSelector* completion)
{
    if (!operation) return;
    // A completion whose target is already being destroyed is dropped; the operation still runs.
    if (completion && !completion->retainTarget()) completion = nullptr;
    YSmartPtr<YTimer> stale;
    {
        std::lock_guard<YMutexInline> lock(mutex_);
        pending_.push_back(Pending{operation, completion, nullptr});
        stale = dispatch();
    }
    if (stale) stale->invalidate();
}

YResult YOperationQueue::addOperationAndWait(YOperation* operation)
{
    if (!operation) return kYResultInvalidArguments;
    YSmartPtr<YOperationWait> wait = YMake<YOperationWait>();
    {
        std::lock_guard<YMutexInline> lock(mutex_);
        pending_.push_back(Pending{operation, nullptr, wait});
        YSmartPtr<YTimer> stale = dispatch();
        if (stale) {
            // Invalidating may wait for the timer's lock, while the timer's target may be waiting
            // for this mutex. The mutex is therefore opened for the call and taken again, since
            // the lock_guard will unlock it at the end of the scope. If the operation finishes in
            // that gap, done is already true and the loop below does not sleep.
            mutex_.unlock();
            stale->invalidate();
            stale = nullptr;
            mutex_.lock();
        }
        while (!wait->done) wait->condition.wait(&mutex_, -1.0);
    }
    return operation->isCancelled() ? kYResultCancelled : kYResultOK;
}

// Setting done under the queue's mutex means the waiting caller cannot miss the broadcast between
// testing done and going to sleep.
void YOperationQueue::finishWait(YOperationWait* wait)
{
    std::lock_guard<YMutexInline> lock(mutex_);
    wait->done = true;
    wait->condition.broadcast();
}

void YOperationQueue::cancelOperation(YOperation* operation)
{
    YSmartPtr<YTimer> stale;
    {
        std::lock_guard<YMutexInline> lock(mutex_);
        // Matching is by address among the running entries, so an operation still in pending_ is
        // left there. The worker stays in running_ until it reports back itself.
        for (auto& [running, worker] : running_)
            if (running.get() == operation) worker->cancelCurrent();
        stale = dispatch();
    }
    if (stale) stale->invalidate();
}

void YOperationQueue::cancelAllOperations()
{
    YSmartPtr<YTimer> stale, restarted;
    {
        std::lock_guard<YMutexInline> lock(mutex_);
        stale = stopEverything();
        // Pending operations start now on new workers, not at a dispatch that may never come.
        restarted = dispatch();
    }
    if (stale) stale->invalidate();
    if (restarted) restarted->invalidate();
}

// Call with the mutex held. Running operations are cancelled before their workers are stopped,
// because cancelCurrent does nothing once stop_ is set and a waiting caller would then not be
// released.
YSmartPtr<YTimer> YOperationQueue::stopEverything()
{
    for (auto& [operation, worker] : running_) {
        worker->cancelCurrent();
        worker->stopAndDetach();
    }
    running_.clear();
    for (auto& worker : idle_) worker->stopAndDetach();
    idle_.clear();
    return std::move(idleTimer_);
}

void YOperationQueue::operationFinished(YOperation* operation, YOperationQueueThread* worker)
{
    YSmartPtr<YTimer> stale;
    {
        std::lock_guard<YMutexInline> lock(mutex_);
        auto found = std::find_if(running_.begin(), running_.end(),
                                  [&](const auto& entry) { return entry.first.get() == operation; });
        // The entry may be gone if everything was stopped meanwhile. The worker becomes idle only
        // when both it and the operation match; dispatch may then reuse it at once.
        if (found != running_.end() && found->second.get() == worker) {
            idle_.push_back(found->second);
            running_.erase(found);
        }
        stale = dispatch();
    }
    if (stale) stale->invalidate();
}

// Call with the mutex held. An idle worker is preferred, and a new one is made only when none is
// idle and fewer than 10 run. With 12 operations added, 10 start and 2 stay pending until a worker
// reports back.
YSmartPtr<YTimer> YOperationQueue::dispatch()
{
    bool dispatched = false;
    while (!pending_.empty()) {
        YSmartPtr<YOperationQueueThread> worker;
        if (!idle_.empty()) {
            worker = std::move(idle_.back());
            idle_.pop_back();
        } else if (running_.size() < static_cast<size_t>(kMaximumWorkers)) {
            worker = YMake<YOperationQueueThread>(this);
            // The operation is still at the front of pending_ here, so a failed start loses
            // nothing and a later dispatch can try again.
            if (worker->start() < 0) {
                YLog("YOperationQueue", this, kYLogLevelWarn, "failed to start a worker thread");
                break;
            }
        } else {
            break;
        }
        Pending next = std::move(pending_.front());
        pending_.pop_front();
        running_.emplace_back(next.operation, worker);
        worker->assign(next.operation, next.completion, next.wait);
        dispatched = true;
    }
    // When nothing was dispatched the current idle timer is left running, so a worker that merely
    // finishes does not extend the idle period.
    if (!dispatched) return nullptr;
    // The idle timer restarts on the main thread; the old one is invalidated by the caller once
    // it has left the queue's mutex.
    YPerformOnMainThread(YMakeSelector(this, &YOperationQueue::restartIdleTimer), false);
    return std::move(idleTimer_);
}

void YOperationQueue::restartIdleTimer()
{
    // The new timer is made before the mutex is taken and the old one is invalidated after it is
    // released, so no timer's lock is waited for in between.
    YSmartPtr<YTimer> fresh = YTimer::scheduledTimer(
        YMakeSelectorMethod(this, &YOperationQueue::idleTimerFired), false, nullptr, kIdleSeconds);
    YSmartPtr<YTimer> stale;
    {
        std::lock_guard<YMutexInline> lock(mutex_);
        stale = std::move(idleTimer_);
        idleTimer_ = fresh;
    }
    if (stale) stale->invalidate();
}

// A timer can already be firing while restartIdleTimer replaces it. Comparing it with idleTimer_
// under the mutex keeps such a late call from stopping workers whose idle period has just begun
// again.
void YOperationQueue::idleTimerFired(YTimer* timer)
{
    std::lock_guard<YMutexInline> lock(mutex_);
    if (timer != idleTimer_.get()) return; // replaced meanwhile
    for (auto& worker : idle_) worker->stopAndDetach();
    idle_.clear();
    idleTimer_ = nullptr;
}

int64_t YOperationQueue::runningCount() const
{
    std::lock_guard<YMutexInline> lock(mutex_);
    return static_cast<int64_t>(running_.size());
}

int64_t YOperationQueue::idleWorkerCount() const
{
    std::lock_guard<YMutexInline> lock(mutex_);
    return static_cast<int64_t>(idle_.size());
}

int64_t YOperationQueue::pendingCount() const
{
    std::lock_guard<YMutexInline> lock(mutex_);
    return static_cast<int64_t>(pending_.size());
}
