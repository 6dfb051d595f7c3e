// The dispatcher against a peer dispatcher in Python (Tests/VirtualSocketPeer), written from the
// frame table alone, over loopback TCP; the peer logs every frame it receives in hex.

#include "ZoduDideruz/Sockets/YSocketDispatcherVirtual.h"
#include "ZoduDideruz/Sockets/VirtualSocketTestSupport.h"

#include "RizuDuvadudova/YLog.h"
#include "Tests/Support/ExternalTool.h"
#include "Tests/Support/LogCapture.h"
#include "Tests/Support/SourcePath.h"
#include "Tests/Support/TestDaemon.h"

#include <gtest/gtest.h>

namespace {

using namespace halvane::test;
using namespace halvane::test::sockets;

constexpr const char* kPeerTestTag = "YSocketDispatcherVirtual";

// A link to the peer in the mode; the dispatcher starts reading when asked, so that listeners
// can be set up before the peer's first frame.
struct PythonVirtualPeer {
    TestDaemon daemon{"virtual-socket-peer"};
    YSmartPtr<YSocketPosix> link;
    YSmartPtr<YSocketDispatcherVirtual> dispatcher;

    explicit PythonVirtualPeer(const char* mode)
    {
        const std::string script =
            (sourceFolder(__FILE__) / "../../Tests/VirtualSocketPeer/virtual_socket_peer.py").string();
        const std::string failure = daemon.start({"/usr/bin/python3", script, mode}, 0);
        EXPECT_EQ(failure, "");
        link = YSocketPosix::streamSocket(kYSocketFamilyIPv4);
        EXPECT_EQ(link->connectWithTimeout(loopbackEndpoint(daemon.port()), kBound), 0);
        dispatcher = dispatcherOver(link);
    }
    ~PythonVirtualPeer() { dispatcher->cancel(); }
    bool received(const std::string& line) const { return daemon.waitForText("frames.log", "R " + line + "\n"); }
};

#define REQUIRE_PYTHON_PEER() HALVANE_REQUIRE_TOOL("python3")

TEST(YSocketDispatcherVirtualPeer, NumbersAndFramesOnTheLinkByteForByte)
{
    REQUIRE_PYTHON_PEER();
    PythonVirtualPeer peer("echo");
    ASSERT_EQ(peer.dispatcher->start(), 0);
    auto first = peer.dispatcher->socket();
    auto second = peer.dispatcher->socket();
    ASSERT_EQ(first->connectWithTimeout(virtualPort(1), kBound), 0);
    ASSERT_EQ(second->connectWithTimeout(virtualPort(1), kBound), 0);
    // Numbers 1 and 2, little-endian, each request carrying the 2-byte port.
    EXPECT_TRUE(peer.received("0001000200 0100"));
    EXPECT_TRUE(peer.received("0002000200 0100"));

    uint64_t count = 0;
    ASSERT_EQ(second->sendTo("abc", 3, &count, nullptr), 0);
    EXPECT_EQ(count, 3u);
    EXPECT_TRUE(peer.received("0302000300 616263"));
    char echo[3];
    YSmartPtr<YSocketInputStream> in = YSocketInputStream::streamWithSocket(second);
    ASSERT_EQ(in->readFully(echo, 3, &count), 0);
    EXPECT_EQ(std::string(echo, 3), "abc");

    // A send larger than a frame on an idle link: one frame of 65531 bytes.
    ASSERT_EQ(peer.dispatcher->flush(), 0);
    const std::vector<uint8_t> big = pattern(100000, 3);
    ASSERT_EQ(first->sendTo(big.data(), big.size(), &count, nullptr), 0);
    EXPECT_EQ(count, 65531u);
    EXPECT_TRUE(peer.received("030100fbff len=65531"));
    EXPECT_EQ(readPattern(first, 65531, 3), "");

    // A connect to a port the peer does not serve is refused.
    auto refused = peer.dispatcher->socket();
    EXPECT_EQ(refused->connectWithTimeout(virtualPort(7), kBound), kYResultSocketConnectionRefused);
    // Going away, a connected socket tells the peer.
    first = nullptr;
    EXPECT_TRUE(peer.received("0401000000 "));
}

TEST(YSocketDispatcherVirtualPeer, RequestsOfThePeerAreTakenOrRejected)
{
    REQUIRE_PYTHON_PEER();
    LogCapture log;
    PythonVirtualPeer peer("requests");
    auto listener = virtualListener(peer.dispatcher, 1, 1);
    ASSERT_EQ(peer.dispatcher->start(), 0);
    // Number 1 asks for port 9 (nobody listens), 2 and 3 for port 1, whose backlog of 1 the
    // first of them fills.
    EXPECT_TRUE(peer.received("0201000000 "));
    EXPECT_TRUE(peer.received("0203000000 "));
    YSmartPtr<YSocket> accepted;
    ASSERT_EQ(listener->acceptWithTimeout(&accepted, kBound), 0);
    EXPECT_TRUE(peer.received("0102000000 "));
    EXPECT_EQ(accepted->peerEndpoint()->port(), 2);
    EXPECT_TRUE(log.contains(kPeerTestTag, kYLogLevelDebug, "conn reject 1"));
    EXPECT_TRUE(log.contains(kPeerTestTag, kYLogLevelDebug, "conn reject 3"));
    // The peer echoes on the accepted connection.
    ASSERT_EQ(writePattern(accepted, 200000, 5), 0);
    EXPECT_EQ(readPattern(accepted, 200000, 5), "");
}

TEST(YSocketDispatcherVirtualPeer, ADisconnectLeavesTheBufferedBytesToReadFirst)
{
    REQUIRE_PYTHON_PEER();
    PythonVirtualPeer peer("talk");
    auto listener = virtualListener(peer.dispatcher, 1);
    ASSERT_EQ(peer.dispatcher->start(), 0);
    YSmartPtr<YSocket> accepted;
    ASSERT_EQ(listener->acceptWithTimeout(&accepted, kBound), 0);
    YSmartPtr<YSocketInputStream> in = YSocketInputStream::streamWithSocket(accepted);
    in->setTimeout(kBound);
    char hello[5];
    uint64_t count = 0;
    ASSERT_EQ(in->readFully(hello, 5, &count), 0);
    EXPECT_EQ(std::string(hello, 5), "hello");
    EXPECT_EQ(accepted->pollReadWithTimeout(kBound), kYResultEOF);
    EXPECT_EQ(accepted->receiveFrom(hello, 5, &count, nullptr), kYResultEOF);
}

TEST(YSocketDispatcherVirtualPeer, AnErrorFrameFailsEveryHandleAndEndsTheReader)
{
    REQUIRE_PYTHON_PEER();
    LogCapture log;
    PythonVirtualPeer peer("error");
    ASSERT_EQ(peer.dispatcher->start(), 0);
    auto zero = peer.dispatcher->socket();
    auto one = peer.dispatcher->socket();
    ASSERT_EQ(zero->connectWithTimeout(virtualPort(0), kBound), 0);
    ASSERT_EQ(one->connectWithTimeout(virtualPort(1), kBound), 0);
    uint64_t count = 0;
    ASSERT_EQ(one->sendTo("x", 1, &count, nullptr), 0);
    EXPECT_EQ(zero->pollReadWithTimeout(kBound), kYResultFail);
    EXPECT_EQ(one->pollReadWithTimeout(kBound), kYResultFail);
    EXPECT_EQ(one->sendTo("y", 1, &count, nullptr), kYResultFail);
    EXPECT_FALSE(peer.dispatcher->socket());
    EXPECT_TRUE(log.contains(kPeerTestTag, kYLogLevelDebug, "error message from the other side, failing"));
    peer.dispatcher->cancel();
    // The reader ends on its own after the error frame; cancel does not wait for it.
    EXPECT_TRUE(log.waitForCount(kPeerTestTag, "thread terminated", 1, kBound));
}

TEST(YSocketDispatcherVirtualPeer, APeerThatStopsReadingHoldsUpEveryConnection)
{
    REQUIRE_PYTHON_PEER();
    PythonVirtualPeer peer("stopread");
    ASSERT_EQ(peer.dispatcher->start(), 0);
    auto busy = peer.dispatcher->socket();
    auto idle = peer.dispatcher->socket();
    ASSERT_EQ(busy->connectWithTimeout(virtualPort(1), kBound), 0);
    ASSERT_EQ(idle->connectWithTimeout(virtualPort(1), kBound), 0);
    // One connection fills the link; from then on the other cannot send a byte either.
    const std::vector<uint8_t> bytes = pattern(65536, 1);
    bool stalled = false;
    for (int round = 0; round < 10000 && !stalled; ++round) {
        uint64_t count = 0;
        const YResult result = busy->sendTo(bytes.data(), bytes.size(), &count, nullptr);
        ASSERT_TRUE(result == 0 || result == kYResultSocketInProgress) << result;
        stalled = result == kYResultSocketInProgress && busy->pollWriteWithTimeout(0.2) == kYResultSocketInProgress;
    }
    ASSERT_TRUE(stalled);
    uint64_t count = 0;
    EXPECT_EQ(idle->sendTo("x", 1, &count, nullptr), kYResultSocketInProgress);
    EXPECT_EQ(idle->pollWriteWithTimeout(0.2), kYResultSocketInProgress);
}

TEST(YSocketDispatcherVirtualPeer, StrangeFramesOfThePeerThenAMalformedRequest)
{
    REQUIRE_PYTHON_PEER();
    LogCapture log;
    PythonVirtualPeer peer("bad");
    auto listener = virtualListener(peer.dispatcher, 1);
    ASSERT_EQ(peer.dispatcher->start(), 0);
    // The unknown type is skipped, data for number 77 answered with an error frame, and the
    // request with a 1-byte payload that follows fails the dispatcher as a whole.
    EXPECT_TRUE(peer.received("054d000000 "));
    EXPECT_EQ(listener->pollReadWithTimeout(kBound), kYResultFail);
    EXPECT_TRUE(log.contains(kPeerTestTag, kYLogLevelDebug, "unknown packet type 9, ignoring"));
    EXPECT_TRUE(log.contains(kPeerTestTag, kYLogLevelDebug, "failing -1"));
}

} // namespace
