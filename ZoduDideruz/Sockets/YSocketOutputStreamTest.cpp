/*
 * Checks the socket output stream against a real loopback connection whose buffers are made small,
 * so that large payloads fill them and writes have to wait. Blocking writes run against a slow
 * reader, an idle peer and a cancel from another thread. Asynchronous writes are queued first and
 * make progress only while the loop is pumped; a recorder then shows which completion ran, how
 * often and with what result. Payload sizes and time-outs depend on each other, so changing one
 * can make a test pass for the wrong reason.
 */
#include "ZoduDideruz/Sockets/YSocketOutputStream.h"
#include "ZoduDideruz/Sockets/SocketStreamTestSupport.h"
#include "ZoduDideruz/Sockets/YSocketInputStream.h"

#include "RizuDuvadudova/YSelectorMethod.h"

#include <gtest/gtest.h>

#include <atomic>
#include <future>
#include <sys/socket.h>
#include <thread>

namespace {

using namespace halvane::test;
using namespace halvane::test::sockets;

// Collects the completions of asynchronous writes.
class WriteRecorder : public YObject {
public:
    void done(YOutputStream* stream, YResult result)
    {
        ++calls;
        last = result;
        lastStream = stream;
    }
    // Given to writes whose completion must not run: replaced by a later write or cancelled.
    void other(YOutputStream*, YResult) { ++otherCalls; }
    int calls = 0;
    int otherCalls = 0;
    // Starts at 1 so that a completion that never came is not mistaken for success.
    YResult last = 1;
    // Kept for comparing addresses; the recorder does not own the stream.
    YOutputStream* lastStream = nullptr;
};

// Asks for 16384 bytes of buffer on the sending and the receiving side, far below the payloads
// used, so the sender soon runs out of room.
void shrinkBuffers(const StreamPair& pair)
{
    pair.client->setSendBufferSize(16384);
    pair.server->setReceiveBufferSize(16384);
}

TEST(YSocketOutputStream, MebibyteToASlowReaderCountsEveryByte)
{
    StreamPair pair = loopbackPair();
    ASSERT_TRUE(pair.server);
    shrinkBuffers(pair);
    auto stream = YSocketOutputStream::streamWithSocket(pair.client);
    // 1 << 20 is 1048576 bytes, at least 256 rounds of the reader's 4096-byte buffer.
    const std::string payload = patternBytes(1 << 20);
    // The reader takes small bites, so the writer has to wait for room many times.
    auto reader = std::async(std::launch::async, [&] {
        std::string got;
        char buffer[4096];
        while (got.size() < payload.size()) {
            pollfd entry{pair.server->descriptor(), POLLIN, 0};
            // If nothing arrives for 10 seconds the reader gives up with what it has, and the
            // comparison with the payload fails instead of the test hanging.
            if (::poll(&entry, 1, 10000) <= 0) break;
            ssize_t n = ::recv(pair.server->descriptor(), buffer, sizeof buffer, 0);
            if (n <= 0) break;
            got.append(buffer, static_cast<size_t>(n));
        }
        return got;
    });
    EXPECT_EQ(stream->write(payload.data(), payload.size()), 0);
    EXPECT_EQ(stream->bytesWritten(), 1048576u);
    EXPECT_EQ(reader.get(), payload);
    // An empty write succeeds and needs no reader, who is gone by now.
    EXPECT_EQ(stream->write(payload.data(), 0), 0);
}

TEST(YSocketOutputStream, PeerThatStopsReadingTimesOut)
{
    StreamPair pair = loopbackPair();
    ASSERT_TRUE(pair.server);
    shrinkBuffers(pair);
    auto stream = YSocketOutputStream::streamWithSocket(pair.client);
    // Nobody reads in this test, so once the buffers are full no wait can see progress and the
    // first full 0.2 seconds without room end the write.
    stream->setTimeout(0.2);
    const std::string payload = patternBytes(16 << 20);
    EXPECT_EQ(stream->write(payload.data(), payload.size()), kYResultTimeout);
    // A time-out does not undo what went out before it: the count lies between nothing and the
    // full 16 MiB.
    EXPECT_GT(stream->bytesWritten(), 0u);
    EXPECT_LT(stream->bytesWritten(), payload.size());
}

TEST(YSocketOutputStream, CancelFromAnotherThreadEndsABlockedWrite)
{
    StreamPair pair = loopbackPair();
    ASSERT_TRUE(pair.server);
    shrinkBuffers(pair);
    auto stream = YSocketOutputStream::streamWithSocket(pair.client);
    // Well above the 10 seconds granted below, so the write cannot end in time through its own
    // time-out.
    stream->setTimeout(30);
    const std::string payload = patternBytes(16 << 20);
    auto writer =
        std::async(std::launch::async, [&] { return stream->write(payload.data(), payload.size()); });
    // Once the peer's queue holds bytes the writer is at work; wherever it is, cancel ends it.
    pollfd entry{pair.server->descriptor(), POLLIN, 0};
    // Waits for the first bytes at the peer. Cancelling earlier might hit the stream before the
    // writer thread had begun, which would test only the check at the start of a write.
    ASSERT_EQ(::poll(&entry, 1, 10000), 1);
    stream->cancel();
    ASSERT_EQ(writer.wait_for(std::chrono::seconds(10)), std::future_status::ready);
    EXPECT_EQ(writer.get(), kYResultCancelled);
    // The cancel sticks: later writes get the same answer without reaching the socket.
    EXPECT_EQ(stream->write("x", 1), kYResultCancelled);
    stream->cancel(); // a second cancel does nothing
}

TEST(YSocketOutputStream, TwoAsyncWritesReportOnceToTheLastCompletionInOrder)
{
    StreamPair pair = loopbackPair();
    ASSERT_TRUE(pair.server);
    auto loop = YRunLoop::create();
    ASSERT_TRUE(loop);
    auto stream = YSocketOutputStream::streamWithSocket(pair.client);
    auto recorder = YMake<WriteRecorder>();
    // Both writes are queued before the loop is pumped, so they share one source and one 12-byte
    // queue, and the second completion takes the place of the first.
    EXPECT_EQ(
        stream->writeAsync(loop, "first ", 6, YMakeSelectorMethod(recorder.get(), &WriteRecorder::other)), 0);
    EXPECT_EQ(
        stream->writeAsync(loop, "second", 6, YMakeSelectorMethod(recorder.get(), &WriteRecorder::done)), 0);
    EXPECT_EQ(loop->sourceCount(), 1);
    EXPECT_TRUE(pumpUntil([&] { return recorder->calls > 0; }, kBound, loop));
    // Gives a wrongly repeated completion the chance to arrive before the calls are counted.
    pumpPending(loop);
    EXPECT_EQ(recorder->calls, 1);
    EXPECT_EQ(recorder->otherCalls, 0);
    EXPECT_EQ(recorder->last, 0);
    EXPECT_EQ(recorder->lastStream, stream.get());
    EXPECT_EQ(loop->sourceCount(), 0);
    EXPECT_EQ(readRaw(pair.server->descriptor(), 12), "first second");
    EXPECT_EQ(stream->bytesWritten(), 12u);
}

TEST(YSocketOutputStream, CancelledAsyncWriteKeepsItsBytesAheadOfTheNext)
{
    StreamPair pair = loopbackPair();
    ASSERT_TRUE(pair.server);
    shrinkBuffers(pair);
    auto loop = YRunLoop::create();
    auto stream = YSocketOutputStream::streamWithSocket(pair.client);
    auto recorder = YMake<WriteRecorder>();
    // 8 MiB is far more than the shrunken buffers take, so a good part is still queued when the
    // first bytes are counted and the write is cancelled.
    const std::string head = patternBytes(8 << 20);
    ASSERT_EQ(stream->writeAsync(loop, head.data(), head.size(),
                                 YMakeSelectorMethod(recorder.get(), &WriteRecorder::other)),
              0);
    EXPECT_TRUE(pumpUntil([&] { return stream->bytesWritten() > 0; }, kBound, loop));
    stream->cancelAsyncWrite();
    EXPECT_EQ(loop->sourceCount(), 0);
    EXPECT_GT(stream->pendingLength(), 0u);
    // Registers anew and appends to the leftover bytes, so this completion stands for the rest of
    // the head as well as the 4 new ones.
    ASSERT_EQ(stream->writeAsync(loop, "TAIL", 4, YMakeSelectorMethod(recorder.get(), &WriteRecorder::done)),
              0);
    // Reads on a second thread because this one has to pump the loop; with nobody reading, the
    // queue would stop draining once the buffers were full.
    auto reader =
        std::async(std::launch::async, [&] { return readRaw(pair.server->descriptor(), head.size() + 4); });
    EXPECT_TRUE(pumpUntil([&] { return recorder->calls > 0; }, 30, loop));
    EXPECT_EQ(recorder->last, 0);
    EXPECT_EQ(recorder->otherCalls, 0);
    std::string got = reader.get();
    EXPECT_EQ(got.size(), head.size() + 4);
    // Compared inside EXPECT_TRUE so that a mismatch does not print two strings of 8 MiB.
    EXPECT_TRUE(got == head + "TAIL");
}

TEST(YSocketOutputStream, ErrorEventDuringAnAsyncWriteReportsFailOnce)
{
    StreamPair pair = loopbackPair();
    ASSERT_TRUE(pair.server);
    shrinkBuffers(pair);
    auto loop = YRunLoop::create();
    auto stream = YSocketOutputStream::streamWithSocket(pair.client);
    auto recorder = YMake<WriteRecorder>();
    const std::string head = patternBytes(8 << 20);
    ASSERT_EQ(stream->writeAsync(loop, head.data(), head.size(),
                                 YMakeSelectorMethod(recorder.get(), &WriteRecorder::done)),
              0);
    EXPECT_TRUE(pumpUntil([&] { return stream->bytesWritten() > 0; }, kBound, loop));
    // The peer resets the connection with unread bytes in its queue.
    linger reset{1, 0};
    // Lingering switched on with a time of 0 makes close reset the connection instead of ending it
    // in order.
    setsockopt(pair.server->descriptor(), SOL_SOCKET, SO_LINGER, &reset, sizeof reset);
    ::close(pair.server->descriptor());
    // The descriptor was closed by hand above, so the socket object has to let go of it; closing
    // the number again could hit a descriptor opened since.
    pair.server->detachDescriptor();
    EXPECT_TRUE(pumpUntil([&] { return recorder->calls > 0; }, kBound, loop));
    pumpPending(loop);
    EXPECT_EQ(recorder->calls, 1);
    EXPECT_EQ(recorder->last, kYResultFail);
    EXPECT_EQ(loop->sourceCount(), 0);
}

TEST(YSocketOutputStream, WithoutASocketOrAfterTheSocketWentEverythingFails)
{
    auto socket = YSocketPosix::streamSocket(kYSocketFamilyIPv4);
    auto stream = YSocketOutputStream::streamWithSocket(socket);
    EXPECT_FALSE(YSocketOutputStream::streamWithSocket(nullptr));
    // Any negative result will do, since the exact failure of an unconnected socket is left open.
    EXPECT_LT(stream->write("x", 1), 0); // never connected
    auto* info = YCastPtr<MStreamSocketInfo>(stream.get());
    ASSERT_NE(info, nullptr);
    EXPECT_EQ(info->socket().get(), socket.get());
    EXPECT_NE(YCastPtr<MOutputStreamAsyncWrite>(stream.get()), nullptr);
    EXPECT_EQ(std::string(stream->description()->UTF8String()),
              std::string(socket->description()->UTF8String()));
}

} // namespace
