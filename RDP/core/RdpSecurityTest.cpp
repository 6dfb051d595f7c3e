// Standard RDP security against a Python peer written from the protocol's description: the
// security exchange, RC4 at 128 and 40 bits over the key update, salted MACs from count 0, FIPS
// with triple DES; and the receive checks on crafted PDUs.

#include "RDP/core/RdpSecurity.h"
#include "RDP/core/RdpPeerTestSupport.h"
#include "RDP/core/RdpShare.h"

#include "RizuDuvadudova/YLog.h"
#include "Tests/Support/LogCapture.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace {

using halvane::test::hex;
using halvane::test::LogCapture;
using halvane::test::rdp::kPeerTimeout;

// Four more than the key update interval of 4096. The peer modes and expected results below spell
// out 4100 as text, so they have to change together with this.
constexpr uint32_t kPdus = 4100;

// Runs the client's side against a Python peer, so each test needs python3 on the machine.
class RdpSecurityTest : public halvane::test::rdp::RdpSecurityPeerTest {
protected:
    void SetUp() override
    {
        HALVANE_REQUIRE_TOOL("python3");
        RdpSecurityPeerTest::SetUp();
    }

    // Connects in the given peer mode and runs the security exchange with the method set by hand.
    // The mode and the method have to name the same kind of encryption, or the two ends would key
    // differently.
    void startSecurity(const std::string& mode, uint32_t method)
    {
        connectToPeer(mode);
        settings->useStandardSecurity = true;
        settings->encryptionMethod = method;
        ASSERT_TRUE(rdp_security_exchange(core));
        ASSERT_TRUE(core->security.encryptionOn);
        EXPECT_FALSE(core->security.saltedMacOn) << "the capability sets agree on the salted MAC";
        // As the capability exchange does once both sides announced it.
        core->security.saltedMacOn = true;
    }

    // Sends a data PDU whose body is just the index. With the 6-byte and 12-byte share headers in
    // front, 22 bytes are sealed.
    bool sendIndex(uint32_t index)
    {
        wStream* s = rdp_data_pdu_stream_begin(core);
        ws_put_u32(s, index);
        return rdp_data_pdu_send(core, s, 0x99, core->mcs->userId);
    }
};

// Sends all PDUs before reading any, so the outbound update is complete while the inbound state
// has not moved; the two directions have separate keys and counts.
TEST_F(RdpSecurityTest, Rc4OverTheKeyUpdateInBothDirections)
{
    struct Case {
        const char* mode;
        uint32_t method;
        uint32_t keyLength;
    } cases[] = {{"rc4:4100", kEncryptionMethod128Bit, 16}, {"rc4-40:4100", kEncryptionMethod40Bit, 8}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        // The framework has already run SetUp once, so each case first tears that down and then
        // begins with a new connection.
        TearDown();
        SetUp();
        startSecurity(c.mode, c.method);
        EXPECT_EQ(core->security.rc4KeyLength, c.keyLength);
        // Kept as a copy, since the update writes the new key over the old one.
        std::vector<uint8_t> firstKey(core->security.outboundKey, core->security.outboundKey + 16);
        for (uint32_t i = 0; i < kPdus; ++i) {
            ASSERT_TRUE(sendIndex(i)) << i;
            // Index 4095 is the 4096th packet and the last under the first key. Index 4096 finds
            // the use count at the interval, so the key changes before that packet is enciphered
            // and the count reads 1 afterwards.
            if (i == 4095)
                EXPECT_EQ(hex(core->security.outboundKey, 16), hex(firstKey.data(), 16)) << "packet 4096";
            if (i == 4096) {
                EXPECT_NE(hex(core->security.outboundKey, 16), hex(firstKey.data(), 16)) << "packet 4097";
                EXPECT_EQ(core->security.outboundUseCount, 1u);
            }
        }
        EXPECT_EQ(core->security.outboundChecksumCount, kPdus);
        // Only 40-bit keys carry the fixed three bytes in front; a 128-bit key is replaced whole.
        if (c.method == kEncryptionMethod40Bit) {
            EXPECT_EQ(hex(core->security.outboundKey, 3), "d1269e") << "the salt survives the update";
            EXPECT_EQ(hex(core->security.signKey, 3), "d1269e");
        }
        for (uint32_t i = 0; i < kPdus; ++i) {
            wStream* pdu = readPdu();
            ASSERT_TRUE(pdu) << i;
            ASSERT_EQ(rdp_incoming_pdu(core, pdu), 0) << i;
        }
        // 4100 - 4096 = 4 PDUs came in under the updated key, while the checksum count ran on to
        // 4100.
        EXPECT_EQ(core->security.inboundUseCount, kPdus - 4096);
        EXPECT_EQ(core->security.inboundChecksumCount, kPdus);
        rdp_transport_close(core->transport);
        const std::string results = peerResults();
        EXPECT_NE(results.find("exchange length 136 zero tail True"), std::string::npos) << results;
        // The peer counts packets from one, so 4097 here is index 4096 above.
        EXPECT_NE(results.find("received 4100 good 4100 updated at [4097]"), std::string::npos) << results;
        EXPECT_NE(results.find("sent 4100 updated at [4097]"), std::string::npos) << results;
    }
}

