/*
 * Exercises condition waits with an unlimited, a short, a long and an enormous timeout, then
 * checks recursive locking. The waking tests share one pattern: a second thread sets a flag and
 * broadcasts under the mutex, while the test thread waits in a loop on that flag. Results are 0
 * for a wake-up and -2 for a time-out.
 */
#include "RizuDuvadudova/YCondition.h"
#include "RizuDuvadudova/YMutex.h"

#include <gtest/gtest.h>

#include <chrono>
#include <mutex>
#include <thread>

#include <sys/time.h>

namespace {

using Clock = std::chrono::steady_clock;

} // namespace

TEST(YCondition, UnlimitedWaitEndsWithBroadcast)
{
    auto condition = YCondition::condition();
    auto mutex = YMutex::mutex();
    bool ready = false;
    std::thread waker([&] {
        std::lock_guard<YMutexInline> guard(*mutex->inlineMutex());
        ready = true;
        condition->broadcast();
    });
    int32_t result = 0;
    {
        std::lock_guard<YMutexInline> guard(*mutex->inlineMutex());
        // The flag is tested before the first wait, so a broadcast sent before this thread gets
        // the mutex is not lost. The loop also absorbs wake-ups that come without the flag.
        while (!ready && result == 0)
            result = condition->waitWithMutex(mutex.get(), -1);
    }
    waker.join();
    EXPECT_EQ(result, 0);
    EXPECT_TRUE(ready);
}

TEST(YCondition, TimedWaitTimesOutOnTheMonotonicClock)
{
    YConditionInline condition;
    YMutexInline mutex;
    std::lock_guard<YMutexInline> guard(mutex);
    auto start = Clock::now();
    // Half a millisecond must still count as a timed wait; the loose 200 ms bound allows for a
    // slow machine.
    EXPECT_EQ(condition.wait(&mutex, 0.0005), -2);
    EXPECT_LT(Clock::now() - start, std::chrono::milliseconds(200));
    start = Clock::now();
    EXPECT_EQ(YCondition::waitSeconds(condition.nativeCondition(), mutex.nativeMutex(), 0.05), -2);
    EXPECT_GE(Clock::now() - start, std::chrono::milliseconds(50));
    // Zero times out, unlike -1, which waits without limit.
    EXPECT_EQ(condition.wait(&mutex, 0), -2);
}

TEST(YCondition, TimedWaitReturnsZeroWhenWoken)
{
    auto condition = YCondition::condition();
    YMutexInline mutex;
    bool ready = false;
    std::thread waker([&] {
        std::lock_guard<YMutexInline> guard(mutex);
        ready = true;
        condition->broadcast();
    });
    int32_t result = 0;
    {
        std::lock_guard<YMutexInline> guard(mutex);
        // The 30 seconds only bound a failing run; a broadcast ends the wait sooner.
        while (!ready && result == 0)
            result = condition->waitWithMutex(&mutex, 30);
    }
    waker.join();
    EXPECT_EQ(result, 0);
}

TEST(YCondition, HugeTimeoutsDoNotOverflowTheDeadline)
{
    YConditionInline condition;
    YMutexInline mutex;
    bool ready = false;
    std::thread waker([&] {
        std::lock_guard<YMutexInline> guard(mutex);
        ready = true;
        condition.broadcast();
    });
    int32_t result = 0;
    {
        std::lock_guard<YMutexInline> guard(mutex);
        while (!ready && result == 0)
            result = condition.wait(&mutex, 1e300);
    }
    waker.join();
    EXPECT_EQ(result, 0); // an overflowed deadline would time out at once
}

TEST(YCondition, MutexIsRecursive)
{
    YMutexInline mutex;
    mutex.lock();
    // A second lock by the owning thread succeeds only on a recursive mutex, and each lock needs
    // its own unlock.
    EXPECT_TRUE(mutex.try_lock());
    mutex.unlock();
    mutex.unlock();
    auto shared = YMutex::mutex();
    EXPECT_EQ(shared->cast(YMutex::kClassName), shared.get());
    EXPECT_EQ(shared->cast(YCondition::kClassName), nullptr);
}
