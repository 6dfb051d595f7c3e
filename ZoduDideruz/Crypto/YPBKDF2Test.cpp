/*
 * Checks YPBKDF2 in three ways: against an HMAC computed directly with OpenSSL, against Python's
 * hashlib, and with arguments it must refuse. Keys are compared as hex text, so a missing key
 * shows up as a mismatch and not as a crash.
 */
#include "ZoduDideruz/Crypto/YPBKDF2.h"

#include "RizuDuvadudova/YMutableData.h"
#include "Tests/Support/ExternalCommand.h"
#include "Tests/Support/ExternalTool.h"

#include <gtest/gtest.h>
#include <openssl/evp.h>
#include <openssl/hmac.h>

#include <cstring>
#include <sstream>
#include <string>

namespace {

// The text for a null key contains characters that are not hex digits, so it can't equal a real
// key.
std::string hexOf(const YData* data)
{
    return data ? halvane::test::hex(data->bytes(), data->length()) : std::string("<null>");
}

// With one iteration, the first PBKDF2 block is the HMAC of the salt followed by the block number
// 1 in four big-endian bytes. SHA-256 gives 32 bytes, so a 32-byte key is exactly that block.
TEST(YPBKDF2, OneIterationIsHMACOfTheSaltAndBlockNumberOne)
{
    const char password[] = "correct horse";
    // The zero byte inside the salt shows that its length is taken from the data and not from a
    // terminator.
    const uint8_t salt[] = {0x73, 0x61, 0x6c, 0x74, 0x00, 0xff};
    uint8_t message[sizeof salt + 4];
    std::copy(salt, salt + sizeof salt, message);
    const uint8_t blockNumber[4] = {0, 0, 0, 1};
    std::copy(blockNumber, blockNumber + 4, message + sizeof salt);
    uint8_t mac[32];
    unsigned int macLength = 0;
    ASSERT_TRUE(
        HMAC(EVP_sha256(), password, int(sizeof password - 1), message, sizeof message, mac, &macLength));
    YSmartPtr<YMutableData> key = YPBKDF2::deriveKeySHA256(
        YData::dataWithBytes(password, sizeof password - 1), YData::dataWithBytes(salt, sizeof salt), 1, 32);
    EXPECT_EQ(hexOf(key), halvane::test::hex(mac, macLength));
}

TEST(YPBKDF2, MatchesHashlib)
{
    HALVANE_REQUIRE_TOOL("python3");
    // The lengths cover two whole blocks (64), part of one (20), exactly one (32) and three blocks
    // plus 4 bytes (100).
    const struct {
        const char* password;
        const char* salt;
        int32_t iterations;
        int32_t length;
    } cases[] = {{"passwd", "salt", 1, 64},
                 {"password", "NaCl", 2, 20},
                 {"", "", 3, 32},
                 {"p\xc3\xa4ss", "s", 1000, 100}};
    // The inputs travel as hex, so the empty and non-ASCII ones need no quoting in the script.
    std::string script = "import hashlib\nfor p, s, c, n in [";
    for (const auto& c : cases)
        script += "(bytes.fromhex(\"" + halvane::test::hex(c.password, strlen(c.password)) +
                  "\"), bytes.fromhex(\"" + halvane::test::hex(c.salt, strlen(c.salt)) + "\")," +
                  std::to_string(c.iterations) + "," + std::to_string(c.length) + "),";
    std::istringstream output(
        halvane::test::runPython(script + "]: print(hashlib.pbkdf2_hmac(\"sha256\", p, s, c, n).hex())", {}));
    for (const auto& c : cases) {
        std::string expected;
        ASSERT_TRUE(output >> expected);
        YSmartPtr<YMutableData> key =
            YPBKDF2::deriveKeySHA256(YData::dataWithBytes(c.password, strlen(c.password)),
                                     YData::dataWithBytes(c.salt, strlen(c.salt)), c.iterations, c.length);
        EXPECT_EQ(hexOf(key), expected) << c.password << " " << c.iterations;
    }
}

TEST(YPBKDF2, RefusesMissingInputsAndEmptyCounts)
{
    // Each call below has one unusable argument; the others would be accepted.
    YSmartPtr<YData> bytes = YData::dataWithBytes("x", 1);
    EXPECT_FALSE(YPBKDF2::deriveKeySHA256(nullptr, bytes, 1, 32));
    EXPECT_FALSE(YPBKDF2::deriveKeySHA256(bytes, nullptr, 1, 32));
    EXPECT_FALSE(YPBKDF2::deriveKeySHA256(bytes, bytes, 0, 32));
    EXPECT_FALSE(YPBKDF2::deriveKeySHA256(bytes, bytes, 1, 0));
    EXPECT_FALSE(YPBKDF2::deriveKeySHA256(bytes, bytes, -5, 32));
}

} // namespace
