/*
 * Checks the handler's contract with real threads: a call runs on the thread that reports the
 * frame, and clearing does not return while a call is running. The second test parks the handler
 * on a condition variable, so the overlap is forced and not left to timing.
 */
#include "Engine/ViewerScene/Layers/HVGLRendererFrames.h"

#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>

namespace {

TEST(HVGLRendererFrames, ACompletedFrameReachesTheHandlerOnTheCallersThread)
{
    HVGLRendererFrames frames;
    EXPECT_FALSE(frames.frameCompleted());
    std::thread::id heardOn;
    int heard = 0;
    frames.setFrameCompletedHandler([&] {
        heardOn = std::this_thread::get_id();
        ++heard;
    });
    // Joining before the checks makes the plain variables written by the handler readable here.
    std::thread session([&] { EXPECT_TRUE(frames.frameCompleted()); });
    session.join();
    EXPECT_EQ(heard, 1);
    EXPECT_NE(heardOn, std::this_thread::get_id());
    frames.setFrameCompletedHandler(nullptr);
    EXPECT_FALSE(frames.frameCompleted());
    EXPECT_EQ(heard, 1);
}

// A view that clears the handler may go away at once: no call of the old handler runs after.
TEST(HVGLRendererFrames, ClearingTheHandlerWaitsForACallUnderWay)
{
    HVGLRendererFrames frames;
    std::mutex mutex;
    std::condition_variable changed;
    bool entered = false, release = false;
    std::atomic<bool> running{false};
    frames.setFrameCompletedHandler([&] {
        running = true;
        std::unique_lock<std::mutex> lock(mutex);
        entered = true;
        changed.notify_all();
        changed.wait(lock, [&] { return release; });
        running = false;
    });
    std::thread session([&] { frames.frameCompleted(); });
    {
        std::unique_lock<std::mutex> lock(mutex);
        // Waits until the handler is surely inside its call, so the clearing below meets a call
        // under way.
        ASSERT_TRUE(changed.wait_for(lock, std::chrono::seconds(10), [&] { return entered; }));
    }
    std::atomic<bool> cleared{false};
    std::thread view([&] {
        frames.setFrameCompletedHandler(nullptr);
        cleared = true;
        // Checked right after clearing returns: the old call must have reached its last line by
        // then.
        EXPECT_FALSE(running);
    });
    {
        std::lock_guard<std::mutex> lock(mutex);
        // Holds however the threads are scheduled, since the handler can't finish before release
        // is set.
        EXPECT_FALSE(cleared);
        release = true;
    }
    changed.notify_all();
    view.join();
    session.join();
    EXPECT_TRUE(cleared);
}

} // namespace
