// Uncontended locking and monotonic clock reads against the bare system calls they wrap.
//   YMutexInline lock + unlock           target: <= 1.1x a recursive pthread_mutex
//   YMonotonicMicroseconds (the seam)    target: <= 1.2x clock_gettime(CLOCK_MONOTONIC)

#include "RizuDuvadudova/YMutexInline.h"
#include "RizuDuvadudova/YTime.h"

#include <benchmark/benchmark.h>

#include <pthread.h>
#include <time.h>

// Times each wrapper in a loop beside the bare call it is measured against, so dividing the two
// times gives the wrapper's overhead. Mutex setup stays outside the timed loops, and one thread
// runs them, so no lock ever waits.
static void BM_YMutexInlineLockUnlock(benchmark::State& state)
{
    YMutexInline mutex;
    for (auto _ : state) {
        mutex.lock();
        // Acts as a compiler barrier: memory counts as touched while the lock is held, so the
        // empty critical section keeps its shape.
        benchmark::ClobberMemory();
        mutex.unlock();
    }
}
BENCHMARK(BM_YMutexInlineLockUnlock);

static void BM_RecursivePthreadMutexLockUnlock(benchmark::State& state)
{
    pthread_mutexattr_t attributes;
    pthread_mutexattr_init(&attributes);
    pthread_mutexattr_settype(&attributes, PTHREAD_MUTEX_RECURSIVE);
    pthread_mutex_t mutex;
    pthread_mutex_init(&mutex, &attributes);
    // An initialized mutex no longer depends on its attributes object.
    pthread_mutexattr_destroy(&attributes);
    for (auto _ : state) {
        pthread_mutex_lock(&mutex);
        benchmark::ClobberMemory();
        pthread_mutex_unlock(&mutex);
    }
    pthread_mutex_destroy(&mutex);
}
BENCHMARK(BM_RecursivePthreadMutexLockUnlock);

static void BM_YMonotonicMicroseconds(benchmark::State& state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(YMonotonicMicroseconds());
}
BENCHMARK(BM_YMonotonicMicroseconds);

static void BM_ClockGettimeMonotonic(benchmark::State& state)
{
    for (auto _ : state) {
        timespec now;
        clock_gettime(CLOCK_MONOTONIC, &now);
        // Whole microseconds, truncated: 2 s and 5,999 ns give 2,000,005. Widening before the
        // multiplication avoids overflow with a 32-bit time_t.
        benchmark::DoNotOptimize(static_cast<uint64_t>(now.tv_sec) * 1000000u + now.tv_nsec / 1000);
    }
}
BENCHMARK(BM_ClockGettimeMonotonic);