// The first three PDUs must pass, which shows that keys and counts agree and that the fourth fails
// for its signature alone.
TEST_F(RdpSecurityTest, AWrongSignatureEndsTheConnection)
{
    startSecurity("rc4:3:badmac", kEncryptionMethod128Bit);
    for (uint32_t i = 0; i < 3; ++i)
        ASSERT_TRUE(sendIndex(i));
    for (uint32_t i = 0; i < 3; ++i) {
        wStream* pdu = readPdu();
        ASSERT_TRUE(pdu);
        ASSERT_EQ(rdp_incoming_pdu(core, pdu), 0);
    }
    wStream* spoiled = readPdu();
    ASSERT_TRUE(spoiled);
    LogCapture logs;
    // A wrong signature is an error for the whole connection: the call returns -1 and leaves its
    // reason as the result text.
    EXPECT_EQ(rdp_incoming_pdu(core, spoiled), -1);
    EXPECT_TRUE(logs.contains("rdp", kYLogLevelDebug, "FATAL: invalid packet signature"));
    ASSERT_TRUE(core->result.lastResultText);
    EXPECT_STREQ(core->result.lastResultText->UTF8String(), "invalid packet signature");
}

TEST_F(RdpSecurityTest, FipsPadsToBlocksAndSignsTheBody)
{
    startSecurity("fips:3", kEncryptionMethodFips);
    EXPECT_FALSE(settings->fastPathInputOn) << "FIPS keeps input on the slow path";
    wStream* s = rdp_pdu_stream_begin(core);
    // 13 bytes need 3 of padding to reach 16, the next multiple of 8.
    ws_put_bytes(s, "thirteen byte", 13);
    ASSERT_TRUE(rdp_channel_pdu_send(core, s, kMcsGlobalChannelId));
    // The big-endian length at bytes 2 and 3 counts 15 bytes of outer headers, the 16-byte
    // security header and the 16-byte padded body, 47 in all; without the padding it would be 44.
    EXPECT_EQ((s->data[2] << 8) | s->data[3], 15 + 16 + 16) << "the TPKT length counts the padding";
    // These bodies are 22 bytes and take 2 of padding, so a second padding length is covered too.
    ASSERT_TRUE(sendIndex(1));
    ASSERT_TRUE(sendIndex(2));
    for (uint32_t i = 0; i < 3; ++i) {
        wStream* pdu = readPdu();
        ASSERT_TRUE(pdu);
        ASSERT_EQ(rdp_incoming_pdu(core, pdu), 0) << i;
    }
    rdp_transport_close(core->transport);
    const std::string results = peerResults();
    // 16 bytes are sealed but only 13 signed: the signature leaves out the padding.
    EXPECT_NE(results.find("fips length 16 version 1 padlen 3 sealed 16 signed 13"), std::string::npos) << results;
    EXPECT_NE(results.find("received 3 good 3"), std::string::npos) << results;
}

// Keys from fixed randoms, no peer: the receive path's checks of what the wire claims.
class RdpSecurityKeysTest : public halvane::test::rdp::RdpConnectionTest {
protected:
    // Derives keys from two constant randoms and starts the ciphers, returning false if either
    // step refuses. It can be called again within a test.
    bool keysFor(uint32_t method)
    {
        static uint8_t serverRandom[32];
        std::memset(serverRandom, 0x5A, 32);
        // Releases the random of an earlier call before a new block takes its place.
        std::free(settings->serverRandomBytes);
        settings->serverRandomBytes = static_cast<uint8_t*>(std::malloc(32));
        std::memcpy(settings->serverRandomBytes, serverRandom, 32);
        settings->serverRandomSize = 32;
        settings->encryptionMethod = method;
        uint8_t clientRandom[32];
        std::memset(clientRandom, 0xA5, 32);
        return rdp_security_establish_keys(clientRandom, core) && rdp_security_start_ciphers(core);
    }
};

TEST_F(RdpSecurityKeysTest, MethodsAndShortSealedBodies)
{
    EXPECT_FALSE(keysFor(kEncryptionMethod56Bit)) << "56-bit is never offered, so never keyed";
    EXPECT_FALSE(core->security.encryptionOn);
    {
        LogCapture logs;
        EXPECT_FALSE(rdp_security_exchange(core)) << "nothing goes out for a method not offered";
        EXPECT_TRUE(logs.contains("rdp", kYLogLevelDebug, "the server chose encryption method 0x00000008"));
        // The refusal comes before any client random is stored.
        EXPECT_EQ(settings->clientRandomBytes, nullptr);
    }

    // Each body breaks one rule of the layout. RC4 bodies begin with an 8-byte signature. FIPS
    // bodies begin with a 2-byte length, a version, a padding count and an 8-byte signature, 12
    // bytes in all, so 11 is one short. Padding to blocks of 8 never needs more than 7.
    struct Case {
        const char* name;
        uint32_t method;
        std::vector<uint8_t> sealed; // behind the security flags
    } cases[] = {
        {"RC4 shorter than its signature", kEncryptionMethod128Bit, std::vector<uint8_t>(7, 0)},
        {"RC4 signature over nothing that matches nothing", kEncryptionMethod128Bit, std::vector<uint8_t>(9, 0)},
        {"FIPS shorter than its block", kEncryptionMethodFips, std::vector<uint8_t>(11, 0)},
        {"FIPS padding of 8", kEncryptionMethodFips, {0x10, 0, 1, 8, 0, 0, 0, 0, 0, 0, 0, 0, 1, 2, 3, 4, 5, 6, 7, 8}},
        {"FIPS padding beyond the data", kEncryptionMethodFips, {0x10, 0, 1, 5, 0, 0, 0, 0, 0, 0, 0, 0}},
        {"FIPS data that is no whole block", kEncryptionMethodFips, {0x10, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 2, 3}},
    };
    for (Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Keys afresh for each case, so no cipher state or count is carried over from the one
        // before.
        ASSERT_TRUE(keysFor(c.method));
        YSmartPtr<wStream> s = YMake<wStream>();
        s->initWithBuffer(c.sealed.data(), c.sealed.size(), false);
        EXPECT_FALSE(rdp_decrypt(core, s.get(), uint32_t(c.sealed.size()), kSecEncrypt));
    }
}

} // namespace
