// The security state on its own, no connection: a sender's outbound state against a receiver's
// inbound state keyed alike, over RC4's key update and FIPS's chained triple DES, with the openssl
// command line (and Python's hashlib and cryptography) as the second opinion on the bytes.

#include "RDP/core/RdpSecurityState.h"

#include "Tests/Support/ExternalCommand.h"
#include "Tests/Support/ExternalTool.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

using halvane::test::fromHex;
using halvane::test::hex;
using halvane::test::patternBytes;
using halvane::test::runOnBytes;
using halvane::test::runPython;
using halvane::test::trimmed;
using Bytes = std::vector<uint8_t>;

// Four packets beyond the interval, 4100 in all, so that the update happens and the new stream is
// then used for more than one packet.
constexpr uint32_t kPackets = kRc4KeyUpdateInterval + 4;

// openssl's RC4 takes 16-byte keys only (it pads shorter ones), so the 8-byte keys of 40-bit
// security go to python3-cryptography instead.
std::string rc4ByTool(const Bytes& key, const Bytes& data)
{
    // The Python script prints hex already, while openssl writes raw bytes that are turned into
    // hex below; both branches therefore return the same form.
    if (key.size() != 16)
        return trimmed(
            runPython("import sys\nfrom cryptography.hazmat.primitives.ciphers import Cipher, algorithms\n"
                      "e = Cipher(algorithms.ARC4(bytes.fromhex(\"" +
                          hex(key.data(), key.size()) +
                          "\")), None).encryptor()\n"
                          "print(e.update(open(sys.argv[1],\"rb\").read()).hex())",
                      data));
    // OpenSSL keeps RC4 in its legacy provider. Naming one provider stops the default one from
    // loading by itself, so both are named.
    const std::string out = runOnBytes("openssl enc -rc4 -provider legacy -provider default -K " +
                                           hex(key.data(), key.size()) + " -in",
                                       data);
    return hex(out.data(), out.size());
}

// The first word of `openssl dgst -r`'s output.
Bytes opensslDigest(const std::string& digest, const Bytes& data)
{
    const std::string out = runOnBytes("openssl dgst -" + digest + " -r", data);
    return fromHex(out.substr(0, out.find(' ')));
}

// Puts the byte runs end to end, as the hash inputs are described.
Bytes joined(std::initializer_list<Bytes> runs)
{
    Bytes all;
    for (const Bytes& run : runs)
        all.insert(all.end(), run.begin(), run.end());
    return all;
}

// The key update written out from its description: MD5(update + pad2 + SHA1(update + pad1 + key)),
// enciphered with itself, the 40-bit salt put back in front.
Bytes updatedKeyByTools(const Bytes& key, const Bytes& updateKey)
{
    const Bytes sha = opensslDigest("sha1", joined({updateKey, Bytes(40, 0x36), key}));
    Bytes md5 = opensslDigest("md5", joined({updateKey, Bytes(48, 0x5C), sha}));
    // The digest is 16 bytes; for a 40-bit key only the first 8 go on to the RC4 step.
    md5.resize(key.size());
    Bytes updated = fromHex(rc4ByTool(md5, md5));
    if (key.size() == 8) std::memcpy(updated.data(), kRdpSalt40, 3);
    return updated;
}

// The index overwrites the first four of 13 bytes, so no two packets of a run are alike and a
// packet out of order would show.
Bytes packetOf(uint32_t index)
{
    Bytes packet = patternBytes(13, index + 1);
    std::memcpy(packet.data(), &index, sizeof index);
    return packet;
}

// Holds the two ends of one direction. Whatever the sender does to its outbound half, the receiver
// has to match with its inbound half.
class RdpSecurityStateTest : public ::testing::Test {
protected:
    void TearDown() override
    {
        // The state holds plain handles, so they are released by hand here; the Rc4 test also
        // calls this between its two key lengths.
        rdp_security_free_ciphers(&sender);
        rdp_security_free_ciphers(&receiver);
    }

