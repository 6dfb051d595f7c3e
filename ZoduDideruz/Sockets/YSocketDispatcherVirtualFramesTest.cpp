// The dispatcher against a peer that the test speaks itself, byte by byte, over a socketpair.

#include "ZoduDideruz/Sockets/YSocketDispatcherVirtual.h"
#include "ZoduDideruz/Sockets/VirtualSocketTestSupport.h"

#include "RizuDuvadudova/YLog.h"
#include "Tests/Support/LogCapture.h"

#include <gtest/gtest.h>

namespace {

using namespace halvane::test;
using namespace halvane::test::sockets;

constexpr const char* kFramesTestTag = "YSocketDispatcherVirtual";

std::string littleEndianPort(int port)
{
    return std::string{char(port & 0xFF), char(port >> 8)};
}

TEST(YSocketDispatcherVirtualFrames, MalformedTruncatedOrFailingInputFailsEveryHandle)
{
    struct Case {
        const char* name;
        std::string bytes;
        bool thenClose;
        YResult code;
    };
    const std::vector<Case> cases = {
        {"request with a 1-byte payload", RawVirtualPeer::frame(0, 5, "\x01"), false, kYResultFail},
        {"error frame", RawVirtualPeer::frame(5, 1), false, kYResultFail},
        {"link ends inside a header", std::string("\x03\x01", 2), true, kYResultEOF},
        {"link ends inside a payload", RawVirtualPeer::frame(3, 1, "abcdefghij").substr(0, 8), true, kYResultEOF},
        {"link ends between frames", "", true, kYResultEOF},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        LogCapture log;
        RawVirtualPeer peer;
        auto listener = virtualListener(peer.dispatcher, 1);
        YSmartPtr<YSocket> connected = peer.acceptFromPeer(listener, 1);
        auto connecting = peer.dispatcher->socket();
        ASSERT_EQ(connecting->connect(virtualPort(0)), kYResultSocketInProgress);
        // Number 1 is the peer's connection's, so our connect takes 2.
        EXPECT_EQ(peer.readFrame(), RawVirtualPeer::frame(0, 2, littleEndianPort(0)));
        peer.sendFrame(3, 1, "kept");

        peer.send(test.bytes);
        if (test.thenClose) peer.closeRaw();
        EXPECT_EQ(connecting->waitForConnect(kBound), test.code);
        EXPECT_EQ(listener->pollReadWithTimeout(kBound), test.code);
        // A failed handle answers its failure, also with bytes delivered before it.
        char buffer[8];
        uint64_t count = 9;
        EXPECT_EQ(connected->receiveFrom(buffer, sizeof buffer, &count, nullptr), test.code);
        EXPECT_EQ(count, 0u);
        EXPECT_FALSE(peer.dispatcher->socket());
        EXPECT_EQ(peer.dispatcher->pollWrite(0), kYResultEOF);
        EXPECT_TRUE(log.contains(kFramesTestTag, kYLogLevelDebug, "failing " + std::to_string(test.code)));
    }
}

TEST(YSocketDispatcherVirtualFrames, StrangeFramesAreAnsweredOrIgnoredAndTheLinkGoesOn)
{
    LogCapture log;
    RawVirtualPeer peer;
    auto listener = virtualListener(peer.dispatcher, 1, 1);
    YSmartPtr<YSocket> connected = peer.acceptFromPeer(listener, 1);

    peer.sendFrame(9, 1, "abc");
    peer.sendFrame(3, 77, "xyz");
    EXPECT_EQ(peer.readFrame(), RawVirtualPeer::frame(5, 77));
    peer.sendFrame(1, 78);
    EXPECT_EQ(peer.readFrame(), RawVirtualPeer::frame(5, 78));
    peer.sendFrame(2, 79);
    EXPECT_EQ(peer.readFrame(), RawVirtualPeer::frame(5, 79));
    peer.sendFrame(4, 80);
    // Requests nobody takes: a port nobody listens on, a listener whose backlog is full.
    peer.sendFrame(0, 2, littleEndianPort(7));
    EXPECT_EQ(peer.readFrame(), RawVirtualPeer::frame(2, 2));
    peer.sendFrame(0, 3, littleEndianPort(1));
    peer.sendFrame(0, 4, littleEndianPort(1));
    EXPECT_EQ(peer.readFrame(), RawVirtualPeer::frame(2, 4));
    // A data frame of the largest size is taken whole, the unknown type's payload skipped.
    const std::string big = patternBytes(65535);
    peer.sendFrame(3, 1, big);
    YSmartPtr<YSocketInputStream> in = YSocketInputStream::streamWithSocket(connected);
    std::string got(65535, '\0');
    uint64_t count = 0;
    EXPECT_EQ(in->readFully(got.data(), got.size(), &count), 0);
    EXPECT_TRUE(got == big);

    EXPECT_TRUE(log.contains(kFramesTestTag, kYLogLevelDebug, "unknown packet type 9, ignoring"));
    EXPECT_TRUE(log.contains(kFramesTestTag, kYLogLevelDebug, "bad target, sending error"));
    EXPECT_TRUE(log.contains(kFramesTestTag, kYLogLevelDebug, "error handleConnReject!!!"));
    EXPECT_TRUE(log.contains(kFramesTestTag, kYLogLevelDebug, "ignored disconnect from 80"));
    EXPECT_TRUE(log.contains(kFramesTestTag, kYLogLevelDebug, "conn reject 2"));
    EXPECT_TRUE(log.contains(kFramesTestTag, kYLogLevelDebug, "conn reject 4"));
    EXPECT_FALSE(log.contains(kFramesTestTag, kYLogLevelDebug, "failing"));
}

TEST(YSocketDispatcherVirtualFrames, LateFramesForConnectionsClosedHereAreDroppedQuietly)
{
    RawVirtualPeer peer;
    auto listener = virtualListener(peer.dispatcher, 1);
    YSmartPtr<YSocket> accepted = peer.acceptFromPeer(listener, 1);
    accepted = nullptr;
    EXPECT_EQ(peer.readFrame(), RawVirtualPeer::frame(4, 1));
    // Sent before the peer saw the disconnect: no error frame.
    peer.sendFrame(3, 1, "late");

    // A connect given up before the peer answered: an accept is closed at once, a reject dropped.
    auto given = peer.dispatcher->socket();
    ASSERT_EQ(given->connect(virtualPort(1)), kYResultSocketInProgress);
    const std::string request = peer.readFrame();
    ASSERT_EQ(request.size(), 7u);
    const int number = uint8_t(request[1]) | (uint8_t(request[2]) << 8);
    given = nullptr;
    peer.sendFrame(1, number);
    EXPECT_EQ(peer.readFrame(), RawVirtualPeer::frame(4, number));
    auto refused = peer.dispatcher->socket();
    ASSERT_EQ(refused->connect(virtualPort(1)), kYResultSocketInProgress);
    const int refusedNumber = uint8_t(peer.readFrame()[1]);
    refused = nullptr;
    peer.sendFrame(2, refusedNumber);

    // The peer's disconnect ends the memory of number 1: from then on it is a stranger.
    peer.sendFrame(4, 1);
    peer.sendFrame(3, 1, "stranger");
    EXPECT_EQ(peer.readFrame(), RawVirtualPeer::frame(5, 1));
    EXPECT_TRUE(peer.dispatcher->socket());
}

TEST(YSocketDispatcherVirtualFrames, NumbersOfBothSidesNeverMeet)
{
    RawVirtualPeer peer;
    auto listener = virtualListener(peer.dispatcher, 1);
    auto first = peer.dispatcher->socket();
    ASSERT_EQ(first->connect(virtualPort(1)), kYResultSocketInProgress);
    EXPECT_EQ(peer.readFrame(), RawVirtualPeer::frame(0, 1, littleEndianPort(1)));
    // The peer asks under the number our connect holds: refused.
    peer.sendFrame(0, 1, littleEndianPort(1));
    EXPECT_EQ(peer.readFrame(), RawVirtualPeer::frame(2, 1));
    YSmartPtr<YSocket> accepted = peer.acceptFromPeer(listener, 2);
    // Our next connect passes over the number the accepted connection holds.
    auto second = peer.dispatcher->socket();
    ASSERT_EQ(second->connect(virtualPort(1)), kYResultSocketInProgress);
    EXPECT_EQ(peer.readFrame(), RawVirtualPeer::frame(0, 3, littleEndianPort(1)));
    peer.sendFrame(1, 1);
    EXPECT_EQ(first->waitForConnect(kBound), 0);
    peer.sendFrame(2, 3);
    EXPECT_EQ(second->waitForConnect(kBound), kYResultSocketConnectionRefused);
    // Data for number 1 reaches our connect's socket, not the accepted one.
    peer.sendFrame(3, 1, "one");
    EXPECT_EQ(first->pollReadWithTimeout(kBound), 0);
    EXPECT_EQ(accepted->pollReadWithTimeout(0), kYResultSocketEmpty);
}

TEST(YSocketDispatcherVirtualFrames, AQuietLinkPastTheInputTimeoutIsNoFailure)
{
    LogCapture log;
    int descriptors[2] = {-1, -1};
    ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, descriptors), 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    YSmartPtr<YSocket> ours = YMake<YSocketPosix>(descriptors[0], &address, sizeof(sa_family_t));
    YSmartPtr<YSocketInputStream> input = YSocketInputStream::streamWithSocket(ours);
    input->setTimeout(0.02);
    auto dispatcher = YSocketDispatcherVirtual::dispatcherWithStreams(input, YSocketOutputStream::streamWithSocket(ours));
    ASSERT_EQ(dispatcher->start(), 0);
    auto listener = virtualListener(dispatcher, 1);
    const int raw = descriptors[1];
    const std::string request = RawVirtualPeer::frame(0, 1, littleEndianPort(1));
    // Half a header, a quiet spell longer than the input time-out, then the rest.
    ASSERT_EQ(::send(raw, request.data(), 2, MSG_NOSIGNAL), 2);
    EXPECT_EQ(listener->pollReadWithTimeout(0.3), kYResultSocketEmpty);
    ASSERT_EQ(::send(raw, request.data() + 2, request.size() - 2, MSG_NOSIGNAL), ssize_t(request.size() - 2));
    EXPECT_EQ(listener->pollReadWithTimeout(kBound), 0);
    // Between frames as well.
    YSmartPtr<YSocket> accepted;
    ASSERT_EQ(listener->accept(&accepted), 0);
    EXPECT_EQ(accepted->pollReadWithTimeout(0.3), kYResultSocketEmpty);
    const std::string data = RawVirtualPeer::frame(3, 1, "after");
    ASSERT_EQ(::send(raw, data.data(), data.size(), MSG_NOSIGNAL), ssize_t(data.size()));
    EXPECT_EQ(accepted->pollReadWithTimeout(kBound), 0);
    EXPECT_TRUE(log.contains(kFramesTestTag, kYLogLevelDebug, "input timeout"));
    EXPECT_FALSE(log.contains(kFramesTestTag, kYLogLevelDebug, "failing"));
    dispatcher->cancel();
    ::close(raw);
}

TEST(YSocketDispatcherVirtualFrames, SendsOfNothingAndOfMoreThanAFrame)
{
    RawVirtualPeer peer;
    auto listener = virtualListener(peer.dispatcher, 1);
    YSmartPtr<YSocket> accepted = peer.acceptFromPeer(listener, 1);
    // Idle: the accept frame has left the output buffer.
    ASSERT_EQ(peer.dispatcher->flush(), 0);
    uint64_t count = 7;
    EXPECT_EQ(accepted->sendTo("", 0, &count, nullptr), 0);
    EXPECT_EQ(count, 0u);
    const std::string bytes = patternBytes(100000);
    EXPECT_EQ(accepted->sendTo(bytes.data(), bytes.size(), &count, nullptr), 0);
    EXPECT_EQ(count, 65531u);
    // No frame for the empty send: the first one is the 65531 bytes.
    EXPECT_EQ(peer.readFrame(), RawVirtualPeer::frame(3, 1, bytes.substr(0, 65531)));
}

} // namespace
