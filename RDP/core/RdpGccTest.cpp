// The GCC data blocks: the client blocks as the settings shape them (core data fields at their
// offsets, monitors, the blocks that depend on the server's extended-data flag), and the server
// blocks read back into the settings and the MCS record, with each malformed block refused.

#include "RDP/core/RdpGcc.h"
#include "RDP/update/RdpCertificateTestSupport.h"
#include "RDP/core/RdpConnectionTestSupport.h"
#include "RDP/core/RdpMcs.h"

#include "RizuDuvadudova/YLog.h"
#include "Tests/Support/ExternalCommand.h"
#include "Tests/Support/LogCapture.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

using halvane::test::fromHex;
using halvane::test::hex;
using halvane::test::LogCapture;

class RdpGccTest : public halvane::test::rdp::RdpConnectionTest {
protected:
    void SetUp() override
    {
        RdpConnectionTest::SetUp();
        mcs = mcs_create(core->transport);
        ASSERT_TRUE(mcs);
    }
    void TearDown() override
    {
        mcs_free(mcs);
        RdpConnectionTest::TearDown();
    }

    std::vector<uint8_t> clientBlocks()
    {
        YSmartPtr<wStream> s = YMake<wStream>();
        EXPECT_TRUE(s->initWithCapacity(16));
        EXPECT_TRUE(gcc_put_client_data_blocks(s.get(), mcs, settings));
        return std::vector<uint8_t>(s->data, s->cursor);
    }

    bool readServerBlocks(const std::vector<uint8_t>& blocks)
    {
        std::vector<uint8_t> exact = blocks;
        YSmartPtr<wStream> s = YMake<wStream>();
        s->initWithBuffer(exact.data(), exact.size(), false);
        return gcc_read_server_data_blocks(s.get(), mcs, settings, int(exact.size()));
    }

    rdpMcs* mcs = nullptr;
};

uint32_t u32At(const std::vector<uint8_t>& b, size_t at)
{
    return uint32_t(b[at]) | uint32_t(b[at + 1]) << 8 | uint32_t(b[at + 2]) << 16 | uint32_t(b[at + 3]) << 24;
}

uint16_t u16At(const std::vector<uint8_t>& b, size_t at)
{
    return uint16_t(b[at] | b[at + 1] << 8);
}

// The offset of the first block of the type, or npos.
size_t blockAt(const std::vector<uint8_t>& blocks, uint16_t type)
{
    for (size_t at = 0; at + 4 <= blocks.size(); at += u16At(blocks, at + 2))
        if (u16At(blocks, at) == type) return at;
    return std::string::npos;
}

std::string le(uint32_t value, int bytes)
{
    std::string text;
    for (int i = 0; i < bytes; ++i) {
        const uint8_t byte = uint8_t(value >> (8 * i));
        text += hex(&byte, 1);
    }
    return text;
}

std::vector<uint8_t> block(uint16_t type, const std::string& body)
{
    return fromHex(le(type, 2) + le(uint32_t(4 + body.size() / 2), 2) + body);
}

std::vector<uint8_t> securityBlock(uint32_t method, uint32_t level, uint32_t randomLength,
                                   const std::vector<uint8_t>& cert)
{
    std::string body = le(method, 4) + le(level, 4);
    if (level != 0) {
        body += le(randomLength, 4) + le(uint32_t(cert.size()), 4) + std::string(randomLength * 2, '7');
        body += hex(cert.data(), cert.size());
    }
    return block(kGccServerSecurity, body);
}

