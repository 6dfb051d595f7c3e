/*
 * Drives a receiver over loopback datagram sockets and checks which target each datagram reaches.
 * The fixture binds the receiver's socket and two senders, of which only `peer` has a registered
 * target. The receiver's thread calls the recorders, which turn each call into a line of text
 * under a mutex, while the test thread waits on a condition variable until enough lines are there.
 * A test therefore compares the whole history of a target so far, not just its latest call.
 */
#include "ZoduDideruz/YUDP/YUDPReceiver.h"

#include "RizuDuvadudova/YLog.h"
#include "Tests/Support/LogCapture.h"
#include "ZoduDideruz/Sockets/Platform/Linux/YSocketPosix.h"
#include "ZoduDideruz/Sockets/SocketStreamTestSupport.h"
#include "ZoduDideruz/Sockets/YSocketEndpoint.h"
#include "ZoduDideruz/YUDP/MYUDPPacketTarget.h"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <string>
#include <vector>

namespace {

using halvane::test::sockets::loopbackEndpoint;

// Records what the receiver hands over, as "kind:field" lines.
class YUDPReceiverRecorder : public YObject, public MYUDPPacketTarget {
    Y_IMPLEMENTS_INTERFACES()
public:
    // The result travels as void*, so it has to be converted to the interface first: with two base
    // classes the interface part may lie at another address than the object.
    void* cast(YClassName name) const override
    {
        if (name == MYUDPPacketTarget::kClassName) return static_cast<MYUDPPacketTarget*>(const_cast<YUDPReceiverRecorder*>(this));
        return YObject::cast(name);
    }
    using YObject::className;

    void receivedConnectRequest(const YUDPPacket& packet, YSocketEndpoint* from) override
    {
        add("request:" + std::to_string(packet.attemptNumber), from);
    }
    void receivedConnectAccept(const YUDPPacket&, YSocketEndpoint* from) override { add("accept", from); }
    void receivedConnectReject(const YUDPPacket&, YSocketEndpoint* from) override { add("reject", from); }
    void receivedData(YUDPPacket* packet) override
    {
        // The payload carries no terminating zero, so its length bounds the string.
        add("data:" + std::string(reinterpret_cast<const char*>(packet->payload), packet->payloadLength), nullptr);
    }
    void receivedAck(const YUDPPacket& packet) override { add("ack:" + std::to_string(packet.sequenceNumber), nullptr); }
    void receivedDisconnect(const YUDPPacket&) override { add("disconnect", nullptr); }
    void receivedShift(const YUDPPacket& packet) override { add("shift:" + std::to_string(packet.shiftPoint()), nullptr); }
    void receivedBatch() override
    {
        // Stores the running total of records, not the size of the batch: batches of 3 and 2
        // records give 3 and 5. A batch end is not a record itself, so waitFor() does not count
        // it.
        std::lock_guard<std::mutex> lock(mutex_);
        batchEnds_.push_back(records_.size());
        condition_.notify_all();
    }
    void receiverFailed(YResult code) override { add("failed:" + std::to_string(code), nullptr); }

    // How many records there were at each batch's end, once `count` batches ended (waiting at
    // most 10 s).
    std::vector<size_t> batchEnds(size_t count)
    {
        std::unique_lock<std::mutex> lock(mutex_);
        // The predicate covers wakeups for other events and calls made after the batch has ended.
        // After a timeout the current state is returned all the same, so the comparison in the
        // test fails instead of hanging. A count of 0 returns at once.
        condition_.wait_for(lock, std::chrono::seconds(10), [&] { return batchEnds_.size() >= count; });
        return batchEnds_;
    }

    // Waits (at most 10 s) until `count` records are there; the records.
    std::vector<std::string> waitFor(size_t count)
    {
        std::unique_lock<std::mutex> lock(mutex_);
        condition_.wait_for(lock, std::chrono::seconds(10), [&] { return records_.size() >= count; });
        return records_;
    }
    YSmartPtr<YSocketEndpoint> lastFrom()
    {
        std::lock_guard<std::mutex> lock(mutex_);
        return from_;
    }

private:
    void add(const std::string& record, YSocketEndpoint* from)
    {
        std::lock_guard<std::mutex> lock(mutex_);
        records_.push_back(record);
        // Calls without a sender leave the earlier one in place. The smart pointer keeps the
        // endpoint alive after the receiver's call has returned.
        if (from) from_ = from;
        condition_.notify_all();
    }

