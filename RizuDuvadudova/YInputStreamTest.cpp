// The input stream base: reading an exact count (end, time-out by the monotonic clock, cancel
// from another thread, a source that succeeds without bytes), poll answers, reading to the end,
// and asynchronous reads over a real pipe that complete once on the run loop's thread.

#include "RizuDuvadudova/YInputStream.h"
#include "RizuDuvadudova/Platform/Linux/YFileHandlePosix.h"
#include "RizuDuvadudova/YData.h"
#include "RizuDuvadudova/YDataInputStream.h"
#include "RizuDuvadudova/YFileInputStream.h"
#include "RizuDuvadudova/YMutableData.h"
#include "RizuDuvadudova/YResult.h"
#include "Tests/Support/FakeClock.h"
#include "Tests/Support/RunLoopPump.h"

#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <unistd.h>

namespace {

// A stream played from a script: each read takes the next answer; the wait answers `waitResult`
// at once, or, when `blockingWait` is set, blocks until the test releases it (then -102).
class ScriptedStream : public YInputStream {
public:
    // One scripted answer. Bytes that do not fit into one read are spread over several, each with
    // the same result.
    struct Answer {
        YResult result;
        std::string bytes;
    };
    std::deque<Answer> script;
    // The answer once the script has run out. Set to success, it makes a stream that reports no
    // error and gives no bytes for ever.
    YResult whenEmpty = kYResultSocketEmpty;
    YResult waitResult = kYResultOK;
    bool blockingWait = false;
    // Runs on the reading thread before the wait answers, so a test can move the clock as if the
    // wait had taken that long.
    std::function<void()> onWait;
    // Atomic because tests watch it from their own thread while a reader thread is inside the
    // stream.
    std::atomic<int> reads{0};

    YResult read(void* buffer, uint64_t length, uint64_t* count) override
    {
        ++reads;
        if (script.empty()) {
            if (count) *count = 0;
            return whenEmpty;
        }
        Answer& next = script.front();
        const uint64_t n = std::min<uint64_t>(length, next.bytes.size());
        std::memcpy(buffer, next.bytes.data(), n);
        if (count) *count = n;
        const YResult result = next.result;
        // An answer leaves the script only when its bytes are used up; one without bytes goes at
        // once. With readAll's step of 2048, 3000 bytes are served as 2048 and then 952.
        next.bytes.erase(0, n);
        if (next.bytes.empty()) script.pop_front();
        return result;
    }

    YResult waitForBytes(double) override
    {
        if (onWait) onWait();
        if (!blockingWait) return waitResult;
        std::unique_lock<std::mutex> lock(gate);
        // Counts the waits ever begun and does not go down again, so awaitWaiting(2) means that
        // the reader has come back for a second wait.
        ++waiting;
        changed.notify_all();
        // Releases are counted, not just signalled: one given before the wait begins is kept, and
        // each lets exactly one wait go.
        changed.wait(lock, [&] { return released > 0; });
        --released;
        return kYResultSocketEmpty;
    }

