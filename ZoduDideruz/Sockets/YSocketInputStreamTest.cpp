/*
 * Drives a socket input stream over one end of a connected loopback pair, while the other end
 * sends raw bytes or closes. The tests read in three ways: a single read that does not wait, a
 * blocking full read on a second thread, and asynchronous reads that finish only while the run
 * loop is pumped. Small helper classes record completions and wrap streams in layers. The order of
 * send, close and pump decides what each read may report, so those steps cannot be swapped freely.
 */
#include "ZoduDideruz/Sockets/YSocketInputStream.h"
#include "ZoduDideruz/Sockets/SocketStreamTestSupport.h"
#include "ZoduDideruz/Sockets/YSocketOutputStream.h"

#include "RizuDuvadudova/MSubstreamInfo.h"
#include "RizuDuvadudova/YSelectorMethod.h"

#include <gtest/gtest.h>

#include <future>
#include <thread>

namespace {

using namespace halvane::test;
using namespace halvane::test::sockets;

// Target for read completions. The last result starts at 1, so a completion that never ran cannot
// pass for the expected 0.
class ReadRecorder : public YObject {
public:
    void done(YResult result)
    {
        ++calls;
        last = result;
    }
    int calls = 0;
    YResult last = 1;
};

// A stream layered on another one, as a cipher is; with `named` false it does not say which.
class Layer : public YInputStream, public MSubstreamInfo {
    Y_IMPLEMENTS_INTERFACES()
public:
    Layer(YInputStream* inner, bool named) : inner_(inner), named_(named) {}
    // The base class is asked first, and the substream interface is added only for a named layer.
    // The static_cast matters: with two bases, the interface part may sit at another address than
    // the object itself.
    void* cast(YClassName name) const override
    {
        if (void* found = YInputStream::cast(name)) return found;
        if (named_ && name == MSubstreamInfo::kClassName)
            return const_cast<MSubstreamInfo*>(static_cast<const MSubstreamInfo*>(this));
        return nullptr;
    }
    YResult waitForBytes(double seconds) override { return inner_->waitForBytes(seconds); }
    YResult read(void* buffer, uint64_t length, uint64_t* count) override { return inner_->read(buffer, length, count); }
    YSmartPtr<YStream> substream() const override { return inner_; }
    YSmartPtr<YInputStream> inner_;
    bool named_;
};

TEST(YSocketInputStream, FoundUnderAStackOfStreamsThatNameTheirInnerOne)
{
    StreamPair pair = loopbackPair();
    ASSERT_TRUE(pair.server);
    auto socketStream = YSocketInputStream::streamWithSocket(pair.server);
    EXPECT_EQ(YSocketInputStream::fromStreamChain(socketStream).get(), socketStream.get());
    // The walk has to go through two layers here, so following one substream and stopping would
    // fail.
    auto twice = YMake<Layer>(YMake<Layer>(socketStream, true), true);
    EXPECT_EQ(YSocketInputStream::fromStreamChain(twice).get(), socketStream.get());
    // A layer that does not name what is under it ends the walk, and so does a bottom that is no
    // socket stream.
    EXPECT_FALSE(YSocketInputStream::fromStreamChain(YMake<Layer>(YMake<Layer>(socketStream, false), true)));
    EXPECT_FALSE(YSocketInputStream::fromStreamChain(YMake<Layer>(nullptr, true)));
    EXPECT_FALSE(YSocketInputStream::fromStreamChain(nullptr));
}

TEST(YSocketInputStream, ReadWithNothingThereLeavesTheCountAlone)
{
    StreamPair pair = loopbackPair();
    ASSERT_TRUE(pair.server);
    auto stream = YSocketInputStream::streamWithSocket(pair.server);
    char buffer[16];
    // 77 is a marker: a read that finds nothing must leave it untouched, where a stream that
    // zeroes the count first would fail the next check.
    uint64_t count = 77;
    EXPECT_EQ(stream->read(buffer, sizeof buffer, &count), kYResultSocketEmpty);
    EXPECT_EQ(count, 77u);
    EXPECT_EQ(stream->waitForBytes(0.0), kYResultSocketEmpty);
    ASSERT_EQ(::send(pair.client->descriptor(), "abc", 3, 0), 3);
    EXPECT_EQ(stream->waitForBytes(kBound), 0);
    EXPECT_EQ(stream->read(buffer, sizeof buffer, &count), 0);
    EXPECT_EQ(count, 3u);
    EXPECT_EQ(stream->bytesRead(), 3u);
    pair.client->close();
    // The three bytes are already consumed and the peer is closed, so the full read of 4 meets the
    // end at once and overwrites the count of 3 with 0.
    EXPECT_EQ(stream->readFully(buffer, 4, &count), kYResultEOF);
    EXPECT_EQ(count, 0u);
}

TEST(YSocketInputStream, CancelClosesTheSocketAndLaterWaitsFail)
{
    StreamPair pair = loopbackPair();
    ASSERT_TRUE(pair.server);
    auto stream = YSocketInputStream::streamWithSocket(pair.server);
    // Longer than the 10 seconds allowed for the reader below, so a reader that ends in time was
    // ended by the cancel and not by its time-out.
    stream->setTimeout(30);
    char buffer[8];
    uint64_t count = 0;
    auto reader =
        std::async(std::launch::async, [&] { return stream->readFully(buffer, sizeof buffer, &count); });
    // Half of what the reader wants: once it has those it waits for the rest.
    ASSERT_EQ(::send(pair.client->descriptor(), "half", 4, 0), 4);
    // The loop is bounded so that a reader that makes no progress fails the assertion after it
    // instead of spinning for good.
    for (int i = 0; i < 1000000 && stream->bytesRead() < 4; ++i)
        std::this_thread::yield();
    ASSERT_EQ(stream->bytesRead(), 4u);
    auto* info = YCastPtr<MStreamSocketInfo>(stream.get());
    ASSERT_TRUE(info && info->socket());
    stream->cancel();
    ASSERT_EQ(reader.wait_for(std::chrono::seconds(10)), std::future_status::ready);
    EXPECT_EQ(reader.get(), kYResultCancelled);
    // The read that was blocked reports the cancel, but calls made afterwards get the plain
    // failure, as the stream no longer has a socket to ask.
    EXPECT_EQ(stream->waitForBytes(0.0), kYResultFail);
    EXPECT_EQ(stream->read(buffer, 1, &count), kYResultFail);
    EXPECT_FALSE(stream->runLoopSource());
    EXPECT_FALSE(info->socket());
    // The peer sees the close as the end of the connection.
    EXPECT_EQ(readRaw(pair.client->descriptor(), 1), "");
}

// Bytes followed at once by the peer's close all arrive before the end is reported.
TEST(YSocketInputStream, AsyncReadsGetTheLastBytesBeforeTheEnd)
{
    StreamPair pair = loopbackPair();
    ASSERT_TRUE(pair.server);
    auto loop = YRunLoop::create();
    auto stream = YSocketInputStream::streamWithSocket(pair.server);
    auto recorder = YMake<ReadRecorder>();
    char buffer[64] = {};
    uint64_t count = 0;
    stream->readAsync(loop, buffer, sizeof buffer, &count,
                      YMakeSelectorMethod(recorder.get(), &ReadRecorder::done));
    EXPECT_EQ(loop->sourceCount(), 1);
    ASSERT_EQ(::send(pair.client->descriptor(), "tail", 4, 0), 4);
    // The close comes before the loop is first pumped, so the bytes and the end can both be
    // waiting when the read is served.
    pair.client->close();
    EXPECT_TRUE(pumpUntil([&] { return recorder->calls > 0; }, kBound, loop));
    // Four bytes complete a read that offered room for 64: an asynchronous read does not wait to
    // fill its buffer.
    EXPECT_EQ(recorder->last, 0);
    EXPECT_EQ(std::string(buffer, count), "tail");
    stream->readAsync(loop, buffer, sizeof buffer, &count,
                      YMakeSelectorMethod(recorder.get(), &ReadRecorder::done));
    EXPECT_TRUE(pumpUntil([&] { return recorder->calls > 1; }, kBound, loop));
    EXPECT_EQ(recorder->last, kYResultEOF);
    // Pumps once more before counting, so that a source left behind after the end would show.
    pumpPending(loop);
    EXPECT_EQ(loop->sourceCount(), 0);
}

} // namespace
