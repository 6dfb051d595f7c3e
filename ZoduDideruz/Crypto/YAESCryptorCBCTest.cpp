/*
 * Checks the CBC and ECB cryptors against a fixed vector and against the openssl command, then
 * pins down the behaviour callers depend on. A CBC cryptor carries its chaining value from one
 * call to the next, so tests that compare ciphertexts either make a new cryptor or call resetIV
 * first. The remaining tests cover bad lengths, unusable keys, the expected log messages and casts
 * between the classes. Bytes are mostly compared as hex strings, which keeps a mismatch readable.
 */
#include "ZoduDideruz/Crypto/YAESCryptorCBC.h"
#include "ZoduDideruz/Crypto/YAESCryptorECB.h"

#include "RizuDuvadudova/YMutableData.h"
#include "Tests/Support/ExternalCommand.h"
#include "Tests/Support/ExternalTool.h"
#include "Tests/Support/LogCapture.h"
#include "ZoduDideruz/Crypto/Platform/Linux/YAESCryptorCBCOpenSSL.h"
#include "ZoduDideruz/Crypto/Platform/Linux/YAESCryptorECBOpenSSL.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using halvane::test::hex;
using halvane::test::patternBytes;

// The output has the size of the input because the cryptor adds no padding. A failing call is
// recorded but does not stop the test. Each call moves the cryptor's chain on, so the same plain
// text passed twice gives different results unless the vector is reset in between.
std::vector<uint8_t> encrypted(YAESCryptorCBC* cryptor, const std::vector<uint8_t>& plain)
{
    std::vector<uint8_t> out(plain.size());
    EXPECT_EQ(cryptor->encrypt(plain.data(), plain.size(), out.data()), 0);
    return out;
}

// Gives the reference ciphertext as hex. -nopad keeps the tool from adding a padding block, which
// would make its output longer than the cryptor's. A null iv leaves the option out, as ECB takes
// none.
std::string opensslEnc(const char* cipher, const std::vector<uint8_t>& key, const std::vector<uint8_t>* iv,
                       const std::vector<uint8_t>& plain)
{
    std::string command = std::string("openssl enc -") + cipher + " -nopad -K " + hex(key.data(), key.size());
    if (iv) command += " -iv " + hex(iv->data(), iv->size());
    // The command ends in -in, so runOnBytes has to supply the input's file name right after it.
    const std::string out = halvane::test::runOnBytes(command + " -in", plain);
    return hex(out.data(), out.size());
}

TEST(YAESCryptorCBC, EqualsThePublishedExample)
{
    const std::vector<uint8_t> key = halvane::test::fromHex("2b7e151628aed2a6abf7158809cf4f3c");
    const std::vector<uint8_t> iv = halvane::test::fromHex("000102030405060708090a0b0c0d0e0f");
    // Two blocks, so that the second one also checks the chaining and not just the use of the
    // vector.
    const std::vector<uint8_t> plain =
        halvane::test::fromHex("6bc1bee22e409f96e93d7e117393172aae2d8a571e03ac9c9eb76fac45af8e51");
    YSmartPtr<YAESCryptorCBC> cryptor = YAESCryptorCBC::cryptorWithKey(key.data(), 128, iv.data());
    EXPECT_EQ(hex(encrypted(cryptor, plain).data(), plain.size()),
              "7649abac8119b246cee98e9b12e9197d5086cb9b507219ee95db113a917678b2");
}

TEST(YAESCryptorCBC, EqualsOpenSSLEncForEveryKeySizeAndDecryptsBack)
{
    HALVANE_REQUIRE_TOOL("openssl");
    for (int32_t bits : {128, 192, 256}) {
        // Gives 16, 24 and 32 key bytes; the bit count doubles as the seed, so each size gets its
        // own pattern.
        const std::vector<uint8_t> key = patternBytes(size_t(bits / 8), uint32_t(bits));
        const std::vector<uint8_t> iv = patternBytes(16, 77);
        const std::vector<uint8_t> plain = patternBytes(160, 5);
        YSmartPtr<YAESCryptorCBC> cryptor = YAESCryptorCBC::cryptorWithKey(key.data(), bits, iv.data());
        const std::vector<uint8_t> cipher = encrypted(cryptor, plain);
        const std::string name = "aes-" + std::to_string(bits) + "-cbc";
        EXPECT_EQ(hex(cipher.data(), cipher.size()), opensslEnc(name.c_str(), key, &iv, plain)) << bits;
        // The same cryptor decrypts without a reset. This works because encryption and decryption
        // keep separate chains: the decrypting one still stands at the initial vector.
        YSmartPtr<YMutableData> back =
            cryptor->decryptData(YData::dataWithBytes(cipher.data(), cipher.size()));
        ASSERT_TRUE(back);
        EXPECT_EQ(hex(back->bytes(), back->length()), hex(plain.data(), plain.size())) << bits;
    }
}

