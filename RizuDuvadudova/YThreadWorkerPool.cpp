/*
 * Hands units to one shared queue and runs a manager thread that fits the number of worker threads
 * to the load. The pool runs no step itself: addWorker only pushes a unit, and the worker threads
 * pull units from the queue on their own. The manager's loop tops the threads up to the minimum,
 * adjusts once a second, then joins what it removed and sleeps. The pool's lock guards the thread
 * lists, the limits and the stopping flag, and is let go for every join and sleep.
 */
#include "RizuDuvadudova/YThreadWorkerPool.h"

#include "RizuDuvadudova/YClassFactory.h"
#include "RizuDuvadudova/YLog.h"
#include "RizuDuvadudova/YSelectorMethod.h"

#include <algorithm>
#include <mutex>

namespace {
constexpr const char* kYThreadWorkerPoolTag = "YThreadWorkerPool";
constexpr double kManagerSleep = 0.01;
// adjust divides idle seconds by the thread count alone, so its result is a fraction only while
// this interval is about one second.
constexpr double kAdjustmentInterval = 1.0;
// Idle fractions below and above which a thread is added or removed.
constexpr double kBusyFraction = 0.3;
constexpr double kIdleFraction = 0.8;
} // namespace

const YClassName YThreadWorkerPool::kClassName = "YThreadWorkerPool";

YObject* YThreadWorkerPool::create()
{
    auto* pool = new YThreadWorkerPool;
    pool->start();
    return pool;
}

void YThreadWorkerPool::registerClass() { YClassFactory::sharedFactory()->registerClass(kClassName, &create); }

YSmartPtr<YThreadWorkerPool> YThreadWorkerPool::sharedPool()
{
    YSmartPtr<YClassFactory> factory = YClassFactory::sharedFactory();
    return factory ? YCast<YThreadWorkerPool>(factory->sharedInstance(true, kClassName)) : nullptr;
}

YSmartPtr<YThreadWorkerPool> YThreadWorkerPool::poolWithThreadLimits(int32_t minimum, int32_t maximum)
{
    YSmartPtr<YThreadWorkerPool> pool = YMake<YThreadWorkerPool>();
    // Set before start, so the manager's first pass uses these limits; with the defaults it could
    // bring up four threads where one was asked for.
    pool->setThreadLimits(minimum, maximum);
    pool->start();
    return pool;
}

YThreadWorkerPool::YThreadWorkerPool() : queue_(YMake<YThreadWorkerQueue>()) {}

YThreadWorkerPool::~YThreadWorkerPool()
{
    cancel();
    // The manager takes the pool's lock, and a thread ends only after its step: both joined
    // without the lock. Nothing adds threads once the manager has ended.
    if (manager_) manager_->join();
    std::vector<YSmartPtr<YThreadWorkerThread>> threads;
    {
        std::lock_guard<YMutexInline> lock(mutex_);
        threads.swap(threads_);
        threads.insert(threads.end(), retired_.begin(), retired_.end());
        retired_.clear();
    }
    for (YSmartPtr<YThreadWorkerThread>& thread : threads)
        thread->join();
    threads.clear();
    // Last, because a thread that ends its step still pushes its unit back to this queue.
    queue_ = nullptr;
}

void* YThreadWorkerPool::cast(YClassName name) const
{
    if (name == kClassName) return self();
    if (void* found = YObject::cast(name)) return found;
    if (name == MCancellable::kClassName) return const_cast<MCancellable*>(static_cast<const MCancellable*>(this));
    return nullptr;
}

YResult YThreadWorkerPool::start()
{
    // Untracked: the pool's destruction joins its manager, which must not keep the pool alive.
    YSmartPtr<YThread> manager = YThread::threadWithTarget(YMakeSelector(this, &YThreadWorkerPool::managerBody), kYThreadWorkerPoolTag);
    if (!manager) return -1;
    {
        std::lock_guard<YMutexInline> lock(mutex_);
        // Stored before the manager starts, since managerBody takes its thread from here.
        manager_ = manager;
    }
    return manager->start();
}

bool YThreadWorkerPool::addWorker(YThreadWorker* unit)
{
    if (!unit || !unit->target()) return false;
    std::lock_guard<YMutexInline> lock(mutex_);
    // Checked under the same lock as the push, so no unit enters the queue once cancel has set the
    // flag.
    if (stopping_) return false;
    queue_->pushFront(unit);
    return true;
}