TEST_F(RdpGccTest, ClientCoreDataFollowsTheColourDepth)
{
    struct Case {
        uint32_t colorDepth;
        uint16_t high;
        uint16_t supported;
        bool session32;
    } cases[] = {{32, 24, 15, true}, {24, 24, 7, false}, {16, 16, 7, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.colorDepth);
        settings->colorDepth = c.colorDepth;
        const std::vector<uint8_t> blocks = clientBlocks();
        ASSERT_EQ(blockAt(blocks, kGccClientCore), 0u);
        ASSERT_EQ(u16At(blocks, 2), 234);
        EXPECT_EQ(u16At(blocks, 140), c.high);
        EXPECT_EQ(u16At(blocks, 142), c.supported);
        EXPECT_EQ((u16At(blocks, 144) & 0x0002) != 0, c.session32);
        EXPECT_EQ(u16At(blocks, 144) & 0x0001, 1) << "error info PDU always";
    }
}

TEST_F(RdpGccTest, ClientCoreDataFields)
{
    std::strcpy(settings->clientComputerName, "ABCDEFGHIJKLMNOPQRS"); // 19 characters, 15 go out
    settings->rdpRevision = 10;
    settings->chosenProtocol = 1;
    settings->autoDetectNetwork = true;
    settings->connectionKind = 2;
    const std::vector<uint8_t> blocks = clientBlocks();
    EXPECT_EQ(u32At(blocks, 4), 0x00080005u);
    std::string name;
    for (int i = 0; i < 16; ++i)
        name += char(u16At(blocks, 24 + 2 * i));
    EXPECT_EQ(name, std::string("ABCDEFGHIJKLMNO") + '\0');
    EXPECT_EQ(blocks[210], 2) << "the connection type as it was before the block";
    EXPECT_EQ(settings->connectionKind, 7u) << "auto-detect from now on";
    EXPECT_EQ(u16At(blocks, 144) & 0x00A0, 0x00A0);
    EXPECT_EQ(u32At(blocks, 212), 1u) << "serverSelectedProtocol";
    const size_t cluster = blockAt(blocks, kGccClientCluster);
    ASSERT_NE(cluster, std::string::npos);
    EXPECT_EQ(u32At(blocks, cluster + 4), 13u);
    const size_t security = blockAt(blocks, kGccClientSecurity);
    ASSERT_NE(security, std::string::npos);
    EXPECT_EQ(hex(blocks.data() + security + 4, 8), "00000000" + le(settings->encryptionMethod, 4));
}

