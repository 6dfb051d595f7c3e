#include "ZoduDideruz/YUDP/YUDPSender.h"

#include "RizuDuvadudova/YLog.h"
#include "Tests/Support/FakeClock.h"
#include "Tests/Support/ExternalTool.h"
#include "Tests/Support/LogCapture.h"
#include "Tests/Support/TestDaemon.h"
#include "ZoduDideruz/YUDP/YSocketYUDP.h"
#include "ZoduDideruz/YUDP/YUDPTestSupport.h"
#include "ZoduDideruz/YUDP/YUDPWakeup.h"

#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <string>
#include <thread>

namespace {

using namespace halvane::test::yudp;
using halvane::test::FakeClock;
using halvane::test::LogCapture;
using halvane::test::TestDaemon;
using halvane::test::sockets::kBound;

// Waits (bounded) until the condition holds; what the sender's thread does is seen through its
// state, which it changes on its own time.
template <typename Condition> bool yudpSenderTestUntil(Condition condition)
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!condition()) {
        if (std::chrono::steady_clock::now() > end) return false;
        std::this_thread::yield();
    }
    return true;
}

// Until the sender's thread has looked at the clock a few times since the call.
void yudpSenderTestLooked(const FakeClock& clock)
{
    const uint64_t reads = clock.reads();
    EXPECT_TRUE(yudpSenderTestUntil([&] { return clock.reads() >= reads + 3; }));
}

struct YUDPSenderTestConnection {
    RawPeer peer;
    YSmartPtr<YSocketYUDP> client;
    YSmartPtr<YUDPSender> sender;
    uint16_t requestAttempt = 0;

    YUDPSenderTestConnection()
    {
        client = YSocketYUDP::socketWithFamily(kYSocketFamilyIPv4);
        EXPECT_EQ(client->connect(peer.endpoint()), kYResultSocketInProgress);
        YUDPPacket request;
        EXPECT_TRUE(peer.receiveType(kYUDPPacketConnectRequest, &request));
        requestAttempt = request.attemptNumber;
        peer.sendBytes(controlBytes(kYUDPPacketConnectAccept), peer.from());
        EXPECT_EQ(client->waitForConnect(kBound), 0);
        sender = client->sender();
    }
    void sendToClient(const std::vector<uint8_t>& bytes) { peer.sendBytes(bytes, peer.from()); }
};

// The Python fixture sends, in order, acknowledgements with a range part of 6 bytes, with a
// range beyond the queue, with a cumulative number beyond what was sent, a good one and one with
// an older echo.
TEST(YUDPSender, MalformedAndOldAcknowledgementsChangeNothing)
{
    HALVANE_REQUIRE_TOOL("python3");
    LogCapture log;
    TestDaemon fixture("yudp-fixture");
    ASSERT_EQ(fixture.start({"python3", peerScript("yudp_fixture.py"), "broken-acks"}, 0), "");
    YSmartPtr<YSocketYUDP> client = YSocketYUDP::socketWithFamily(kYSocketFamilyIPv4);
    ASSERT_EQ(client->connectWithTimeout(halvane::test::sockets::loopbackEndpoint(fixture.port()), kBound), 0);
    YSmartPtr<YUDPSender> sender = client->sender();
    const std::vector<uint8_t> bytes = transferBytes(3 * 1366, 9);
    uint64_t count = 0;
    ASSERT_EQ(client->sendTo(bytes.data(), bytes.size(), &count, nullptr), 0);
    ASSERT_TRUE(fixture.waitForText("events", "sent acks")) << fixture.output();
    // The last one is handled after the others.
    ASSERT_TRUE(log.waitForCount("YUDPSender", "dropping unordered loss", 1, kBound));
    EXPECT_TRUE(log.contains("YUDPSender", kYLogLevelDebug, "uneven indexes, broken packet, failing"));
    EXPECT_TRUE(log.contains("YUDPSender", kYLogLevelDebug, "bad ack packet index, failing"));
    EXPECT_TRUE(log.contains("YUDPSender", kYLogLevelDebug, "cum ack 9 beyond sent 3, dropping"));
    size_t skipped = 0;
    for (const auto& record : log.records())
        if (record.message == "bad ack packet, skipping") ++skipped;
    EXPECT_EQ(skipped, 2u);
    // Only the good one took a packet and set the window; the old one changed neither.
    EXPECT_EQ(sender->queuedPackets(), 2u);
    EXPECT_EQ(sender->peerWindow(), 50000u);
}