    std::mutex mutex_;
    std::condition_variable condition_;
    std::vector<std::string> records_;
    std::vector<size_t> batchEnds_;
    YSmartPtr<YSocketEndpoint> from_;
};

// Returns void because the ASSERT macros need it. A failure leaves only this helper: the test goes
// on, and a later wait for the datagram runs into its timeout.
void yudpReceiverSend(YSocketPosix* from, const YSocketEndpoint* to, const YUDPPacket& packet)
{
    uint8_t wire[kYUDPMaximumDatagramSize];
    size_t length = 0;
    ASSERT_EQ(YUDPPacket::serialize(packet, wire, sizeof wire, &length), 0);
    uint64_t count = 0;
    ASSERT_EQ(from->sendTo(wire, length, &count, to), 0);
}

// Every packet gets sequence number 1 and yet each is expected at the target, so these tests rely
// on the receiver not filtering duplicates. The text has to fit the payload array, as its length
// is not checked here.
YUDPPacket yudpReceiverData(const std::string& text)
{
    YUDPPacket packet;
    packet.type = kYUDPPacketData;
    packet.sequenceNumber = 1;
    packet.payloadLength = uint32_t(text.size());
    std::memcpy(packet.payload, text.data(), text.size());
    return packet;
}

struct YUDPReceiverFixture {
    YSmartPtr<YSocketPosix> socket = YSocketPosix::datagramSocketBoundTo(loopbackEndpoint(0));
    YSmartPtr<YSocketPosix> peer = YSocketPosix::datagramSocketBoundTo(loopbackEndpoint(0));
    YSmartPtr<YSocketPosix> stranger = YSocketPosix::datagramSocketBoundTo(loopbackEndpoint(0));
    // Relies on `socket` being declared, and so initialised, earlier.
    YSmartPtr<YSocketEndpoint> address = socket ? socket->localEndpoint() : nullptr;
    YSmartPtr<YUDPReceiverRecorder> connected = YMake<YUDPReceiverRecorder>();
    YSmartPtr<YUDPReceiverRecorder> listening = YMake<YUDPReceiverRecorder>();
    // Not started; the peer's datagrams go to `connected`, and `listening` is not set yet.
    // Declared after the targets, so that it and its thread go first.
    YSmartPtr<YUDPReceiver> receiver;

