/*
 * Tests the BCrypt calls for hashes, HMAC, properties, random bytes, symmetric ciphers and key
 * import against published vectors, the openssl command line and tables of calls that must be
 * refused. Provider holds an algorithm handle for a scope, and digest, keyFrom and crypt wrap the
 * call sequences so that a test body compares plain byte vectors. These helpers record failures
 * with EXPECT and return, so a test goes on after one; ASSERT guards the handles that later lines
 * depend on. Keys are destroyed by hand in the tests, before the provider they came from closes at
 * the end of its scope.
 */
#include "RDP/encoding/BCrypt.h"

#include "Tests/Support/ExternalCommand.h"
#include "Tests/Support/ExternalTool.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

using namespace bcrypt_status;
using halvane::test::fromHex;
using halvane::test::hex;
using halvane::test::patternBytes;
using halvane::test::runOnBytes;
using Bytes = std::vector<uint8_t>;

std::string hexOf(const Bytes& bytes)
{
    return hex(bytes.data(), bytes.size());
}
std::string hexOf(const std::string& bytes)
{
    return hex(bytes.data(), bytes.size());
}

// An open algorithm provider, closed at the end of the scope.
class Provider {
public:
    // The status is kept for the test to check, because the ASSERT macros return from the
    // enclosing function and cannot be used in a constructor.
    explicit Provider(const char16_t* name, ULONG flags = 0)
    {
        status = BCryptOpenAlgorithmProvider(&handle, reinterpret_cast<LPCWSTR>(name), nullptr, flags);
    }
    ~Provider()
    {
        // A null handle is skipped: closing it returns STATUS_INVALID_HANDLE, which would add a
        // second failure to an open that was already refused.
        if (handle) EXPECT_EQ(BCryptCloseAlgorithmProvider(handle, 0), STATUS_SUCCESS);
    }
    // Starts null so that the destructor has a defined value to test even if the open call writes
    // nothing.
    BCRYPT_ALG_HANDLE handle = nullptr;
    NTSTATUS status = -1;
};

// Works for algorithm, hash and key handles alike. A failed call is recorded as a test failure and
// whatever is in value comes back, which is 0 if the call left it alone.
ULONG numberProperty(BCRYPT_HANDLE object, const char16_t* name)
{
    ULONG value = 0, size = 0;
    // The message narrows each char16_t unit to a char, which keeps the text intact because the
    // property names used here are ASCII.
    EXPECT_EQ(BCryptGetProperty(object, name, reinterpret_cast<PUCHAR>(&value), sizeof value, &size, 0),
              STATUS_SUCCESS)
        << std::string(name, name + std::char_traits<char16_t>::length(name));
    EXPECT_EQ(size, sizeof value);
    return value;
}

// The digest of the data fed in the given pieces, hex; empty when a call fails.
std::string digest(BCRYPT_ALG_HANDLE algorithm, const Bytes& key, const Bytes& data, size_t pieces)
{
    BCRYPT_HASH_HANDLE hash = nullptr;
    // The key and the data are copied since the BCrypt calls take them through non-const pointers.
    Bytes secret = key;
    // An empty key goes in as null with length 0, because a plain digest refuses a secret.
    if (BCryptCreateHash(algorithm, &hash, nullptr, 0, secret.empty() ? nullptr : secret.data(),
                         ULONG(secret.size()), 0) != STATUS_SUCCESS)
        return "";
    Bytes input = data;
    // For 1000 bytes in 4 pieces the step is 251, so the calls take 251, 251, 251 and 247 bytes.
    // The + 1 keeps the step above zero when the input is shorter than the number of pieces. An
    // empty input makes no BCryptHashData call at all, so the hash is finished straight after its
    // creation.
    size_t step = pieces > 1 ? input.size() / pieces + 1 : input.size();
    for (size_t at = 0; at < input.size(); at += step)
        EXPECT_EQ(BCryptHashData(hash, input.data() + at, ULONG(std::min(step, input.size() - at)), 0),
                  STATUS_SUCCESS);
    // BCryptFinishHash accepts only a buffer of exactly the digest's length, so the length is
    // asked of the hash itself.
    Bytes out(numberProperty(hash, u"HashDigestLength"));
    // The result is held back until the hash is destroyed, so a failed finish does not leak the
    // handle.
    NTSTATUS finished = BCryptFinishHash(hash, out.data(), ULONG(out.size()), 0);
    EXPECT_EQ(BCryptDestroyHash(hash), STATUS_SUCCESS);
    return finished == STATUS_SUCCESS ? hexOf(out) : "";
}

