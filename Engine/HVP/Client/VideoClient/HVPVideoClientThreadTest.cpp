// The video client's thread and its waits on their own, with a mutex and a thread body of the
// test's: a go-ahead lets a wait on only when it came after the waiter's mark, the queue reaches
// one thread in order, and every wait ends when the thread ends, is cancelled or the client
// stops. The waits run on threads of their own, each answer awaited with a time-out.

#include "Engine/HVP/Client/VideoClient/HVPVideoClientThread.h"

#include "Engine/HVP/Client/HVPChannelTestSupport.h"
#include "Engine/HVP/Protocol/Video/HVPVideoMessageMake.h"

#include "RizuDuvadudova/YSelectorMethod.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <future>
#include <mutex>
#include <thread>
#include <vector>

namespace {

// A video thread's body: it takes the queued messages in order and notes their types; a start
// video waits for the go-ahead, and an error ends the loop with the message left queued.
class HVPVideoClientThreadTestBody : public YObject {
    Y_DECLARE_CLASS_NAME()
public:
    HVPVideoClientThreadTestBody(YMutexInline* mutex, HVPVideoClientThread* thread)
        : mutex_(mutex), thread_(thread)
    {
    }
    void* cast(YClassName name) const override { return name == kClassName ? self() : YObject::cast(name); }
    void run()
    {
        std::lock_guard<YMutexInline> lock(*mutex_);
        ++runs;
        while (!thread_->isLeaving()) {
            YSmartPtr<HVPVideoMessage> message = thread_->next();
            if (!message) {
                thread_->waitForMessage();
                continue;
            }
            taken.push_back(message->messageType());
            if (message->messageType() == kHVPVideoError) break;
            if (message->messageType() == kHVPVideoStartVideo &&
                !thread_->waitForGoAhead(thread_->goAheadMark()))
                break;
            thread_->handled(message.get());
        }
        thread_->ended();
    }
    // Guarded by the mutex.
    int runs = 0;
    std::vector<int> taken;

private:
    YMutexInline* mutex_;
    HVPVideoClientThread* thread_;
};
const YClassName HVPVideoClientThreadTestBody::kClassName = "HVPVideoClientThreadTestBody";

class HVPVideoClientThreadTest : public ::testing::Test {
protected:
    ~HVPVideoClientThreadTest() override
    {
        YSmartPtr<YThread> started;
        {
            std::lock_guard<YMutexInline> lock(mutex);
            thread.markStopped();
            started = thread.cancel();
        }
        if (started) started->join();
        for (std::thread& waiter : waiters)
            waiter.join();
    }
    // The step on a thread of its own, with the mutex held; its answer.
    std::future<bool> onOtherThread(std::function<bool()> step)
    {
        auto answer = std::make_shared<std::promise<bool>>();
        std::future<bool> result = answer->get_future();
        waiters.emplace_back([this, step, answer] {
            std::lock_guard<YMutexInline> lock(mutex);
            answer->set_value(step());
        });
        return result;
    }
    static bool answers(std::future<bool>& result)
    {
        return result.wait_for(std::chrono::duration<double>(hvp_client_test::kBound)) ==
               std::future_status::ready;
    }
    void push(uint8_t type)
    {
        std::lock_guard<YMutexInline> lock(mutex);
        thread.push(HVPVideoMessageMake(type).get());
    }
    void startBody()
    {
        std::lock_guard<YMutexInline> lock(mutex);
        thread.startOnce(YMakeSelector(body.get(), &HVPVideoClientThreadTestBody::run).get());
    }
    // Until the queue is empty, on a thread of its own; whether it came back.
    bool waitedUntilEmpty()
    {
        std::future<bool> done = onOtherThread([this] {
            thread.waitUntilEmpty();
            return true;
        });
        return answers(done);
    }

    YMutexInline mutex;
    HVPVideoClientThread thread{&mutex};
    YSmartPtr<HVPVideoClientThreadTestBody> body = YMake<HVPVideoClientThreadTestBody>(&mutex, &thread);
    std::vector<std::thread> waiters;
};

} // namespace

