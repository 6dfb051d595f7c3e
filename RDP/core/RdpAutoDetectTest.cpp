// Auto-detect requests and the heartbeat on the message channel: the answers as a Python peer
// records them, the stored results, and the requests that must be refused.

#include "RDP/core/RdpAutoDetect.h"
#include "RDP/core/RdpPduBytesForTests.h"
#include "RDP/core/RdpRecordedBytesTestSupport.h"
#include "RDP/core/RdpShare.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using halvane::test::rdp::joined;
using halvane::test::rdp::PduBytes;
using halvane::test::rdp::putU16;
using halvane::test::rdp::putU32;
using halvane::test::rdp::serverPdu;

constexpr uint16_t kAutoDetectMessageChannel = 1008;

// The header length is passed in rather than computed, so that tests can send one that does not
// match the request type. The second byte is the 0 that marks a request.
PduBytes request(uint8_t headerLength, uint16_t sequence, uint16_t type, const PduBytes& more = {})
{
    PduBytes b = {headerLength, 0};
    putU16(b, sequence);
    putU16(b, type);
    return joined({b, more});
}

PduBytes payload(uint16_t length)
{
    PduBytes b;
    putU16(b, length);
    return b;
}

class RdpAutoDetectTest : public halvane::test::rdp::RdpRecordedBytesTest {
protected:
    void SetUp() override
    {
        RdpRecordedBytesTest::SetUp();
        // The tests send on this channel, so the MCS state has to know its id before the first PDU
        // arrives.
        core->mcs->messageChannelId = kAutoDetectMessageChannel;
    }
    // The request as a message channel PDU through the share layer, security flags 0x1000.
    int32_t receive(const PduBytes& body, uint16_t securityFlags = 0x1000)
    {
        PduBytes pdu = serverPdu(body, kAutoDetectMessageChannel, securityFlags);
        YSmartPtr<wStream> s = YMake<wStream>();
        s->initWithBuffer(pdu.data(), pdu.size(), false);
        return rdp_incoming_pdu(core, s.get());
    }
};

TEST_F(RdpAutoDetectTest, AnswersOnTheMessageChannel)
{
    const std::string bytes = received([&] {
        // Each request has its own sequence number, so an answer can be traced to the request that
        // caused it.
        EXPECT_EQ(receive(request(6, 7, 0x0001)), 0);
        EXPECT_EQ(receive(request(6, 8, 0x0014)), 0);
        // Payload requests only add to the count and are not answered: 1000 + 500 = 1500, or
        // 0x05DC.
        EXPECT_EQ(receive(request(8, 9, 0x0002, payload(1000))), 0);
        EXPECT_EQ(receive(request(8, 10, 0x0002, payload(500))), 0);
        EXPECT_TRUE(core->autoDetect.connectTimeMeasure);
        EXPECT_EQ(receive(request(6, 11, 0x0429)), 0);
        EXPECT_FALSE(core->autoDetect.connectTimeMeasure);
    });
    // MCS Send Data Request on channel 1008, security flags 0x2000, then the response.
    const std::string rtt = "0300001902f08064000603f070800a" "00200000" "06010700" "0000";
    // The recording is hexadecimal text, two characters a byte. The start and both payloads leave
    // no trace in it, so the stop's answer follows the round-trip answer directly.
    ASSERT_EQ(bytes.substr(0, rtt.size()), rtt);
    const std::string stop = bytes.substr(rtt.size());
    // The round-trip answer is 25 bytes; this one has 8 more for the elapsed time and the byte
    // count.
    ASSERT_EQ(stop.size(), 2u * 33) << stop;
    // The response begins at byte 19, behind 15 bytes of outer headers and 4 of security flags.
    EXPECT_EQ(stop.substr(2 * 19, 12), "0e010b000b00") << "length 14, response, sequence 11, type 0x000B";
    // Byte 29 is 19 + 6 for the response header + 4 for the elapsed time, which differs from run
    // to run and is therefore not compared.
    EXPECT_EQ(stop.substr(2 * 29), "dc050000") << "byteCount 1500";
}

TEST_F(RdpAutoDetectTest, NetworkCharacteristicsAreStored)
{
    PduBytes three;
    for (uint32_t v : {10u, 20000u, 30u})
        putU32(three, v);
    // Three different values show up any mix-up in the order: base round trip, bandwidth, average.
    EXPECT_EQ(receive(request(18, 1, 0x08C0, three)), 0);
    EXPECT_EQ(core->autoDetect.baseRtt, 10u);
    EXPECT_EQ(core->autoDetect.bandwidth, 20000u);
    EXPECT_EQ(core->autoDetect.averageRtt, 30u);
    PduBytes two;
    putU32(two, 5);
    putU32(two, 6);
    // The two-value form 0x0880 replaces bandwidth and average and does not touch the base round
    // trip.
    EXPECT_EQ(receive(request(14, 2, 0x0880, two)), 0);
    EXPECT_EQ(core->autoDetect.bandwidth, 5u);
    EXPECT_EQ(core->autoDetect.averageRtt, 6u);
}

TEST_F(RdpAutoDetectTest, MalformedRequestsAreRefusedAndNotAnswered)
{
    const std::string bytes = received([&] {
        EXPECT_EQ(receive(request(8, 1, 0x0001)), -1) << "an RTT request of header length 8";
        EXPECT_EQ(receive(request(6, 1, 0x7777)), -1) << "unknown request";
        EXPECT_EQ(receive(PduBytes{6, 1, 0, 0, 1}), -1) << "shorter than its header";
        EXPECT_EQ(receive(request(14, 1, 0x0840, {1, 2, 3})), -1) << "results cut short";
        EXPECT_EQ(receive(PduBytes{6, 1, 0, 0, 1, 0}), -1) << "a response type where a request belongs";
    });
    // A refused request must stay silent as well as return -1.
    EXPECT_EQ(bytes, "");
}

TEST_F(RdpAutoDetectTest, HeartbeatReachesEveryDelegate)
{
    std::vector<std::string> heard;
    // Two delegates, so that a list that stops after the first one would fail the test.
    for (int i = 0; i < 2; ++i)
        core->heartbeatDelegates.add([&heard](uint8_t period, uint8_t count1, uint8_t count2) {
            heard.push_back(std::to_string(period) + " " + std::to_string(count1) + " " + std::to_string(count2));
        });
    // The leading 0 is the byte the reader skips; 30, 2 and 3 are what the delegates hear.
    EXPECT_EQ(receive({0, 30, 2, 3}, 0x4000), 0);
    EXPECT_EQ(heard, (std::vector<std::string>{"30 2 3", "30 2 3"}));
    EXPECT_EQ(receive({0, 30, 2}, 0x4000), -1);
    // The heartbeat of three bytes is refused before any delegate is called, so the count stays at
    // 2.
    EXPECT_EQ(heard.size(), 2u);
}

} // namespace