TEST(YAESCryptorCBC, ChainingAcrossCallsNullVectorAndReset)
{
    const std::vector<uint8_t> key = patternBytes(16, 1);
    const std::vector<uint8_t> plain = patternBytes(48, 2);
    const uint8_t zero[16] = {};
    // One call over all three blocks gives the reference. A null vector has to mean sixteen zero
    // bytes, which the next cryptor confirms.
    YSmartPtr<YAESCryptorCBC> whole = YAESCryptorCBC::cryptorWithKey(key.data(), 128, nullptr);
    const std::vector<uint8_t> expected = encrypted(whole, plain);
    YSmartPtr<YAESCryptorCBC> zeroIV = YAESCryptorCBC::cryptorWithKey(key.data(), 128, zero);
    EXPECT_EQ(encrypted(zeroIV, plain), expected);

    // Three calls continue one chain.
    YSmartPtr<YAESCryptorCBC> pieces = YAESCryptorCBC::cryptorWithKey(key.data(), 128, nullptr);
    std::vector<uint8_t> out(48);
    for (size_t at = 0; at < 48; at += 16)
        ASSERT_EQ(pieces->encrypt(plain.data() + at, 16, out.data() + at), 0);
    EXPECT_EQ(out, expected);

    // After a reset the next block is the first of a fresh chain, in both directions.
    ASSERT_EQ(pieces->resetIV(nullptr), 0);
    // Without the reset this would chain on from the third ciphertext block and differ from the
    // reference.
    EXPECT_EQ(encrypted(pieces, plain), expected);
    ASSERT_EQ(pieces->resetIV(nullptr), 0);
    std::vector<uint8_t> back(expected);
    ASSERT_EQ(pieces->decrypt(back.data(), 16, nullptr), 0); // in place
    // Just the first block was decrypted; the other 32 bytes of the buffer are still ciphertext.
    EXPECT_EQ(hex(back.data(), 16), hex(plain.data(), 16));
}

TEST(YAESCryptorCBC, LengthsThatAreNoMultipleOf16Fail)
{
    // The capture is set up before the calls whose messages it has to catch.
    halvane::test::LogCapture log;
    const std::vector<uint8_t> key = patternBytes(16, 1);
    YSmartPtr<YAESCryptorCBC> cryptor = YAESCryptorCBC::cryptorWithKey(key.data(), 128, nullptr);
    // 20 bytes are one whole block and 4 more, so the test also shows that the whole block is not
    // processed before the length is refused.
    std::vector<uint8_t> input = patternBytes(20, 3);
    // The filler makes a write by the failing call visible.
    std::vector<uint8_t> output(20, 0xAA);
    EXPECT_EQ(cryptor->encrypt(input.data(), input.size(), output.data()), -5);
    EXPECT_EQ(output, std::vector<uint8_t>(20, 0xAA));
    EXPECT_TRUE(log.contains("AESCryptorCBC", 3, "CCCryptorUpdate() enc error -5."));
    EXPECT_EQ(cryptor->decrypt(input.data(), 15, output.data()), -5);
    EXPECT_TRUE(log.contains("AESCryptorCBC", 3, "CCCryptorUpdate() dec error -5."));
    EXPECT_FALSE(cryptor->encryptData(YData::dataWithBytes(input.data(), 20)));
    // Empty input succeeds with empty data, so callers can tell it from the null that stands for
    // failure.
    YSmartPtr<YMutableData> empty = cryptor->encryptData(YData::dataWithBytes(nullptr, 0));
    ASSERT_TRUE(empty);
    EXPECT_EQ(empty->length(), 0u);
    // A failed call leaves the chain where it was.
    const std::vector<uint8_t> plain = patternBytes(16, 4);
    YSmartPtr<YAESCryptorCBC> fresh = YAESCryptorCBC::cryptorWithKey(key.data(), 128, nullptr);
    EXPECT_EQ(encrypted(cryptor, plain), encrypted(fresh, plain));
}

