#include "RizuDuvadudova/YTime.h"

#include <atomic>
#include <cmath>
#include <cstddef>
#include <mutex>

#include <sys/time.h>
#include <time.h>

namespace {

std::atomic<YMonotonicClockSource> gClockSource{nullptr};

struct Observer {
    YMonotonicClockObserver function;
    void* context;
};
constexpr size_t kMaximumObservers = 64;
std::mutex gObserverMutex;
Observer gObservers[kMaximumObservers];
size_t gObserverCount = 0;

uint64_t systemMonotonicNanoseconds()
{
    timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<uint64_t>(now.tv_sec) * 1000000000u + static_cast<uint64_t>(now.tv_nsec);
}

} // namespace

uint64_t YMonotonicNanoseconds()
{
    YMonotonicClockSource source = gClockSource.load(std::memory_order_acquire);
    return source ? source() : systemMonotonicNanoseconds();
}

uint64_t YMonotonicMicroseconds()
{
    return YMonotonicNanoseconds() / 1000u;
}

int64_t YCurrentTimeMicroseconds()
{
    timeval now;
    gettimeofday(&now, nullptr);
    return static_cast<int64_t>(now.tv_sec) * 1000000 + now.tv_usec;
}

double YCurrentTime()
{
    timeval now;
    gettimeofday(&now, nullptr);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_usec) / 1e6;
}

double YCurrentTimeSinceReferenceDate()
{
    return YCurrentTime() - kYReferenceDateOffset;
}

int64_t YCurrentTimeMicrosecondsSinceReferenceDate()
{
    return YCurrentTimeMicroseconds() - static_cast<int64_t>(kYReferenceDateOffset) * 1000000;
}

int64_t YTimeIntervalToMicroseconds(double seconds)
{
    double microseconds = seconds * 1e6;
    if (std::isnan(microseconds)) return 0;
    if (microseconds >= 9.2e18) return INT64_MAX;
    if (microseconds <= -9.2e18) return INT64_MIN;
    return std::llrint(microseconds);
}

void YSetMonotonicClockSource(YMonotonicClockSource source)
{
    gClockSource.store(source, std::memory_order_release);
    YMonotonicClockDidAdvance();
}

bool YMonotonicClockIsReplaced()
{
    return gClockSource.load(std::memory_order_acquire) != nullptr;
}

bool YAddMonotonicClockObserver(YMonotonicClockObserver observer, void* context)
{
    std::lock_guard<std::mutex> guard(gObserverMutex);
    if (gObserverCount == kMaximumObservers) return false;
    gObservers[gObserverCount++] = {observer, context};
    return true;
}

void YRemoveMonotonicClockObserver(YMonotonicClockObserver observer, void* context)
{
    std::lock_guard<std::mutex> guard(gObserverMutex);
    for (size_t i = 0; i < gObserverCount; ++i) {
        if (gObservers[i].function == observer && gObservers[i].context == context) {
            for (size_t j = i + 1; j < gObserverCount; ++j)
                gObservers[j - 1] = gObservers[j];
            --gObserverCount;
            return;
        }
    }
}

void YMonotonicClockDidAdvance()
{
    // The wake functions only signal descriptors or conditions; the list lock keeps an observer
    // from being removed (and its context destroyed) while it is being called.
    std::lock_guard<std::mutex> guard(gObserverMutex);
    for (size_t i = 0; i < gObserverCount; ++i)
        gObservers[i].function(gObservers[i].context);
}
