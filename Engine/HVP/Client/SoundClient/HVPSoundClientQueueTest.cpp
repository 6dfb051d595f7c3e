// The sound client's queue and its thread's wake-up on their own, with a waiter thread of the
// test's: a sample's resume ends a pause and wakes the waiter, a bare wake-up (the client stopping)
// wakes it but leaves the pause, and while playing the wait ends on its own after the poll.

#include "Engine/HVP/Client/SoundClient/HVPSoundClientQueue.h"

#include "ZoduDideruz/Media/YMediaSample.h"
#include "ZoduDideruz/Media/YMediaType.h"

#include "RizuDuvadudova/YMutexInline.h"

#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <mutex>
#include <thread>

namespace {

YSmartPtr<YMediaSample> HVPSoundClientQueueSample(double time)
{
    const uint8_t bytes[4] = {};
    return YMediaSample::sampleWithBytes(YMediaType::pcmType(2, 48000, 16).get(), bytes, sizeof bytes, 0,
                                         nullptr, time);
}

} // namespace

TEST(HVPSoundClientQueue, SamplesComeOutInOrderAndClearEmptiesTheQueue)
{
    HVPSoundClientQueue queue;
    EXPECT_EQ(queue.takeFirst(), nullptr);
    EXPECT_EQ(queue.duration(), 0.0);
    for (double time : {1.0, 1.02, 1.04})
        queue.add(HVPSoundClientQueueSample(time).get());
    EXPECT_EQ(queue.count(), 3u);
    EXPECT_NEAR(queue.duration(), 0.06, 1e-9);
    EXPECT_EQ(queue.takeFirst()->time(), 1.0);
    EXPECT_EQ(queue.takeFirst()->time(), 1.02);
    queue.clear();
    EXPECT_EQ(queue.count(), 0u);
    EXPECT_EQ(queue.takeFirst(), nullptr);
}

TEST(HVPSoundClientQueue, WhilePlayingTheWaitEndsAfterThePoll)
{
    HVPSoundClientQueue queue;
    YMutexInline mutex;
    std::lock_guard<YMutexInline> lock(mutex);
    EXPECT_FALSE(queue.isPaused());
    queue.wait(&mutex, 0.01); // nobody wakes it: a hang here is the fault
}

TEST(HVPSoundClientQueue, APausedWaiterWakesOnResumeOrWakeUpAndOnlyResumeEndsThePause)
{
    struct Case {
        const char* name;
        void (HVPSoundClientQueue::*wake)();
        bool pausedAfter;
    };
    const Case cases[] = {
        {"resume", &HVPSoundClientQueue::resume, false},
        {"wakeUp", &HVPSoundClientQueue::wakeUp, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        HVPSoundClientQueue queue;
        YMutexInline mutex;
        bool waiting = false;
        queue.pause();
        std::future<void> waiter = std::async(std::launch::async, [&] {
            std::lock_guard<YMutexInline> lock(mutex);
            waiting = true;
            // Paused, the poll does not count; a long one keeps a wrong time-out from passing for a wake.
            queue.wait(&mutex, 60.0);
        });
        // Once the waiter has set the flag and the mutex is free again, it is inside its wait.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        for (;;) {
            std::lock_guard<YMutexInline> lock(mutex);
            if (waiting || std::chrono::steady_clock::now() > deadline) break;
            std::this_thread::yield();
        }
        {
            std::lock_guard<YMutexInline> lock(mutex);
            ASSERT_TRUE(waiting);
            (queue.*c.wake)();
            EXPECT_EQ(queue.isPaused(), c.pausedAfter);
        }
        const bool woke = waiter.wait_for(std::chrono::seconds(10)) == std::future_status::ready;
        EXPECT_TRUE(woke);
        if (!woke) {
            std::lock_guard<YMutexInline> lock(mutex);
            queue.resume(); // let the waiter go so that the test ends
        }
    }
}