    // Keys only the direction under test, the sender's outbound and the receiver's inbound. The
    // sign key is shared by both. All 16 bytes are copied even for an 8-byte key, since
    // rc4KeyLength decides how many are used.
    void keyRc4(uint32_t keyLength)
    {
        Bytes key = patternBytes(16, 3);
        if (keyLength == 8) std::memcpy(key.data(), kRdpSalt40, 3);
        for (rdpSecurityState* s : {&sender, &receiver}) {
            s->rc4KeyLength = keyLength;
            std::memcpy(s->signKey, patternBytes(16, 4).data(), 16);
        }
        std::memcpy(sender.outboundKey, key.data(), 16);
        // The update key begins equal to the running key. It then stays put while the running key
        // is replaced, which the test checks after the update.
        std::memcpy(sender.outboundUpdateKey, key.data(), 16);
        std::memcpy(receiver.inboundKey, key.data(), 16);
        std::memcpy(receiver.inboundUpdateKey, key.data(), 16);
        ASSERT_TRUE(rdp_security_state_start(&sender, false));
        ASSERT_TRUE(rdp_security_state_start(&receiver, false));
    }

    // The sender's outbound triple-DES key is the receiver's inbound one, and both sign with the
    // same 20 bytes.
    void keyFips()
    {
        for (rdpSecurityState* s : {&sender, &receiver})
            std::memcpy(s->fipsSignKey, patternBytes(20, 5).data(), 20);
        std::memcpy(sender.fipsOutboundKey, patternBytes(24, 6).data(), 24);
        std::memcpy(receiver.fipsInboundKey, patternBytes(24, 6).data(), 24);
        ASSERT_TRUE(rdp_security_state_start(&sender, true));
        ASSERT_TRUE(rdp_security_state_start(&receiver, true));
    }

    rdpSecurityState sender;
    rdpSecurityState receiver;
};

TEST_F(RdpSecurityStateTest, Rc4RoundTripOverTheKeyUpdate)
{
    HALVANE_REQUIRE_TOOL("openssl");
    HALVANE_REQUIRE_TOOL("python3");
    for (uint32_t keyLength : {16u, 8u}) {
        SCOPED_TRACE(keyLength);
        // Frees the contexts of the round before; assigning fresh states over them first would
        // lose the handles.
        TearDown();
        sender = rdpSecurityState{};
        receiver = rdpSecurityState{};
        keyRc4(keyLength);
        EXPECT_TRUE(sender.encryptionOn);
        EXPECT_FALSE(sender.saltedMacOn) << "the capability sets agree on the salted MAC";
        // Copied now because the update overwrites outboundKey in place, and the expected new key
        // is worked out from this one.
        const Bytes firstKey(sender.outboundKey, sender.outboundKey + keyLength);
        for (uint32_t i = 0; i < kPackets; ++i) {
            const Bytes plain = packetOf(i);
            Bytes wire = plain;
            uint8_t sent[8];
            // Taken before encrypting, while the buffer is still plain and the count still names
            // this packet: 0 for the first.
            rdp_security_salted_mac(&sender, wire.data(), uint32_t(wire.size()), true, sent);
            ASSERT_TRUE(rdp_security_encrypt(wire.data(), uint32_t(wire.size()), &sender)) << i;
            // Only the first packet under a key can be compared this way. The tool starts its
            // stream at the beginning of the key, while later packets carry on from where the last
            // one stopped.
            if (i == 0) EXPECT_EQ(hex(wire.data(), wire.size()), rc4ByTool(firstKey, plain));
            if (i == kRc4KeyUpdateInterval) {
                // Packet 4097 is the first under the updated key, a fresh RC4 stream.
                const Bytes updated = updatedKeyByTools(firstKey, firstKey);
                EXPECT_EQ(hex(sender.outboundKey, keyLength), hex(updated.data(), updated.size()));
                EXPECT_EQ(hex(wire.data(), wire.size()), rc4ByTool(updated, plain));
                // The update set the count to 0 and this packet made it 1.
                EXPECT_EQ(sender.outboundUseCount, 1u);
                EXPECT_EQ(hex(sender.outboundUpdateKey, keyLength), hex(firstKey.data(), keyLength))
                    << "updates start from the first key";
            }
            ASSERT_TRUE(rdp_security_decrypt(wire.data(), uint32_t(wire.size()), &receiver)) << i;
            ASSERT_EQ(wire, plain) << i;
            uint8_t checked[8];
            // Runs after decrypting, so the receiver's count is one ahead and is taken back by one
            // inside the call.
            rdp_security_salted_mac(&receiver, wire.data(), uint32_t(wire.size()), false, checked);
            ASSERT_EQ(hex(checked, 8), hex(sent, 8)) << "the receiver's count is the sender's, packet " << i;
        }
        // The checksum counts run through the update to 4100, whereas the use count below restarts
        // and ends at 4100 - 4096 = 4.
        EXPECT_EQ(sender.outboundChecksumCount, kPackets);
        EXPECT_EQ(receiver.inboundChecksumCount, kPackets);
        EXPECT_EQ(receiver.inboundUseCount, kPackets - kRc4KeyUpdateInterval);
        EXPECT_EQ(hex(receiver.inboundKey, keyLength), hex(sender.outboundKey, keyLength));
    }
}

