/*
 * Checks RFBNetworkSource in two ways. Socket pairs show byte order, end of stream, cancelling and
 * the switch to another inner stream under real partial reads. Sources without an inner stream
 * show the growth and limits of the scratch buffers, which need no input. Expected bytes come from
 * a repeating pattern, so a lost, doubled or moved piece shows in the comparison.
 */
#include "Engine/RFB/Stream/RFBNetworkSource.h"

#include "RizuDuvadudova/Platform/Linux/YFileHandlePosix.h"
#include "RizuDuvadudova/YDataInputStream.h"
#include "RizuDuvadudova/YFileInputStream.h"
#include "RizuDuvadudova/YResult.h"

#include <gtest/gtest.h>

#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <future>
#include <thread>
#include <vector>

namespace {

// A source over one end of a socket pair; the test writes into the other end.
struct SocketPairSource {
    // EXPECT is used because ASSERT returns from the function, which a constructor does not allow.
    // The timeout keeps a read that lacks bytes from holding up the test run.
    SocketPairSource()
    {
        int fds[2];
        EXPECT_EQ(socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, fds), 0);
        peer = fds[1];
        auto handle = YFileHandlePosix::fileHandleWithFileDescriptor(fds[0], true);
        YSmartPtr<YFileInputStream> stream = YFileInputStream::inputStreamWithFileHandle(handle.get());
        stream->setTimeout(10.0);
        source = YMake<RFBNetworkSource>(stream.get());
    }
    ~SocketPairSource()
    {
        // A test that closes the peer itself sets it to -1, so that the descriptor is not closed
        // twice.
        if (peer >= 0) close(peer);
    }
    void send(const std::vector<uint8_t>& bytes) const
    {
        // A short write counts as a failure too. ASSERT leaves only this helper; the calling test
        // goes on.
        ASSERT_EQ(write(peer, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
    }

    int peer = -1;
    YSmartPtr<RFBNetworkSource> source;
};

// Steps of 7 modulo 256, so counting(3, 100) gives 100, 107, 114. As 7 is odd, the pattern repeats
// only after 256 bytes, and a lost piece of 1000 bytes shifts it visibly.
std::vector<uint8_t> counting(size_t length, uint8_t start = 0)
{
    std::vector<uint8_t> bytes(length);
    for (size_t i = 0; i < length; ++i)
        bytes[i] = static_cast<uint8_t>(start + i * 7);
    return bytes;
}

TEST(RFBNetworkSource, ReadsExactlyOverASocketPair)
{
    SocketPairSource pair;
    std::vector<uint8_t> sent = counting(70000);
    // Written from a second thread, since a write may block until the other end has read enough.
    std::thread writer([&] {
        // In pieces, so reads meet partial data and the read-ahead.
        for (size_t at = 0; at < sent.size(); at += 1000)
            pair.send(
                std::vector<uint8_t>(sent.begin() + at, sent.begin() + std::min(sent.size(), at + 1000)));
    });
    std::vector<uint8_t> got(sent.size());
    size_t at = 0;
    // Lengths on both sides of the 16384-byte limit for a refill. That limit is compared with what
    // is still missing after the read-ahead is used up, so the same length can take either path.
    for (size_t length : {1u, 3u, 2u, 500u, 20000u, 1u, 16384u}) {
        ASSERT_EQ(pair.source->readExactly(got.data() + at, length), kYResultOK);
        at += length;
    }
    // The loop has read 36891 bytes; the remaining 33109 are asked for in one go.
    ASSERT_EQ(pair.source->readExactly(got.data() + at, got.size() - at), kYResultOK);
    writer.join();
    EXPECT_EQ(got, sent);
}

TEST(RFBNetworkSource, ZeroBytesReturnAtOnce)
{
    SocketPairSource pair; // nothing is ever sent
    uint8_t byte = 0;
    // Either call would wait until the timeout if it went to the socket.
    EXPECT_EQ(pair.source->readExactly(&byte, 0), kYResultOK);
    EXPECT_EQ(pair.source->readIntoBuffer(0, true), kYResultOK);
}

TEST(RFBNetworkSource, TheStreamEndingGivesEOF)
{
    SocketPairSource pair;
    pair.send({1, 2, 3});
    close(pair.peer);
    pair.peer = -1;
    uint8_t bytes[8];
    EXPECT_EQ(pair.source->readExactly(bytes, 2), kYResultOK);
    // The first read also took the third byte into the read-ahead. This one uses it up, gets
    // nothing from the refill, which passes over the end of the stream, and has the end reported
    // by the full read.
    EXPECT_EQ(pair.source->readExactly(bytes, 8), kYResultEOF);
}

TEST(RFBNetworkSource, CancelWakesAWaitingRead)
{
    SocketPairSource pair;
    auto reading = std::async(std::launch::async, [&] {
        uint8_t bytes[4];
        return pair.source->readExactly(bytes, sizeof bytes);
    });
    // The read waits (nothing is sent); a cancel from this thread ends it.
    EXPECT_EQ(reading.wait_for(std::chrono::milliseconds(50)), std::future_status::timeout);
    pair.source->cancel();
    ASSERT_EQ(reading.wait_for(std::chrono::seconds(10)), std::future_status::ready);
    EXPECT_EQ(reading.get(), kYResultCancelled);
    uint8_t byte;
    // The cancel lasts: a new read is refused before the inner stream is asked.
    EXPECT_EQ(pair.source->readExactly(&byte, 1), kYResultCancelled);
}

TEST(RFBNetworkSource, WithoutAnInnerStream)
{
    // A null inner stream is allowed at construction; the failure comes with each call that needs
    // the stream.
    auto source = YMake<RFBNetworkSource>(nullptr);
    EXPECT_EQ(source->waitForBytes(0.0), kYResultFail);
    uint8_t byte;
    EXPECT_EQ(source->readExactly(&byte, 1), kYResultFail);
    uint64_t count = 0;
    EXPECT_EQ(source->read(&byte, 1, &count), kYResultFail);
}

// The stream that replaces the inner one gets the bytes already read ahead, exactly once; a maker
// that makes none leaves the inner stream and the read-ahead as they were.
TEST(RFBNetworkSource, AReplacementTakesOverTheReadAhead)
{
    SocketPairSource pair;
    const std::vector<uint8_t> sent = counting(10);
    pair.send(sent);
    std::vector<uint8_t> got(2);
    ASSERT_EQ(pair.source->readExactly(got.data(), 2), kYResultOK); // reads ahead the other 8

    // The null makes an empty std::function, which is refused without being called. The second
    // maker is called and returns no stream.
    EXPECT_EQ(pair.source->replaceInnerStream(nullptr), kYResultFail);
    EXPECT_EQ(pair.source->replaceInnerStream([](YInputStream*, const uint8_t*, uint64_t) {
        return YSmartPtr<YInputStream>();
    }), kYResultFail);
    got.resize(5);
    // Comes from the kept read-ahead, which shows that neither failed switch dropped it. Five of
    // the ten bytes are then left to hand over.
    ASSERT_EQ(pair.source->readExactly(got.data() + 2, 3), kYResultOK);

    std::vector<uint8_t> handedOver;
    YInputStream* oldInner = pair.source->innerStream();
    ASSERT_EQ(pair.source->replaceInnerStream([&](YInputStream* inner, const uint8_t* ahead, uint64_t length) {
        // Copied at once, as the pointer is valid only during the call.
        handedOver.assign(ahead, ahead + length);
        // Giving back the same inner stream makes the later read telling: the handed-over bytes
        // have already left it, so they could turn up again only if the source had kept its
        // window.
        return YSmartPtr<YInputStream>(inner);
    }), kYResultOK);
    EXPECT_EQ(pair.source->innerStream(), oldInner);
    EXPECT_EQ(std::vector<uint8_t>(sent.begin(), sent.begin() + 5), got);
    EXPECT_EQ(std::vector<uint8_t>(sent.begin() + 5, sent.end()), handedOver);

    const std::vector<uint8_t> later = counting(3, 100);
    pair.send(later);
    got.assign(3, 0);
    // Gives 100, 107, 114 and not the five bytes handed over, so the window was emptied by the
    // switch.
    ASSERT_EQ(pair.source->readExactly(got.data(), 3), kYResultOK);
    EXPECT_EQ(got, later);

    auto without = YMake<RFBNetworkSource>(nullptr);
    EXPECT_EQ(without->replaceInnerStream([](YInputStream* inner, const uint8_t*, uint64_t) {
        return YSmartPtr<YInputStream>(inner);
    }), kYResultFail);
}

TEST(RFBNetworkSource, BuffersGrowByPowersOfTwo)
{
    auto source = YMake<RFBNetworkSource>(nullptr);
    EXPECT_EQ(source->bufferCapacity(), 2048u);
    EXPECT_EQ(source->zlibBufferCapacity(), 2048u);
    std::vector<uint8_t> pattern = counting(2048, 5);
    std::memcpy(source->buffer(), pattern.data(), pattern.size());
    std::memcpy(source->zlibBuffer(), pattern.data(), pattern.size());
    // Kept to show that a request that already fits does not move the buffer.
    uint8_t* before = source->buffer();

    EXPECT_EQ(source->ensureBufferCapacity(2048), kYResultOK);
    EXPECT_EQ(source->buffer(), before);
    EXPECT_EQ(source->bufferCapacity(), 2048u);
    // One byte over the capacity doubles it, and the old contents come along.
    EXPECT_EQ(source->ensureBufferCapacity(2049), kYResultOK);
    EXPECT_EQ(source->bufferCapacity(), 4096u);
    EXPECT_EQ(std::memcmp(source->buffer(), pattern.data(), 2048), 0);
    EXPECT_EQ(source->ensureBufferCapacity(5), kYResultOK); // never shrinks
    EXPECT_EQ(source->bufferCapacity(), 4096u);

    EXPECT_EQ(source->ensureZlibBufferCapacity(2049), kYResultOK);
    EXPECT_EQ(source->zlibBufferCapacity(), 4096u);
    EXPECT_EQ(std::memcmp(source->zlibBuffer(), pattern.data(), 2048), 0);
    EXPECT_EQ(source->ensureZlibBufferCapacity(100000), kYResultOK);
    // 65536 is too small for 100000, so the next power of two, 131072, is taken.
    EXPECT_EQ(source->zlibBufferCapacity(), 131072u);
    source->allocateZlibBuffer(8); // already there: nothing changes
    EXPECT_EQ(source->zlibBufferCapacity(), 131072u);
}

TEST(RFBNetworkSource, OversizedRequestsOverflowAndKeepTheBuffer)
{
    auto source = YMake<RFBNetworkSource>(nullptr);
    std::memset(source->buffer(), 0x5A, 2048);
    EXPECT_EQ(source->ensureBufferCapacity(RFBNetworkSource::kMaximumBufferSize + 1), kYResultOverflow);
    // The largest value also shows that the limit is checked before the doubling, which would not
    // end for it.
    EXPECT_EQ(source->ensureBufferCapacity(UINT64_MAX), kYResultOverflow);
    EXPECT_EQ(source->ensureZlibBufferCapacity(UINT64_MAX), kYResultOverflow);
    EXPECT_EQ(source->bufferCapacity(), 2048u);
    // The last byte of the first block is still there, so the refused requests left the buffer
    // alone.
    EXPECT_EQ(source->buffer()[2047], 0x5A);
    // A read that the buffer cannot take is refused before reading.
    EXPECT_EQ(source->readIntoBuffer(2049, false), kYResultOverflow);
    // This source has no inner stream, so an attempted read would give kYResultFail; the overflow
    // code shows that the size is checked first, with and without growing.
    EXPECT_EQ(source->readIntoBuffer(UINT64_MAX, true), kYResultOverflow);
}

TEST(RFBNetworkSource, ReadIntoBufferGrowsAndFills)
{
    std::vector<uint8_t> bytes = counting(5000, 1);
    auto inner = YDataInputStream::inputStreamWithBytes(bytes.data(), bytes.size());
    auto source = YMake<RFBNetworkSource>(inner.get());
    // The cast must find the base class by name as well as the class itself.
    EXPECT_NE(source->cast(YInputStream::kClassName), nullptr);
    EXPECT_EQ(source->readIntoBuffer(10, false), kYResultOK);
    EXPECT_EQ(std::memcmp(source->buffer(), bytes.data(), 10), 0);
    // Together with the first 10 bytes this uses up all 5000, partly from the read-ahead. The
    // buffer grows from 2048 to 8192, as 4096 is too small for 4990.
    EXPECT_EQ(source->readIntoBuffer(4990, true), kYResultOK);
    EXPECT_EQ(source->bufferCapacity(), 8192u);
    EXPECT_EQ(std::memcmp(source->buffer(), bytes.data() + 10, 4990), 0);
    // Nothing is left in the read-ahead or the inner stream, so even one byte gives the end of the
    // stream.
    EXPECT_EQ(source->readIntoBuffer(1, false), kYResultEOF);
}

} // namespace
