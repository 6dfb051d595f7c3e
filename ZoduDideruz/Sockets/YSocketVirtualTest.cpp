#include "ZoduDideruz/Sockets/YSocketVirtual.h"
#include "ZoduDideruz/Sockets/VirtualSocketTestSupport.h"

#include "RizuDuvadudova/MRunLoopSourcePoll.h"
#include "RizuDuvadudova/YStringShortcuts.h"

#include <gtest/gtest.h>

#include <chrono>
#include <future>

namespace {

using namespace halvane::test;
using namespace halvane::test::sockets;

int32_t pollOf(YSocket* socket, int32_t events)
{
    return YCastPtr<MRunLoopSourcePoll>(socket)->poll(events);
}

// Fills the link until the output buffer stays short of room: the peer's end never reads, so
// the buffer's writer thread stops once the system's socket buffer is full too.
void fillVirtualLink(YSocket* socket)
{
    const std::string bytes = patternBytes(65536);
    for (int round = 0; round < 10000; ++round) {
        uint64_t count = 0;
        const YResult result = socket->sendTo(bytes.data(), bytes.size(), &count, nullptr);
        if (result == kYResultSocketInProgress && socket->pollWriteWithTimeout(0.2) == kYResultSocketInProgress) return;
        ASSERT_TRUE(result == 0 || result == kYResultSocketInProgress) << result;
    }
    FAIL() << "the link never filled";
}

TEST(YSocketVirtual, PollAnswersFollowTheStateAndTheOutputRoom)
{
    RawVirtualPeer peer;
    auto listener = virtualListener(peer.dispatcher, 1);
    auto fresh = peer.dispatcher->socket();
    EXPECT_EQ(pollOf(fresh, kYRunLoopEventRead), kYRunLoopEventError);
    EXPECT_EQ(pollOf(listener, kYRunLoopEventRead), 0);

    auto connecting = peer.dispatcher->socket();
    ASSERT_EQ(connecting->connect(virtualPort(1)), kYResultSocketInProgress);
    EXPECT_EQ(peer.readFrame().size(), 7u);
    EXPECT_EQ(pollOf(connecting, kYRunLoopEventWrite), 0);

    peer.sendFrame(0, 9, std::string("\x01\x00", 2));
    EXPECT_EQ(listener->pollReadWithTimeout(kBound), 0);
    EXPECT_EQ(pollOf(listener, kYRunLoopEventRead), kYRunLoopEventRead);
    YSmartPtr<YSocket> accepted;
    ASSERT_EQ(listener->accept(&accepted), 0);
    EXPECT_EQ(peer.readFrame(), RawVirtualPeer::frame(1, 9));
    EXPECT_EQ(pollOf(accepted, kYRunLoopEventRead | kYRunLoopEventWrite), kYRunLoopEventWrite);
    peer.sendFrame(3, 9, "ab");
    EXPECT_EQ(accepted->pollReadWithTimeout(kBound), 0);
    EXPECT_EQ(pollOf(accepted, kYRunLoopEventRead), kYRunLoopEventRead);
    // Closed by the peer: the bytes first, then the end.
    peer.sendFrame(4, 9);
    char buffer[4];
    uint64_t count = 0;
    // The answer to a frame for a stranger shows that the reader has handled the disconnect.
    peer.sendFrame(3, 200, "?");
    EXPECT_EQ(peer.readFrame(), RawVirtualPeer::frame(5, 200));
    EXPECT_EQ(pollOf(accepted, kYRunLoopEventWrite), kYRunLoopEventError);
    EXPECT_EQ(pollOf(accepted, kYRunLoopEventRead), kYRunLoopEventRead);
    EXPECT_EQ(accepted->receiveFrom(buffer, sizeof buffer, &count, nullptr), 0);
    EXPECT_EQ(count, 2u);
    EXPECT_EQ(pollOf(accepted, kYRunLoopEventRead), kYRunLoopEventEnd);
    EXPECT_EQ(accepted->receiveFrom(buffer, sizeof buffer, &count, nullptr), kYResultEOF);

    // Connected, but the output buffer is short of its low-water room: not writable.
    peer.sendFrame(1, 1);
    ASSERT_EQ(connecting->waitForConnect(kBound), 0);
    fillVirtualLink(connecting);
    EXPECT_EQ(pollOf(connecting, kYRunLoopEventWrite), 0);
    EXPECT_FALSE(YCastPtr<YSocketVirtual>(connecting.get())->canWrite());
    EXPECT_EQ(connecting->pollWriteWithTimeout(0.05), kYResultSocketInProgress);

    peer.dispatcher->cancel();
    EXPECT_EQ(pollOf(connecting, kYRunLoopEventRead | kYRunLoopEventWrite), kYRunLoopEventError);
}

TEST(YSocketVirtual, PortsEndpointsAndOperationsAVirtualSocketLacks)
{
    RawVirtualPeer peer;
    auto five = peer.dispatcher->socketWithPort(5);
    ASSERT_TRUE(five);
    auto other = peer.dispatcher->socket();
    EXPECT_EQ(other->bind(virtualPort(5)), kYResultSocketAddressInUse);
    EXPECT_FALSE(peer.dispatcher->socketWithPort(5));
    EXPECT_EQ(other->bind(virtualPort(6)), 0);
    EXPECT_EQ(other->localEndpoint()->port(), 6);
    EXPECT_FALSE(other->peerEndpoint());
    EXPECT_FALSE(peer.dispatcher->socket()->localEndpoint());
    // Once a socket goes, its port is free again.
    five = nullptr;
    EXPECT_TRUE(peer.dispatcher->socketWithPort(5));

    bool readable = false, writable = false;
    EXPECT_EQ(other->waitReadableOrWritable(&readable, &writable, 0), kYResultNotImplemented);
    EXPECT_EQ(other->setTTL(3), kYResultNotImplemented);
    EXPECT_EQ(other->receiveBufferSize(), 0);
    EXPECT_EQ(other->setSendBufferSize(4096), kYResultFail);
    EXPECT_EQ(other->descriptor(), 0);
    EXPECT_STREQ(YUTF8OrEmpty(other->description()), "<YSocketVirtual>");
    EXPECT_EQ(other->listen(1), 0);
    EXPECT_EQ(other->listen(1), kYResultFail);
    EXPECT_EQ(other->connect(virtualPort(1)), kYResultFail);
}

TEST(YSocketVirtual, CancelOfTheDispatcherEndsBlockedReadWriteAndConnectAtOnce)
{
    // The peer never reads: writes block once the buffers are full, connects wait for ever.
    RawVirtualPeer peer;
    auto listener = virtualListener(peer.dispatcher, 1);
    peer.sendFrame(0, 4, std::string("\x01\x00", 2));
    YSmartPtr<YSocket> reading, writing;
    ASSERT_EQ(listener->acceptWithTimeout(&reading, kBound), 0);
    peer.sendFrame(0, 5, std::string("\x01\x00", 2));
    ASSERT_EQ(listener->acceptWithTimeout(&writing, kBound), 0);
    auto connecting = peer.dispatcher->socket();

    std::future<YResult> read = std::async(std::launch::async, [&] { return reading->pollReadWithTimeout(60); });
    std::future<YResult> write =
        std::async(std::launch::async, [&] { return writePattern(writing, 64 * 1024 * 1024, 1); });
    std::future<YResult> connect =
        std::async(std::launch::async, [&] { return connecting->connectWithTimeout(virtualPort(1), 60); });
    EXPECT_EQ(write.wait_for(std::chrono::milliseconds(300)), std::future_status::timeout);

    std::async(std::launch::async, [&] { peer.dispatcher->cancel(); }).wait();
    ASSERT_EQ(read.wait_for(std::chrono::seconds(10)), std::future_status::ready);
    ASSERT_EQ(write.wait_for(std::chrono::seconds(10)), std::future_status::ready);
    ASSERT_EQ(connect.wait_for(std::chrono::seconds(10)), std::future_status::ready);
    EXPECT_EQ(read.get(), kYResultCancelled);
    EXPECT_EQ(write.get(), kYResultCancelled);
    EXPECT_EQ(connect.get(), kYResultCancelled);

    EXPECT_FALSE(peer.dispatcher->socket());
    EXPECT_EQ(peer.dispatcher->bind(YCastPtr<YSocketVirtual>(connecting.get())->socketHandle(), 9), kYResultEOF);
    EXPECT_EQ(peer.dispatcher->pollWrite(0), kYResultEOF);
}

TEST(YSocketVirtual, AWriteFailureOfTheLinkFailsEveryHandleWithItsCode)
{
    // Frames come in on one socketpair and go out on another, whose far end is gone.
    RawVirtualPeer incoming(false);
    int descriptors[2] = {-1, -1};
    ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, descriptors), 0);
    ::close(descriptors[1]);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    YSmartPtr<YSocket> broken = YMake<YSocketPosix>(descriptors[0], &address, sizeof(sa_family_t));
    auto dispatcher = YSocketDispatcherVirtual::dispatcherWithStreams(YSocketInputStream::streamWithSocket(incoming.ours),
                                                                     YSocketOutputStream::streamWithSocket(broken));
    ASSERT_EQ(dispatcher->start(), 0);
    auto listener = virtualListener(dispatcher, 1);
    auto connecting = dispatcher->socket();
    // The request may already meet the failure of its own header's send.
    const YResult sent = connecting->connect(virtualPort(1));
    const YResult code = sent == kYResultSocketInProgress ? connecting->waitForConnect(kBound) : sent;
    EXPECT_LT(code, 0);
    EXPECT_NE(code, kYResultSocketInProgress);
    EXPECT_NE(code, kYResultEOF);
    EXPECT_EQ(listener->pollReadWithTimeout(kBound), code);
    dispatcher->cancel();
}

} // namespace
