/*
 * Keeps a mutex-guarded cancelled flag for each operation and passes a cancel request on to the
 * shared queue.
 */
#include "RizuDuvadudova/YOperation.h"

#include "RizuDuvadudova/YOperationQueue.h"

#include <mutex>

const YClassName YOperation::kClassName = "YOperation";

void* YOperation::cast(YClassName name) const
{
    if (name == kClassName) return self();
    return YObject::cast(name);
}

void YOperation::cancel()
{
    // The flag is raised first, so an operation that is still pending is marked too. The mutex is
    // free again before the queue is called, because the worker's cancelCurrent calls setCancelled
    // itself.
    setCancelled();
    if (YSmartPtr<YOperationQueue> queue = YOperationQueue::sharedQueue()) queue->cancelOperation(this);
}

bool YOperation::isCancelled() const
{
    std::lock_guard<YMutexInline> lock(mutex_);
    return cancelled_;
}

void YOperation::setCancelled()
{
    std::lock_guard<YMutexInline> lock(mutex_);
    cancelled_ = true;
}