    // Test side of the blocking wait.
    void awaitWaiting(int count)
    {
        std::unique_lock<std::mutex> lock(gate);
        // The five seconds are real time and only bound a broken run, so that it fails instead of
        // hanging.
        ASSERT_TRUE(changed.wait_for(lock, std::chrono::seconds(5), [&] { return waiting >= count; }));
    }
    void releaseWait()
    {
        std::lock_guard<std::mutex> lock(gate);
        ++released;
        changed.notify_all();
    }

private:
    std::mutex gate;
    std::condition_variable changed;
    int waiting = 0;
    int released = 0;
};

TEST(YInputStreamTest, ReadFullyCollectsPiecesAndStopsAtTheEnd)
{
    YSmartPtr<ScriptedStream> stream = YMake<ScriptedStream>();
    uint64_t count = 99;
    // A length of zero skips the read loop, so the null buffer is not touched, yet the count is
    // still written over the 99.
    EXPECT_EQ(stream->readFully(nullptr, 0, &count), 0);
    EXPECT_EQ(count, 0u);
    EXPECT_EQ(stream->reads.load(), 0);

    // The -102 in the middle leads to a wait, which answers "readable", and the loop reads on: 3 +
    // 7 bytes, then the end with 10 of the 20 wanted.
    stream->script = {{0, "abc"}, {kYResultSocketEmpty, ""}, {0, "defghij"}, {kYResultEOF, ""}};
    char buffer[20] = {};
    EXPECT_EQ(stream->readFully(buffer, 20, &count), kYResultEOF);
    EXPECT_EQ(count, 10u);
    EXPECT_STREQ(buffer, "abcdefghij");

    // Another failure ends it with that failure and the count so far.
    stream->script = {{0, "xy"}, {kYResultSocketResetByPeer, ""}};
    EXPECT_EQ(stream->readFully(buffer, 20, &count), kYResultSocketResetByPeer);
    EXPECT_EQ(count, 2u);
    // A failing wait does too.
    stream->script.clear();
    // The empty script gives -102, which sends readFully into the wait; the wait's own code then
    // becomes the result.
    stream->waitResult = kYResultFileIOError;
    EXPECT_EQ(stream->readFully(buffer, 20, &count), kYResultFileIOError);
}

TEST(YInputStreamTest, ReadFullyTimesOutByTheMonotonicClock)
{
    halvane::test::FakeClock clock;
    YSmartPtr<ScriptedStream> stream = YMake<ScriptedStream>();
    stream->blockingWait = true;
    stream->setTimeout(5);
    YResult result = 1;
    uint64_t count = 0;
    std::thread reader([&] {
        char buffer[4];
        result = stream->readFully(buffer, 4, &count);
    });
    // The reader must have noted its start time before the clock moves. An advance made earlier
    // would not count towards the time-out.
    stream->awaitWaiting(1);
    clock.advanceSeconds(4.9);
    stream->releaseWait(); // a wait without bytes, the time not yet over: it waits again
    stream->awaitWaiting(2);
    // Now 5.1 seconds have passed since the start, more than the 5 allowed, so the next return
    // from the wait ends the read.
    clock.advanceSeconds(0.2);
    stream->releaseWait();
    // `result` and `count` are plain variables; the join makes the reader's writes visible here.
    reader.join();
    EXPECT_EQ(result, kYResultTimeout);
    EXPECT_EQ(count, 0u);
}

// The time-out is the longest wait without bytes, not a bound on the whole read: a large read
// over a slow link that keeps coming goes on.
TEST(YInputStreamTest, ReadFullyTimesOutOnlyAfterTheTimeOutWithoutBytes)
{
    halvane::test::FakeClock clock;
    // With gaps of 3 seconds the read takes 9 in all and still succeeds, as each byte restarts the
    // time. With 6, the first wait after "a" is already too long, which leaves a count of 1.
    for (double gap : {3.0, 6.0}) {
        SCOPED_TRACE(gap);
        YSmartPtr<ScriptedStream> stream = YMake<ScriptedStream>();
        stream->setTimeout(5);
        stream->script = {{0, "a"}, {kYResultSocketEmpty, ""}, {0, "b"}, {kYResultSocketEmpty, ""},
                          {0, "c"}, {kYResultSocketEmpty, ""}, {0, "d"}};
        // The wait has to answer -102, since the clock is not checked after a first "readable".
        stream->waitResult = kYResultSocketEmpty;
        stream->onWait = [&] { clock.advanceSeconds(gap); };
        char buffer[4];
        uint64_t count = 0;
        const YResult result = stream->readFully(buffer, 4, &count);
        EXPECT_EQ(result, gap < 5 ? kYResultOK : kYResultTimeout);
        EXPECT_EQ(count, gap < 5 ? 4u : 1u);
    }
}

TEST(YInputStreamTest, CancelFromAnotherThreadEndsAWaitingRead)
{
    YSmartPtr<ScriptedStream> stream = YMake<ScriptedStream>();
    stream->blockingWait = true;
    YResult result = 1;
    uint64_t count = 77;
    std::thread reader([&] {
        char buffer[4];
        result = stream->readFully(buffer, 4, &count);
    });
    stream->awaitWaiting(1);
    // cancel takes the stream's mutex, so it gets through here only because readFully lets go of
    // it while waiting.
    stream->cancel();
    // The scripted wait knows nothing of cancel. It has to be released before the reader can look
    // at the flag.
    stream->releaseWait();
    reader.join();
    EXPECT_EQ(result, kYResultCancelled);
    EXPECT_EQ(count, 77u); // not written
    EXPECT_TRUE(stream->isCancelled());
}

// A source that answers success with no bytes for ever is not spun on, and still times out.
TEST(YInputStreamTest, SuccessWithoutBytesWaitsInsteadOfSpinning)
{
    halvane::test::FakeClock clock;
    YSmartPtr<ScriptedStream> stream = YMake<ScriptedStream>();
    stream->whenEmpty = kYResultOK;
    stream->setTimeout(5);
    std::atomic<YResult> result{1};
    std::thread reader([&] {
        char buffer[4];
        result = stream->readFully(buffer, 4, nullptr);
    });
    // By the fourth read the start time is taken and the pauses have begun: the second read is the
    // free retry, the later ones each follow a pause.
    while (stream->reads.load() < 4)
        std::this_thread::yield();
    clock.advanceSeconds(6);
    reader.join();
    EXPECT_EQ(result.load(), kYResultTimeout);
    // A loose bound: pauses that grow to 50 ms keep the number small, whereas a loop without them
    // would pass 100 almost at once.
    EXPECT_LT(stream->reads.load(), 100);

    YSmartPtr<ScriptedStream> silent = YMake<ScriptedStream>();
    silent->whenEmpty = kYResultOK;
    silent->setTimeout(5);
    std::atomic<bool> done{false};
    std::thread all([&] {
        EXPECT_EQ(silent->readAll(), nullptr);
        done = true;
    });
    // readAll has its own loop and its own progress time, so the same is checked there. It pauses
    // after the first empty read already, without a free retry.
    while (silent->reads.load() < 4)
        std::this_thread::yield();
    clock.advanceSeconds(6);
    all.join();
    EXPECT_TRUE(done.load());
}

TEST(YInputStreamTest, PollAnswersByTheZeroWait)
{
    YSmartPtr<ScriptedStream> stream = YMake<ScriptedStream>();
    // Pairs what a zero wait returns with what poll must answer for it.
    const struct {
        YResult wait;
        int32_t answer;
    } cases[] = {{0, 1}, {kYResultSocketEmpty, 0}, {kYResultEOF, 8}, {kYResultFileIOError, 4}};
    for (const auto& c : cases) {
        stream->waitResult = c.wait;
        EXPECT_EQ(stream->poll(kYRunLoopEventRead), c.answer) << c.wait;
    }
    stream->waitResult = 0;
    // The wait would answer "readable" here, so the error comes from the missing read bit alone.
    EXPECT_EQ(stream->poll(0), kYRunLoopEventError);
    EXPECT_EQ(stream->poll(kYRunLoopEventWrite), kYRunLoopEventError);
    EXPECT_NE(stream->cast(MRunLoopSourcePoll::kClassName), nullptr);
    EXPECT_NE(stream->cast(MRunLoopSource::kClassName), nullptr);
    EXPECT_NE(stream->cast(MInputStreamAsyncRead::kClassName), nullptr);
    // YInputStream::cast does not know this name or the next; both are answered by YStream::cast,
    // which it asks along the way.
    EXPECT_NE(stream->cast(MCancellable::kClassName), nullptr);
    EXPECT_NE(stream->cast(YStream::kClassName), nullptr);
}

TEST(YInputStreamTest, ReadAllAndDataWithContentsOfStream)
{
    // 5000 is no multiple of readAll's 2048-byte step, so the last step is a partial one. The
    // 26-letter pattern does not line up with the step either, and a misplaced piece would show.
    std::string text(5000, 'q');
    for (size_t i = 0; i < text.size(); ++i)
        text[i] = static_cast<char>('a' + i % 26);
    YSmartPtr<YDataInputStream> stream = YDataInputStream::inputStreamWithBytes(text.data(), text.size());
    YSmartPtr<YMutableData> all = stream->readAll();
    ASSERT_NE(all, nullptr);
    EXPECT_EQ(std::string(static_cast<const char*>(all->bytes()), all->length()), text);

    YSmartPtr<YDataInputStream> again = YDataInputStream::inputStreamWithBytes(text.data(), text.size());
    YSmartPtr<YData> data = YData::dataWithContentsOfStream(again);
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(std::string(static_cast<const char*>(data->bytes()), data->length()), text);

    // A stream that is at its end from the start gives empty data, not null; null is kept for
    // failures.
    YSmartPtr<YDataInputStream> empty = YDataInputStream::inputStreamWithBytes(nullptr, 0);
    data = YData::dataWithContentsOfStream(empty);
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(data->length(), 0u);

    // A failure part-way discards what was read.
    YSmartPtr<ScriptedStream> failing = YMake<ScriptedStream>();
    failing->script = {{0, std::string(3000, 'z')}, {kYResultSocketResetByPeer, ""}};
    EXPECT_EQ(YData::dataWithContentsOfStream(failing), nullptr);
    // Reading uses the script up, so it is filled again for the second call.
    failing->script = {{0, std::string(3000, 'z')}, {kYResultSocketResetByPeer, ""}};
    EXPECT_EQ(failing->readAll(), nullptr);
}

// The receiver of completions: counts them and notes the thread.
class Completions : public YObject {
public:
    void done(YResult result)
    {
        results.push_back(result);
        thread = std::this_thread::get_id();
    }
    // Keeps each result instead of the last one, so a completion that ran twice shows as a second
    // entry.
    std::vector<YResult> results;
    std::thread::id thread;
};

// Owns both ends of a pipe. A descriptor of -1 marks an end that is closed or handed on, which
// lets closeWriter run again in the destructor.
struct Pipe {
    int fds[2] = {-1, -1};
    Pipe() { EXPECT_EQ(pipe(fds), 0); }
    ~Pipe()
    {
        closeWriter();
        if (fds[0] >= 0) close(fds[0]);
    }
    void put(const std::string& bytes)
    {
        ASSERT_EQ(write(fds[1], bytes.data(), bytes.size()), (ssize_t)bytes.size());
    }
    void closeWriter()
    {
        if (fds[1] >= 0) close(fds[1]);
        fds[1] = -1;
    }
    YSmartPtr<YFileInputStream> readerStream()
    {
        YSmartPtr<YFileHandlePosix> handle = YFileHandlePosix::fileHandleWithFileDescriptor(fds[0], true);
        // The stream's handle has the descriptor now; forgetting it here keeps the destructor from
        // closing it a second time.
        fds[0] = -1;
        return YFileInputStream::inputStreamWithFileHandle(handle);
    }
};

TEST(YInputStreamTest, ReadFullyAsyncCompletesOnceAfterEveryPiece)
{
    YSmartPtr<YRunLoop> loop = YRunLoop::create();
    ASSERT_NE(loop, nullptr);
    Pipe pipe;
    YSmartPtr<YFileInputStream> stream = pipe.readerStream();
    YSmartPtr<Completions> completions = YMake<Completions>();
    char buffer[100] = {};
    stream->readFullyAsync(loop, buffer, 100, YMakeSelectorMethod(completions.get(), &Completions::done));
    std::string sent;
    // The pieces add up to the 100 bytes asked for. They are filled with A, B, C and D (0, 30, 60
    // and 90 divided by 30), so a piece stored at the wrong offset would be seen.
    for (int piece : {30, 30, 30, 10}) {
        const std::string bytes(static_cast<size_t>(piece), static_cast<char>('A' + sent.size() / 30));
        pipe.put(bytes);
        sent += bytes;
        // The next piece is sent only after this one has been read, so the pieces cannot merge and
        // the chain has to start a new read for each.
        ASSERT_TRUE(halvane::test::pumpUntil([&] { return stream->bytesRead() == sent.size(); }, 5.0, loop));
    }
    ASSERT_TRUE(halvane::test::pumpUntil([&] { return !completions->results.empty(); }, 5.0, loop));
    // Gives a wrongly repeated completion the chance to run before the results are compared.
    halvane::test::pumpPending(loop);
    EXPECT_EQ(completions->results, std::vector<YResult>{0});
    EXPECT_EQ(completions->thread, std::this_thread::get_id());
    EXPECT_EQ(std::string(buffer, 100), sent);
    EXPECT_EQ(loop->sourceCount(), 0);
}

TEST(YInputStreamTest, AsyncReadsEndWithTheStreamAndNeverAfterCancel)
{
    YSmartPtr<YRunLoop> loop = YRunLoop::create();
    ASSERT_NE(loop, nullptr);
    {
        Pipe pipe;
        YSmartPtr<YFileInputStream> stream = pipe.readerStream();
        YSmartPtr<Completions> completions = YMake<Completions>();
        char buffer[100];
        // Only 50 of the 100 bytes will come. The piece read first must not complete the request;
        // the end does, once.
        stream->readFullyAsync(loop, buffer, 100, YMakeSelectorMethod(completions.get(), &Completions::done));
        pipe.put(std::string(50, 'x'));
        pipe.closeWriter();
        ASSERT_TRUE(halvane::test::pumpUntil([&] { return !completions->results.empty(); }, 5.0, loop));
        halvane::test::pumpPending(loop);
        EXPECT_EQ(completions->results, std::vector<YResult>{kYResultEOF});
    }
    {
        Pipe pipe;
        YSmartPtr<YFileInputStream> stream = pipe.readerStream();
        YSmartPtr<Completions> completions = YMake<Completions>();
        char buffer[10];
        uint64_t count = 0;
        stream->readAsync(loop, buffer, 10, &count,
                          YMakeSelectorMethod(completions.get(), &Completions::done));
        halvane::test::pumpPending(loop);
        stream->cancelAsyncRead();
        // Cancelling takes the source out of the loop at once, without waiting for another event.
        EXPECT_EQ(loop->sourceCount(), 0);
        pipe.put("late");
        // Nothing may come: the bytes stay unread and no completion runs.
        EXPECT_FALSE(halvane::test::pumpUntil([&] { return !completions->results.empty(); }, 0.2, loop));
        // Shows that the read itself did not happen, not just that its completion stayed away.
        EXPECT_EQ(stream->bytesRead(), 0u);
    }
    {
        // A stream with bytes at hand posts the read: the count is stored and the result is 0.
        YSmartPtr<YDataInputStream> stream = YDataInputStream::inputStreamWithBytes("hello", 5);
        YSmartPtr<Completions> completions = YMake<Completions>();
        char buffer[10];
        uint64_t count = 0;
        stream->readAsync(loop, buffer, 10, &count,
                          YMakeSelectorMethod(completions.get(), &Completions::done));
        EXPECT_TRUE(completions->results.empty()); // never in line
        ASSERT_TRUE(halvane::test::pumpUntil([&] { return !completions->results.empty(); }, 5.0, loop));
        EXPECT_EQ(completions->results, std::vector<YResult>{0});
        // readAsync is content with what is there, 5 bytes of 10; only readFullyAsync goes on
        // until the length is reached.
        EXPECT_EQ(count, 5u);
    }
}

TEST(YInputStreamTest, BytesSentJustBeforeAHangUpAreReadFirst)
{
    YSmartPtr<YRunLoop> loop = YRunLoop::create();
    ASSERT_NE(loop, nullptr);
    Pipe pipe;
    YSmartPtr<YFileInputStream> stream = pipe.readerStream();
    YSmartPtr<Completions> completions = YMake<Completions>();
    char buffer[10] = {};
    uint64_t count = 0;
    stream->readAsync(loop, buffer, 10, &count, YMakeSelectorMethod(completions.get(), &Completions::done));
    // The pipe is still empty, so the read is now waiting on the watched source and the coming
    // events must pass through onSourceEvent.
    halvane::test::pumpPending(loop);
    // Both arrive before the loop looks again: the descriptor is readable and hung up at once.
    pipe.put("hello");
    pipe.closeWriter();
    ASSERT_TRUE(halvane::test::pumpUntil([&] { return !completions->results.empty(); }, 5.0, loop));
    // The read event is handled before the hang-up, so the result is success with 5 bytes; a
    // further read would be the one to meet the end.
    EXPECT_EQ(completions->results, std::vector<YResult>{0});
    EXPECT_EQ(count, 5u);
    EXPECT_EQ(std::string(buffer, 5), "hello");
}

// Started from another thread, the completion still runs on the loop's thread.
TEST(YInputStreamTest, ReadAsyncFromAnotherThreadCompletesOnTheLoopsThread)
{
    YSmartPtr<YRunLoop> loop = YRunLoop::create();
    ASSERT_NE(loop, nullptr);
    Pipe pipe;
    YSmartPtr<YFileInputStream> stream = pipe.readerStream();
    YSmartPtr<Completions> completions = YMake<Completions>();
    char buffer[8];
    uint64_t count = 0;
    std::thread starter([&] {
        stream->readAsync(loop, buffer, 8, &count,
                          YMakeSelectorMethod(completions.get(), &Completions::done));
    });
    // Nothing is in the pipe until the starter is done, so its readAsync finds no bytes and has to
    // register the source from that other thread.
    starter.join();
    pipe.put("abc");
    ASSERT_TRUE(halvane::test::pumpUntil([&] { return !completions->results.empty(); }, 5.0, loop));
    EXPECT_EQ(completions->results, std::vector<YResult>{0});
    EXPECT_EQ(count, 3u);
    // This thread pumps the loop, so the completion must have run here and not on the starter.
    EXPECT_EQ(completions->thread, std::this_thread::get_id());
}

} // namespace
