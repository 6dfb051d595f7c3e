// The cloud keychain's key wrapping and secret encryption against Python (hashlib's PBKDF2 and
// the cryptography package's AES-256-ECB) as another computer that shares the keychain.

#include "ZoduDideruz/HTTPProto/CloudKeychain/YKeychainCloudCrypto.h"

#include "Tests/Support/ExternalCommand.h"
#include "Tests/Support/ExternalTool.h"
#include "Tests/Support/LogCapture.h"

#include "RizuDuvadudova/YLog.h"
#include "RizuDuvadudova/YResult.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using namespace halvane::test;

// The Python side: the words of argv[1]'s file are an operation, a password (or a key in hex, which
// the script body reads itself) and hex bytes; it derives the password key and runs AES-256-ECB.
const char* const kKeychainCloudPython =
    "import hashlib, sys\n"
    "from cryptography.hazmat.primitives.ciphers import Cipher, algorithms, modes\n"
    "args = open(sys.argv[1], encoding=\"utf-8\").read().split()\n"
    "def key(p): return hashlib.pbkdf2_hmac(\"sha256\", p.encode(), b\"tarny\", 5000, 32)\n"
    "def ecb(k, data, enc):\n"
    "    c = Cipher(algorithms.AES(k), modes.ECB())\n"
    "    x = c.encryptor() if enc else c.decryptor()\n"
    "    return x.update(data) + x.finalize()\n"
    "k = key(args[1])\n";

// Runs body after the shared preamble, so k is already derived from the second word when body
// starts. The arguments are split at whitespace, so no password or hex string passed here may
// contain a space or be empty.
std::string keychainPython(const std::string& body, const std::string& arguments)
{
    return trimmed(runPython(std::string(kKeychainCloudPython) + body,
                             std::vector<uint8_t>(arguments.begin(), arguments.end())));
}

// A null result becomes a text that no hex string can equal, so a comparison fails with a readable
// message instead of dereferencing null.
std::string keychainHex(const YData* data)
{
    return data ? hex(data->bytes(), data->length()) : "<null>";
}

YSmartPtr<YData> keychainData(const std::vector<uint8_t>& bytes)
{
    return YData::dataWithBytes(bytes.data(), bytes.size());
}

class YKeychainCloudCryptoTest : public testing::Test {
protected:
    // Checks the interpreter first and the package second, because python3 can be installed
    // without cryptography, and the preamble imports it in every test.
    void SetUp() override
    {
        HALVANE_REQUIRE_TOOL("python3");
        HALVANE_REQUIRE(trimmed(runPython("import cryptography\nprint(1)\n", {})) == "1",
                        "python3-cryptography is missing");
    }
};

// The password has a non-ASCII letter, which UTF-8 stores as two bytes, so a key derived from any
// other encoding of it would differ from Python's.
TEST_F(YKeychainCloudCryptoTest, PasswordKeyIsPythonsPBKDF2)
{
    YSmartPtr<YMutableData> ours = YKeychainCloudCrypto::passwordKey(YString::stringWithUTF8String("s\xC3\xA9same"));
    ASSERT_TRUE(ours);
    // The first word only labels the operation; the scripts never read it, and the flag passed to
    // ecb in the body sets the direction.
    EXPECT_EQ(keychainHex(ours), keychainPython("print(k.hex())\n", "key s\xC3\xA9same"));
    EXPECT_FALSE(YKeychainCloudCrypto::passwordKey(YString::stringWithUTF8String("")));
    EXPECT_FALSE(YKeychainCloudCrypto::passwordKey(nullptr));
}

