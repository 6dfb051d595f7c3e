/*
 * Compares the digests, HMAC, RC4 and triple DES with the openssl command and with Python on the
 * same pattern bytes. Helpers run one whole init, update and final sequence and return hex, so
 * results compare as text. The cipher tests feed the same data once in pieces and once whole,
 * which shows that the state carries over between calls. The last tests cover buffer reversal and
 * random bytes.
 */
#include "RDP/encoding/Crypto.h"

#include "Tests/Support/ExternalCommand.h"
#include "Tests/Support/ExternalTool.h"

#include <gtest/gtest.h>

#include <openssl/evp.h>

#include <string>
#include <vector>

namespace {

using halvane::test::hex;
using halvane::test::patternBytes;
using halvane::test::runOnBytes;
using halvane::test::runPython;
using halvane::test::trimmed;
using Bytes = std::vector<uint8_t>;

// The first word of `openssl dgst -r`'s output (the digest in hex).
std::string openssl(const std::string& command, const Bytes& bytes)
{
    // With -r the digest comes first and a space ends it; the file name after it is dropped.
    const std::string out = runOnBytes(command, bytes);
    return out.substr(0, out.find(' '));
}

// The state is not used again after the final call.
std::string sha1(const Bytes& data)
{
    CryptoSha1 state = crypto_sha1_init();
    EXPECT_NE(state, nullptr);
    crypto_sha1_update(state, data.data(), UINT(data.size()));
    BYTE out[20];
    crypto_sha1_final(state, out);
    return hex(out, 20);
}

std::string md5(const Bytes& data)
{
    CryptoMd5 state = crypto_md5_init();
    EXPECT_NE(state, nullptr);
    crypto_md5_update(state, data.data(), UINT(data.size()));
    BYTE out[16];
    crypto_md5_final(state, out);
    return hex(out, 16);
}

// Returns the HMAC of the data under the key, with SHA-1 or MD5 chosen by the flag.
std::string hmac(bool useSha1, const Bytes& key, const Bytes& data)
{
    crypto_hmac_holder holder;
    EXPECT_TRUE(crypto_hmac_ctx_new(&holder));
    // The same context is re-keyed: a first use with another key must not leak into the second.
    EXPECT_TRUE(crypto_hmac_ctx_init_md5(&holder, reinterpret_cast<const BYTE*>("other"), 5));
    // This data is deliberately never finalised, so the next init has to discard it along with the
    // old key.
    crypto_hmac_ctx_update(&holder, data.data(), UINT(data.size()));
    EXPECT_TRUE(useSha1 ? crypto_hmac_ctx_init_sha1(&holder, key.data(), int(key.size()))
                        : crypto_hmac_ctx_init_md5(&holder, key.data(), int(key.size())));
    crypto_hmac_ctx_update(&holder, data.data(), UINT(data.size()));
    // Sized for SHA-1, the longer of the two; with MD5 only the first 16 bytes are meaningful and
    // returned.
    BYTE out[20];
    crypto_hmac_ctx_final(&holder, out);
    crypto_hmac_ctx_free(&holder);
    return hex(out, useSha1 ? 20 : 16);
}

} // namespace

TEST(Crypto, DigestsAgreeWithOpensslAndHashlib)
{
    HALVANE_REQUIRE_TOOL("openssl");
    // The empty message has well-known digests, so these two need no tool.
    EXPECT_EQ(sha1({}), "da39a3ee5e6b4b0d3255bfef95601890afd80709");
    EXPECT_EQ(md5({}), "d41d8cd98f00b204e9800998ecf8427e");
    // One byte, exactly one 64-byte block, where the padding needs a block of its own, and a
    // length of many blocks with a partial one at the end.
    for (size_t length : {1u, 64u, 1000u}) {
        const Bytes data = patternBytes(length, uint32_t(length));
        EXPECT_EQ(sha1(data), openssl("openssl dgst -sha1 -r", data)) << length;
        EXPECT_EQ(md5(data), openssl("openssl dgst -md5 -r", data)) << length;
        EXPECT_EQ(md5(data),
                  trimmed(runPython(
                      "import hashlib,sys\nprint(hashlib.md5(open(sys.argv[1],\"rb\").read()).hexdigest())",
                      data)));
    }
}

