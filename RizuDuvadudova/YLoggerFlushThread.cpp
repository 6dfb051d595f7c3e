#include "RizuDuvadudova/YLoggerFlushThread.h"

#include "RizuDuvadudova/YClockAdvanceWait.h"

#include <mutex>
#include <unistd.h>
#include <utility>

YLoggerFlushThread::YLoggerFlushThread(std::function<void()> flush) : flush_(std::move(flush)) {}

YLoggerFlushThread::~YLoggerFlushThread()
{
    bool joinable = false;
    {
        std::lock_guard<YMutexInline> guard(mutex_);
        stopping_ = true;
        // A child of fork never had the thread its parent started.
        joinable = owner_ != 0 && owner_ == getpid();
        condition_.broadcast();
    }
    if (joinable) pthread_join(thread_, nullptr);
}

void YLoggerFlushThread::lineHeld()
{
    if (due_.load(std::memory_order_acquire)) return;
    std::lock_guard<YMutexInline> guard(mutex_);
    if (stopping_ || !startIfNeeded()) return;
    due_.store(true, std::memory_order_release);
    condition_.broadcast();
}

bool YLoggerFlushThread::startIfNeeded()
{
    const pid_t self = getpid();
    if (owner_ == self) return true;
    pthread_t thread;
    if (pthread_create(&thread, nullptr, &YLoggerFlushThread::run, this) != 0) return false;
    thread_ = thread;
    owner_ = self;
    return true;
}

void* YLoggerFlushThread::run(void* context)
{
    pthread_setname_np(pthread_self(), "YLogger flush");
    static_cast<YLoggerFlushThread*>(context)->loop();
    return nullptr;
}

void YLoggerFlushThread::loop()
{
    std::unique_lock<YMutexInline> lock(mutex_);
    for (;;) {
        while (!stopping_ && !due_.load(std::memory_order_acquire))
            condition_.wait(&mutex_, -1);
        if (stopping_) return;
        // The line that made the flush due waits at most this long, whatever comes after it.
        if (YClockAdvanceWait::waitOnCondition(condition_, mutex_, kLongestHeldSeconds,
                                               [this] { return stopping_; }))
            return;
        // Cleared before the flush: a line held while it runs makes the next one due.
        due_.store(false, std::memory_order_release);
        lock.unlock();
        flush_();
        lock.lock();
    }
}