bool YThreadWorkerPool::addSharedWorker(YThreadWorker* unit)
{
    YSmartPtr<YThreadWorkerPool> pool = sharedPool();
    return pool && pool->addWorker(unit);
}

void YThreadWorkerPool::setThreadLimits(int32_t minimum, int32_t maximum)
{
    std::lock_guard<YMutexInline> lock(mutex_);
    minimum_ = minimum;
    maximum_ = maximum;
}

int32_t YThreadWorkerPool::threadCount() const
{
    std::lock_guard<YMutexInline> lock(mutex_);
    return static_cast<int32_t>(threads_.size());
}

int32_t YThreadWorkerPool::queuedWorkerCount() const { return queue_->count(); }

void YThreadWorkerPool::cancel()
{
    // The manager holds this lock throughout a pass, so each thread it has added is in the list by
    // now, and its next look at the cancellation ends its loop.
    std::lock_guard<YMutexInline> lock(mutex_);
    stopping_ = true;
    if (manager_) manager_->cancel();
    for (YSmartPtr<YThreadWorkerThread>& thread : threads_)
        thread->cancel();
}

int32_t YThreadWorkerPool::minimumThreads() const { return std::max(1, minimum_); }

// Limits of 0 and -3 give 1 and 1, limits of 6 and 2 give 6 and 6. Both methods read the limits
// without locking, so the caller holds the lock.
int32_t YThreadWorkerPool::maximumThreads() const { return std::max(minimumThreads(), maximum_); }

void YThreadWorkerPool::managerBody()
{
    std::unique_lock<YMutexInline> lock(mutex_);
    YSmartPtr<YThread> manager = manager_;
    while (!manager->isCancelled()) {
        double now = YThreadWorkerNow();
        while (static_cast<int32_t>(threads_.size()) < minimumThreads() && !manager->isCancelled())
            addThread(now);
        now = YThreadWorkerNow();
        if (now - lastAdjustment_ > kAdjustmentInterval && !threads_.empty()) {
            lastAdjustment_ = now;
            adjust(now);
        }
        lock.unlock();
        // Without the lock: joinRetired takes it itself, and addWorker must not wait for a thread
        // to end.
        joinRetired();
        queue_->sleep(kManagerSleep, manager.get());
        lock.lock();
    }
}

void YThreadWorkerPool::addThread(double now)
{
    YSmartPtr<YThreadWorkerThread> thread = YThreadWorkerThread::startedThread(queue_.get(), now);
    // Without a system thread the pass ends; the next one tries again.
    if (thread) threads_.push_back(thread);
}

void YThreadWorkerPool::adjust(double now)
{
    double idle = queue_->takeIdleTime();
    for (YSmartPtr<YThreadWorkerThread>& thread : threads_)
        idle += thread->takeIdleTime(now);
    const int32_t count = static_cast<int32_t>(threads_.size());
    const double fraction = idle / count;
    if (fraction < kBusyFraction && count < maximumThreads()) {
        YLog(kYThreadWorkerPoolTag, this, kYLogLevelInfo, "added thread");
        addThread(now);
    } else if (fraction > kIdleFraction && count > minimumThreads()) {
        removeIdleThread();
    }
}

void YThreadWorkerPool::removeIdleThread()
{
    // The last idle one, so the threads that run steps are never disturbed; none idle, none removed.
    for (size_t i = threads_.size(); i-- > 0;) {
        if (!threads_[i]->isIdle()) continue;
        threads_[i]->cancel();
        // Kept here before erase drops the list's reference, so that joinRetired can still join
        // the thread.
        retired_.push_back(threads_[i]);
        threads_.erase(threads_.begin() + static_cast<std::ptrdiff_t>(i));
        YLog(kYThreadWorkerPoolTag, this, kYLogLevelInfo, "removed thread");
        return;
    }
}

void YThreadWorkerPool::joinRetired()
{
    std::vector<YSmartPtr<YThreadWorkerThread>> retired;
    {
        std::lock_guard<YMutexInline> lock(mutex_);
        retired.swap(retired_);
    }
    for (YSmartPtr<YThreadWorkerThread>& thread : retired)
        thread->join();
}
