/*
 * Checks the sending side against outputs that record what they are given, with a fake clock and a
 * captured log where time or the chosen route matters. The cases cover a destination with no
 * stream, a plain stream that gets a writer at the switch, a socket with its own channels, and a
 * relay's rate figures. The writer delivers in its own time, so the plain-stream case waits for
 * byte totals before it looks at the bytes.
 */
#include "Engine/HVP/HVPTransportDest.h"

#include "Engine/HVP/HVPTestStreams.h"
#include "Engine/HVP/Protocol/HVP.h"

#include "RizuDuvadudova/YStringShortcuts.h"
#include "Tests/Support/FakeClock.h"
#include "Tests/Support/LogCapture.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// Joins the separate writes, so the checks do not depend on how the bytes were split among them.
std::vector<uint8_t> HVPTransportDestTestAll(HVPTestOutput* output)
{
    std::vector<uint8_t> all;
    for (const auto& write : output->writes()) all.insert(all.end(), write.begin(), write.end());
    return all;
}

// Little-endian; four bytes must exist from `at` on, which the size check before its use ensures.
uint32_t HVPTransportDestTestU32(const std::vector<uint8_t>& bytes, size_t at)
{
    return uint32_t(bytes[at]) | uint32_t(bytes[at + 1]) << 8 | uint32_t(bytes[at + 2]) << 16 | uint32_t(bytes[at + 3]) << 24;
}

} // namespace

// With no replaceOutputStream() the calls run into the guards for a missing output or writer, and
// the switch has nothing to make a writer over.
TEST(HVPTransportDest, WithoutAStreamNothingIsWrittenAndThereIsNoRate)
{
    YSmartPtr<HVPTransportDest> dest = YMake<HVPTransportDest>();
    EXPECT_FALSE(dest->networkRateInfo());
    EXPECT_FALSE(dest->multichannelDest());
    dest->writeMessage(kHVPCStartTransport, nullptr);
    dest->sendAck(1, 2, 3);
    dest->switchToTransport();
    EXPECT_FALSE(dest->ownWriter());
}

// Message mode through the buffered stream, then after the switch every message is a type-0
// packet on channel 0 of the writer made over the plain stream, and acks go as type-2 packets.
TEST(HVPTransportDest, OverAPlainStreamTheSwitchMakesAWriter)
{
    // The time lies 123,456 microseconds past a whole second, the value the ack's last field must
    // show.
    halvane::test::FakeClock clock(7000123456);
    halvane::test::LogCapture logs;
    YSmartPtr<HVPTestOutput> output = YMake<HVPTestOutput>();
    YSmartPtr<HVPTransportDest> dest = YMake<HVPTransportDest>();
    dest->replaceOutputStream(output.get(), false);
    EXPECT_FALSE(dest->socketHasChannels());
    EXPECT_FALSE(dest->networkRateInfo());
    // A null record makes a frame with an empty body: two bytes of type, two of length, 0A 00 00
    // 00.
    dest->writeMessage(kHVPCStartTransport, nullptr);
    HVPC_AuthTypes tooLong;
    tooLong.bytes.assign(70000, 1);
    dest->writeMessage(kHVPCAuthTypes, &tooLong); // refused in the legacy framing, not cut
    // The first message is already framed, so it stays in the legacy form although this call comes
    // before the flush.
    dest->setVarintFraming();
    dest->switchToTransport();
    EXPECT_TRUE(logs.contains("HVPTransportDest", 3, "socket does not support direct multichannel, let's create ours"));
    ASSERT_TRUE(dest->ownWriter());
    EXPECT_EQ(dest->networkRateInfo().get(), static_cast<MNetworkRateInfo*>(dest->ownWriter().get()));
    EXPECT_EQ(dest->multichannelDest().get(), static_cast<MMultichannelDest*>(dest->ownWriter().get()));

    HVPC_ServerError error;
    error.code = 5;
    error.text = YStr("x");
    dest->writeMessage(kHVPCServerError, &error);
    // Four message-mode bytes, then a packet of 3 header and 6 frame bytes.
    ASSERT_TRUE(output->waitFor([](int, uint64_t total) { return total >= 4 + 9; }));
    dest->sendAck(int64_t(clock.nowMicroseconds()), 5000000000ull, 1234567);
    // The ack adds 3 header and 12 payload bytes.
    ASSERT_TRUE(output->waitFor([](int, uint64_t total) { return total >= 4 + 9 + 15; }));

    const std::vector<uint8_t> all = HVPTransportDestTestAll(output.get());
    ASSERT_EQ(all.size(), 4u + 9 + 15);
    EXPECT_EQ(std::vector<uint8_t>(all.begin(), all.begin() + 4), std::vector<uint8_t>({0x0A, 0, 0, 0}));
    const auto packets = HVPTestPackets(std::vector<uint8_t>(all.begin() + 4, all.end()));
    ASSERT_EQ(packets.size(), 2u);
    EXPECT_EQ(packets[0].type, 0);
    EXPECT_EQ(packets[0].channel, 0);
    // 0A is length 5, counting the type: CA 01 is type 101, 0A is code 5, 02 a text length of 1
    // and 78 the letter x.
    EXPECT_EQ(packets[0].payload, std::vector<uint8_t>({0x0A, 0xCA, 0x01, 0x0A, 0x02, 0x78}));
    EXPECT_EQ(packets[1].type, 2);
    ASSERT_EQ(packets[1].payload.size(), 12u);
    // 5,000,000,000 less 4,294,967,296 (2 to the 32nd) leaves 705,032,704.
    EXPECT_EQ(HVPTransportDestTestU32(packets[1].payload, 0), 705032704u);
    EXPECT_EQ(HVPTransportDestTestU32(packets[1].payload, 4), 234567u);
    EXPECT_EQ(HVPTransportDestTestU32(packets[1].payload, 8), 123456u);
    dest->cancel();
}