    YUDPReceiverFixture()
    {
        // Leaves `receiver` null when a socket could not be bound. ASSERT macros cannot be used in
        // a constructor, so each test checks `receiver` first.
        if (!socket || !peer || !stranger) return;
        receiver = YMake<YUDPReceiver>(socket);
        receiver->addTarget(connected, peer->localEndpoint());
    }
};

TEST(YUDPReceiver, HandsEachDatagramToTheTargetOfItsSender)
{
    YUDPReceiverFixture f;
    ASSERT_TRUE(f.receiver);
    YUDPReceiver* receiver = f.receiver;
    YUDPReceiverRecorder* connected = f.connected;
    YUDPReceiverRecorder* listening = f.listening;
    ASSERT_EQ(receiver->start(), 0);
    halvane::test::LogCapture log;

    // Nobody talks to the stranger yet, and there is no listening target.
    yudpReceiverSend(f.stranger, f.address, yudpReceiverData("lost"));
    // Sent after the stranger's datagram, so that once this one is recorded the other has been
    // dealt with. The check of the log line relies on that order.
    yudpReceiverSend(f.peer, f.address, yudpReceiverData("one"));
    EXPECT_EQ(connected->waitFor(1), (std::vector<std::string>{"data:one"}));
    EXPECT_TRUE(log.contains("YUDPReceiver", kYLogLevelDebug, "no target for packet of type 3, ignoring"));

    receiver->setListeningTarget(listening);
    YUDPPacket request;
    request.type = kYUDPPacketConnectRequest;
    request.attemptNumber = 9;
    request.receiveWindow = kYUDPConnectWindow;
    yudpReceiverSend(f.stranger, f.address, request);
    EXPECT_EQ(listening->waitFor(1), (std::vector<std::string>{"request:9"}));
    ASSERT_TRUE(listening->lastFrom());
    EXPECT_TRUE(listening->lastFrom()->isEqual(f.stranger->localEndpoint()));

    // Every type reaches its handler; a datagram that does not parse is dropped.
    const uint8_t garbage[] = {11, 0, 0, 0};
    uint64_t count = 0;
    // Goes out before the valid packets, so the exact list of records below also shows that it
    // reached no handler.
    ASSERT_EQ(f.peer->sendTo(garbage, sizeof garbage, &count, f.address), 0);
    YUDPPacket packet;
    packet.type = kYUDPPacketConnectAccept;
    yudpReceiverSend(f.peer, f.address, packet);
    packet.type = kYUDPPacketConnectReject;
    yudpReceiverSend(f.peer, f.address, packet);
    packet = YUDPPacket();
    packet.type = kYUDPPacketAck;
    packet.sequenceNumber = 4;
    yudpReceiverSend(f.peer, f.address, packet);
    packet.type = kYUDPPacketShiftSeq;
    // The shift point travels in the transmission number field, hence shift:12 and not shift:4.
    packet.transmissionNumber = 12;
    yudpReceiverSend(f.peer, f.address, packet);
    YUDPPacket message = yudpReceiverData("whole");
    message.type = kYUDPPacketMessageWhole;
    yudpReceiverSend(f.peer, f.address, message);
    packet.type = kYUDPPacketDisconnect;
    yudpReceiverSend(f.peer, f.address, packet);
    // One record from before and six from here. A whole message arrives through receivedData(),
    // like stream data.
    EXPECT_EQ(connected->waitFor(7), (std::vector<std::string>{"data:one", "accept", "reject", "ack:4", "shift:12",
                                                               "data:whole", "disconnect"}));
    EXPECT_TRUE(log.contains("YUDPReceiver", kYLogLevelDebug, "depacketize failed, ignoring packet"));

    // Removed, the peer's datagrams go to the listening target.
    receiver->removeTarget(connected);
    yudpReceiverSend(f.peer, f.address, yudpReceiverData("two"));
    // Its first record is the request from above, so the wait is for two.
    EXPECT_EQ(listening->waitFor(2).back(), "data:two");
}

// Datagrams that wait at the socket are one batch, cut after kBatch of them; the end of each
// batch reaches the targets handed data in it, and only those.
TEST(YUDPReceiver, TheEndOfABatchReachesTheTargetsItHandedData)
{
    YUDPReceiverFixture f;
    ASSERT_TRUE(f.receiver);
    YUDPReceiverRecorder* connected = f.connected;
    YUDPReceiverRecorder* listening = f.listening;
    f.receiver->setListeningTarget(listening);
    // Queued before the thread starts, so that its first read finds them all.
    const size_t queued = YUDPReceiver::kBatch + 8;
    for (size_t i = 0; i < queued; ++i)
        yudpReceiverSend(f.peer, f.address, yudpReceiverData("d" + std::to_string(i)));
    // Sent last, so it comes after the 8 data packets left over from the first batch.
    YUDPPacket request;
    request.type = kYUDPPacketConnectRequest;
    yudpReceiverSend(f.stranger, f.address, request);
    ASSERT_EQ(f.receiver->start(), 0);
    ASSERT_EQ(listening->waitFor(1).size(), 1u);
    ASSERT_EQ(connected->waitFor(queued).size(), queued);
    // The first batch is cut at kBatch records and the second adds the other 8, which gives the
    // totals kBatch and kBatch + 8.
    EXPECT_EQ(connected->batchEnds(2), (std::vector<size_t>{YUDPReceiver::kBatch, queued}));
    EXPECT_TRUE(listening->batchEnds(0).empty());

    // A shift is a batch's data too.
    YUDPPacket shift;
    shift.type = kYUDPPacketShiftSeq;
    shift.transmissionNumber = 3;
    yudpReceiverSend(f.peer, f.address, shift);
    ASSERT_EQ(connected->waitFor(queued + 1).back(), "shift:3");
    // The record is added before the end of its batch is reported, so the third end needs a wait
    // of its own.
    EXPECT_EQ(connected->batchEnds(3).back(), queued + 1);
}

TEST(YUDPReceiver, AFailedSocketFailsTheRegisteredTargetsButNotTheListeningOne)
{
    YUDPReceiverFixture f;
    ASSERT_TRUE(f.receiver);
    f.receiver->setListeningTarget(f.listening);
    ASSERT_EQ(f.receiver->start(), 0);
    halvane::test::LogCapture log;
    // Closing the socket under the running thread makes its read fail. The log capture is already
    // in place to see the line.
    f.socket->close();
    const std::vector<std::string> records = f.connected->waitFor(1);
    ASSERT_EQ(records.size(), 1u);
    // rfind() from position 0 is a prefix test: the code must be negative, but its exact value is
    // left open.
    EXPECT_EQ(records[0].rfind("failed:-", 0), 0u) << records[0];
    EXPECT_TRUE(log.contains("YUDPReceiver", kYLogLevelDebug, "YUDPReceiver error"));
    EXPECT_TRUE(f.listening->waitFor(0).empty());
}

TEST(YUDPReceiver, GoingAwayEndsTheThreadWithoutAFailure)
{
    YUDPReceiverFixture f;
    ASSERT_TRUE(f.receiver);
    ASSERT_EQ(f.receiver->start(), 0);
    EXPECT_EQ(f.receiver->start(), 0);
    f.receiver = nullptr;
    // The datagram socket is closed with the receiver.
    uint64_t count = 0;
    uint8_t byte = 0;
    EXPECT_LT(f.socket->receiveFrom(&byte, 1, &count, nullptr), 0);
    // Looks without waiting, so it relies on the thread having ended when the release above
    // returns.
    EXPECT_TRUE(f.connected->waitFor(0).empty());
}

} // namespace