TEST(Crypto, HmacAgreesWithPythonAndOpenssl)
{
    HALVANE_REQUIRE_TOOL("openssl");
    const Bytes data = patternBytes(300, 3);
    // HMAC zero-pads keys up to the 64-byte block and hashes longer ones first. The 100-byte key
    // takes the second path, and the empty one is all padding.
    for (const Bytes& key : {Bytes{}, patternBytes(16, 4), patternBytes(100, 5)}) {
        const std::string keyHex = hex(key.data(), key.size());
        for (const char* digest : {"sha1", "md5"}) {
            const std::string python = trimmed(
                runPython("import hmac,sys\nprint(hmac.new(bytes.fromhex(\"" + keyHex +
                              "\"), open(sys.argv[1],\"rb\").read(), \"" + digest + "\").hexdigest())",
                          data));
            EXPECT_EQ(hmac(std::string(digest) == "sha1", key, data), python)
                << digest << " key " << key.size();
        }
    }
    const Bytes key = patternBytes(16, 4);
    EXPECT_EQ(hmac(true, key, data),
              openssl("openssl dgst -sha1 -r -mac HMAC -macopt hexkey:" + hex(key.data(), key.size()), data));
}

TEST(Crypto, Rc4IsOneStreamAcrossCallsAndAgreesWithOpenssl)
{
    HALVANE_REQUIRE_TOOL("openssl");
    const Bytes key = patternBytes(16, 9);
    const Bytes plain = patternBytes(12, 10);
    CryptoRc4 split = crypto_rc4_init(key.data(), UINT(key.size()));
    ASSERT_NE(split, nullptr);
    // The second call has to continue at keystream byte 5. If it started over, the last 7 bytes
    // would differ from those of the single 12-byte call.
    Bytes twoCalls = plain; // in place, as the stack works
    ASSERT_TRUE(crypto_rc4(split, 5, twoCalls.data(), twoCalls.data()));
    ASSERT_TRUE(crypto_rc4(split, 7, twoCalls.data() + 5, twoCalls.data() + 5));
    crypto_rc4_free(split);
    CryptoRc4 whole = crypto_rc4_init(key.data(), UINT(key.size()));
    Bytes oneCall(12);
    ASSERT_TRUE(crypto_rc4(whole, 12, plain.data(), oneCall.data()));
    crypto_rc4_free(whole);
    crypto_rc4_free(nullptr);
    EXPECT_EQ(twoCalls, oneCall);
    // The legacy algorithms stay in the stack's own library context: TLS never sees them.
    EVP_CIPHER* inDefault = EVP_CIPHER_fetch(nullptr, "RC4", nullptr);
    // A null context in the fetch means the process's default one, so finding RC4 there would mean
    // that the legacy provider had been loaded outside the private context.
    EXPECT_EQ(inDefault, nullptr);
    EVP_CIPHER_free(inDefault);
    // The command needs the legacy provider named for RC4, and the default one as well, because
    // naming any provider stops the automatic loading.
    const std::string out = runOnBytes("openssl enc -rc4 -provider legacy -provider default -K " +
                                           hex(key.data(), key.size()) + " -in",
                                       plain);
    EXPECT_EQ(hex(oneCall.data(), oneCall.size()), hex(out.data(), out.size()));
    // An 8-byte key, as standard security uses, against python3-cryptography.
    CryptoRc4 shortKey = crypto_rc4_init(key.data(), 8);
    Bytes shortOut(12);
    ASSERT_TRUE(crypto_rc4(shortKey, 12, plain.data(), shortOut.data()));
    crypto_rc4_free(shortKey);
    // The -rc4 cipher of openssl enc takes a 16-byte key and would fill a shorter one with zeros,
    // giving another keystream, so Python checks this length.
    const std::string python = trimmed(
        runPython("import sys\nfrom cryptography.hazmat.primitives.ciphers import Cipher, algorithms\n"
                  "e = Cipher(algorithms.ARC4(bytes.fromhex(\"" +
                      hex(key.data(), 8) +
                      "\")), None).encryptor()\n"
                      "print(e.update(open(sys.argv[1],\"rb\").read()).hex())",
                  plain));
    EXPECT_EQ(hex(shortOut.data(), shortOut.size()), python);
}