TEST(YUDPSender, AClosedPeerWindowLetsOneSegmentFly)
{
    FakeClock clock;
    YUDPSenderTestConnection connection;
    const std::vector<uint8_t> bytes = transferBytes(20000, 4);
    uint64_t count = 0;
    ASSERT_EQ(connection.client->sendTo(bytes.data(), bytes.size(), &count, nullptr), 0);
    YUDPPacket data;
    for (int i = 0; i < 4; ++i)
        ASSERT_TRUE(connection.peer.receiveType(kYUDPPacketData, &data));
    EXPECT_EQ(data.sequenceNumber, 4);
    ASSERT_TRUE(yudpSenderTestUntil([&] { return connection.sender->bytesInFlight() == 4 * 1366; }));
    connection.sendToClient(ackBytes(4, data.transmissionNumber, 0));
    ASSERT_TRUE(connection.peer.receiveType(kYUDPPacketData, &data));
    EXPECT_EQ(data.sequenceNumber, 5);
    yudpSenderTestLooked(clock);
    EXPECT_EQ(connection.sender->bytesInFlight(), 1366);
    EXPECT_FALSE(connection.peer.pending());
}

// What close lingers for: the thread that handles the peer's acknowledgements signals once the
// last packet waiting for one is acknowledged, and not before.
TEST(YUDPSender, TheLastAcknowledgementSignalsTheSettledWakeup)
{
    YUDPSenderTestConnection connection;
    YSmartPtr<YUDPWakeup> settled = YMake<YUDPWakeup>();
    connection.sender->setSettledWakeup(settled);
    const uint64_t seen = settled->generation();
    const std::vector<uint8_t> bytes = transferBytes(2 * 1366, 6);
    uint64_t count = 0;
    ASSERT_EQ(connection.client->sendTo(bytes.data(), bytes.size(), &count, nullptr), 0);
    YUDPPacket first, second;
    ASSERT_TRUE(connection.peer.receiveType(kYUDPPacketData, &first));
    ASSERT_TRUE(connection.peer.receiveType(kYUDPPacketData, &second));
    connection.sendToClient(ackBytes(first.sequenceNumber, first.transmissionNumber, 1048576));
    ASSERT_TRUE(yudpSenderTestUntil([&] { return connection.sender->queuedPackets() == 1; }));
    EXPECT_EQ(settled->generation(), seen);
    connection.sendToClient(ackBytes(second.sequenceNumber, second.transmissionNumber, 1048576));
    EXPECT_TRUE(settled->waitPast(seen, kBound));
    EXPECT_TRUE(connection.sender->isDrained());
}

TEST(YUDPSender, PacketsOutsideTheConnectionAreIgnored)
{
    LogCapture log;
    YUDPSenderTestConnection connection;
    // A disconnect and data from another port than the peer's reach no socket.
    RawPeer stranger;
    stranger.sendBytes(controlBytes(kYUDPPacketDisconnect), connection.client->localEndpoint());
    stranger.sendBytes(dataBytes(1, 1, 0, "forged"), connection.client->localEndpoint());
    ASSERT_TRUE(log.waitForCount("YUDPReceiver", "no target for packet of type", 2, kBound));
    EXPECT_EQ(connection.client->state(), kYUDPSocketStateConnected);
    EXPECT_EQ(connection.client->pollReadWithTimeout(0), kYResultSocketEmpty);

    // Data sent to a listener from an endpoint it never accepted is dropped.
    YSmartPtr<YSocketYUDP> listener = YSocketYUDP::socketBoundTo(halvane::test::sockets::loopbackEndpoint(0));
    ASSERT_EQ(listener->listen(10), 0);
    stranger.sendBytes(dataBytes(1, 1, 0, "early"), listener->localEndpoint());
    ASSERT_TRUE(log.waitForCount("YSocketYUDP", "wrong state 4 for data receive", 1, kBound));
    stranger.sendBytes(controlBytes(kYUDPPacketDisconnect), listener->localEndpoint());
    ASSERT_TRUE(log.waitForCount("YSocketYUDP", "wrong state 4 for disconnect", 1, kBound));
    EXPECT_EQ(listener->state(), kYUDPSocketStateListening);

    // The peer's own disconnect closes the connection.
    connection.sendToClient(controlBytes(kYUDPPacketDisconnect));
    EXPECT_EQ(connection.client->pollReadWithTimeout(kBound), kYResultEOF);
}