// Checks both directions of the wrapped layout, then the ways unwrapping fails. Each side must
// read what the other wrote, since a mistake made equally in wrapping and unwrapping would survive
// a round trip within this code alone.
TEST_F(YKeychainCloudCryptoTest, WrappedKeyOpensInPythonAndPythonsOpensHere)
{
    YSmartPtr<YMutableData> passwordKey = YKeychainCloudCrypto::passwordKey(YString::stringWithUTF8String("secret"));
    YSmartPtr<YMutableData> contentKey = YKeychainCloudCrypto::newContentKey();
    ASSERT_TRUE(contentKey);
    YSmartPtr<YMutableData> wrapped = YKeychainCloudCrypto::wrapContentKey(contentKey, passwordKey);
    ASSERT_TRUE(wrapped);
    // Length byte and marker take 1 + 13 bytes, length byte and key 1 + 32, together 47; one
    // filler byte completes the third block.
    EXPECT_EQ(wrapped->length(), 48u);
    const std::string marker = keychainHex(YKeychainCloudCrypto::marker());
    // 0x1A, the marker, 0x40, the key and one filler byte.
    const std::string plain = keychainPython("print(ecb(k, bytes.fromhex(args[2]), False).hex())\n",
                                             "dec secret " + keychainHex(wrapped));
    // The 48 bytes are 96 hex digits, so every offset below is twice the byte offset: the marker
    // starts at digit 2, the second length at 28 and the key at 30. The last two digits are the
    // random filler and are not compared.
    ASSERT_EQ(plain.size(), 96u);
    // Lengths are zigzag varints, which double a non-negative number: 13 becomes 26, or 0x1A, and
    // 32 becomes 64, or 0x40.
    EXPECT_EQ(plain.substr(0, 2), "1a");
    EXPECT_EQ(plain.substr(2, 26), marker);
    EXPECT_EQ(plain.substr(28, 2), "40");
    EXPECT_EQ(plain.substr(30, 64), keychainHex(contentKey));

    // Another computer's keychain, wrapped by Python with the same layout.
    const std::string theirKey(64, 'c');
    // 7f stands in the filler position. Its value is arbitrary, since unwrapping ignores what
    // follows the key block.
    const std::string theirs = keychainPython("print(ecb(k, bytes.fromhex(args[2]), True).hex())\n",
                                              "enc secret 1a" + marker + "40" + theirKey + "7f");
    YSmartPtr<YMutableData> opened;
    ASSERT_EQ(YKeychainCloudCrypto::unwrapContentKey(keychainData(fromHex(theirs)), passwordKey, &opened), 0);
    EXPECT_EQ(keychainHex(opened), theirKey);

    YSmartPtr<YMutableData> wrong = YKeychainCloudCrypto::passwordKey(YString::stringWithUTF8String("wrong"));
    // Cleared so that the check after the failed call shows that nothing was stored, rather than
    // finding the key opened before.
    opened = nullptr;
    EXPECT_EQ(YKeychainCloudCrypto::unwrapContentKey(wrapped, wrong, &opened), kYKeychainCloudErrorWrongPassword);
    EXPECT_FALSE(opened);

    // The marker right but a key block of 16 bytes.
    LogCapture log;
    // 0x20 is the zigzag form of 16. The plaintext is 1 + 13 + 1 + 16 bytes plus 17 zero bytes,
    // again 48, so the size passes the whole-block check and only the key block's length is wrong.
    const std::string shortKey = keychainPython("print(ecb(k, bytes.fromhex(args[2]), True).hex())\n",
                                                "enc secret 1a" + marker + "20" + std::string(32, 'd') +
                                                    std::string(34, '0'));
    EXPECT_EQ(YKeychainCloudCrypto::unwrapContentKey(keychainData(fromHex(shortKey)), passwordKey, &opened),
              kYKeychainCloudErrorWrongPassword);
    // A wrong marker and a wrong key length return the same code; the log line proves that the
    // marker was accepted and the second check refused.
    EXPECT_TRUE(log.contains("YKeychainCloud", kYLogLevelDebug, "Wrong key length"));
    // Wrapped keys that are no whole number of blocks.
    for (size_t length : {size_t{0}, size_t{47}, size_t{40}})
        EXPECT_EQ(YKeychainCloudCrypto::unwrapContentKey(YMutableData::dataWithLength(length), passwordKey, &opened),
                  kYResultFail)
            << length;
}

