#include "ZoduDideruz/YUDP/YUDPWakeup.h"

#include <mutex>

const YClassName YUDPWakeup::kClassName = "YUDPWakeup";

void* YUDPWakeup::cast(YClassName name) const
{
    if (name == kClassName) return self();
    return YObject::cast(name);
}

void YUDPWakeup::signal()
{
    bool anyone = false;
    {
        std::lock_guard<YMutexInline> lock(mutex_);
        signalled_ = true;
        ++generation_;
        anyone = waiters_ > 0;
    }
    // Woken after the mutex is free, so that the waiter does not wake only to wait for it; and
    // not at all when no one waits, as a streaming sender signals for every packet.
    if (anyone) condition_.broadcast();
}

void YUDPWakeup::waitLocked(double seconds)
{
    ++waiters_;
    condition_.wait(&mutex_, seconds);
    --waiters_;
}

bool YUDPWakeup::wait(double seconds)
{
    std::lock_guard<YMutexInline> lock(mutex_);
    if (!signalled_ && seconds > 0) waitLocked(seconds);
    const bool woken = signalled_;
    signalled_ = false;
    return woken;
}

uint64_t YUDPWakeup::generation()
{
    std::lock_guard<YMutexInline> lock(mutex_);
    return generation_;
}

bool YUDPWakeup::waitPast(uint64_t seen, double seconds)
{
    std::lock_guard<YMutexInline> lock(mutex_);
    if (generation_ == seen && seconds > 0) waitLocked(seconds);
    return generation_ != seen;
}
