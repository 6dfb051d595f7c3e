/*
 * Checks the asynchronous reads and writes of YIOStream over a loopback socket pair. The stream
 * works on the server end, while the tests send, receive and close on the client end with plain
 * socket calls. Completions go to a Recorder that counts them and keeps what they carried. Because
 * the loop runs only when a test pumps it, a test can show that a completion has not come yet as
 * well as that it comes once.
 */
#include "ZoduDideruz/Sockets/YIOStream.h"
#include "ZoduDideruz/Sockets/SocketStreamTestSupport.h"

#include "RizuDuvadudova/YSelectorMethod.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using namespace halvane::test;
using namespace halvane::test::sockets;

class Recorder : public YObject {
public:
    void done(YIOStream*, YData* data, YResult result)
    {
        ++calls;
        last = result;
        hadData = data != nullptr;
        // Copied at once, because the stream reuses the data for its next read.
        if (data) bytes.assign(static_cast<const char*>(data->bytes()), data->length());
    }
    void chunk(YIOStream*, YData* data, YResult)
    {
        chunks.emplace_back(static_cast<const char*>(data->bytes()), data->length());
    }
    void written(YIOStream*, YResult result)
    {
        ++writes;
        writeResult = result;
    }
    int calls = 0, writes = 0;
    // The results start at 1, which no test expects, so a completion that never ran cannot pass
    // for success.
    YResult last = 1, writeResult = 1;
    bool hadData = false;
    std::string bytes;
    std::vector<std::string> chunks;
};

struct Fixture {
    StreamPair pair = loopbackPair();
    YSmartPtr<YRunLoop> loop = YRunLoop::create();
    YSmartPtr<YIOStream> stream = YIOStream::streamWithSocket(loop, pair.server, nullptr);
    YSmartPtr<Recorder> recorder = YMake<Recorder>();

    void send(const std::string& text)
    {
        // A failed ASSERT returns from this helper only; the calling test goes on.
        ASSERT_EQ(::send(pair.client->descriptor(), text.data(), text.size(), 0),
                  static_cast<ssize_t>(text.size()));
    }
    YSmartPtr<YIOStream::ReadCompletion> done()
    {
        return YMakeSelectorMethod(recorder.get(), &Recorder::done);
    }
    YSmartPtr<YIOStream::ReadCompletion> chunk()
    {
        return YMakeSelectorMethod(recorder.get(), &Recorder::chunk);
    }
};

TEST(YIOStream, TenBytesArrivingAsFourAndSixCompleteOnce)
{
    Fixture f;
    f.stream->read(10, f.done(), nullptr);
    EXPECT_EQ(f.loop->sourceCount(), 1);
    f.send("abcd");
    // Four of the ten bytes have come, so six are owed and the completion must still be waiting.
    EXPECT_TRUE(pumpUntil([&] { return f.stream->bytesRemaining() == 6; }, kBound, f.loop));
    EXPECT_EQ(f.recorder->calls, 0);
    f.send("efghij");
    EXPECT_TRUE(pumpUntil([&] { return f.recorder->calls > 0; }, kBound, f.loop));
    // A second completion, if there were one, would show up during this extra pump.
    pumpPending(f.loop);
    EXPECT_EQ(f.recorder->calls, 1);
    EXPECT_EQ(f.recorder->last, 0);
    EXPECT_EQ(f.recorder->bytes, "abcdefghij");
    EXPECT_EQ(f.loop->sourceCount(), 0);
    EXPECT_EQ(f.stream->bytesRead(), 10u);
}

TEST(YIOStream, ChunkHandlerGetsEachPieceAndTheCompletionNoData)
{
    Fixture f;
    f.stream->read(10, f.done(), f.chunk());
    f.send("abcd");
    // Waiting for the first piece before sending the second keeps the two from being read together
    // as one chunk.
    EXPECT_TRUE(pumpUntil([&] { return f.recorder->chunks.size() == 1; }, kBound, f.loop));
    f.send("efghij");
    EXPECT_TRUE(pumpUntil([&] { return f.recorder->calls > 0; }, kBound, f.loop));
    EXPECT_EQ(f.recorder->chunks, (std::vector<std::string>{"abcd", "efghij"}));
    EXPECT_EQ(f.recorder->last, 0);
    EXPECT_FALSE(f.recorder->hadData);
}

