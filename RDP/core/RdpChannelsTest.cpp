// Static channel data: chunks as a Python peer receives them, and chunks from the server handed
// to the session with their channel, flags and total length.

#include "RDP/core/RdpChannels.h"
#include "RDP/core/RdpPduBytesForTests.h"
#include "RDP/core/RdpRecordedBytesTestSupport.h"
#include "RDP/core/RdpShare.h"

#include "Tests/Support/ExternalCommand.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

using halvane::test::rdp::PduBytes;
using halvane::test::rdp::serverPdu;

struct SentChunk {
    uint16_t channel;
    uint32_t total;
    uint32_t flags;
    size_t size;
};

// The recorded bytes split into their TPKT PDUs, each read as a channel PDU without security.
std::vector<SentChunk> chunksOf(const std::string& hex)
{
    const std::vector<uint8_t> bytes = halvane::test::fromHex(hex);
    std::vector<SentChunk> chunks;
    for (size_t at = 0; at + 4 <= bytes.size();) {
        const size_t length = size_t(bytes[at + 2]) << 8 | bytes[at + 3];
        const uint8_t* p = bytes.data() + at;
        const uint16_t channel = uint16_t(p[10] << 8 | p[11]);
        auto u32 = [&](size_t o) { return uint32_t(p[o] | p[o + 1] << 8 | p[o + 2] << 16 | uint32_t(p[o + 3]) << 24); };
        chunks.push_back({channel, u32(15), u32(19), length - 23});
        at += length;
    }
    return chunks;
}

class RdpChannelsTest : public halvane::test::rdp::RdpRecordedBytesTest {
protected:
    void SetUp() override
    {
        RdpRecordedBytesTest::SetUp();
        rdpChannelEntry& entry = settings->staticChannels[settings->staticChannelCount++];
        std::memset(&entry, 0, sizeof entry);
        std::strncpy(entry.name, "cliprdr", sizeof entry.name);
        entry.channelId = 1004;
        rdpChannelEntry& shown = settings->staticChannels[settings->staticChannelCount++];
        std::memset(&shown, 0, sizeof shown);
        std::strncpy(shown.name, "rdpsnd", sizeof shown.name);
        shown.channelId = 1005;
        shown.options = kChannelOptionShowProtocol;
    }
};

bool operator==(const SentChunk& a, const SentChunk& b)
{
    return a.channel == b.channel && a.total == b.total && a.flags == b.flags && a.size == b.size;
}

void PrintTo(const SentChunk& c, std::ostream* out)
{
    *out << "{" << c.channel << " " << c.total << " 0x" << std::hex << c.flags << std::dec << " " << c.size << "}";
}

TEST_F(RdpChannelsTest, DataIsSentInChunksOfTheAgreedSize)
{
    const std::vector<uint8_t> data(4000, 'c');
    const std::string hex = received([&] {
        EXPECT_TRUE(hrdp_channel_send(core, 1004, data.data(), 4000));
        EXPECT_TRUE(hrdp_channel_send(core, 1004, data.data(), 1600));
        EXPECT_TRUE(hrdp_channel_send(core, 1005, data.data(), 10));
        EXPECT_TRUE(hrdp_channel_send(core, 1004, data.data(), 0)) << "nothing to send";
        EXPECT_FALSE(hrdp_channel_send(core, 1009, data.data(), 10)) << "no such channel";
    });
    EXPECT_EQ(chunksOf(hex), (std::vector<SentChunk>{{1004, 4000, 0x01, 1600},
                                                      {1004, 4000, 0x00, 1600},
                                                      {1004, 4000, 0x02, 800},
                                                      {1004, 1600, 0x03, 1600},
                                                      {1005, 10, 0x13, 10}}));
}

TEST_F(RdpChannelsTest, ReceivedChunksReachTheSession)
{
    PduBytes body;
    halvane::test::rdp::putU32(body, 5000);
    halvane::test::rdp::putU32(body, 0x01);
    body.insert(body.end(), 100, 'x');
    PduBytes pdu = serverPdu(body, 1004);
    YSmartPtr<wStream> s = YMake<wStream>();
    s->initWithBuffer(pdu.data(), pdu.size(), false);
    EXPECT_EQ(rdp_incoming_pdu(core, s.get()), 0);
    EXPECT_EQ(ops->calls, std::vector<std::string>{"deliverChannelData 1004 100 1 5000"});

    PduBytes shortOne = serverPdu({1, 0, 0, 0, 2, 0, 0}, 1004);
    s->initWithBuffer(shortOne.data(), shortOne.size(), false);
    EXPECT_EQ(rdp_incoming_pdu(core, s.get()), -1) << "shorter than its 8-byte header";
    EXPECT_EQ(ops->calls.size(), 1u);
}

} // namespace
