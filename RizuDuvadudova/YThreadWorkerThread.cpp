/*
 * Runs one worker thread that takes units from the shared queue and gives each a turn. body gives
 * up the object's lock only during a step and while it sleeps, and in these gaps the pool can ask
 * isIdle or takeIdleTime. Idle time is measured from idleSince_, which is -1 while a unit runs,
 * and is reported either by takeIdleTime or, when work arrives, through the queue.
 */
#include "RizuDuvadudova/YThreadWorkerThread.h"

#include "RizuDuvadudova/YLog.h"
#include "RizuDuvadudova/YSelectorMethod.h"
#include "RizuDuvadudova/YThreadWorkerQueue.h"

#include <mutex>

namespace {
constexpr const char* kYThreadWorkerThreadTag = "YThreadWorkerThread";
constexpr const char* kThreadName = "YThreadWorker";
constexpr double kIdleSleep = 0.01;
// Steps that ended a turn run again no sooner than this.
constexpr double kTurnGap = 0.01;
// A sleep this much longer than asked means the system held the thread back.
constexpr double kEpicSleep = 0.05;
} // namespace

const YClassName YThreadWorkerThread::kClassName = "YThreadWorkerThread";

YSmartPtr<YThreadWorkerThread> YThreadWorkerThread::startedThread(YThreadWorkerQueue* queue, double now)
{
    YSmartPtr<YThreadWorkerThread> thread = YMake<YThreadWorkerThread>(queue, now);
    if (thread->start() < 0) return nullptr;
    return thread;
}

YThreadWorkerThread::YThreadWorkerThread(YThreadWorkerQueue* queue, double now) : queue_(queue), idleSince_(now) {}

void* YThreadWorkerThread::cast(YClassName name) const
{
    if (name == kClassName) return self();
    return YObject::cast(name);
}

YResult YThreadWorkerThread::start()
{
    // Untracked: the pool, not the class factory, cancels and joins its threads.
    YSmartPtr<YThread> thread = YThread::threadWithTarget(YMakeSelector(this, &YThreadWorkerThread::body), kThreadName);
    if (!thread) return -1;
    {
        std::lock_guard<YMutexInline> lock(mutex_);
        // Stored before the start, because body reads thread_ at once.
        thread_ = thread;
    }
    return thread->start();
}

bool YThreadWorkerThread::isIdle() const
{
    std::lock_guard<YMutexInline> lock(mutex_);
    return !current_;
}

double YThreadWorkerThread::takeIdleTime(double now)
{
    std::lock_guard<YMutexInline> lock(mutex_);
    if (idleSince_ < 0 || now < idleSince_) return 0;
    const double idle = now - idleSince_;
    // Moved up so that the time is counted once: idle since 10.0 and asked at 10.6, this gives
    // 0.6, and work at 10.9 adds the other 0.3 to the queue.
    idleSince_ = now;
    return idle;
}

void YThreadWorkerThread::cancel()
{
    YSmartPtr<YThread> thread;
    {
        std::lock_guard<YMutexInline> lock(mutex_);
        thread = thread_;
    }
    if (thread) thread->cancel();
}

void YThreadWorkerThread::join()
{
    YSmartPtr<YThread> thread;
    {
        std::lock_guard<YMutexInline> lock(mutex_);
        thread = thread_;
    }
    // Joined without the lock, which body needs in order to end; holding it would block both
    // threads for ever.
    if (thread) thread->join();
}

void YThreadWorkerThread::body()
{
    std::unique_lock<YMutexInline> lock(mutex_);
    YSmartPtr<YThread> thread = thread_;
    while (!thread->isCancelled()) {
        const double now = YThreadWorkerNow();
        current_ = queue_->popReady(now);
        if (!current_) {
            waitForWork(now);
            continue;
        }
        if (idleSince_ >= 0) {
            if (now > idleSince_) queue_->addIdleTime(now - idleSince_);
            idleSince_ = -1;
        }
        showName(current_->name());
        runTurn(current_.get());
    }
    current_ = nullptr;
}

void YThreadWorkerThread::waitForWork(double now)
{
    // Set only when an idle spell begins; later waits of the same spell must not move it, or the
    // earlier time would be lost.
    if (idleSince_ < 0) {
        idleSince_ = now;
        showName(kThreadName);
    }
    YSmartPtr<YThread> thread = thread_;
    mutex_.unlock();
    queue_->sleep(kIdleSleep, thread.get());
    mutex_.lock();
    const double slept = YThreadWorkerNow() - now;
    if (slept > kEpicSleep && !thread->isCancelled()) YLog(kYThreadWorkerThreadTag, this, kYLogLevelDebug, "EPIC SLEEP %f", slept);
}

void YThreadWorkerThread::showName(const char* name)
{
    // Units keep constant names, so the same pointer is the same name: no system call per turn.
    if (name == shownName_) return;
    shownName_ = name;
    thread_->setSystemThreadName(name);
}

void YThreadWorkerThread::runTurn(YThreadWorker* unit)
{
    YSmartPtr<YThread> thread = thread_;
    int32_t result = kYThreadWorkerStepAgain;
    while (!thread->isCancelled() && result == kYThreadWorkerStepAgain) {
        // This reference keeps the target alive for the whole step, while the lock is not held.
        YSmartPtr<MThreadWorkerTarget> target = unit->target();
        target->willRunStep();
        mutex_.unlock();
        result = target->runStep();
        mutex_.lock();
        target->didRunStep();
    }
    if (result == kYThreadWorkerStepFinished) unit->markFinished();
    // Set before pushBack, as another thread may take the unit the moment it is queued. A turn
    // that cancellation cuts short goes back unfinished.
    unit->setNotBefore(YThreadWorkerNow() + kTurnGap);
    queue_->pushBack(unit);
}
