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
    std::lock_guard<YMutexInline> lock(mutex_);
    signalled_ = true;
    ++generation_;
    condition_.broadcast();
}

bool YUDPWakeup::wait(double seconds)
{
    std::lock_guard<YMutexInline> lock(mutex_);
    if (!signalled_ && seconds > 0) condition_.wait(&mutex_, seconds);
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
    if (generation_ == seen && seconds > 0) condition_.wait(&mutex_, seconds);
    return generation_ != seen;
}