TEST(Crypto, Des3ChainsAcrossCallsAndRefusesPartialBlocks)
{
    HALVANE_REQUIRE_TOOL("openssl");
    // Three 8-byte DES keys in a row; the chaining value is one 8-byte block.
    const Bytes key = patternBytes(24, 11);
    const Bytes iv = patternBytes(8, 12);
    const Bytes plain = patternBytes(16, 13);
    CryptoDes3 split = crypto_des3_encrypt_init(key.data(), iv.data());
    ASSERT_NE(split, nullptr);
    // In CBC the second block is mixed with the first block's ciphertext. The second call
    // therefore matches the 16-byte call only if the context kept that ciphertext.
    Bytes twoCalls = plain;
    ASSERT_TRUE(crypto_des3_encrypt(split, 8, twoCalls.data(), twoCalls.data()));
    ASSERT_TRUE(crypto_des3_encrypt(split, 8, twoCalls.data() + 8, twoCalls.data() + 8));
    crypto_des3_free(split);
    CryptoDes3 whole = crypto_des3_encrypt_init(key.data(), iv.data());
    Bytes oneCall(16);
    ASSERT_TRUE(crypto_des3_encrypt(whole, 16, plain.data(), oneCall.data()));
    crypto_des3_free(whole);
    EXPECT_EQ(twoCalls, oneCall);
    // Without -nopad the tool would append a padding block and answer 24 bytes instead of 16.
    const std::string out = runOnBytes("openssl enc -des-ede3-cbc -nopad -K " + hex(key.data(), key.size()) +
                                           " -iv " + hex(iv.data(), iv.size()) + " -in",
                                       plain);
    EXPECT_EQ(hex(oneCall.data(), oneCall.size()), hex(out.data(), out.size()));

    CryptoDes3 decrypt = crypto_des3_decrypt_init(key.data(), iv.data());
    ASSERT_NE(decrypt, nullptr);
    Bytes back(16, 0xEE);
    // 12 is not a multiple of the 8-byte block, so the call must fail before it writes anything;
    // the filler in the buffer proves that.
    EXPECT_FALSE(crypto_des3_decrypt(decrypt, 12, oneCall.data(), back.data()));
    EXPECT_EQ(back, Bytes(16, 0xEE));
    // The refused packet left the chain as it was.
    ASSERT_TRUE(crypto_des3_decrypt(decrypt, 8, oneCall.data(), back.data()));
    // The second block decrypts correctly only if the context kept the first ciphertext block from
    // the call before.
    ASSERT_TRUE(crypto_des3_decrypt(decrypt, 8, oneCall.data() + 8, back.data() + 8));
    EXPECT_EQ(back, plain);
    crypto_des3_free(decrypt);
    crypto_des3_free(nullptr);
}

TEST(Crypto, ReverseOfShortBuffers)
{
    // The data pointer of an empty vector may be null, so length 0 must not touch it.
    Bytes none;
    crypto_reverse(none.data(), 0);
    Bytes one = {7};
    crypto_reverse(one.data(), 1);
    EXPECT_EQ(one, Bytes{7});
    // With an odd length the middle byte, 3, stays where it is.
    Bytes odd = {1, 2, 3, 4, 5};
    crypto_reverse(odd.data(), odd.size());
    EXPECT_EQ(odd, (Bytes{5, 4, 3, 2, 1}));
}

TEST(Crypto, NonceFillsTheBuffer)
{
    // Both buffers start as zeros, so a call that reported success without writing would leave
    // them equal. Two random 32-byte values are equal with a chance of 1 in 2^256.
    Bytes a(32), b(32);
    ASSERT_TRUE(crypto_nonce(a.data(), a.size()));
    ASSERT_TRUE(crypto_nonce(b.data(), b.size()));
    EXPECT_NE(a, b);
}
