/*
 * Compares the block cipher with a worked example and with python3-cryptography, then checks
 * properties that need no reference: ignored key bits, decryption undoing encryption, and
 * schedules surviving a copy. Because the cipher reads key bytes from their lowest bit, standard
 * keys are bit-reversed before they are compared. Most tests go through encryptHex, which builds
 * its schedule anew, so no state passes between cases.
 */
#include "ZoduDideruz/Crypto/YDES.h"

#include "Tests/Support/ExternalCommand.h"
#include "Tests/Support/ExternalTool.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

namespace {

using halvane::test::hex;

// Bit 0 is taken first and so ends up at the top: 0x13 (00010011) becomes 0xC8 (11001000).
uint8_t reversedBits(uint8_t b)
{
    uint8_t r = 0;
    for (int i = 0; i < 8; ++i)
        r = uint8_t((r << 1) | ((b >> i) & 1));
    return r;
}

// Key and block must hold at least 8 bytes each, as just their pointers are passed on.
std::string encryptHex(const std::vector<uint8_t>& key, const std::vector<uint8_t>& block)
{
    YDESKeySchedule schedule;
    YDES::makeKeySchedule(&schedule, key.data(), kYDESEncrypt);
    uint8_t out[8];
    YDES::cryptBlock(&schedule, block.data(), out);
    return hex(out, 8);
}

// The standard's worked example, with each key byte given in the reversed bit order.
TEST(YDES, EqualsStandardDESWithBitReversedKeyBytes)
{
    std::vector<uint8_t> key = halvane::test::fromHex("133457799bbcdff1");
    for (uint8_t& b : key)
        b = reversedBits(b);
    EXPECT_EQ(encryptHex(key, halvane::test::fromHex("0123456789abcdef")), "85e813540f0ab405");
}

// Random keys and blocks against python3-cryptography's single DES (an 8-byte TripleDES key
// with each byte bit-reversed); the first key is 01 x 8, standard 80 x 8.
TEST(YDES, MatchesPythonCryptography)
{
    HALVANE_REQUIRE_TOOL("python3");
    const int cases = 16;
    // Each case takes 16 bytes, the key first and then the block. The script steps through the
    // file in the same layout, so the two must change together.
    std::vector<uint8_t> input = halvane::test::patternBytes(16 * cases, 11);
    // Replaces just the first case's key; its block keeps the pattern.
    std::fill(input.begin(), input.begin() + 8, uint8_t(0x01));
    const std::string script =
        "import sys, warnings\nwarnings.simplefilter(\"ignore\")\n"
        "from cryptography.hazmat.primitives.ciphers import Cipher, algorithms, modes\n"
        "d = open(sys.argv[1], \"rb\").read()\n"
        "rev = lambda b: int(format(b, \"08b\")[::-1], 2)\n"
        "for i in range(0, len(d), 16):\n"
        "    key = bytes(rev(b) for b in d[i:i+8])\n"
        "    e = Cipher(algorithms.TripleDES(key), modes.ECB()).encryptor()\n"
        "    print(e.update(d[i+8:i+16]).hex())\n";
    std::istringstream output(halvane::test::runPython(script, input));
    for (int i = 0; i < cases; ++i) {
        std::string expected;
        // The script prints one line per case. Stopping at the first missing line avoids comparing
        // against an empty string when the script failed.
        ASSERT_TRUE(output >> expected) << "no answer from python3-cryptography for case " << i;
        const std::vector<uint8_t> key(input.begin() + 16 * i, input.begin() + 16 * i + 8);
        const std::vector<uint8_t> block(input.begin() + 16 * i + 8, input.begin() + 16 * i + 16);
        EXPECT_EQ(encryptHex(key, block), expected) << "case " << i;
    }
}

TEST(YDES, KeyOf01EqualsStandardKeyOf80AndParityBitsAreIgnored)
{
    const std::vector<uint8_t> block = halvane::test::fromHex("0011223344556677");
    const std::string withOnes = encryptHex(std::vector<uint8_t>(8, 0x01), block);
    // 0x81: the most significant bit of each byte plays the parity bit.
    EXPECT_EQ(encryptHex(std::vector<uint8_t>(8, 0x81), block), withOnes);
    // 0x03 sets one more bit that does count, which shows that the equality above is not due to
    // the key being ignored altogether.
    EXPECT_NE(encryptHex(std::vector<uint8_t>(8, 0x03), block), withOnes);
}

TEST(YDES, DecryptionScheduleUndoesEncryptionInPlace)
{
    for (uint32_t seed = 1; seed <= 8; ++seed) {
        const std::vector<uint8_t> key = halvane::test::patternBytes(8, seed);
        const std::vector<uint8_t> plain = halvane::test::patternBytes(8, seed + 100);
        // Each direction needs its own schedule, although both come from the same key.
        YDESKeySchedule encrypt, decrypt;
        YDES::makeKeySchedule(&encrypt, key.data(), kYDESEncrypt);
        YDES::makeKeySchedule(&decrypt, key.data(), kYDESDecrypt);
        uint8_t block[8];
        std::copy(plain.begin(), plain.end(), block);
        YDES::cryptBlock(&encrypt, block, block);
        // Makes sure the block really changed; otherwise a cipher that did nothing would pass the
        // round trip.
        EXPECT_NE(hex(block, 8), hex(plain.data(), 8));
        YDES::cryptBlock(&decrypt, block, block);
        EXPECT_EQ(hex(block, 8), hex(plain.data(), 8)) << seed;
    }
}

TEST(YDES, CopiedScheduleLoadsBackAndWordsAreBigEndian)
{
    const std::vector<uint8_t> key = halvane::test::patternBytes(8, 3);
    YDESKeySchedule schedule, loaded;
    YDES::makeKeySchedule(&schedule, key.data(), kYDESEncrypt);
    uint32_t words[32];
    YDES::copySchedule(&schedule, words);
    // The target starts out as all zero words, so the match below can come only from the loaded
    // ones.
    YDES::loadSchedule(&loaded, words);
    const std::vector<uint8_t> block = halvane::test::patternBytes(8, 4);
    EXPECT_EQ(encryptHex(key, block), [&] {
        uint8_t out[8];
        YDES::cryptBlock(&loaded, block.data(), out);
        return hex(out, 8);
    }());

    // Distinct bytes show both the order within a word and the order of the two words.
    const uint8_t bytes[8] = {1, 2, 3, 4, 5, 6, 7, 8};
    uint32_t pair[2];
    YDES::bytesToWords(bytes, pair);
    EXPECT_EQ(pair[0], 0x01020304u);
    EXPECT_EQ(pair[1], 0x05060708u);
    uint8_t back[8];
    YDES::wordsToBytes(pair, back);
    EXPECT_EQ(hex(back, 8), "0102030405060708");
}

} // namespace