TEST(YUDPSender, ASilentEndpointGetsSixRequestsHalfASecondApart)
{
    FakeClock clock;
    RawPeer peer;
    YSmartPtr<YSocketYUDP> client = YSocketYUDP::socketWithFamily(kYSocketFamilyIPv4);
    ASSERT_EQ(client->connect(peer.endpoint()), kYResultSocketInProgress);
    auto wait = std::async(std::launch::async, [&] { return client->waitForConnect(100); });
    const uint64_t start = clock.nowMicroseconds();
    uint16_t attempt = 0;
    for (int i = 0; i < 6; ++i) {
        if (i > 0) clock.advanceSeconds(0.5);
        YUDPPacket request;
        ASSERT_TRUE(peer.receiveType(kYUDPPacketConnectRequest, &request)) << i;
        if (i > 0) EXPECT_EQ(request.attemptNumber, uint16_t(attempt + 1));
        attempt = request.attemptNumber;
        EXPECT_EQ(clock.nowMicroseconds() - start, uint64_t(i) * 500000);
    }
    EXPECT_EQ(client->state(), kYUDPSocketStateConnecting);
    clock.advanceSeconds(0.5);
    EXPECT_EQ(wait.get(), kYResultSocketHostDown);
    EXPECT_FALSE(peer.pending());
}

TEST(YUDPSender, RetransmissionsBackOffUntilTheConnectionTimesOut)
{
    FakeClock clock;
    YUDPSenderTestConnection connection;
    uint64_t count = 0;
    ASSERT_EQ(connection.client->sendTo("outstanding", 11, &count, nullptr), 0);
    YUDPPacket data;
    ASSERT_TRUE(connection.peer.receiveType(kYUDPPacketData, &data));
    uint16_t transmission = data.transmissionNumber;
    double waited = 0;
    for (double interval : {1.0, 2.0, 4.0, 8.0, 16.0}) {
        EXPECT_EQ(connection.sender->retransmissionInterval(), interval);
        clock.advanceSeconds(interval);
        waited += interval;
        ASSERT_TRUE(connection.peer.receiveType(kYUDPPacketData, &data)) << waited;
        EXPECT_EQ(data.sequenceNumber, 1);
        EXPECT_NE(data.transmissionNumber, transmission);
        transmission = data.transmissionNumber;
        EXPECT_EQ(std::string(reinterpret_cast<char*>(data.payload), data.payloadLength), "outstanding");
    }
    ASSERT_TRUE(yudpSenderTestUntil([&] { return connection.sender->retransmissionInterval() == 32.0; }));
    clock.advanceSeconds(31.5);
    yudpSenderTestLooked(clock);
    EXPECT_EQ(connection.client->state(), kYUDPSocketStateConnected);
    // 63 seconds after the timer was first armed.
    clock.advanceSeconds(0.5);
    EXPECT_EQ(connection.client->pollReadWithTimeout(100), kYResultRFBClientConnectionTimeout);
    EXPECT_EQ(connection.client->state(), kYUDPSocketStateFailed);
    EXPECT_FALSE(connection.peer.pending());
}

TEST(YUDPSender, FourUnansweredKeepAlivesEndAnIdleConnection)
{
    FakeClock clock;
    YUDPSenderTestConnection connection;
    for (int i = 0; i < 4; ++i) {
        clock.advanceSeconds(30);
        YUDPPacket probe;
        ASSERT_TRUE(connection.peer.receiveType(kYUDPPacketData, &probe)) << i;
        EXPECT_EQ(probe.sequenceNumber, 0);
        EXPECT_EQ(probe.payloadLength, 0u);
    }
    clock.advanceSeconds(29.5);
    yudpSenderTestLooked(clock);
    EXPECT_EQ(connection.client->state(), kYUDPSocketStateConnected);
    // 150 seconds after the last sign of the peer.
    clock.advanceSeconds(0.5);
    EXPECT_EQ(connection.client->pollReadWithTimeout(100), kYResultRFBClientConnectionTimeout);
}