TEST_F(RdpGccTest, MonitorBlocksOnlyWhenTheServerTakesExtendedData)
{
    settings->multiMonitor = true;
    settings->monitorsInUse = 2;
    settings->monitors[0] = {0, 0, 1920, 1080, 1};
    settings->monitors[1] = {1920, 0, 1280, 1024, 0};
    settings->heartbeatWanted = true;
    struct Case {
        const char* name;
        uint32_t responseFlags;
        bool force;
        bool monitors;
        bool messageChannel;
        const char* log;
    } cases[] = {
        {"advertised", 1, false, true, true, nullptr},
        {"not advertised", 0, false, false, false,
         "Use /multimon:force to force sending multi monitor information"},
        {"forced", 0, true, true, false,
         "Sending multi monitor information anyway (may break connectivity!)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        settings->negotiationResponseFlags = c.responseFlags;
        settings->multiMonitorForce = c.force;
        LogCapture logs;
        const std::vector<uint8_t> blocks = clientBlocks();
        const size_t monitor = blockAt(blocks, kGccClientMonitor);
        EXPECT_EQ(monitor != std::string::npos, c.monitors);
        EXPECT_EQ(blockAt(blocks, kGccClientMessageChannel) != std::string::npos, c.messageChannel);
        if (c.log) EXPECT_TRUE(logs.contains("gcc", kYLogLevelDebug, c.log));
        if (monitor == std::string::npos) continue;
        ASSERT_EQ(u16At(blocks, monitor + 2), 12 + 2 * 20);
        EXPECT_EQ(int32_t(u32At(blocks, monitor + 12 + 20 + 8)), 3199) << "right of the second monitor";
        EXPECT_EQ(int32_t(u32At(blocks, monitor + 12 + 12)), 1079) << "bottom of the first";
        EXPECT_EQ(u32At(blocks, monitor + 12 + 16), 1u) << "the first is primary";
    }
}

TEST_F(RdpGccTest, ServerCoreDataAdjustsTheRevisionAndCatchesADowngrade)
{
    struct Case {
        const char* name;
        std::string body;
        uint32_t revisionBefore;
        bool read;
        uint32_t revisionAfter;
    } cases[] = {
        {"RDP 4 lowers", le(0x00080001, 4) + le(3, 4), 7, true, 4},
        {"RDP 5 raises", le(0x00080004, 4) + le(3, 4), 4, true, 7},
        {"unknown version", le(0x00080008, 4) + le(3, 4), 7, true, 7},
        {"requested protocols cut", le(0x00080004, 4) + "0300", 4, false, 4},
        {"protocols other than requested", le(0x00080004, 4) + le(1, 4), 4, false, 4},
        {"only the version", le(0x00080001, 4), 7, false, 7},
    };
    settings->offeredProtocols = 3;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        settings->rdpRevision = c.revisionBefore;
        LogCapture logs;
        EXPECT_EQ(readServerBlocks(block(kGccServerCore, c.body)), c.read);
        EXPECT_EQ(settings->rdpRevision, c.revisionAfter);
        EXPECT_FALSE(logs.contains("gcc", kYLogLevelDebug, "server RDP version"));
    }
    // Asked for standard RDP security alone, a server may send the version only.
    settings->offeredProtocols = 0;
    settings->rdpRevision = 7;
    EXPECT_TRUE(readServerBlocks(block(kGccServerCore, le(0x00080001, 4))));
    EXPECT_EQ(settings->rdpRevision, 4u);
    EXPECT_FALSE(readServerBlocks(block(kGccServerCore, le(0x00080004, 4) + le(1, 4))));
    settings->offeredProtocols = 3;
    // A block with the early capability flags behind them.
    settings->rdpRevision = 4;
    EXPECT_TRUE(readServerBlocks(block(kGccServerCore, le(0x00080004, 4) + le(3, 4) + le(0, 4))));
}