TEST_F(RdpSecurityStateTest, MacsAgreeWithTheirDescription)
{
    HALVANE_REQUIRE_TOOL("python3");
    keyRc4(16);
    const Bytes data = patternBytes(21, 7);
    // Four different bytes, so a count hashed in the wrong byte order would give another MAC.
    sender.outboundChecksumCount = 0x01020304;
    uint8_t plain[8];
    uint8_t salted[8];
    rdp_security_mac(&sender, data.data(), uint32_t(data.size()), plain);
    rdp_security_salted_mac(&sender, data.data(), uint32_t(data.size()), true, salted);
    // The same MAC through hashlib, with the length and count packed as little-endian 32-bit
    // values. An empty tail gives the plain MAC, the packed count the salted one.
    const std::string script =
        "import sys, hashlib, struct\n"
        "key = bytes.fromhex(\"" +
        hex(sender.signKey, 16) +
        "\")\n"
        "data = open(sys.argv[1], \"rb\").read()\n"
        "def mac(tail):\n"
        "    sha = hashlib.sha1(key + b\"\\x36\" * 40 + struct.pack(\"<I\", len(data)) + data + "
        "tail).digest()\n"
        "    return hashlib.md5(key + b\"\\x5c\" * 48 + sha).digest()[:8].hex()\n"
        "print(mac(b\"\"), mac(struct.pack(\"<I\", 0x01020304)))";
    EXPECT_EQ(trimmed(runPython(script, data)), hex(plain, 8) + " " + hex(salted, 8));
}