TEST(YAESCryptorCBC, UnusableKeyIsLoggedAndEveryCallFails)
{
    halvane::test::LogCapture log;
    const std::vector<uint8_t> key = patternBytes(32, 1);
    // 100 is no AES key size. The cryptor is still made, and each direction logs its own error.
    YSmartPtr<YAESCryptorCBC> cryptor = YAESCryptorCBC::cryptorWithKey(key.data(), 100, nullptr);
    ASSERT_TRUE(cryptor);
    EXPECT_TRUE(log.contains("AESCryptorCBC", 3, "CCCryptorCreate() enc error"));
    EXPECT_TRUE(log.contains("AESCryptorCBC", 3, "CCCryptorCreate() dec error"));
    std::vector<uint8_t> block(16);
    // The length is valid here, so the -1 comes from the key and not from the length check, which
    // gives -5.
    EXPECT_EQ(cryptor->encrypt(block.data(), 16, nullptr), -1);
    EXPECT_EQ(cryptor->resetIV(nullptr), -1);
    // A null key of a valid size ends the same way: a cryptor is returned, but it encrypts
    // nothing.
    EXPECT_FALSE(YAESCryptorCBC::cryptorWithKey(nullptr, 128, nullptr)
                     ->encryptData(YData::dataWithBytes(block.data(), 16)));
}

TEST(YAESCryptorCBC, CastsToItsClassAndImplementation)
{
    const std::vector<uint8_t> key = patternBytes(16, 1);
    YSmartPtr<YAESCryptorCBC> cbc = YAESCryptorCBC::cryptorWithKey(key.data(), 128, nullptr);
    EXPECT_TRUE(YCastPtr<YAESCryptorCBC>(cbc.get()));
    EXPECT_TRUE(YCastPtr<YAESCryptorCBCOpenSSL>(cbc.get()));
    // The sibling class has to be refused although both derive from the same base.
    EXPECT_FALSE(YCastPtr<YAESCryptorECB>(cbc.get()));
    YSmartPtr<YAESCryptorECB> ecb = YAESCryptorECB::cryptorWithKey(key.data(), 128);
    EXPECT_TRUE(YCastPtr<YAESCryptorECBOpenSSL>(ecb.get()));
    EXPECT_FALSE(YCastPtr<YAESCryptorCBC>(ecb.get()));
}

TEST(YAESCryptorECB, EqualsOpenSSLEncAndMapsEqualBlocksAlike)
{
    HALVANE_REQUIRE_TOOL("openssl");
    for (int32_t bits : {128, 256}) {
        const std::vector<uint8_t> key = patternBytes(size_t(bits / 8), uint32_t(bits + 1));
        std::vector<uint8_t> plain = patternBytes(64, 9);
        // Overwrites bytes 32 to 47 with bytes 0 to 15.
        std::copy(plain.begin(), plain.begin() + 16, plain.begin() + 32); // blocks 0 and 2 equal
        YSmartPtr<YAESCryptorECB> cryptor = YAESCryptorECB::cryptorWithKey(key.data(), bits);
        YSmartPtr<YMutableData> cipher =
            cryptor->encryptData(YData::dataWithBytes(plain.data(), plain.size()));
        ASSERT_TRUE(cipher);
        const std::string name = "aes-" + std::to_string(bits) + "-ecb";
        EXPECT_EQ(hex(cipher->bytes(), cipher->length()), opensslEnc(name.c_str(), key, nullptr, plain))
            << bits;
        const uint8_t* c = static_cast<const uint8_t*>(cipher->bytes());
        // Equal plain blocks must match under ECB, while block 1 has other plain text and so must
        // differ under the same key.
        EXPECT_EQ(hex(c, 16), hex(c + 32, 16));
        EXPECT_NE(hex(c, 16), hex(c + 16, 16));
        YSmartPtr<YMutableData> back = cryptor->decryptData(cipher);
        ASSERT_TRUE(back);
        EXPECT_EQ(hex(back->bytes(), back->length()), hex(plain.data(), plain.size()));
        // 17 bytes are refused even though the first 16 would make a block.
        EXPECT_EQ(cryptor->encrypt(plain.data(), 17, nullptr), -5);
    }
}

} // namespace
