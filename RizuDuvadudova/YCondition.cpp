#include "RizuDuvadudova/YCondition.h"

#include "RizuDuvadudova/YMutex.h"

#include <cerrno>
#include <cmath>
#include <ctime>

const YClassName YCondition::kClassName = "YCondition";

YConditionInline::YConditionInline()
{
    YCondition::initializeNative(&condition_);
}
YConditionInline::~YConditionInline()
{
    pthread_cond_destroy(&condition_);
}

int32_t YConditionInline::wait(YMutexInline* mutex, double seconds)
{
    return YCondition::waitSeconds(&condition_, mutex->nativeMutex(), seconds);
}

void YCondition::initializeNative(pthread_cond_t* condition)
{
    pthread_condattr_t attributes;
    pthread_condattr_init(&attributes);
    pthread_condattr_setclock(&attributes, CLOCK_MONOTONIC);
    pthread_cond_init(condition, &attributes);
    pthread_condattr_destroy(&attributes);
}

YSmartPtr<YCondition> YCondition::condition()
{
    return YMake<YCondition>();
}

void* YCondition::cast(YClassName name) const
{
    if (name == kClassName) return self();
    return YObject::cast(name);
}

namespace {

// Far enough ahead to mean "never" without overflowing time_t arithmetic.
constexpr double kLongestTimedWait = 100.0 * 365 * 24 * 3600;

timespec deadlineAfter(double seconds)
{
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    if (!(seconds > 0)) return now; // zero, and NaN, time out at once
    if (seconds > kLongestTimedWait) seconds = kLongestTimedWait;
    double whole = std::floor(seconds);
    long nanoseconds = now.tv_nsec + static_cast<long>((seconds - whole) * 1e9);
    timespec deadline{};
    deadline.tv_sec = now.tv_sec + static_cast<time_t>(whole) + nanoseconds / 1000000000L;
    deadline.tv_nsec = nanoseconds % 1000000000L;
    return deadline;
}

} // namespace

int32_t YCondition::waitSeconds(pthread_cond_t* condition, pthread_mutex_t* mutex, double seconds)
{
    if (seconds < 0) return pthread_cond_wait(condition, mutex) == 0 ? 0 : -1;
    timespec deadline = deadlineAfter(seconds);
    int error = pthread_cond_timedwait(condition, mutex, &deadline);
    if (error == 0) return 0;
    return error == ETIMEDOUT ? -2 : -1;
}

int32_t YCondition::waitWithMutex(YMutex* mutex, double seconds)
{
    return waitWithMutex(mutex->inlineMutex(), seconds);
}

int32_t YCondition::waitWithMutex(YMutexInline* mutex, double seconds)
{
    return waitSeconds(nativeCondition(), mutex->nativeMutex(), seconds);
}

int32_t YCondition::waitWithMutex(pthread_mutex_t* mutex, double seconds)
{
    return waitSeconds(nativeCondition(), mutex, seconds);
}
