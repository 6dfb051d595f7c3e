/*
 * Runs the loop of one worker thread: sleep until assign delivers an operation, run it, serve its
 * waiting caller or completion, then report to the queue. The worker's mutex guards the hand-over
 * fields and is released around outside work. Cancelling ends the interest in one operation, while
 * stopping ends the loop.
 */
#include "RizuDuvadudova/YOperationQueueThread.h"

#include "RizuDuvadudova/YOperationQueue.h"
#include "RizuDuvadudova/YSelectorMethod.h"

#include <mutex>

const YClassName YOperationQueueThread::kClassName = "YOperationQueueThread";

YOperationQueueThread::YOperationQueueThread(YOperationQueue* queue) : queue_(queue) {}

YOperationQueueThread::~YOperationQueueThread()
{
    // Covers a completion that was assigned but never taken by the loop, whose target is still
    // retained.
    if (completion_) completion_->releaseTarget();
}

void* YOperationQueueThread::cast(YClassName name) const
{
    if (name == kClassName) return self();
    if (void* found = YObject::cast(name)) return found;
    if (name == MCancellable::kClassName) return const_cast<MCancellable*>(static_cast<const MCancellable*>(this));
    return nullptr;
}

YResult YOperationQueueThread::start()
{
    YSmartPtr<YThread> thread =
        YThread::threadWithTarget(YMakeSelector(this, &YOperationQueueThread::body), "YOperationQueueThread", true);
    if (!thread) return -1;
    {
        std::lock_guard<YMutexInline> lock(mutex_);
        thread_ = thread;
    }
    return thread->start();
}

void YOperationQueueThread::assign(YOperation* operation, YSelector* completion, YOperationWait* wait)
{
    std::lock_guard<YMutexInline> lock(mutex_);
    // Clears the mark left by a cancelled predecessor, so a reused worker reports the new
    // operation normally.
    cancelled_ = false;
    operation_ = operation;
    completion_ = completion;
    wait_ = wait;
    wake_.broadcast();
}

// The queue calls this with its own mutex held, which is what guards the waiting caller's done.
// The caller is released at once, and clearing wait_ keeps the loop from serving it a second time.
void YOperationQueueThread::cancelCurrent()
{
    std::lock_guard<YMutexInline> lock(mutex_);
    if (!operation_ || cancelled_ || stop_) return;
    cancelled_ = true;
    operation_->setCancelled();
    if (wait_) {
        wait_->done = true;
        wait_->condition.broadcast();
        wait_ = nullptr;
    }
}

void YOperationQueueThread::stopAndDetach()
{
    std::lock_guard<YMutexInline> lock(mutex_);
    stop_ = true;
    cancelled_ = true;
    // The queue is a raw pointer. Clearing it under the mutex means the loop either retains the
    // queue before this point or sees null.
    queue_ = nullptr;
    wake_.broadcast();
}

void YOperationQueueThread::cancel()
{
    std::lock_guard<YMutexInline> lock(mutex_);
    stop_ = true;
    wake_.broadcast();
}

void YOperationQueueThread::body()
{
    YSmartPtr<YThread> thread = YThread::currentThread();
    if (thread) thread->addCancellable(this);
    std::unique_lock<YMutexInline> lock(mutex_);
    while (!stop_) {
        if (!operation_) {
            wake_.wait(&mutex_, -1.0);
            continue;
        }
        YSmartPtr<YOperation> operation = operation_;
        // The mutex is open while main runs, so cancelCurrent and stopAndDetach can get in.
        lock.unlock();
        operation->main();
        lock.lock();
        // The fields are read and cleared in one locked step, so a cancellation arriving later
        // finds no operation and changes nothing.
        bool cancelled = cancelled_;
        YSmartPtr<YSelector> completion = std::move(completion_);
        YSmartPtr<YOperationWait> wait = std::move(wait_);
        operation_ = nullptr;
        // A queue whose count reached 0 is being destroyed: it no longer takes reports.
        YSmartPtr<YOperationQueue> queue;
        if (queue_ && queue_->retainIfAlive()) queue = YSmartPtr<YOperationQueue>::adopt(queue_);
        bool report = !stop_ && queue;
        lock.unlock();
        if (!cancelled) {
            if (wait && queue) queue->finishWait(wait);
            if (completion) completion->perform();
        }
        if (completion) completion->releaseTarget();
        completion = nullptr;
        // Reporting comes last because the queue may assign the next operation during this call;
        // by then the old completion has been served and released.
        if (report) queue->operationFinished(operation, this);
        // This may drop the last reference to the queue. Its destructor can call stopAndDetach on
        // this worker, which needs the mutex, so the release must come before locking again.
        queue = nullptr;
        operation = nullptr;
        lock.lock();
    }
    lock.unlock();
    if (thread) thread->removeCancellable(this);
}
