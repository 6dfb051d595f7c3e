#include "ZoduDideruz/Sockets/YSocketInputStream.h"
#include "ZoduDideruz/Sockets/SocketStreamTestSupport.h"
#include "ZoduDideruz/Sockets/YSocketOutputStream.h"

#include "RizuDuvadudova/YSelectorMethod.h"

#include <gtest/gtest.h>

#include <future>
#include <thread>

namespace {

using namespace halvane::test;
using namespace halvane::test::sockets;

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

TEST(YSocketInputStream, ReadWithNothingThereLeavesTheCountAlone)
{
    StreamPair pair = loopbackPair();
    ASSERT_TRUE(pair.server);
    auto stream = YSocketInputStream::streamWithSocket(pair.server);
    char buffer[16];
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
    EXPECT_EQ(stream->readFully(buffer, 4, &count), kYResultEOF);
    EXPECT_EQ(count, 0u);
}

TEST(YSocketInputStream, CancelClosesTheSocketAndLaterWaitsFail)
{
    StreamPair pair = loopbackPair();
    ASSERT_TRUE(pair.server);
    auto stream = YSocketInputStream::streamWithSocket(pair.server);
    stream->setTimeout(30);
    char buffer[8];
    uint64_t count = 0;
    auto reader =
        std::async(std::launch::async, [&] { return stream->readFully(buffer, sizeof buffer, &count); });
    // Half of what the reader wants: once it has those it waits for the rest.
    ASSERT_EQ(::send(pair.client->descriptor(), "half", 4, 0), 4);
    for (int i = 0; i < 1000000 && stream->bytesRead() < 4; ++i)
        std::this_thread::yield();
    ASSERT_EQ(stream->bytesRead(), 4u);
    auto* info = YCastPtr<MStreamSocketInfo>(stream.get());
    ASSERT_TRUE(info && info->socket());
    stream->cancel();
    ASSERT_EQ(reader.wait_for(std::chrono::seconds(10)), std::future_status::ready);
    EXPECT_EQ(reader.get(), kYResultCancelled);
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
    pair.client->close();
    EXPECT_TRUE(pumpUntil([&] { return recorder->calls > 0; }, kBound, loop));
    EXPECT_EQ(recorder->last, 0);
    EXPECT_EQ(std::string(buffer, count), "tail");
    stream->readAsync(loop, buffer, sizeof buffer, &count,
                      YMakeSelectorMethod(recorder.get(), &ReadRecorder::done));
    EXPECT_TRUE(pumpUntil([&] { return recorder->calls > 1; }, kBound, loop));
    EXPECT_EQ(recorder->last, kYResultEOF);
    pumpPending(loop);
    EXPECT_EQ(loop->sourceCount(), 0);
}

} // namespace