TEST_F(RdpGccTest, ServerNetworkDataStoresTheChannelIds)
{
    settings->staticChannelCount = 3;
    struct Case {
        const char* name;
        std::string ids;
        bool read;
        uint32_t stored;
    } cases[] = {
        {"three with padding",
         "0300"
         "ec03ed03ee03"
         "0000",
         true, 3},
        {"three without padding",
         "0300"
         "ec03ed03ee03",
         false, 0},
        {"two without padding",
         "0200"
         "ec03ed03",
         true, 2},
        {"five for three",
         "0500"
         "ec03ed03ee03ef03f003"
         "0000",
         true, 3},
        {"ids past the block",
         "0400"
         "ec03ed03",
         false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (uint32_t i = 0; i < 3; ++i)
            settings->staticChannels[i].channelId = 0;
        const std::string body = "eb03" + c.ids;
        LogCapture logs;
        EXPECT_EQ(readServerBlocks(block(kGccServerNetwork, body)), c.read);
        for (uint32_t i = 0; i < 3; ++i)
            EXPECT_EQ(settings->staticChannels[i].channelId, i < c.stored ? 1004 + i : 0u) << i;
        if (std::string(c.name) == "five for three")
            EXPECT_TRUE(logs.contains("gcc", kYLogLevelDebug, "requested 3 channels, got 5 instead"));
    }
}

TEST_F(RdpGccTest, ServerSecurityData)
{
    const std::vector<uint8_t> certificate = halvane::test::rdp::ProprietaryCertificate().bytes();
    struct Case {
        const char* name;
        std::vector<uint8_t> block;
        bool read;
        bool standardSecurityAfter;
        const char* log;
    } cases[] = {
        {"level 2 with 128-bit keys", securityBlock(2, 2, 32, certificate), true, true,
         "Server rdp encryption method: 128BIT"},
        {"level 0 without encryption", securityBlock(0, 0, 0, {}), true, false,
         "Server rdp encryption method: NONE"},
        {"level 2 without a method", securityBlock(0, 2, 32, certificate), false, true,
         "Received invalid cryptographic configuration (level=0x00000002 method=0x00000000)"},
        {"FIPS level with 128-bit keys", securityBlock(2, 4, 32, certificate), false, true,
         "Received invalid cryptographic configuration"},
        {"unknown method", securityBlock(3, 2, 32, certificate), false, true,
         "Received unknown encryption method 00000003"},
        {"unknown level", securityBlock(2, 5, 32, certificate), false, true,
         "Received unknown encryption level"},
        {"random of 16 bytes", securityBlock(2, 2, 16, certificate), false, true,
         "server random of 16 bytes"},
        {"no certificate", securityBlock(2, 2, 32, {}), false, true, "certificate of 0 bytes"},
        {"method and level only", block(kGccServerSecurity, le(2, 4)), false, true, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        settings->useStandardSecurity = true;
        settings->encryptionMethod = 19;
        LogCapture logs;
        EXPECT_EQ(readServerBlocks(c.block), c.read);
        EXPECT_EQ(settings->useStandardSecurity, c.standardSecurityAfter);
        if (c.log) EXPECT_TRUE(logs.contains("gcc", kYLogLevelDebug, c.log));
    }

    // What the good block left, and a later block whose certificate length passes the data.
    settings->encryptionMethod = 19;
    ASSERT_TRUE(readServerBlocks(securityBlock(2, 2, 32, certificate)));
    EXPECT_EQ(settings->encryptionMethod, 2u);
    EXPECT_EQ(settings->serverEncryptionLevel, 2u);
    ASSERT_EQ(settings->serverRandomSize, 32u);
    EXPECT_EQ(settings->serverRandomBytes[31], 0x77);
    EXPECT_EQ(settings->serverCertificateSize, certificate.size());
    ASSERT_TRUE(settings->serverCertificateInfo);
    EXPECT_EQ(settings->serverCertificateInfo->modulusLength, 64u);
    std::vector<uint8_t> past = securityBlock(2, 2, 32, certificate);
    past[16] += 1; // serverCertLen one byte longer than what follows
    EXPECT_FALSE(readServerBlocks(past));
    EXPECT_EQ(settings->serverCertificateSize, certificate.size()) << "what was stored stays";
}

TEST_F(RdpGccTest, ServerBlockHeadersAndOtherTypes)
{
    LogCapture logs;
    EXPECT_FALSE(readServerBlocks(fromHex("010c0300")));
    EXPECT_TRUE(logs.contains("gcc", kYLogLevelDebug,
                              "gcc_read_server_data_blocks: gcc_read_user_data_header failed"));
    EXPECT_FALSE(readServerBlocks(fromHex("010c1000"
                                          "04000800")));
    EXPECT_FALSE(readServerBlocks(fromHex("010c")));

    std::vector<uint8_t> blocks = block(kGccServerMessageChannel, "ef03");
    const std::vector<uint8_t> other = block(0x0C09, "0102");
    const std::vector<uint8_t> multitransport = block(kGccServerMultitransport, "01000000");
    blocks.insert(blocks.end(), other.begin(), other.end());
    blocks.insert(blocks.end(), multitransport.begin(), multitransport.end());
    EXPECT_TRUE(readServerBlocks(blocks));
    EXPECT_EQ(mcs->messageChannelId, 1007);
    EXPECT_TRUE(logs.contains("gcc", kYLogLevelDebug, "gcc_read_server_data_blocks: ignoring type=3081"));
    EXPECT_FALSE(readServerBlocks(block(kGccServerMessageChannel, "ef")));
    EXPECT_FALSE(readServerBlocks(block(kGccServerMultitransport, "010000")));
}

} // namespace