// A go-ahead given before the waiter took its mark does not let it on; one given after the mark,
// even before the wait began, does; a stop ends the wait with false.
TEST_F(HVPVideoClientThreadTest, LetsAWaitOnOnlyForAGoAheadAfterItsMark)
{
    {
        std::lock_guard<YMutexInline> lock(mutex);
        thread.goAhead();
    }
    bool given = false;
    std::atomic<bool> marked{false};
    std::future<bool> early = onOtherThread([&] {
        const uint64_t seen = thread.goAheadMark();
        marked = true;
        return thread.waitForGoAhead(seen) && given;
    });
    ASSERT_TRUE(hvp_channel_test::eventually([&] { return marked.load(); }));
    {
        // Taken only once the waiter is in its wait, which releases the mutex.
        std::lock_guard<YMutexInline> lock(mutex);
        given = true;
        thread.goAhead();
    }
    ASSERT_TRUE(answers(early));
    EXPECT_TRUE(early.get());

    std::future<bool> between = onOtherThread([&] {
        const uint64_t seen = thread.goAheadMark();
        thread.goAhead();
        return thread.waitForGoAhead(seen);
    });
    ASSERT_TRUE(answers(between));
    EXPECT_TRUE(between.get());

    marked = false;
    std::future<bool> stopped = onOtherThread([&] {
        marked = true;
        return thread.waitForGoAhead(thread.goAheadMark());
    });
    ASSERT_TRUE(hvp_channel_test::eventually([&] { return marked.load(); }));
    {
        std::lock_guard<YMutexInline> lock(mutex);
        thread.markStopped();
        thread.cancel();
    }
    ASSERT_TRUE(answers(stopped));
    EXPECT_FALSE(stopped.get());
}

// One thread however often it is started, taking the messages in the order they were queued;
// the queue waits end once it is empty, and the thread still runs.
TEST_F(HVPVideoClientThreadTest, HandsTheQueueToOneThreadInOrder)
{
    {
        std::lock_guard<YMutexInline> lock(mutex);
        EXPECT_FALSE(thread.isRunning());
        EXPECT_FALSE(thread.waitForConsumer());
    }
    push(kHVPVideoBeep);
    startBody();
    startBody();
    push(kHVPVideoCursorLocation);
    push(kHVPVideoStateChange);
    ASSERT_TRUE(waitedUntilEmpty());
    std::lock_guard<YMutexInline> lock(mutex);
    EXPECT_EQ(body->runs, 1);
    EXPECT_EQ(body->taken, std::vector<int>({kHVPVideoBeep, kHVPVideoCursorLocation, kHVPVideoStateChange}));
    EXPECT_EQ(thread.next(), nullptr);
    EXPECT_TRUE(thread.isRunning());
}

// A thread that left its loop leaves its message queued, and waiting on it ends at once; a thread
// cancelled while it waits for a go-ahead leaves its loop, and so does a stop.
TEST_F(HVPVideoClientThreadTest, WaitsEndWhenTheThreadEndsIsCancelledOrStops)
{
    startBody();
    push(kHVPVideoBeep);
    push(kHVPVideoError);
    ASSERT_TRUE(waitedUntilEmpty());
    {
        std::lock_guard<YMutexInline> lock(mutex);
        ASSERT_TRUE(thread.next());
        EXPECT_EQ(thread.next()->messageType(), kHVPVideoError);
        EXPECT_FALSE(thread.isRunning());
        EXPECT_FALSE(thread.waitForConsumer());
    }

    for (const bool stop : {false, true}) {
        SCOPED_TRACE(stop ? "stopped" : "cancelled");
        HVPVideoClientThread other(&mutex);
        YSmartPtr<HVPVideoClientThreadTestBody> waiting = YMake<HVPVideoClientThreadTestBody>(&mutex, &other);
        {
            std::lock_guard<YMutexInline> lock(mutex);
            other.push(HVPVideoMessageMake(kHVPVideoStartVideo).get());
            other.startOnce(YMakeSelector(waiting.get(), &HVPVideoClientThreadTestBody::run).get());
        }
        EXPECT_TRUE(hvp_channel_test::eventually([&] {
            std::lock_guard<YMutexInline> lock(mutex);
            return !waiting->taken.empty();
        }));
        YSmartPtr<YThread> started;
        {
            std::lock_guard<YMutexInline> lock(mutex);
            if (stop) other.markStopped();
            started = other.cancel();
        }
        ASSERT_TRUE(started);
        const bool left = hvp_channel_test::eventually([&] {
            std::lock_guard<YMutexInline> lock(mutex);
            return !other.isRunning();
        });
        EXPECT_TRUE(left);
        if (!left) {
            // Ends it in any case, so that the join below cannot hang.
            std::lock_guard<YMutexInline> lock(mutex);
            other.markStopped();
            other.cancel();
        }
        started->join();
        std::lock_guard<YMutexInline> lock(mutex);
        // Never handled: the go-ahead did not come.
        EXPECT_TRUE(other.next());
    }
}
