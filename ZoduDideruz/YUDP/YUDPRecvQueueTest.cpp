/*
 * Feeds packets straight into a receive queue, with no socket or thread, and checks what can be
 * read and what the acknowledgements say. Small helpers build packets, push them through
 * receive(), and turn reads and acknowledged ranges into strings and pairs that compare easily.
 * Sequence numbers are chosen by hand, so a test can place its gaps, wraps, shifts and overflows
 * exactly; a fresh queue expects number 1 first.
 */
#include "ZoduDideruz/YUDP/YUDPRecvQueue.h"

#include "RizuDuvadudova/YData.h"
#include "RizuDuvadudova/YLog.h"
#include "RizuDuvadudova/YMutableData.h"
#include "Tests/Support/LogCapture.h"
#include "ZoduDideruz/Crypto/YAESCryptorCBC.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <utility>
#include <vector>

namespace {

using YUDPRecvQueueRanges = std::vector<std::pair<uint16_t, uint16_t>>;

// The default transmission number is the sequence number plus 1000, so the echo in an
// acknowledgement tells which packet caused it: 7 is echoed as 1007. Passing 0 asks for this
// default.
YUDPPacket yudpRecvQueuePacket(uint8_t type, uint16_t seq, const std::string& payload, uint16_t channel = 0,
                               uint16_t transmission = 0)
{
    YUDPPacket packet;
    packet.type = type;
    packet.sequenceNumber = seq;
    packet.transmissionNumber = transmission ? transmission : uint16_t(seq + 1000);
    packet.channel = channel;
    packet.payloadLength = uint32_t(payload.size());
    std::memcpy(packet.payload, payload.data(), payload.size());
    return packet;
}

// Pairs of inclusive bounds in the order of the acknowledgement; a lone packet comes out as two
// equal numbers.
YUDPRecvQueueRanges yudpRecvQueueRanges(const YUDPPacket& ack)
{
    YUDPRecvQueueRanges ranges;
    for (uint32_t i = 0; i < ack.ackRangeCount(); ++i) {
        uint16_t first = 0;
        uint16_t last = 0;
        ack.ackRange(i, &first, &last);
        ranges.emplace_back(first, last);
    }
    return ranges;
}

// Receives a data packet; the acknowledgement it wrote.
YUDPPacket yudpRecvQueueData(YUDPRecvQueue& queue, uint16_t seq, const std::string& payload, uint8_t channel = 0,
                             bool* readable = nullptr)
{
    YUDPPacket packet = yudpRecvQueuePacket(kYUDPPacketData, seq, payload, channel);
    YUDPPacket ack;
    bool isReadable = false;
    bool now = false;
    queue.receive(&packet, &isReadable, &ack, &now);
    if (readable) *readable = isReadable;
    return ack;
}

// Gives the queue a buffer of exactly `capacity` bytes and cuts the string to the count copied.
// Without an `ack` from the caller, the acknowledgement goes to a scratch packet.
std::string yudpRecvQueueRead(YUDPRecvQueue& queue, uint64_t capacity, uint8_t* channel = nullptr,
                              bool* prepared = nullptr, YUDPPacket* ack = nullptr)
{
    std::string out(capacity, '\0');
    uint64_t count = 0;
    bool ackPrepared = false;
    YUDPPacket scratch;
    queue.read(channel, out.data(), capacity, &count, &ackPrepared, ack ? ack : &scratch);
    if (prepared) *prepared = ackPrepared;
    out.resize(count);
    return out;
}

TEST(YUDPRecvQueue, AcknowledgementsNameTheCumulativePointAndTheRangesBeyondIt)
{
    YUDPRecvQueue queue;
    YUDPPacket ack;
    // Numbers 3 and 6 are missing, so the run from 1 ends at 2, and 4, 5 and 7 lie beyond it. One
    // byte each leaves the window 5 short of the capacity.
    for (uint16_t seq : {1, 2, 4, 5, 7})
        ack = yudpRecvQueueData(queue, seq, "x");
    EXPECT_EQ(ack.type, kYUDPPacketAck);
    EXPECT_EQ(ack.sequenceNumber, 2);
    EXPECT_EQ(ack.transmissionNumber, 1007);
    EXPECT_EQ(yudpRecvQueueRanges(ack), (YUDPRecvQueueRanges{{4, 5}, {7, 7}}));
    EXPECT_EQ(ack.receiveWindow, 1048576u - 5);

    // A duplicate is dropped and acknowledged with the same content.
    const YUDPPacket again = yudpRecvQueueData(queue, 2, "different");
    EXPECT_EQ(queue.storedCount(), 5u);
    EXPECT_EQ(again.sequenceNumber, 2);
    EXPECT_EQ(yudpRecvQueueRanges(again), yudpRecvQueueRanges(ack));
    EXPECT_EQ(again.receiveWindow, ack.receiveWindow);
    // These are the bytes of the first copy, not of the duplicate.
    EXPECT_EQ(yudpRecvQueueRead(queue, 100), "xx");

    // Filling the gaps moves the cumulative point over the ranges.
    yudpRecvQueueData(queue, 3, "y");
    // 3 joined 4 and 5, and now 6 joins 7, so no range is left. The letters show the order: y for
    // 3 and 6, x for the others.
    ack = yudpRecvQueueData(queue, 6, "y");
    EXPECT_EQ(ack.sequenceNumber, 7);
    EXPECT_TRUE(yudpRecvQueueRanges(ack).empty());
    EXPECT_EQ(yudpRecvQueueRead(queue, 100), "yxxyx");
    EXPECT_EQ(queue.nextExpected(), 8);
    EXPECT_EQ(queue.bufferedBytes(), 0);
}

TEST(YUDPRecvQueue, OldAndFarAheadPacketsAreDroppedAndTheStateAcknowledged)
{
    YUDPRecvQueue queue;
    yudpRecvQueueData(queue, 1, "a");
    yudpRecvQueueRead(queue, 10);
    ASSERT_EQ(queue.nextExpected(), 2);
    // Seen from 2, these lie 65535, 65534, 65533, 32767 and 40000 ahead on the 16-bit circle, each
    // at or past the limit of 32767. 65535 is thus an old number here, not a distant new one.
    for (uint16_t seq : {uint16_t(1), uint16_t(0), uint16_t(65535), uint16_t(2 + 32767), uint16_t(2 + 40000)}) {
        const YUDPPacket ack = yudpRecvQueueData(queue, seq, "old or far");
        EXPECT_EQ(ack.sequenceNumber, 1) << seq;
        EXPECT_TRUE(yudpRecvQueueRanges(ack).empty()) << seq;
    }
    EXPECT_EQ(queue.storedCount(), 0u);
    // 32766 ahead is the farthest number still taken.
    const YUDPPacket ahead = yudpRecvQueueData(queue, 2 + 32766, "far but in order");
    EXPECT_EQ(yudpRecvQueueRanges(ahead), (YUDPRecvQueueRanges{{32768, 32768}}));
}

TEST(YUDPRecvQueue, NumbersWrapFrom65535ToZero)
{
    YUDPRecvQueue queue;
    // Move the next expected number to 65534 with shifts, each less than half the circle on.
    YUDPPacket shift;
    shift.type = kYUDPPacketShiftSeq;
    bool readable = false;
    YUDPPacket ack;
    // A single shift from 1 to 65533 would count as already passed and be ignored, hence the
    // steps.
    for (uint16_t point : {30000, 60000, 65533}) {
        shift.transmissionNumber = point;
        queue.shiftTo(shift, &readable, &ack);
    }
    ASSERT_EQ(queue.nextExpected(), 65534);
    yudpRecvQueueData(queue, 0, "c");
    yudpRecvQueueData(queue, 65535, "b");
    ack = yudpRecvQueueData(queue, 2, "e");
    // 65534 and 1 are still missing. The first range runs over the wrap.
    EXPECT_EQ(yudpRecvQueueRanges(ack), (YUDPRecvQueueRanges{{65535, 0}, {2, 2}}));
    ack = yudpRecvQueueData(queue, 65534, "a");
    EXPECT_EQ(ack.sequenceNumber, 0);
    yudpRecvQueueData(queue, 1, "d");
    EXPECT_EQ(yudpRecvQueueRead(queue, 100), "abcde");
    // Five packets from 65534 on: 65534 + 5 wraps to 3.
    EXPECT_EQ(queue.nextExpected(), 3);
}

TEST(YUDPRecvQueue, PartialReadsKeepTheRestAndPrepareNoAcknowledgement)
{
    YUDPRecvQueue queue;
    const std::string payload(100, 'p');
    bool readable = false;
    yudpRecvQueueData(queue, 1, payload, 0, &readable);
    EXPECT_TRUE(readable);
    bool prepared = true;
    EXPECT_EQ(yudpRecvQueueRead(queue, 10, nullptr, &prepared), std::string(10, 'p'));
    EXPECT_FALSE(prepared);
    // The 10 bytes copied count as free at once, although the packet stays held.
    EXPECT_EQ(queue.bufferedBytes(), 90);
    EXPECT_EQ(queue.freeWindow(), 1048576u - 90);
    EXPECT_TRUE(queue.hasReadable());
    YUDPPacket ack;
    EXPECT_EQ(yudpRecvQueueRead(queue, 200, nullptr, &prepared, &ack), std::string(90, 'p'));
    EXPECT_TRUE(prepared);
    EXPECT_EQ(ack.sequenceNumber, 1);
    // Finishing the packet opens the whole window again, and the prepared acknowledgement already
    // reports it.
    EXPECT_EQ(ack.receiveWindow, 1048576u);
    EXPECT_FALSE(queue.hasReadable());
    EXPECT_EQ(yudpRecvQueueRead(queue, 0, nullptr, &prepared), "");
    EXPECT_FALSE(prepared);
}

TEST(YUDPRecvQueue, AChannelSlotStopsTheReadAtAnotherChannel)
{
    YUDPRecvQueue queue;
    yudpRecvQueueData(queue, 1, "zero", 0);
    yudpRecvQueueData(queue, 2, "0", 0);
    yudpRecvQueueData(queue, 3, "one", 1);
    yudpRecvQueueData(queue, 4, "zero again", 0);
    // A value none of the packets uses: the slot is an output and does not select a channel.
    uint8_t channel = 77;
    // Packets 1 and 2 share channel 0 and are joined; 3 stays for the next read, which in turn
    // ends before 4.
    EXPECT_EQ(yudpRecvQueueRead(queue, 100, &channel), "zero0");
    EXPECT_EQ(channel, 0);
    EXPECT_EQ(yudpRecvQueueRead(queue, 100, &channel), "one");
    EXPECT_EQ(channel, 1);

    YUDPRecvQueue both;
    yudpRecvQueueData(both, 1, "zero", 0);
    yudpRecvQueueData(both, 2, "one", 1);
    EXPECT_EQ(yudpRecvQueueRead(both, 100), "zeroone");
}

YResult yudpRecvQueueMessage(YUDPRecvQueue& queue, uint16_t* channel, std::string* bytes)
{
    // Not 0, so the check below sees that readMessage() sets it.
    uint32_t flags = 9;
    YSmartPtr<YMutableData> data;
    const YResult result = queue.readMessage(channel, &flags, &data);
    // The bytes are copied out because the queue reuses its buffer for the next message. Without a
    // message, `bytes` stays as it was.
    if (result == 0) {
        EXPECT_EQ(flags, 0u);
        *bytes = std::string(static_cast<const char*>(data->bytes()), data->length());
    }
    return result;
}

void yudpRecvQueueFragment(YUDPRecvQueue& queue, uint8_t type, uint16_t seq, const std::string& payload,
                           uint16_t channel, bool* readable = nullptr)
{
    YUDPPacket packet = yudpRecvQueuePacket(type, seq, payload, channel);
    YUDPPacket ack;
    bool isReadable = false;
    bool now = false;
    queue.receive(&packet, &isReadable, &ack, &now);
    if (readable) *readable = isReadable;
}

TEST(YUDPRecvQueue, FragmentsArrivingOutOfOrderBecomeOneMessage)
{
    YUDPRecvQueue queue;
    bool readable = true;
    yudpRecvQueueFragment(queue, kYUDPPacketMessageLast, 8, "-last", 700, &readable);
    EXPECT_FALSE(readable);
    yudpRecvQueueFragment(queue, kYUDPPacketMessageFirst, 6, "first", 700, &readable);
    EXPECT_FALSE(readable);
    uint16_t channel = 0;
    std::string bytes;
    // 6 and 8 are there but 7 is not, so the search from the first fragment stops at the hole.
    EXPECT_EQ(yudpRecvQueueMessage(queue, &channel, &bytes), -102);
    yudpRecvQueueFragment(queue, kYUDPPacketMessageMiddle, 7, "-middle", 700, &readable);
    EXPECT_TRUE(readable);
    // The message lies beyond the gap at 1..5 and is read all the same.
    ASSERT_EQ(yudpRecvQueueMessage(queue, &channel, &bytes), 0);
    EXPECT_EQ(channel, 700);
    EXPECT_EQ(bytes, "first-middle-last");
    // The three elements are still held behind the gap, but their bytes no longer count against
    // the window.
    EXPECT_EQ(queue.bufferedBytes(), 0);
    EXPECT_EQ(yudpRecvQueueMessage(queue, &channel, &bytes), -102);
    EXPECT_FALSE(queue.hasReadable());
}

TEST(YUDPRecvQueue, MessagesInterleaveWithStreamBytesAndOtherChannels)
{
    YUDPRecvQueue queue;
    // Message a on channel 5 takes numbers 1, 4 and 5, with stream bytes at 2 and the whole
    // message b at 3 in between.
    yudpRecvQueueFragment(queue, kYUDPPacketMessageFirst, 1, "a1", 5);
    yudpRecvQueueData(queue, 2, "stream");
    yudpRecvQueueFragment(queue, kYUDPPacketMessageWhole, 3, "b", 6);
    yudpRecvQueueFragment(queue, kYUDPPacketMessageMiddle, 4, "a2", 5);
    yudpRecvQueueFragment(queue, kYUDPPacketMessageLast, 5, "a3", 5);
    // A new first fragment of the same channel before the last ends that message.
    yudpRecvQueueFragment(queue, kYUDPPacketMessageFirst, 6, "c1", 7);
    yudpRecvQueueFragment(queue, kYUDPPacketMessageFirst, 7, "d1", 7);
    yudpRecvQueueFragment(queue, kYUDPPacketMessageLast, 8, "d2", 7);
    uint16_t channel = 0;
    std::string bytes;
    ASSERT_EQ(yudpRecvQueueMessage(queue, &channel, &bytes), 0);
    EXPECT_EQ(channel, 5);
    // Messages come in the order of their first packets, so a precedes b although b was complete
    // earlier.
    EXPECT_EQ(bytes, "a1a2a3");
    ASSERT_EQ(yudpRecvQueueMessage(queue, &channel, &bytes), 0);
    EXPECT_EQ(channel, 6);
    EXPECT_EQ(bytes, "b");
    ASSERT_EQ(yudpRecvQueueMessage(queue, &channel, &bytes), 0);
    // c1 is passed over: the search from it meets d1, a new first fragment on channel 7, and
    // breaks off.
    EXPECT_EQ(bytes, "d1d2");
    EXPECT_EQ(yudpRecvQueueMessage(queue, &channel, &bytes), -102);
    // The stream bytes between the fragments are read past the delivered fragments.
    EXPECT_EQ(yudpRecvQueueRead(queue, 100), "stream");
    // Numbers 1 to 5 are consumed. c1 at 6 was not completed and holds the number there, though 7
    // and 8 have been read.
    EXPECT_EQ(queue.nextExpected(), 6);
}

TEST(YUDPRecvQueue, AShiftGivesUpOnEverythingUpToItsPoint)
{
    YUDPRecvQueue queue;
    YUDPPacket shift;
    shift.type = kYUDPPacketShiftSeq;
    shift.transmissionNumber = 3; // the point
    bool readable = false;
    YUDPPacket ack;
    queue.shiftTo(shift, &readable, &ack);
    ASSERT_EQ(queue.nextExpected(), 4);
    yudpRecvQueueData(queue, 4, "four");
    yudpRecvQueueRead(queue, 100);
    ASSERT_EQ(queue.nextExpected(), 5);
    // 5 and 7 to 11 are missing; the shift to 10 drops 6 unread and keeps 12.
    yudpRecvQueueData(queue, 6, "six");
    yudpRecvQueueData(queue, 12, "twelve");
    halvane::test::LogCapture log;
    shift.transmissionNumber = 10;
    // Echoed in the acknowledgement, because the transmission number of a shift is taken up by the
    // point.
    shift.sequenceNumber = 4321;
    queue.shiftTo(shift, &readable, &ack);
    EXPECT_TRUE(log.contains("YUDPRecvQueue", kYLogLevelDebug, "got shiftSeqNum 10"));
    EXPECT_EQ(queue.nextExpected(), 11);
    EXPECT_EQ(queue.storedCount(), 1u);
    EXPECT_EQ(queue.bufferedBytes(), 6);
    // 11 is still missing, so the 6 bytes of "twelve" cannot be read yet.
    EXPECT_FALSE(readable);
    EXPECT_EQ(ack.sequenceNumber, 10);
    EXPECT_EQ(ack.transmissionNumber, 4321);
    EXPECT_EQ(yudpRecvQueueRanges(ack), (YUDPRecvQueueRanges{{12, 12}}));
    // A shift to a point already passed changes nothing.
    shift.transmissionNumber = 7;
    queue.shiftTo(shift, &readable, &ack);
    EXPECT_EQ(queue.nextExpected(), 11);
    EXPECT_EQ(queue.storedCount(), 1u);
    yudpRecvQueueData(queue, 11, "eleven");
    EXPECT_EQ(yudpRecvQueueRead(queue, 100), "eleventwelve");
}

TEST(YUDPRecvQueue, KeepAlivesAreAnsweredAtOnceAndNotStored)
{
    YUDPRecvQueue queue;
    YUDPPacket keepAlive = yudpRecvQueuePacket(kYUDPPacketData, 0, "", 0, 55);
    bool readable = true;
    bool now = false;
    YUDPPacket ack;
    queue.receive(&keepAlive, &readable, &ack, &now);
    EXPECT_TRUE(now);
    EXPECT_FALSE(readable);
    EXPECT_EQ(queue.storedCount(), 0u);
    // Nothing has arrived in order yet, and the number before the expected 1 is 0.
    EXPECT_EQ(ack.sequenceNumber, 0);
    EXPECT_EQ(ack.transmissionNumber, 55);
    YUDPPacket data = yudpRecvQueuePacket(kYUDPPacketData, 1, "d");
    queue.receive(&data, &readable, &ack, &now);
    // receive() clears the flag itself, so the value from the keep-alive does not linger.
    EXPECT_FALSE(now);
    EXPECT_TRUE(readable);
}

TEST(YUDPRecvQueue, TheRangeListStopsAt339Ranges)
{
    YUDPRecvQueue queue;
    YUDPPacket ack;
    // The even numbers 2 to 800: 400 packets, none adjacent, so 400 ranges to report.
    for (uint16_t seq = 2; seq < 2 + 2 * 400; seq += 2)
        ack = yudpRecvQueueData(queue, seq, "r");
    const YUDPRecvQueueRanges ranges = yudpRecvQueueRanges(ack);
    ASSERT_EQ(ranges.size(), 339u);
    EXPECT_EQ(ack.payloadLength, 339u * 4);
    EXPECT_EQ(ranges.front(), std::make_pair(uint16_t(2), uint16_t(2)));
    // The ranges nearest the cumulative point are kept: the 339th is 2 * 339 = 678, and 680 to 800
    // go unreported.
    EXPECT_EQ(ranges.back(), std::make_pair(uint16_t(678), uint16_t(678)));
    EXPECT_EQ(ack.sequenceNumber, 0);
}

TEST(YUDPRecvQueue, ASenderBeyondTwiceTheWindowIsHeldToIt)
{
    YUDPRecvQueue queue(kYUDPMaximumPacketSize, 10000);
    const std::string payload(1000, 'w');
    // Packet 1 never comes: everything else waits behind the gap.
    YUDPPacket ack;
    // 38 packets of 1000 bytes meet a bound of 2 * 10000: the first 20, numbers 2 to 21, are
    // stored and 22 to 39 dropped.
    for (uint16_t seq = 2; seq < 40; ++seq)
        ack = yudpRecvQueueData(queue, seq, payload);
    EXPECT_EQ(queue.bufferedBytes(), 20000);
    EXPECT_EQ(queue.storedCount(), 20u);
    EXPECT_EQ(queue.freeWindow(), 0u);
    EXPECT_EQ(ack.receiveWindow, 0u);
    EXPECT_EQ(yudpRecvQueueRanges(ack), (YUDPRecvQueueRanges{{2, 21}}));
    // The packet that fills the gap at the front still goes in, so the queue does not stall:
    // what was held is all there.
    ack = yudpRecvQueueData(queue, 1, payload);
    EXPECT_EQ(ack.sequenceNumber, 21);
    EXPECT_EQ(queue.storedCount(), 21u);
    EXPECT_EQ(yudpRecvQueueRead(queue, 30000), std::string(21000, 'w'));
    EXPECT_EQ(queue.freeWindow(), 10000u);
    EXPECT_EQ(queue.storedCount(), 0u);
    // Behind a gap after bytes not yet read, the bound holds again until they are read.
    yudpRecvQueueData(queue, 22, payload);
    // 22 is in order but unread, so 19 more fit: 24 to 42. The others, 43 to 59, are dropped.
    for (uint16_t seq = 24; seq < 60; ++seq)
        yudpRecvQueueData(queue, seq, payload);
    EXPECT_EQ(queue.storedCount(), 20u);
    // 22 is still the next expected number, so 23 does not count as the front packet and the full
    // queue refuses it.
    yudpRecvQueueData(queue, 23, payload);
    EXPECT_EQ(queue.storedCount(), 20u);
    // Stops at the missing 23 after 1000 of the 5000 bytes asked for. With 22 consumed there is
    // room for 23, which joins 24 to 42.
    EXPECT_EQ(yudpRecvQueueRead(queue, 5000), payload);
    ack = yudpRecvQueueData(queue, 23, payload);
    EXPECT_EQ(ack.sequenceNumber, 42);
    EXPECT_EQ(yudpRecvQueueRead(queue, 30000).size(), 20000u);
}

TEST(YUDPRecvQueue, EncryptedPacketsAreOpenedAndBadOnesDropped)
{
    const std::vector<uint8_t> keyBytes(32, 0x21);
    YUDPRecvQueue queue;
    EXPECT_EQ(queue.setDecryptionKey(YData::dataWithBytes(keyBytes.data(), 15)), -5);
    ASSERT_EQ(queue.setDecryptionKey(YData::dataWithBytes(keyBytes.data(), keyBytes.size())), 0);
    // Uses the first 16 of the 32 key bytes, as the queue does with its copy.
    YSmartPtr<YAESCryptorCBC> cryptor = YAESCryptorCBC::cryptorWithKey(keyBytes.data(), 128, nullptr);
    // Serializes with encryption and parses again, so the queue gets a packet whose payload is
    // still encrypted, as from the wire.
    auto sealed = [&](uint16_t seq, const std::string& plain) {
        YUDPPacket packet = yudpRecvQueuePacket(kYUDPPacketData, seq, plain);
        uint8_t wire[kYUDPMaximumDatagramSize];
        size_t length = 0;
        EXPECT_EQ(YUDPPacket::serializeEncrypted(packet, wire, sizeof wire, &length, cryptor), 0);
        YUDPPacket parsed;
        EXPECT_EQ(YUDPPacket::parse(&parsed, wire, length, kYUDPPayloadCapacity), 0);
        return parsed;
    };
    YUDPPacket one = sealed(1, "secret bytes");
    bool readable = false;
    bool now = false;
    YUDPPacket ack;
    queue.receive(&one, &readable, &ack, &now);
    EXPECT_TRUE(readable);
    halvane::test::LogCapture log;
    YUDPPacket broken = sealed(2, "more");
    // AES in CBC mode works on whole 16-byte blocks, so 24 bytes cannot be decrypted.
    broken.payloadLength = 24;
    queue.receive(&broken, &readable, &ack, &now);
    EXPECT_TRUE(log.contains("YUDPRecvQueue", kYLogLevelDebug, "packet 2 failed to decrypt"));
    // The bad packet is answered like any other but takes no place, so number 2 stays free for the
    // packet sent at the end.
    EXPECT_EQ(ack.sequenceNumber, 1);
    EXPECT_EQ(queue.storedCount(), 1u);
    EXPECT_EQ(yudpRecvQueueRead(queue, 100), "secret bytes");
    // Without the key again, payloads are taken as they come.
    ASSERT_EQ(queue.setDecryptionKey(nullptr), 0);
    yudpRecvQueueData(queue, 2, "clear");
    EXPECT_EQ(yudpRecvQueueRead(queue, 100), "clear");
}

TEST(YUDPRecvQueue, SteadyTrafficReusesItsBuffers)
{
    YUDPRecvQueue queue;
    const std::string payload(1366, 's');
    for (uint16_t seq = 1; seq <= 64; ++seq)
        yudpRecvQueueData(queue, seq, payload);
    // Reading everything gives all 64 elements back to the pool, so its size now should cover the
    // rounds below, which hold no more than 64 at once.
    yudpRecvQueueRead(queue, 64 * 1366);
    const size_t allocated = queue.buffersAllocated();
    for (int round = 0; round < 20; ++round) {
        // i ^ 1 swaps neighbours, so the first round arrives as 66, 65, 68, 67 and so on: each
        // pair opens a gap and closes it, and insertion before the end is exercised too.
        for (uint16_t i = 0; i < 64; ++i)
            yudpRecvQueueData(queue, uint16_t(65 + round * 64 + (i ^ 1)), payload);
        EXPECT_EQ(yudpRecvQueueRead(queue, 64 * 1366).size(), 64u * 1366);
    }
    EXPECT_EQ(queue.buffersAllocated(), allocated);
}

} // namespace