// A socket with channels of its own: messages go to its channel 0, no writer is made and the
// socket's rate serves.
TEST(HVPTransportDest, ASocketWithChannelsKeepsThem)
{
    halvane::test::LogCapture logs;
    YSmartPtr<HVPTestChannelSocket> socket = YMake<HVPTestChannelSocket>();
    YSmartPtr<HVPTestSocketOutput> output = YMake<HVPTestSocketOutput>(socket.get());
    YSmartPtr<HVPTransportDest> dest = YMake<HVPTransportDest>();
    dest->replaceOutputStream(output.get(), false);
    EXPECT_TRUE(dest->socketHasChannels());
    dest->switchToTransport();
    EXPECT_FALSE(dest->ownWriter());
    EXPECT_FALSE(logs.contains("HVPTransportDest", 3, "let's create ours"));
    dest->writeMessage(kHVPCStartTransport, nullptr);
    // Without a writer of its own the destination sends no ack, so channel 0 holds the message
    // alone.
    dest->sendAck(1, 2, 3);
    EXPECT_EQ(HVPTransportDestTestAll(socket->channel_(0).get()), std::vector<uint8_t>({0x0A, 0, 0, 0}));
    EXPECT_TRUE(output->writes().empty());
    ASSERT_TRUE(dest->networkRateInfo());
    EXPECT_EQ(dest->networkRateInfo()->rateInfo().bytesPerSecond, 8);
    EXPECT_EQ(dest->multichannelDest().get(), static_cast<MMultichannelDest*>(socket.get()));
}

TEST(HVPTransportDest, ARelaysRatePacketsFillTheProxyRateInformation)
{
    halvane::test::FakeClock clock;
    YSmartPtr<HVPTransportDest> dest = YMake<HVPTransportDest>();
    dest->setProxyRateInfo(1, 2, 3); // no proxy information kept: ignored
    dest->replaceOutputStream(YMake<HVPTestOutput>().get(), true);
    dest->setProxyRateInfo(40000, 1250000, 512);
    const YNetworkRateInfo info = dest->networkRateInfo()->rateInfo();
    EXPECT_EQ(info.roundTripMicroseconds, 40000);
    EXPECT_EQ(info.bytesPerSecond, 1250000);
    EXPECT_EQ(info.bytesWaiting, 512);
    EXPECT_EQ(info.sampleMicroseconds, int64_t(clock.nowMicroseconds()));
}