TEST(YIOStream, WaitingDataCompletesOnTheNextIterationAndOnlyWhatWasAskedIsTaken)
{
    Fixture f;
    f.send("0123456789rest");
    // The bytes must be there before read is called, so that it takes the path that queues a drain
    // instead of registering the source.
    ASSERT_EQ(f.stream->input()->waitForBytes(kBound), 0);
    f.stream->read(10, f.done(), nullptr);
    EXPECT_EQ(f.recorder->calls, 0); // never inside the call
    pumpPending(f.loop);
    EXPECT_EQ(f.recorder->calls, 1);
    EXPECT_EQ(f.recorder->bytes, "0123456789");
    // Of the 14 bytes sent, the first read took 10 and left "rest" in the socket for this one.
    f.stream->read(4, f.done(), nullptr);
    EXPECT_TRUE(pumpUntil([&] { return f.recorder->calls == 2; }, kBound, f.loop));
    EXPECT_EQ(f.recorder->bytes, "rest");
}

TEST(YIOStream, PeerCloseDuringAReadGivesEOF)
{
    Fixture f;
    f.stream->read(10, f.done(), nullptr);
    f.send("abc");
    f.pair.client->close();
    EXPECT_TRUE(pumpUntil([&] { return f.recorder->calls > 0; }, kBound, f.loop));
    pumpPending(f.loop);
    EXPECT_EQ(f.recorder->calls, 1);
    EXPECT_EQ(f.recorder->last, kYResultEOF);
    // The three bytes that did arrive are not handed over: a failed read passes null instead of
    // partial data.
    EXPECT_FALSE(f.recorder->hadData);
    EXPECT_EQ(f.loop->sourceCount(), 0);
}

TEST(YIOStream, NoCompletionAfterStop)
{
    Fixture f;
    f.stream->read(4, f.done(), nullptr);
    std::string big(4 << 20, 'w');
    // 4 MiB against a send buffer of 16,384 bytes, with nobody reading at the other end, keeps the
    // write unfinished when stop is called.
    f.pair.server->setSendBufferSize(16384);
    EXPECT_EQ(
        f.stream->write(big.data(), big.size(), YMakeSelectorMethod(f.recorder.get(), &Recorder::written)),
        0);
    f.stream->stop();
    EXPECT_EQ(f.loop->sourceCount(), 0);
    // Nobody takes these bytes while the stream is stopped, so they stay in the socket and satisfy
    // the later read.
    f.send("abcd");
    pumpPending(f.loop);
    EXPECT_EQ(f.recorder->calls, 0);
    EXPECT_EQ(f.recorder->writes, 0);
    // A read after stop starts fresh.
    f.stream->read(4, f.done(), nullptr);
    EXPECT_TRUE(pumpUntil([&] { return f.recorder->calls > 0; }, kBound, f.loop));
    EXPECT_EQ(f.recorder->bytes, "abcd");
}

TEST(YIOStream, WriteReportsTheAsyncResult)
{
    Fixture f;
    EXPECT_EQ(f.stream->write("hello", 5, YMakeSelectorMethod(f.recorder.get(), &Recorder::written)), 0);
    EXPECT_TRUE(pumpUntil([&] { return f.recorder->writes > 0; }, kBound, f.loop));
    EXPECT_EQ(f.recorder->writeResult, 0);
    EXPECT_EQ(readRaw(f.pair.client->descriptor(), 5), "hello");
    EXPECT_EQ(f.stream->bytesWritten(), 5u);
    EXPECT_EQ(f.stream->socket().get(), f.pair.server.get());
}

} // namespace
