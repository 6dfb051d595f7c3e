/*
 * Feeds the buffer from scripted sources and watches what comes out. The test thread pushes bytes
 * or queues an end on a source, the buffer's own reader thread takes them into the ring, and the
 * test looks at the other side through freePercent, readFully, waitForBytes and read. Since two
 * threads take part, a state the reader thread brings about is polled for or waited for under a
 * time limit.
 */
#include "ZoduDideruz/Sockets/YStreamingBuffer.h"

#include "ZoduDideruz/Sockets/QueuedTestSource.h"

#include "RizuDuvadudova/YThread.h"
#include "RizuDuvadudova/YTime.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace {

using halvane::test::QueuedTestSource;

// Seconds a wait may last before it counts as failed; waits that succeed end sooner.
constexpr double kBound = 30.0;

// Records the threads it is read on.
class ThreadRecordingSource : public QueuedTestSource {
public:
    std::set<std::string> threads;
    // Notes the calling thread's name first, then reads as usual. The lock covers the insert
    // alone, so this override does not hold it while the base read runs.
    YResult read(void* buffer, uint64_t length, uint64_t* count) override
    {
        {
            std::lock_guard<YMutexInline> lock(mutex_);
            threads.insert(YThread::currentThreadName());
        }
        return QueuedTestSource::read(buffer, length, count);
    }
    // Returns a copy made under the lock, because the reader thread may be inserting at the same
    // time.
    std::set<std::string> seen()
    {
        std::lock_guard<YMutexInline> lock(mutex_);
        return threads;
    }
};

// Polls about once a millisecond. The condition is tested before the clock, so one that already
// holds succeeds at once; after 30 seconds (30,000,000 microseconds) the answer is false.
bool eventually(const std::function<bool()>& done)
{
    const uint64_t start = YMonotonicMicroseconds();
    while (!done()) {
        if (YMonotonicMicroseconds() - start > uint64_t(kBound * 1e6)) return false;
        YThread::sleep(0.001);
    }
    return true;
}

TEST(YStreamingBuffer, ReadsAheadOnItsOwnThread)
{
    auto source = YMake<ThreadRecordingSource>();
    auto buffer = YMake<YStreamingBuffer>(source, 1000);
    source->push(std::string(256, 'x'));
    // The capacity of 1000 becomes a ring of 1024, so 256 buffered bytes leave 768 free, which is
    // 75 percent. Nothing has been read from the buffer yet: the bytes were fetched ahead.
    ASSERT_TRUE(eventually([&] { return buffer->freePercent() == 75.0; }));
    EXPECT_EQ(source->seen(), std::set<std::string>{"YStreamingBuffer"});
    EXPECT_EQ(source->left(), "");

    // A plain stream read sees the bytes in order, whatever the pieces.
    std::string more;
    // Far more than the ring holds, so the reader thread has to wait for room while readFully
    // drains it. The pattern repeats after 23 bytes, which does not divide 1024, so a piece
    // shifted by a whole ring would show.
    for (int i = 0; i < 20000; ++i)
        more += char('a' + i % 23);
    source->push(more);
    std::string all(256 + more.size(), '\0');
    uint64_t count = 0;
    buffer->setTimeout(kBound);
    EXPECT_EQ(buffer->readFully(all.data(), all.size(), &count), 0);
    EXPECT_EQ(all, std::string(256, 'x') + more);
    buffer->stop();
}

TEST(YStreamingBuffer, TheSourcesEndOrFailureEndsTheReads)
{
    struct Case {
        const char* name;
        YResult end;
    };
    for (const Case& c : {Case{"end of stream", kYResultEOF}, Case{"reset", kYResultSocketResetByPeer}}) {
        SCOPED_TRACE(c.name);
        auto source = YMake<QueuedTestSource>();
        auto buffer = YMake<YStreamingBuffer>(source, 64);
        buffer->setTimeout(kBound);
        source->push("last bytes");
        source->end(c.end);
        char bytes[32] = {};
        uint64_t count = 0;
        // Asked for more than will ever come, the read ends instead of waiting for ever.
        const YResult result = buffer->readFully(bytes, sizeof bytes, &count);
        EXPECT_EQ(result, c.end);
        if (c.end == kYResultEOF) {
            EXPECT_EQ(std::string(bytes, count), "last bytes");
        }
        // The ring is empty by now, so both calls answer the stored end at once instead of
        // waiting.
        EXPECT_EQ(buffer->waitForBytes(kBound), c.end);
        EXPECT_EQ(buffer->read(bytes, 1, &count), c.end);
    }
}

TEST(YStreamingBuffer, CancelEndsAWaitingReader)
{
    auto source = YMake<QueuedTestSource>();
    auto buffer = YMake<YStreamingBuffer>(source, 64);
    // Nothing was pushed, so the wait runs its full 20 ms and times out.
    EXPECT_EQ(buffer->waitForBytes(0.02), -102);
    buffer->cancel();
    // The ring is as empty as before, but cancellation is answered in place of a timeout.
    EXPECT_EQ(buffer->waitForBytes(kBound), -3);
    EXPECT_TRUE(source->isCancelled());
}

} // namespace