TEST(YUDPSender, AnAnsweredKeepAliveKeepsTheConnection)
{
    FakeClock clock;
    YUDPSenderTestConnection connection;
    for (int i = 0; i < 6; ++i) {
        clock.advanceSeconds(30);
        YUDPPacket probe;
        ASSERT_TRUE(connection.peer.receiveType(kYUDPPacketData, &probe)) << i;
        connection.sendToClient(ackBytes(0, probe.transmissionNumber, 1048576));
        ASSERT_TRUE(yudpSenderTestUntil([&] { return connection.sender->peerWindow() == 1048576; }));
        yudpSenderTestLooked(clock);
    }
    EXPECT_EQ(connection.client->state(), kYUDPSocketStateConnected);
}

TEST(YUDPSender, ASecondAcknowledgementWithinFiftyMillisecondsIsHeld)
{
    FakeClock clock;
    YUDPSenderTestConnection connection;
    connection.sendToClient(dataBytes(1, 1, 0, "one"));
    YUDPPacket ack;
    ASSERT_TRUE(connection.peer.receiveType(kYUDPPacketAck, &ack));
    EXPECT_EQ(ack.sequenceNumber, 1);
    EXPECT_EQ(ack.transmissionNumber, 1);
    connection.sendToClient(dataBytes(2, 2, 0, "two"));
    ASSERT_TRUE(yudpSenderTestUntil([&] { return connection.sender->ackPending(); }));
    clock.advanceSeconds(0.04);
    yudpSenderTestLooked(clock);
    EXPECT_FALSE(connection.peer.pending());
    EXPECT_TRUE(connection.sender->ackPending());
    clock.advanceSeconds(0.011);
    ASSERT_TRUE(connection.peer.receiveType(kYUDPPacketAck, &ack));
    EXPECT_EQ(ack.sequenceNumber, 2);
    EXPECT_EQ(ack.transmissionNumber, 2);
    // Arrival and send time count from the sender's start: the arrival of packet 2, 51 ms later.
    EXPECT_EQ(ack.sendTimeMs - ack.arrivalTimeMs, 51u);
    EXPECT_FALSE(connection.sender->ackPending());
}

} // namespace

// Close lingers on the socket's sender: the disconnect goes out only after the peer has
// acknowledged what was written, or, when nothing comes, once the linger time has passed on the
// test clock.
TEST(YUDPSender, CloseSendsTheDisconnectAfterTheLastAcknowledgementOrTheLinger)
{
    for (bool acknowledged : {true, false}) {
        SCOPED_TRACE(acknowledged ? "acknowledged" : "never acknowledged");
        LogCapture log;
        FakeClock clock;
        YUDPSenderTestConnection connection;
        const std::vector<uint8_t> bytes = transferBytes(1000, 5);
        uint64_t count = 0;
        ASSERT_EQ(connection.client->sendTo(bytes.data(), bytes.size(), &count, nullptr), 0);
        YUDPPacket data;
        ASSERT_TRUE(connection.peer.receiveType(kYUDPPacketData, &data));
        auto closing = std::async(std::launch::async, [&] { connection.client->close(); });
        yudpSenderTestLooked(clock);
        EXPECT_FALSE(connection.peer.pending()) << "nothing before the acknowledgement";
        if (acknowledged)
            connection.sendToClient(ackBytes(data.sequenceNumber, data.transmissionNumber, 1048576));
        else
            clock.advanceSeconds(YSocketYUDP::kCloseLinger + 0.1);
        YUDPPacket end;
        EXPECT_TRUE(connection.peer.receiveType(kYUDPPacketDisconnect, &end));
        closing.get();
        EXPECT_EQ(connection.client->state(), kYUDPSocketStateClosed);
        EXPECT_EQ(log.contains("YSocketYUDP", kYLogLevelInfo, "close: the peer did not acknowledge everything within 5 s"), !acknowledged);
    }
}