// With -r, openssl prints the digest, a space and then the file name; only the digest is compared.
// Text without a space comes back whole, since find then gives npos.
std::string firstWord(const std::string& text)
{
    return text.substr(0, text.find(' '));
}

TEST(BCrypt, DigestsAndHmacsMatchTheStandardVectorsAndOpenssl)
{
    HALVANE_REQUIRE_TOOL("openssl");
    // FIPS 180-2 / RFC 1321 "abc", and RFC 4231 case 2 and RFC 2202 case 2 ("Jefe").
    const Bytes abc = {'a', 'b', 'c'};
    const std::string jefeText = "what do ya want for nothing?";
    const Bytes jefe(jefeText.begin(), jefeText.end());
    const Bytes jefeKey = {'J', 'e', 'f', 'e'};
    {
        Provider sha256(u"SHA256");
        ASSERT_EQ(sha256.status, STATUS_SUCCESS);
        EXPECT_EQ(digest(sha256.handle, {}, abc, 1),
                  "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
        Provider md5(u"MD5");
        EXPECT_EQ(digest(md5.handle, {}, abc, 1), "900150983cd24fb0d6963f7d28e17f72");
        Provider hmac256(u"SHA256", BCRYPT_ALG_HANDLE_HMAC_FLAG);
        EXPECT_EQ(digest(hmac256.handle, jefeKey, jefe, 1),
                  "5bdcc146bf60754e6a042426089575c75a003f089d2739839dec58b964ec3843");
        Provider hmac1(u"SHA1", BCRYPT_ALG_HANDLE_HMAC_FLAG);
        // The 28 bytes of text go in as pieces of 10, 10 and 8, so this vector also covers a keyed
        // hash fed in several calls.
        EXPECT_EQ(digest(hmac1.handle, jefeKey, jefe, 3), "effcdf6ae5eb2fa2d27416d5f184df9c259a7c79");
    }
    // Every digest, plain and keyed (keys shorter and longer than the block), over lengths around
    // the block sizes, whole and in pieces, against the openssl command line.
    struct Case {
        const char16_t* name;
        const char* openssl;
    } cases[] = {{u"MD5", "md5"},
                 {u"SHA1", "sha1"},
                 {u"SHA256", "sha256"},
                 {u"SHA384", "sha384"},
                 {u"SHA512", "sha512"}};
    for (const Case& c : cases) {
        Provider plain(c.name);
        Provider keyed(c.name, BCRYPT_ALG_HANDLE_HMAC_FLAG);
        ASSERT_EQ(plain.status, STATUS_SUCCESS) << c.openssl;
        ASSERT_EQ(keyed.status, STATUS_SUCCESS) << c.openssl;
        // Length 0 finishes a hash that got no data. 55 is the longest message that, with the 0x80
        // byte and the 8-byte bit count, still fills a single 64-byte block. 128 ends exactly on a
        // block boundary for both block sizes, and 1000 spans many blocks.
        for (size_t length : {size_t(0), size_t(55), size_t(128), size_t(1000)}) {
            const Bytes data = patternBytes(length, uint32_t(length + 3));
            const std::string expected =
                firstWord(runOnBytes(std::string("openssl dgst -r -") + c.openssl, data));
            EXPECT_EQ(digest(plain.handle, {}, data, 1), expected) << c.openssl << " " << length;
            // Pieces of 14, 33 or 251 bytes do not line up with the blocks, so a partial block has
            // to be carried from one call to the next to reach the same digest.
            EXPECT_EQ(digest(plain.handle, {}, data, 4), expected) << c.openssl << " " << length;
            // HMAC fills a 5-byte key up with zeros but first hashes one of 200 bytes, which is
            // longer than both the 64 and the 128 byte block, so both ways of preparing a key run.
            for (size_t keyLength : {size_t(5), size_t(200)}) {
                const Bytes key = patternBytes(keyLength, 9);
                EXPECT_EQ(digest(keyed.handle, key, data, 3),
                          firstWord(runOnBytes(std::string("openssl dgst -r -") + c.openssl +
                                                   " -mac HMAC -macopt hexkey:" + hexOf(key),
                                               data)))
                    << c.openssl << " " << length << " key " << keyLength;
            }
        }
    }
}

TEST(BCrypt, HashCallsRefuseWhatTheyCannotDo)
{
    Provider sha1(u"SHA1");
    Provider aes(u"AES");
    // Starts as a non-null value so that the null check below proves that the refused call cleared
    // it.
    BCRYPT_HASH_HANDLE hash = reinterpret_cast<BCRYPT_HASH_HANDLE>(1);
    BYTE secret[4] = {1, 2, 3, 4};
    // A secret for a plain digest, a cipher's handle, no handle at all.
    EXPECT_EQ(BCryptCreateHash(sha1.handle, &hash, nullptr, 0, secret, 4, 0), STATUS_INVALID_PARAMETER);
    EXPECT_EQ(hash, nullptr);
    // The handle is a valid one of the wrong kind, so it must be told apart by kind and not merely
    // by being non-null.
    EXPECT_EQ(BCryptCreateHash(aes.handle, &hash, nullptr, 0, nullptr, 0, 0), STATUS_INVALID_HANDLE);
    EXPECT_EQ(BCryptCreateHash(nullptr, &hash, nullptr, 0, nullptr, 0, 0), STATUS_INVALID_HANDLE);
    EXPECT_EQ(BCryptHashData(aes.handle, secret, 4, 0), STATUS_INVALID_HANDLE);

    ASSERT_EQ(BCryptCreateHash(sha1.handle, &hash, nullptr, 0, nullptr, 0, 0), STATUS_SUCCESS);
    // A null pointer with a nonzero length is refused, yet the hash stays usable: the finish below
    // still gives the digest of the empty message.
    EXPECT_EQ(BCryptHashData(hash, nullptr, 4, 0), STATUS_INVALID_PARAMETER);
    // One byte more than the 20 of SHA-1, so that the call with length 21 describes memory that
    // really exists.
    BYTE out[21] = {};
    // The output must be exactly the digest's length.
    EXPECT_EQ(BCryptFinishHash(hash, out, 21, 0), STATUS_INVALID_PARAMETER);
    EXPECT_EQ(BCryptFinishHash(hash, out, 19, 0), STATUS_INVALID_PARAMETER);
    // The two refused lengths must not have finished the hash, or this call would get
    // STATUS_INVALID_HANDLE.
    ASSERT_EQ(BCryptFinishHash(hash, out, 20, 0), STATUS_SUCCESS);
    EXPECT_EQ(hex(out, 20), "da39a3ee5e6b4b0d3255bfef95601890afd80709");
    // A finished hash takes nothing more.
    EXPECT_EQ(BCryptHashData(hash, secret, 4, 0), STATUS_INVALID_HANDLE);
    EXPECT_EQ(BCryptFinishHash(hash, out, 20, 0), STATUS_INVALID_HANDLE);
    // A finished hash refuses data but still has to be destroyed, and its handle is valid for
    // that.
    EXPECT_EQ(BCryptDestroyHash(hash), STATUS_SUCCESS);
    EXPECT_EQ(BCryptDestroyHash(nullptr), STATUS_INVALID_HANDLE);
}

TEST(BCrypt, ProvidersAndTheirProperties)
{
    // Non-null at first, so the check after the refused open shows that the call itself wrote
    // null.
    BCRYPT_ALG_HANDLE handle = reinterpret_cast<BCRYPT_ALG_HANDLE>(1);
    EXPECT_EQ(BCryptOpenAlgorithmProvider(&handle, u"SHA3", nullptr, 0), STATUS_NOT_FOUND);
    EXPECT_EQ(handle, nullptr);
    // A beginning of known names and a known name with a letter added: the lookup has to compare
    // whole names, not prefixes.
    EXPECT_EQ(BCryptOpenAlgorithmProvider(&handle, u"SHA", nullptr, 0), STATUS_NOT_FOUND);
    EXPECT_EQ(BCryptOpenAlgorithmProvider(&handle, u"SHA256X", nullptr, 0), STATUS_NOT_FOUND);
    // The HMAC flag is known but does not apply to a cipher, hence STATUS_NOT_SUPPORTED, while the
    // unknown flag in the next call is an invalid parameter.
    EXPECT_EQ(BCryptOpenAlgorithmProvider(&handle, u"AES", nullptr, BCRYPT_ALG_HANDLE_HMAC_FLAG),
              STATUS_NOT_SUPPORTED);
    EXPECT_EQ(BCryptOpenAlgorithmProvider(&handle, u"AES", nullptr, 0x100), STATUS_INVALID_PARAMETER);
    EXPECT_EQ(BCryptOpenAlgorithmProvider(&handle, u"AES", u"Another Provider", 0), STATUS_NOT_FOUND);
    EXPECT_EQ(BCryptOpenAlgorithmProvider(&handle, nullptr, nullptr, 0), STATUS_INVALID_PARAMETER);
    EXPECT_EQ(BCryptCloseAlgorithmProvider(nullptr, 0), STATUS_INVALID_HANDLE);

    // Hashes report their block under HashBlockLength and ciphers under BlockLength; all values
    // are in bytes.
    struct Case {
        const char16_t* algorithm;
        const char16_t* property;
        ULONG value;
    } numbers[] = {
        {u"SHA1", u"HashDigestLength", 20}, {u"SHA384", u"HashDigestLength", 48},
        {u"MD5", u"HashBlockLength", 64},   {u"SHA512", u"HashBlockLength", 128},
        {u"AES", u"BlockLength", 16},       {u"3DES", u"BlockLength", 8},
    };
    for (const Case& c : numbers) {
        Provider provider(c.algorithm);
        ASSERT_EQ(provider.status, STATUS_SUCCESS);
        EXPECT_EQ(numberProperty(provider.handle, c.property), c.value);
        // The value is left open, and only a positive size is required of every algorithm in the
        // table.
        EXPECT_GT(numberProperty(provider.handle, u"ObjectLength"), 0u);
    }
    Provider aes(u"AES");
    // The size alone, then a buffer one byte short, then the string.
    ULONG size = 0;
    ASSERT_EQ(BCryptGetProperty(aes.handle, u"ChainingMode", nullptr, 0, &size, 0), STATUS_SUCCESS);
    // The size is in bytes and counts the terminator: 15 characters and the NUL, two bytes each,
    // make 32.
    EXPECT_EQ(size, sizeof(u"ChainingModeCBC"));
    // Filled with x so that a refused call that wrote anything at the start of the buffer would
    // show.
    std::vector<char16_t> mode(size / 2, u'x');
    // Offers 31 bytes where 32 are needed. The next call passes size as its buffer length, so it
    // relies on this refusal leaving the required 32 there.
    EXPECT_EQ(BCryptGetProperty(aes.handle, u"ChainingMode", reinterpret_cast<PUCHAR>(mode.data()), size - 1,
                                &size, 0),
              STATUS_BUFFER_TOO_SMALL);
    EXPECT_EQ(mode[0], u'x');
    ASSERT_EQ(
        BCryptGetProperty(aes.handle, u"ChainingMode", reinterpret_cast<PUCHAR>(mode.data()), size, &size, 0),
        STATUS_SUCCESS);
    // Building the string from a bare pointer stops at the NUL, so this also depends on the
    // terminator having been written.
    EXPECT_EQ(std::u16string(mode.data()), u"ChainingModeCBC");
    // Properties that the kind has not, and malformed calls.
    Provider rng(u"RNG");
    ULONG value = 0;
    EXPECT_EQ(
        BCryptGetProperty(aes.handle, u"HashDigestLength", reinterpret_cast<PUCHAR>(&value), 4, &size, 0),
        STATUS_NOT_SUPPORTED);
    EXPECT_EQ(BCryptGetProperty(rng.handle, u"BlockLength", reinterpret_cast<PUCHAR>(&value), 4, &size, 0),
              STATUS_NOT_SUPPORTED);
    // KeyLength belongs to a key, not to its algorithm: the same name is answered for a key handle
    // in the CBC vector test.
    EXPECT_EQ(BCryptGetProperty(aes.handle, u"KeyLength", reinterpret_cast<PUCHAR>(&value), 4, &size, 0),
              STATUS_NOT_SUPPORTED);
    EXPECT_EQ(BCryptGetProperty(aes.handle, u"BlockLength", reinterpret_cast<PUCHAR>(&value), 4, nullptr, 0),
              STATUS_INVALID_PARAMETER);
    EXPECT_EQ(BCryptGetProperty(nullptr, u"BlockLength", reinterpret_cast<PUCHAR>(&value), 4, &size, 0),
              STATUS_INVALID_HANDLE);
}

TEST(BCrypt, RandomBytesFillTheBufferOrTheCallFails)
{
    Provider rng(u"RNG");
    Provider sha1(u"SHA1");
    ASSERT_EQ(rng.status, STATUS_SUCCESS);
    // 64 bytes that were all zero: what a call that reports success without filling leaves.
    Bytes first(64, 0), second(64, 0);
    ASSERT_EQ(BCryptGenRandom(rng.handle, first.data(), 64, 0), STATUS_SUCCESS);
    // With this flag the generator is chosen by the system and the handle must be null; passing
    // both is refused below.
    ASSERT_EQ(BCryptGenRandom(nullptr, second.data(), 64, BCRYPT_USE_SYSTEM_PREFERRED_RNG), STATUS_SUCCESS);
    EXPECT_NE(first, Bytes(64, 0));
    EXPECT_NE(second, Bytes(64, 0));
    // Two independent draws of 64 bytes agree with a chance of 1 in 2 to the 512th, so equal
    // buffers mean a repeated output.
    EXPECT_NE(first, second);
    // Shared by the refused calls below and checked once after them, so a write by any of these
    // calls shows up.
    Bytes untouched(8, 0);
    EXPECT_EQ(BCryptGenRandom(sha1.handle, untouched.data(), 8, 0), STATUS_INVALID_HANDLE);
    EXPECT_EQ(BCryptGenRandom(nullptr, untouched.data(), 8, 0), STATUS_INVALID_HANDLE);
    EXPECT_EQ(BCryptGenRandom(rng.handle, untouched.data(), 8, BCRYPT_USE_SYSTEM_PREFERRED_RNG),
              STATUS_INVALID_PARAMETER);
    EXPECT_EQ(BCryptGenRandom(rng.handle, nullptr, 8, 0), STATUS_INVALID_PARAMETER);
    EXPECT_EQ(untouched, Bytes(8, 0));
    // A null buffer is accepted when no bytes are asked for, unlike the null buffer with length 8
    // above.
    EXPECT_EQ(BCryptGenRandom(rng.handle, nullptr, 0, 0), STATUS_SUCCESS);
}

// The caller owns the key and must destroy it. A refused call is recorded as a failure and leaves
// key null if nothing was written, which is why most callers assert on the result before using it.
BCRYPT_KEY_HANDLE keyFrom(BCRYPT_ALG_HANDLE algorithm, const Bytes& secret)
{
    BCRYPT_KEY_HANDLE key = nullptr;
    Bytes copy = secret;
    EXPECT_EQ(BCryptGenerateSymmetricKey(algorithm, &key, nullptr, 0, copy.data(), ULONG(copy.size()), 0),
              STATUS_SUCCESS);
    return key;
}

// Runs one call, asking for the size first as callers do.
Bytes crypt(bool encrypt, BCRYPT_KEY_HANDLE key, const Bytes& input, Bytes* iv, ULONG flags)
{
    // Both functions have the same signature, so one pointer type serves either direction.
    auto call = encrypt ? BCryptEncrypt : BCryptDecrypt;
    Bytes in = input;
    ULONG size = 0;
    // Without an IV the call gets null and length 0, and the key then uses the chain value it
    // keeps itself.
    PUCHAR ivData = iv ? iv->data() : nullptr;
    ULONG ivLength = iv ? ULONG(iv->size()) : 0;
    // The query receives the real IV as well and must leave it, and a key's own chain value,
    // unchanged; otherwise the second call would start from the wrong block and miss the expected
    // bytes.
    EXPECT_EQ(call(key, in.data(), ULONG(in.size()), nullptr, ivData, ivLength, nullptr, 0, &size, flags),
              STATUS_SUCCESS);
    Bytes out(size);
    EXPECT_EQ(
        call(key, in.data(), ULONG(in.size()), nullptr, ivData, ivLength, out.data(), size, &size, flags),
        STATUS_SUCCESS);
    // The amount of padding is known only after decryption, so the second call may report less
    // than the query did. One byte of plain text, for example, travels as a 16-byte block and must
    // come back as one byte.
    out.resize(size);
    return out;
}

TEST(BCrypt, AesCbcGivesTheNistVectorsAndChainsThroughTheIv)
{
    // SP 800-38A F.2.1 and F.2.5: CBC-AES128 and CBC-AES256 encryption of the four blocks.
    const Bytes plain = fromHex("6bc1bee22e409f96e93d7e117393172aae2d8a571e03ac9c9eb76fac45af8e51"
                                "30c81c46a35ce411e5fbc1191a0a52eff69f2445df4f9b17ad2b417be66c3710");
    const Bytes ivStart = fromHex("000102030405060708090a0b0c0d0e0f");
    struct Case {
        const char* key;
        const char* cipher;
    } cases[] = {
        {"2b7e151628aed2a6abf7158809cf4f3c",
         "7649abac8119b246cee98e9b12e9197d5086cb9b507219ee95db113a917678b2"
         "73bed6b8e3c1743b7116e69e222295163ff1caa1681fac09120eca307586e1a7"},
        {"603deb1015ca71be2b73aef0857d77811f352c073b6108d72d9810a30914dff4",
         "f58c4c04d6e5f1ba779eabfb5f7bfbd69cfc4e967edb808d679f777bc6702c7d"
         "39f23369a9d9bacfa530e26304231461b2eb05e2c39be9fcda6c19078c6a9d1b"},
    };
    Provider aes(u"AES");
    ASSERT_EQ(aes.status, STATUS_SUCCESS);
    for (const Case& c : cases) {
        BCRYPT_KEY_HANDLE key = keyFrom(aes.handle, fromHex(c.key));
        ASSERT_NE(key, nullptr);
        // KeyLength is in bits and a hex digit stands for four of them: 32 digits give 128, 64
        // digits give 256.
        EXPECT_EQ(numberProperty(key, u"KeyLength"), std::strlen(c.key) * 4);
        // A working copy, because each call replaces the IV with the chain value for the next one.
        Bytes iv = ivStart;
        EXPECT_EQ(hexOf(crypt(true, key, plain, &iv, 0)), c.cipher);
        // The IV buffer now holds the last cipher block.
        EXPECT_EQ(hexOf(iv), std::string(c.cipher).substr(96));
        // Two calls of two blocks each continue one chain through the IV buffer.
        iv = ivStart;
        Bytes firstHalf = crypt(true, key, Bytes(plain.begin(), plain.begin() + 32), &iv, 0);
        Bytes secondHalf = crypt(true, key, Bytes(plain.begin() + 32, plain.end()), &iv, 0);
        firstHalf.insert(firstHalf.end(), secondHalf.begin(), secondHalf.end());
        EXPECT_EQ(hexOf(firstHalf), c.cipher);
        // And back, in place, in one call.
        iv = ivStart;
        Bytes buffer = fromHex(c.cipher);
        ULONG size = 0;
        // Input and output are the same buffer. CBC decryption needs each cipher block again for
        // the block after it, so that block has to be saved before the plain text overwrites it.
        ASSERT_EQ(BCryptDecrypt(key, buffer.data(), 64, nullptr, iv.data(), 16, buffer.data(), 64, &size, 0),
                  STATUS_SUCCESS);
        EXPECT_EQ(size, 64u);
        EXPECT_EQ(buffer, plain);
        EXPECT_EQ(BCryptDestroyKey(key), STATUS_SUCCESS);
    }
}

TEST(BCrypt, PaddedCbcMatchesOpensslForAesAnd3desAndComesBack)
{
    HALVANE_REQUIRE_TOOL("openssl");
    struct Case {
        const char16_t* algorithm;
        size_t keyLength;
        size_t block;
        const char* openssl;
    } cases[] = {{u"AES", 16, 16, "aes-128-cbc"},
                 {u"AES", 24, 16, "aes-192-cbc"},
                 {u"AES", 32, 16, "aes-256-cbc"},
                 {u"3DES", 24, 8, "des-ede3-cbc"}};
    for (const Case& c : cases) {
        Provider provider(c.algorithm);
        const Bytes secret = patternBytes(c.keyLength, 21);
        BCRYPT_KEY_HANDLE key = keyFrom(provider.handle, secret);
        ASSERT_NE(key, nullptr) << c.openssl;
        // The lengths sit on both sides of a block boundary, where the padding switches from
        // filling a block to adding a new one.
        for (size_t length : {size_t(0), size_t(1), c.block - 1, c.block, c.block + 1, size_t(100)}) {
            const Bytes plain = patternBytes(length, uint32_t(length + 5));
            const Bytes ivStart = patternBytes(c.block, 22);
            Bytes iv = ivStart;
            Bytes cipher = crypt(true, key, plain, &iv, BCRYPT_BLOCK_PADDING);
            // Padding adds between one byte and a whole block. With 16-byte blocks, 15 bytes
            // become 16 but 16 become 32; 100 bytes become 112 for AES and 104 for 3DES.
            EXPECT_EQ(cipher.size(), (length / c.block + 1) * c.block) << c.openssl << " " << length;
            // The command stops after -in because the input file's name has to follow it. It is
            // given ivStart, as iv was changed by the encryption above.
            EXPECT_EQ(hexOf(cipher), hexOf(runOnBytes(std::string("openssl enc -") + c.openssl + " -K " +
                                                          hexOf(secret) + " -iv " + hexOf(ivStart) + " -in",
                                                      plain)))
                << c.openssl << " " << length;
            // Encryption left its last cipher block in iv, so decryption needs the starting value
            // again.
            iv = ivStart;
            EXPECT_EQ(crypt(false, key, cipher, &iv, BCRYPT_BLOCK_PADDING), plain)
                << c.openssl << " " << length;
        }
        EXPECT_EQ(BCryptDestroyKey(key), STATUS_SUCCESS);
    }
}

TEST(BCrypt, CipherCallsRefuseBadLengthsPaddingAndBuffers)
{
    Provider aes(u"AES");
    BCRYPT_KEY_HANDLE key = keyFrom(aes.handle, patternBytes(16, 31));
    ASSERT_NE(key, nullptr);
    // The 20 input bytes are one AES block and 4 bytes more. The 0xEE fill and the zero IV are
    // known patterns that make any write visible.
    Bytes in = patternBytes(20, 32), out(48, 0xEE), iv(16, 0);
    ULONG size = 0;
    // Each row spoils one value of an otherwise acceptable call. In the row with the short output,
    // 16 bytes of input need 32 with padding, since a full block gains another, and only 16 are
    // offered.
    struct Case {
        const char* name;
        bool encrypt;
        ULONG inLength;
        ULONG ivLength;
        ULONG outLength;
        ULONG flags;
        NTSTATUS status;
    } cases[] = {
        {"a partial block without padding", true, 20, 16, 48, 0, STATUS_INVALID_BUFFER_SIZE},
        {"a partial block to decrypt", false, 20, 16, 48, BCRYPT_BLOCK_PADDING, STATUS_INVALID_BUFFER_SIZE},
        {"an IV of the wrong length", true, 16, 8, 48, 0, STATUS_INVALID_PARAMETER},
        {"an output too short for the padding", true, 16, 16, 16, BCRYPT_BLOCK_PADDING,
         STATUS_BUFFER_TOO_SMALL},
        {"an unknown flag", true, 16, 16, 48, 0x10, STATUS_INVALID_PARAMETER},
        {"nothing to decrypt with padding", false, 0, 16, 48, BCRYPT_BLOCK_PADDING,
         STATUS_INVALID_BUFFER_SIZE},
    };
    for (const Case& c : cases) {
        auto call = c.encrypt ? BCryptEncrypt : BCryptDecrypt;
        EXPECT_EQ(call(key, in.data(), c.inLength, nullptr, iv.data(), c.ivLength, out.data(), c.outLength,
                       &size, c.flags),
                  c.status)
            << c.name;
        // The buffers are shared by all rows, so a refused call that changed either one would also
        // upset the rows after it.
        EXPECT_EQ(out, Bytes(48, 0xEE)) << c.name;
        EXPECT_EQ(iv, Bytes(16, 0)) << c.name;
    }
    // A wrong padding (a block decrypted to random bytes) is an error with nothing written.
    Bytes block = patternBytes(16, 33);
    // Key and block are fixed, so the outcome is the same on each run. Another block could by
    // chance decrypt to a valid ending, such as a last byte of 1, and would then be accepted.
    EXPECT_EQ(BCryptDecrypt(key, block.data(), 16, nullptr, iv.data(), 16, out.data(), 48, &size,
                            BCRYPT_BLOCK_PADDING),
              STATUS_DATA_ERROR);
    EXPECT_EQ(out, Bytes(48, 0xEE));
    EXPECT_EQ(iv, Bytes(16, 0));
    // Only the address matters: this cipher call takes no padding information, so a non-null
    // pointer is refused.
    int padding = 0;
    EXPECT_EQ(BCryptEncrypt(key, in.data(), 16, &padding, nullptr, 0, out.data(), 48, &size, 0),
              STATUS_INVALID_PARAMETER);
    EXPECT_EQ(BCryptEncrypt(aes.handle, in.data(), 16, nullptr, nullptr, 0, out.data(), 48, &size, 0),
              STATUS_INVALID_HANDLE);
    EXPECT_EQ(BCryptDestroyKey(key), STATUS_SUCCESS);
    EXPECT_EQ(BCryptDestroyKey(nullptr), STATUS_INVALID_HANDLE);
}

TEST(BCrypt, KeysComeFromSecretsOrKeyDataBlobsOfTheRightLength)
{
    Provider aes(u"AES");
    Provider des3(u"3DES");
    Provider sha1(u"SHA1");
    const Bytes secret = patternBytes(16, 41);
    // Builds a 12-byte header of magic, version and declared key length, followed by the first
    // given bytes of the secret. The declared and the actual length are separate so that a blob
    // can lie about its key; given may be at most 16, the size of the secret.
    auto blob = [&](ULONG magic, ULONG version, ULONG declared, size_t given) {
        Bytes bytes(12);
        std::memcpy(bytes.data(), &magic, 4);
        std::memcpy(bytes.data() + 4, &version, 4);
        std::memcpy(bytes.data() + 8, &declared, 4);
        bytes.insert(bytes.end(), secret.begin(), secret.begin() + given);
        return bytes;
    };
    // A blob's key encrypts as the same secret given directly; without a chain value given, each
    // key chains on from zero by itself.
    Bytes good = blob(BCRYPT_KEY_DATA_BLOB_MAGIC, 1, 16, 16);
    BCRYPT_KEY_HANDLE imported = nullptr;
    ASSERT_EQ(BCryptImportKey(aes.handle, nullptr, u"KeyDataBlob", &imported, nullptr, 0, good.data(),
                              ULONG(good.size()), 0),
              STATUS_SUCCESS);
    BCRYPT_KEY_HANDLE direct = keyFrom(aes.handle, secret);
    const Bytes plain = patternBytes(32, 42);
    Bytes zero(16, 0);
    Bytes whole = crypt(true, direct, plain, &zero, 0);
    // Two calls without an IV match the single two-block call only if the imported key keeps the
    // first cipher block as its next chain value. The size query inside crypt must not move that
    // chain.
    Bytes first = crypt(true, imported, Bytes(plain.begin(), plain.begin() + 16), nullptr, 0);
    Bytes second = crypt(true, imported, Bytes(plain.begin() + 16, plain.end()), nullptr, 0);
    first.insert(first.end(), second.begin(), second.end());
    EXPECT_EQ(first, whole);
    BCryptDestroyKey(imported);
    BCryptDestroyKey(direct);

    // The first blob declares 16 key bytes but carries 15. For the huge length, 12 + 0xFFFFFFF8
    // wraps to 4 in 32 bits, so a bounds check made with such a sum would pass it. The last one
    // has enough bytes for its declared 15, so only the check of the AES key lengths can refuse
    // it.
    struct Case {
        const char* name;
        Bytes bytes;
        NTSTATUS status;
    } blobs[] = {
        {"a key longer than the blob", blob(BCRYPT_KEY_DATA_BLOB_MAGIC, 1, 16, 15), STATUS_INVALID_PARAMETER},
        {"a huge declared length", blob(BCRYPT_KEY_DATA_BLOB_MAGIC, 1, 0xFFFFFFF8u, 16),
         STATUS_INVALID_PARAMETER},
        {"a wrong magic", blob(0x12345678, 1, 16, 16), STATUS_INVALID_PARAMETER},
        {"a wrong version", blob(BCRYPT_KEY_DATA_BLOB_MAGIC, 2, 16, 16), STATUS_INVALID_PARAMETER},
        {"a truncated header", Bytes(good.begin(), good.begin() + 11), STATUS_INVALID_PARAMETER},
        {"a key length AES has not", blob(BCRYPT_KEY_DATA_BLOB_MAGIC, 1, 15, 16), STATUS_INVALID_PARAMETER},
    };
    for (Case& c : blobs) {
        // Set to a non-null value anew for each blob, so that every refusal has to clear it.
        BCRYPT_KEY_HANDLE key = reinterpret_cast<BCRYPT_KEY_HANDLE>(1);
        EXPECT_EQ(BCryptImportKey(aes.handle, nullptr, u"KeyDataBlob", &key, nullptr, 0, c.bytes.data(),
                                  ULONG(c.bytes.size()), 0),
                  c.status)
            << c.name;
        EXPECT_EQ(key, nullptr) << c.name;
    }
    BCRYPT_KEY_HANDLE key = nullptr;
    EXPECT_EQ(BCryptImportKey(aes.handle, nullptr, u"OpaqueKeyBlob", &key, nullptr, 0, good.data(),
                              ULONG(good.size()), 0),
              STATUS_NOT_SUPPORTED);
    EXPECT_EQ(BCryptImportKey(sha1.handle, nullptr, u"KeyDataBlob", &key, nullptr, 0, good.data(),
                              ULONG(good.size()), 0),
              STATUS_INVALID_HANDLE);
    // AES accepts 16 bytes, but 3DES here wants 24, so the length is judged by the algorithm of
    // the provider.
    Bytes sixteen = secret;
    EXPECT_EQ(BCryptGenerateSymmetricKey(des3.handle, &key, nullptr, 0, sixteen.data(), 16, 0),
              STATUS_INVALID_PARAMETER);
    EXPECT_EQ(key, nullptr);
    // Key pairs are not offered: no key comes back.
    key = reinterpret_cast<BCRYPT_KEY_HANDLE>(1);
    EXPECT_EQ(BCryptGenerateKeyPair(aes.handle, &key, 2048, 0), STATUS_NOT_SUPPORTED);
    EXPECT_EQ(key, nullptr);
    // The handle is judged before the missing support, so a null one gives STATUS_INVALID_HANDLE.
    EXPECT_EQ(BCryptGenerateKeyPair(nullptr, &key, 2048, 0), STATUS_INVALID_HANDLE);
}

} // namespace
