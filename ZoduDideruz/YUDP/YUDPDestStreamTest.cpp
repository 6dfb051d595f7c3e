/*
 * Exercises the stream and its wake-ups, mostly on one thread, using wait(0) as a probe that tells
 * whether a signal is pending and uses it up. Byte counts are chosen right around the limit to pin
 * down when a write is allowed and when writers are woken. Two tests add a second thread: one
 * drains the stream during a flush, the other signals a waiter.
 */
#include "ZoduDideruz/YUDP/YUDPDestStream.h"

#include "ZoduDideruz/YUDP/YUDPWakeup.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

namespace {

TEST(YUDPDestStream, WritesGrowPastTheLimitWhichOnlyCanWriteApplies)
{
    auto sender = YMake<YUDPWakeup>();
    auto writers = YMake<YUDPWakeup>();
    auto stream = YMake<YUDPDestStream>(sender, writers, 3, 131072);
    EXPECT_EQ(stream->channel(), 3u);
    EXPECT_EQ(stream->canWrite(), 0);
    // One byte short of the limit, so canWrite still answers 0 once these are written.
    std::vector<uint8_t> bytes(131071);
    for (size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = uint8_t(i * 31);
    ASSERT_EQ(stream->write(bytes.data(), bytes.size()), 0);
    EXPECT_TRUE(sender->wait(0));
    // The wait above used up the only signal the write gave.
    EXPECT_FALSE(sender->wait(0));
    EXPECT_EQ(stream->canWrite(), 0);
    // One call below the limit takes every byte even past it.
    ASSERT_EQ(stream->write(bytes.data(), 2), 0);
    EXPECT_EQ(stream->bufferedBytes(), 131073u);
    EXPECT_EQ(stream->canWrite(), -101);
    EXPECT_EQ(stream->bytesWritten(), 131073u);

    std::vector<uint8_t> packet(1366);
    EXPECT_EQ(stream->takeBytes(packet.data(), packet.size()), 1366u);
    EXPECT_EQ(std::vector<uint8_t>(bytes.begin(), bytes.begin() + 1366), packet);
    EXPECT_TRUE(writers->wait(0));
    std::vector<uint8_t> rest(200000);
    EXPECT_EQ(stream->takeBytes(rest.data(), rest.size()), 131073u - 1366);
    // The second write began at stream offset 131071 and this buffer starts at offset 1366, so
    // that write's first byte lands here.
    EXPECT_EQ(rest[131071 - 1366], bytes[0]);
    EXPECT_EQ(stream->takeBytes(rest.data(), rest.size()), 0u);
    EXPECT_EQ(stream->canWrite(), 0);
}

TEST(YUDPDestStream, WritersAreWokenOnlyByATakeThatLeavesRoomBelowTheLimit)
{
    auto writers = YMake<YUDPWakeup>();
    auto stream = YMake<YUDPDestStream>(nullptr, writers, 0, 1000);
    const std::vector<uint8_t> bytes(2500, 7);
    ASSERT_EQ(stream->write(bytes.data(), bytes.size()), 0);
    uint8_t packet[1000];
    // 1500 and then exactly 1000 left: a writer still could not write.
    EXPECT_EQ(stream->takeBytes(packet, sizeof packet), 1000u);
    EXPECT_FALSE(writers->wait(0));
    EXPECT_EQ(stream->takeBytes(packet, 500), 500u);
    EXPECT_FALSE(writers->wait(0));
    EXPECT_EQ(stream->canWrite(), -101);
    // Leaves 999 bytes, the first fill below the limit of 1000.
    EXPECT_EQ(stream->takeBytes(packet, 1), 1u);
    EXPECT_TRUE(writers->wait(0));
    EXPECT_EQ(stream->canWrite(), 0);
    // Every later take may be the one a writer or a closing socket waits for.
    EXPECT_EQ(stream->takeBytes(packet, sizeof packet), 999u);
    EXPECT_TRUE(writers->wait(0));
}

TEST(YUDPDestStream, AnswersItsInterfacesAndKeepsItsPriority)
{
    // Both wake-ups may be null; the write below then just skips its signal.
    auto stream = YMake<YUDPDestStream>(nullptr, nullptr, 0, 131072);
    ASSERT_TRUE(YCastPtr<MStreamPriority>(stream.get()));
    ASSERT_TRUE(YCastPtr<MOutputStreamBufferInfo>(stream.get()));
    ASSERT_TRUE(YCastPtr<MOutputStreamFlush>(stream.get()));
    ASSERT_TRUE(YCastPtr<YOutputStream>(stream.get()));
    MStreamPriority* priority = YCastPtr<MStreamPriority>(stream.get());
    EXPECT_EQ(priority->priority(), 5);
    priority->setPriority(9);
    EXPECT_EQ(stream->priority(), 9);
    stream->write("abc", 3);
    EXPECT_EQ(YCastPtr<MOutputStreamBufferInfo>(stream.get())->bufferedBytes(), 3u);
}

TEST(YUDPDestStream, FlushWaitsForTheSenderAndCancelEndsIt)
{
    auto sender = YMake<YUDPWakeup>();
    auto stream = YMake<YUDPDestStream>(sender, nullptr, 0, 131072);
    // Nothing is buffered yet, so this returns at once with no taker running.
    EXPECT_EQ(stream->flush(), 0);
    const std::string text(5000, 'f');
    ASSERT_EQ(stream->write(text.data(), text.size()), 0);
    std::thread taker([&] {
        uint8_t piece[1000];
        uint64_t total = 0;
        // The write leaves one signal, but 5000 bytes need five takes of 1000, so the taker
        // signals itself after each take to pass the next wait.
        while (total < text.size())
            if (sender->wait(5)) total += stream->takeBytes(piece, sizeof piece), sender->signal();
    });
    EXPECT_EQ(stream->flush(), 0);
    taker.join();
    EXPECT_EQ(stream->bufferedBytes(), 0u);

    // Nobody takes these four bytes, so only the cancellation can end the flush.
    ASSERT_EQ(stream->write("left", 4), 0);
    stream->cancel();
    EXPECT_EQ(stream->flush(), -3);
    EXPECT_EQ(stream->write("more", 4), -3);
}

TEST(YUDPDestStream, ADetachedStreamWakesNobody)
{
    auto sender = YMake<YUDPWakeup>();
    auto writers = YMake<YUDPWakeup>();
    auto stream = YMake<YUDPDestStream>(sender, writers, 1, 10);
    // Only the wake-ups go: the five bytes below still pass through the buffer, without a signal
    // on either side.
    stream->detach();
    ASSERT_EQ(stream->write("bytes", 5), 0);
    uint8_t out[8];
    EXPECT_EQ(stream->takeBytes(out, sizeof out), 5u);
    EXPECT_FALSE(sender->wait(0));
    EXPECT_FALSE(writers->wait(0));
}

TEST(YUDPWakeup, ASignalBeforeTheWaitIsKeptAndAnotherThreadWakesIt)
{
    auto wakeup = YMake<YUDPWakeup>();
    EXPECT_FALSE(wakeup->wait(0.001));
    // Signals do not add up: two before a wait satisfy one wait, and the next one finds nothing.
    wakeup->signal();
    wakeup->signal();
    EXPECT_TRUE(wakeup->wait(5));
    EXPECT_FALSE(wakeup->wait(0));
    std::thread other([&] { wakeup->signal(); });
    // True whether the other thread signals before or during the wait; the 30 seconds are only an
    // upper bound.
    EXPECT_TRUE(wakeup->wait(30));
    other.join();
}

} // namespace
