// The RDP stack's crypto wrappers against the same OpenSSL calls made directly, in the stack's
// own library context, in bytes a second:
//   crypto_rc4, in place over 16 KB            target: >= 0.9x EVP_CipherUpdate on one context
//   crypto_des3_encrypt, in place over 16 KB   target: >= 0.9x EVP_CipherUpdate on one context
//   SHA-1 then MD5 of a PDU (standard RDP security's MAC pattern), 1 KB and 16 KB
//                                              target: >= 0.9x the EVP digests called directly

#include "RDP/encoding/Crypto.h"
#include "RDP/encoding/CryptoLibrary.h"

#include <benchmark/benchmark.h>

#include <vector>

namespace {

constexpr size_t kPdu = 16 * 1024;

// Gives the same bytes on every run, so wrapper and reference start from equal input. The sequence
// begins 7, 138, 13 (269 cut to 8 bits) and repeats every 256 bytes.
std::vector<uint8_t> pattern(size_t length)
{
    std::vector<uint8_t> bytes(length);
    for (size_t i = 0; i < length; ++i)
        bytes[i] = uint8_t(i * 131 + 7);
    return bytes;
}

// Triple DES uses all 24 bytes, RC4 only the first 16. The 8 bytes of iv are one DES block.
const std::vector<uint8_t> key = pattern(24);
const std::vector<uint8_t> iv = pattern(8);

void BM_Rc4Wrapper(benchmark::State& state)
{
    std::vector<uint8_t> pdu = pattern(kPdu);
    CryptoRc4 rc4 = crypto_rc4_init(key.data(), 16);
    for (auto _ : state) {
        // Output overwrites input, so each iteration encrypts the previous one's result, and the
        // cipher state runs on as well. The key setup is done once, outside the timing.
        crypto_rc4(rc4, UINT(pdu.size()), pdu.data(), pdu.data());
        benchmark::DoNotOptimize(pdu.data());
    }
    crypto_rc4_free(rc4);
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(kPdu));
}

// Does the timed work of both direct cipher benchmarks. The cipher and key length passed in must
// match what the paired wrapper uses, or the two times can't be compared.
void cipherReference(benchmark::State& state, const EVP_CIPHER* cipher, int keyLength)
{
    std::vector<uint8_t> pdu = pattern(kPdu);
    EVP_CIPHER_CTX* ctx = EVP_CIPHER_CTX_new();
    // Selects the cipher without a key, because the key length has to be set before the key is
    // loaded. The second init call then supplies key and iv and leaves the cipher as it is.
    EVP_CipherInit_ex2(ctx, cipher, nullptr, nullptr, 1, nullptr);
    EVP_CIPHER_CTX_set_key_length(ctx, keyLength);
    // The 16384 bytes are exactly 2048 DES blocks, so each update returns as many bytes as it
    // takes. No final call is made, so nothing would be padded.
    EVP_CIPHER_CTX_set_padding(ctx, 0);
    EVP_CipherInit_ex2(ctx, nullptr, key.data(), iv.data(), 1, nullptr);
    for (auto _ : state) {
        int written = 0;
        EVP_CipherUpdate(ctx, pdu.data(), &written, pdu.data(), int(pdu.size()));
        benchmark::DoNotOptimize(pdu.data());
    }
    EVP_CIPHER_CTX_free(ctx);
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(kPdu));
}

void BM_Rc4Reference(benchmark::State& state)
{
    cipherReference(state, crypto_library::rc4(), 16);
}

void BM_Des3Wrapper(benchmark::State& state)
{
    std::vector<uint8_t> pdu = pattern(kPdu);
    CryptoDes3 des3 = crypto_des3_encrypt_init(key.data(), iv.data());
    for (auto _ : state) {
        crypto_des3_encrypt(des3, UINT(pdu.size()), pdu.data(), pdu.data());
        benchmark::DoNotOptimize(pdu.data());
    }
    crypto_des3_free(des3);
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(kPdu));
}

void BM_Des3Reference(benchmark::State& state)
{
    cipherReference(state, crypto_library::desEde3Cbc(), 24);
}

// The PDU is hashed twice, first by SHA-1, then by MD5 after the 20-byte SHA-1 result. For 1024
// bytes that is 1024 + 20 + 1024 = 2068 bytes hashed, but the rate counts the PDU once, here and
// in the reference.
void BM_MacWrapper(benchmark::State& state)
{
    const std::vector<uint8_t> pdu = pattern(size_t(state.range(0)));
    uint8_t sha1[20], md5[16];
    for (auto _ : state) {
        // Both digests are set up anew in each iteration, so their setup is part of the measured
        // cost.
        CryptoSha1 s = crypto_sha1_init();
        crypto_sha1_update(s, pdu.data(), UINT(pdu.size()));
        crypto_sha1_final(s, sha1);
        CryptoMd5 m = crypto_md5_init();
        crypto_md5_update(m, sha1, sizeof sha1);
        crypto_md5_update(m, pdu.data(), UINT(pdu.size()));
        crypto_md5_final(m, md5);
        benchmark::DoNotOptimize(md5);
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * state.range(0));
}

// Creates and frees its context on every call to match the per-message setup of the wrapper loop.
// The out buffer must have room for the whole digest, 20 bytes for SHA-1 and 16 for MD5, as no
// length is passed.
void digest(const EVP_MD* md, const uint8_t* prefix, size_t prefixLength, const std::vector<uint8_t>& data,
            uint8_t* out)
{
    EVP_MD_CTX* ctx = EVP_MD_CTX_new();
    EVP_DigestInit_ex2(ctx, md, nullptr);
    // The SHA-1 step has no prefix and passes null with length 0, so the update is skipped.
    if (prefixLength) EVP_DigestUpdate(ctx, prefix, prefixLength);
    EVP_DigestUpdate(ctx, data.data(), data.size());
    EVP_DigestFinal_ex(ctx, out, nullptr);
    EVP_MD_CTX_free(ctx);
}

void BM_MacReference(benchmark::State& state)
{
    const std::vector<uint8_t> pdu = pattern(size_t(state.range(0)));
    uint8_t sha1[20], md5[16];
    for (auto _ : state) {
        digest(crypto_library::sha1(), nullptr, 0, pdu, sha1);
        digest(crypto_library::md5(), sha1, sizeof sha1, pdu, md5);
        benchmark::DoNotOptimize(md5);
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * state.range(0));
}

} // namespace

BENCHMARK(BM_Rc4Wrapper);
BENCHMARK(BM_Rc4Reference);
BENCHMARK(BM_Des3Wrapper);
BENCHMARK(BM_Des3Reference);
// Wrapper and reference must be given the same sizes to stay comparable. The small one shows the
// setup cost per message, the large one mostly the hashing.
BENCHMARK(BM_MacWrapper)->Arg(1024)->Arg(16 * 1024);
BENCHMARK(BM_MacReference)->Arg(1024)->Arg(16 * 1024);
