/*
 * Exercises pooled buffers from take to last release: a returned buffer keeps its storage, the
 * latest one returned is handed out first, and the pool stays alive while a buffer is out. Two
 * more cases count allocations during steady use and pass buffers between threads. The steady-use
 * case resets the shared allocation counter before it installs the hook and reads it after the
 * hook is gone.
 */
#include "ZoduDideruz/Media/YMediaSampleBufferPool.h"

#include "ZoduDideruz/Media/YMediaSampleBufferPooled.h"

#include "RizuDuvadudova/YMemory.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>
#include <vector>

namespace {

std::atomic<int64_t> allocations{0};
void countAllocation(size_t) { allocations.fetch_add(1, std::memory_order_relaxed); }

} // namespace

TEST(YMediaSampleBufferPool, RecycledBufferComesBackWithItsCapacity)
{
    YSmartPtr<YMediaSampleBufferPool> pool = YMake<YMediaSampleBufferPool>();
    YSmartPtr<YMediaSampleBufferPooled> buffer = pool->takeBuffer();
    ASSERT_TRUE(buffer);
    EXPECT_EQ(buffer->retainCount(), 1);
    EXPECT_EQ(buffer->pool(), pool.get());
    ASSERT_EQ(buffer->setLength(1000), 0);
    const uint64_t capacity = buffer->capacity();
    // 1000 bytes round up to the next power of two, 1024.
    EXPECT_EQ(capacity, 1024u);
    YMediaSampleBufferPooled* first = buffer.get();
    buffer = nullptr; // the last release recycles
    EXPECT_EQ(pool->freeCount(), 1u);

    YSmartPtr<YMediaSampleBufferPooled> again = pool->takeBuffer();
    EXPECT_EQ(again.get(), first);
    EXPECT_EQ(again->length(), 0u);
    EXPECT_EQ(again->capacity(), capacity);
    EXPECT_EQ(pool->freeCount(), 0u);
    // Shrinking never gives memory back either.
    again->setLength(10);
    EXPECT_EQ(again->capacity(), capacity);
}

TEST(YMediaSampleBufferPool, LastInFirstOut)
{
    YSmartPtr<YMediaSampleBufferPool> pool = YMake<YMediaSampleBufferPool>();
    YSmartPtr<YMediaSampleBufferPooled> a = pool->takeBuffer(), b = pool->takeBuffer();
    YMediaSampleBufferPooled* first = a.get();
    YMediaSampleBufferPooled* second = b.get();
    EXPECT_NE(first, second);
    a->recycle();
    // recycle() already gave up the one reference a held, so the smart pointer must let go without
    // releasing a second time.
    a.detach();
    b = nullptr;
    EXPECT_EQ(pool->takeBuffer().get(), second);
}

TEST(YMediaSampleBufferPool, ThePoolLivesWhileABufferIsOut)
{
    YSmartPtr<YMediaSampleBufferPool> pool = YMake<YMediaSampleBufferPool>();
    YMediaSampleBufferPool* raw = pool.get();
    YSmartPtr<YMediaSampleBufferPooled> buffer = pool->takeBuffer();
    YSmartPtr<YMediaSampleBufferPooled> waiting = pool->takeBuffer();
    waiting = nullptr; // waits in the pool
    // One reference is the variable's and one belongs to the buffer still out; the waiting buffer
    // gave its own back on return.
    EXPECT_EQ(raw->retainCount(), 2);
    pool = nullptr;
    EXPECT_EQ(buffer->pool(), raw);
    EXPECT_EQ(raw->retainCount(), 1);
    buffer->appendBytes("frame", 5);
    // Its return ends the pool, which deletes both buffers (AddressSanitizer sees any leak).
    buffer = nullptr;
}

TEST(YMediaSampleBufferPool, SteadyTakeFillReleaseAllocatesNothing)
{
    YSmartPtr<YMediaSampleBufferPool> pool = YMake<YMediaSampleBufferPool>();
    std::vector<uint8_t> frame(3000, 7);
    auto cycle = [&] {
        YSmartPtr<YMediaSampleBufferPooled> a = pool->takeBuffer();
        // Locals are destroyed in reverse order, so b goes back first and a last. Last in, first
        // out then gives a the buffer already grown for 3000 bytes and b the small one; swapped
        // roles would make the small one grow again.
        YSmartPtr<YMediaSampleBufferPooled> b = pool->takeBuffer();
        a->setBytes(frame.data(), frame.size());
        b->appendBytes(frame.data(), 100);
        b->appendZeros(50);
    };
    cycle(); // warms up: two buffers and their storage
    allocations = 0;
    YSetAllocationHook(countAllocation);
    for (int i = 0; i < 1000; ++i) cycle();
    // The hook comes off before the checks, so nothing they allocate is counted.
    YSetAllocationHook(nullptr);
    EXPECT_EQ(allocations.load(), 0);
    EXPECT_EQ(pool->freeCount(), 2u);
}

TEST(YMediaSampleBufferPool, ThreadsTakeAndReturn)
{
    // Decoder threads take and fill buffers; consumer threads release them.
    YSmartPtr<YMediaSampleBufferPool> pool = YMake<YMediaSampleBufferPool>();
    constexpr int kPairs = 2, kRounds = 2000;
    std::mutex mutex;
    std::condition_variable ready;
    std::deque<YSmartPtr<YMediaSampleBufferPooled>> queue;
    std::vector<std::thread> threads;
    for (int t = 0; t < kPairs; ++t) {
        threads.emplace_back([&, t] {
            for (int round = 0; round < kRounds; ++round) {
                YSmartPtr<YMediaSampleBufferPooled> buffer = pool->takeBuffer();
                buffer->setLength(uint64_t(64 + round % 200));
                buffer->mutableBytes()[0] = uint8_t(t);
                std::lock_guard<std::mutex> lock(mutex);
                queue.push_back(std::move(buffer));
                ready.notify_one();
            }
        });
        threads.emplace_back([&] {
            for (int round = 0; round < kRounds; ++round) {
                // Declared outside the locked block, so the release at the end of the round
                // returns the buffer to the pool without holding the queue's mutex.
                YSmartPtr<YMediaSampleBufferPooled> buffer;
                {
                    std::unique_lock<std::mutex> lock(mutex);
                    // The predicate covers a notification sent before the wait as well as a
                    // spurious wakeup; the time limit turns a lost buffer into a failure instead
                    // of a hang.
                    ASSERT_TRUE(ready.wait_for(lock, std::chrono::seconds(30), [&] { return !queue.empty(); }));
                    buffer = std::move(queue.front());
                    queue.pop_front();
                }
                EXPECT_GE(buffer->length(), 64u);
            }
        });
    }
    for (std::thread& thread : threads) thread.join();
    EXPECT_TRUE(queue.empty());
    // How many buffers were made depends on scheduling, but each one is back, so the one reference
    // left on the pool is the variable's.
    EXPECT_GE(pool->freeCount(), 1u);
    EXPECT_EQ(pool->retainCount(), 1);
}