// Sends three packets through the whole order of calls: sign, encrypt, decrypt, verify. The
// signature covers the plain data, which is why it comes first on one side and last on the other.
TEST_F(RdpSecurityStateTest, FipsChainsPacketsAndRefusesASpoiledOne)
{
    HALVANE_REQUIRE_TOOL("openssl");
    keyFips();
    const Bytes key(sender.fipsOutboundKey, sender.fipsOutboundKey + 24);
    const Bytes signKey(sender.fipsSignKey, sender.fipsSignKey + 20);
    Bytes sealed;
    Bytes plainAll;
    for (uint32_t i = 0; i < 3; ++i) {
        const Bytes plain = patternBytes(16, 20 + i);
        Bytes wire = plain;
        uint8_t signature[8];
        rdp_security_fips_sign(wire.data(), uint32_t(wire.size()), signature, &sender);
        Bytes counted = plain;
        // The count follows the data as four little-endian bytes; for the third packet these are
        // 2, 0, 0, 0.
        counted.insert(counted.end(), {uint8_t(i), 0, 0, 0});
        const std::string hmac = runOnBytes(
            "openssl dgst -sha1 -r -mac HMAC -macopt hexkey:" + hex(signKey.data(), signKey.size()), counted);
        // With -r the digest is printed first, and 16 hex digits are the 8 bytes that are kept.
        EXPECT_EQ(hex(signature, 8), hmac.substr(0, 16)) << "HMAC-SHA1 over the data and the packet count";
        ASSERT_TRUE(rdp_security_fips_encrypt(wire.data(), uint32_t(wire.size()), &sender));
        sealed.insert(sealed.end(), wire.begin(), wire.end());
        plainAll.insert(plainAll.end(), plain.begin(), plain.end());
        ASSERT_TRUE(rdp_security_fips_decrypt(wire.data(), uint32_t(wire.size()), &receiver));
        EXPECT_EQ(wire, plain);
        EXPECT_TRUE(rdp_security_fips_verify(wire.data(), uint32_t(wire.size()), signature, &receiver)) << i;
    }
    EXPECT_EQ(sender.outboundUseCount, 3u);
    EXPECT_EQ(receiver.inboundUseCount, 3u);
    // One CBC chain over all packets, from the fixed IV.
    const std::string out = runOnBytes("openssl enc -des-ede3-cbc -nopad -K " + hex(key.data(), key.size()) +
                                           " -iv 1234567890abcdef -in",
                                       plainAll);
    // Three packets of 16 bytes enciphered one by one equal 48 bytes enciphered at once. Starting
    // again from the IV for each packet would differ from the second packet on.
    EXPECT_EQ(hex(sealed.data(), sealed.size()), hex(out.data(), out.size()));

    Bytes spoiled = patternBytes(16, 30);
    uint8_t signature[8];
    rdp_security_fips_sign(spoiled.data(), 16, signature, &sender);
    ASSERT_TRUE(rdp_security_fips_encrypt(spoiled.data(), 16, &sender));
    // One flipped bit garbles its own 8-byte block and flips a bit in the next. Decrypting still
    // succeeds, since CBC has no check of its own; only the signature shows the damage.
    spoiled[5] ^= 1;
    ASSERT_TRUE(rdp_security_fips_decrypt(spoiled.data(), 16, &receiver));
    EXPECT_FALSE(rdp_security_fips_verify(spoiled.data(), 16, signature, &receiver));
    // 12 bytes are one and a half blocks of 8, which the cipher refuses.
    Bytes partial(12, 0);
    EXPECT_FALSE(rdp_security_fips_decrypt(partial.data(), 12, &receiver)) << "no whole block";
}

TEST_F(RdpSecurityStateTest, ResetLeavesNothingToEncipherWith)
{
    keyRc4(16);
    Bytes data = patternBytes(8, 40);
    // Moves both outbound counts to 1, so that finding 0 after the reset proves something; the
    // flags below are set for the same reason.
    ASSERT_TRUE(rdp_security_encrypt(data.data(), 8, &sender));
    sender.saltedMacOn = true;
    sender.pendingSecurityFlags = 0x0808;
    rdp_security_state_reset(&sender);
    EXPECT_FALSE(sender.encryptionOn);
    EXPECT_FALSE(sender.saltedMacOn);
    EXPECT_EQ(sender.pendingSecurityFlags, 0u);
    EXPECT_EQ(sender.outboundUseCount, 0u);
    EXPECT_EQ(sender.outboundChecksumCount, 0u);
    EXPECT_FALSE(rdp_security_encrypt(data.data(), 8, &sender)) << "no cipher after the reset";
    EXPECT_FALSE(rdp_security_fips_decrypt(data.data(), 8, &sender));
    // The refused call did not count a packet.
    EXPECT_EQ(sender.outboundUseCount, 0u);
    EXPECT_EQ(sender.outboundChecksumCount, 0u);
}

} // namespace