// Uses a content key directly, without a password: the scripts replace the k derived by the
// preamble with the key given in hex.
TEST_F(YKeychainCloudCryptoTest, SecretsRoundTripThroughPython)
{
    YSmartPtr<YMutableData> contentKey = YKeychainCloudCrypto::newContentKey();
    const std::string keyHex = keychainHex(contentKey);
    // Shifting the first byte right by one undoes the zigzag doubling. This holds while the length
    // fits one varint byte, that is up to 63; the longest secret here is 40, stored as 0x50.
    const char* decrypt =
        "k = bytes.fromhex(args[1])\n"
        "p = ecb(k, bytes.fromhex(args[2]), False)\n"
        "n = p[0] >> 1\n"
        "print(len(p), p[1:1 + n].hex())\n";
    struct Case {
        size_t length;
        size_t encrypted;
    };
    // The sizes sit around the block boundary: with the length byte, 15 fills one block exactly,
    // 16 spills into a second, and 40 makes 41 and is filled to 48.
    for (const Case& item : {Case{0, 16}, Case{5, 16}, Case{15, 16}, Case{16, 32}, Case{40, 48}}) {
        const std::vector<uint8_t> secret = patternBytes(item.length, 7);
        YSmartPtr<YMutableData> encrypted = YKeychainCloudCrypto::encryptSecret(keychainData(secret), contentKey);
        ASSERT_TRUE(encrypted) << item.length;
        EXPECT_EQ(encrypted->length(), item.encrypted) << item.length;
        // For the empty secret Python prints the size followed by a space and nothing else, so the
        // expected text is trimmed in the same way as the output.
        EXPECT_EQ(keychainPython(decrypt, "dec " + keyHex + " " + keychainHex(encrypted)),
                  trimmed(std::to_string(item.encrypted) + " " + hex(secret.data(), secret.size())))
            << item.length;
        YSmartPtr<YMutableData> back;
        ASSERT_EQ(YKeychainCloudCrypto::decryptSecret(encrypted, contentKey, &back), 0);
        EXPECT_EQ(keychainHex(back), hex(secret.data(), secret.size()));
    }

    // What another computer wrote, and blocks that cannot be read.
    const char* encrypt = "k = bytes.fromhex(args[1])\nprint(ecb(k, bytes.fromhex(args[2]), True).hex())\n";
    // plain is the block content in hex before encryption, and a null secret means that only the
    // result code is checked.
    struct Bad {
        const char* plain;
        YResult result;
        const char* secret;
    };
    // 0x0e announces 7 bytes and the rest is filler; 0x00 is an empty secret. The third entry has
    // 17 bytes, no whole number of blocks. In the fourth 0x22 announces 17 bytes where only 15
    // follow.
    const Bad cases[] = {
        {"0e68756e7465723200000000000000ff", 0, "68756e74657232"},
        {"00000000000000000000000000000000", 0, ""},
        {"2000000000000000000000000000000000", kYResultFail, nullptr},
        {"22000000000000000000000000000000", kYResultInsufficientData, nullptr},
    };
    for (const Bad& item : cases) {
        std::string plain = item.plain;
        // 32 hex digits make one cipher block. The 34-digit entry cannot go through Python's ECB,
        // which refuses a partial block, so its bytes are handed over directly as the encrypted
        // data.
        YSmartPtr<YData> data = plain.size() % 32 == 0
                                    ? keychainData(fromHex(keychainPython(encrypt, "enc " + keyHex + " " + plain)))
                                    : keychainData(fromHex(plain));
        YSmartPtr<YMutableData> secret;
        EXPECT_EQ(YKeychainCloudCrypto::decryptSecret(data, contentKey, &secret), item.result) << plain;
        if (item.secret) EXPECT_EQ(keychainHex(secret), item.secret) << plain;
    }
    YSmartPtr<YMutableData> none;
    EXPECT_EQ(YKeychainCloudCrypto::decryptSecret(YData::dataWithBytes("", 0), contentKey, &none), kYResultFail);
    // 16 bytes of data are a valid size, so the 5-byte key is the only reason for the refusal.
    EXPECT_EQ(YKeychainCloudCrypto::decryptSecret(YMutableData::dataWithLength(16), YData::dataWithBytes("short", 5), &none),
              kYResultFail);
}

} // namespace
