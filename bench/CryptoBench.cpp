// Digest, Base64, CRC and cipher speed against the library underneath, each pair on the same
// bytes: compare the pair's bytes per second as a ratio.
//
//   MD5, SHA-1, SHA-256 of 1 MiB      against EVP_Digest (run the program a second time with
//                                     OPENSSL_ia32cap="~0" for OpenSSL without its processor-
//                                     specific code; both sides of each pair follow the setting)
//   Base64 encode and decode of 1 MiB against EVP_EncodeBlock and EVP_DecodeBlock
//   YCRC::crc32 of 1 MiB              against zlib's crc32 (another CRC, the same work per byte;
//                                     loaded at run time, skipped without libz.so.1)
//   YAESCryptorCBC on 1 MiB           against EVP_EncryptUpdate with AES-128-CBC

#include "RizuDuvadudova/YMutableData.h"
#include "RizuDuvadudova/YMutableString.h"
#include "ZoduDideruz/Crypto/YAESCryptorCBC.h"
#include "ZoduDideruz/Digest/YBase64.h"
#include "ZoduDideruz/Digest/YCRC.h"
#include "ZoduDideruz/Digest/YMD5.h"
#include "ZoduDideruz/Digest/YSHA.h"
#include "bench/main/BenchBytes.h"

#include <benchmark/benchmark.h>
#include <dlfcn.h>
#include <openssl/evp.h>

#include <cstdint>
#include <vector>

namespace {

// Measures digests, Base64, CRC and AES-CBC over one shared megabyte of noise, each beside the
// OpenSSL or zlib routine for the same job. input() builds the noise once and all benchmarks read
// from it. The digest benchmarks are thin wrappers that pass an algorithm to one of two common
// loops, evpDigest and yshaDigest. Objects with state, such as the hasher and the ciphers, are
// created before the timed loop and reused across its passes, so their setup is not counted.
constexpr size_t kSize = size_t{1} << 20;

const std::vector<uint8_t>& input()
{
    static const std::vector<uint8_t> bytes = halvane::bench::noiseBytes(kSize, 12345);
    return bytes;
}

// The default covers benchmarks that process the full megabyte. The Base64 ones pass their own,
// slightly smaller count.
void setBytes(benchmark::State& state, size_t perIteration = kSize)
{
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(perIteration));
}

// Digests.

void BM_YMD5_1MiB(benchmark::State& state)
{
    uint8_t out[16];
    for (auto _ : state) {
        YMD5::digest(input().data(), kSize, out);
        benchmark::DoNotOptimize(out);
    }
    setBytes(state);
}
BENCHMARK(BM_YMD5_1MiB);

void evpDigest(benchmark::State& state, const EVP_MD* md)
{
    // Room for the longest digest EVP can produce, so the same loop serves MD5, SHA-1 and SHA-256.
    uint8_t out[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    for (auto _ : state) {
        EVP_Digest(input().data(), kSize, out, &length, md, nullptr);
        benchmark::DoNotOptimize(out);
    }
    setBytes(state);
}

void BM_EVP_MD5_1MiB(benchmark::State& state)
{
    evpDigest(state, EVP_md5());
}
BENCHMARK(BM_EVP_MD5_1MiB);

// The digest length in bits selects the algorithm: the callers pass 160 for SHA-1 and 256 for
// SHA-256.
void yshaDigest(benchmark::State& state, int32_t bits)
{
    YSmartPtr<YSHA> sha = YMake<YSHA>(bits);
    for (auto _ : state) {
        // One hasher serves all passes, so it is reset first; each digest then covers this
        // megabyte alone and not the earlier ones too.
        sha->reset();
        sha->update(input().data(), kSize);
        benchmark::DoNotOptimize(sha->finish().get());
    }
    setBytes(state);
}

void BM_YSHA1_1MiB(benchmark::State& state)
{
    yshaDigest(state, 160);
}
BENCHMARK(BM_YSHA1_1MiB);

void BM_EVP_SHA1_1MiB(benchmark::State& state)
{
    evpDigest(state, EVP_sha1());
}
BENCHMARK(BM_EVP_SHA1_1MiB);

void BM_YSHA256_1MiB(benchmark::State& state)
{
    yshaDigest(state, 256);
}
BENCHMARK(BM_YSHA256_1MiB);

void BM_EVP_SHA256_1MiB(benchmark::State& state)
{
    evpDigest(state, EVP_sha256());
}
BENCHMARK(BM_EVP_SHA256_1MiB);

// Base64 (1 MiB rounded down to whole groups, so both sides code the same bytes).

constexpr size_t kBase64Bytes = kSize / 3 * 3;

void BM_YBase64Encode_1MiB(benchmark::State& state)
{
    // Works directly on input()'s buffer, which is a static and outlives this object. The size is
    // 1048576 / 3 * 3 = 1048575 bytes, so the encoded text needs no padding characters.
    YSmartPtr<YData> data =
        YData::dataWithBytesNoCopy(const_cast<uint8_t*>(input().data()), kBase64Bytes, false);
    YSmartPtr<YMutableData> text = YMutableData::dataWithCapacity(YBase64::encodedLength(kBase64Bytes));
    for (auto _ : state) {
        // Empties the buffer but keeps the object, so each pass starts from length zero whatever
        // the last one left in it.
        text->setLength(0);
        YBase64::encodeIntoData(data, text);
        benchmark::DoNotOptimize(text->bytes());
    }
    setBytes(state, kBase64Bytes);
}
BENCHMARK(BM_YBase64Encode_1MiB);

void BM_EVP_EncodeBlock_1MiB(benchmark::State& state)
{
    // EVP_EncodeBlock writes a terminating zero byte after the text, hence the extra one.
    std::vector<unsigned char> text(YBase64::encodedLength(kBase64Bytes) + 1);
    for (auto _ : state) {
        EVP_EncodeBlock(text.data(), input().data(), int(kBase64Bytes));
        benchmark::DoNotOptimize(text.data());
    }
    setBytes(state, kBase64Bytes);
}
BENCHMARK(BM_EVP_EncodeBlock_1MiB);

void BM_YBase64Decode_1MiB(benchmark::State& state)
{
    // Encoding happens once, ahead of the loop, so only decoding is timed.
    YSmartPtr<YString> text = YBase64::encode(
        YData::dataWithBytesNoCopy(const_cast<uint8_t*>(input().data()), kBase64Bytes, false));
    for (auto _ : state)
        benchmark::DoNotOptimize(YBase64::decode(text).get());
    setBytes(state, kBase64Bytes);
}
BENCHMARK(BM_YBase64Decode_1MiB);

void BM_EVP_DecodeBlock_1MiB(benchmark::State& state)
{
    std::vector<unsigned char> text(YBase64::encodedLength(kBase64Bytes));
    YBase64::encodeBytes(input().data(), kBase64Bytes, text.data());
    // EVP_DecodeBlock always writes three bytes for four characters, counting padding as zeros.
    // Here 1398100 characters give 1048575 bytes, exactly this buffer, because the input was cut
    // to whole groups.
    std::vector<unsigned char> out(kBase64Bytes);
    for (auto _ : state) {
        EVP_DecodeBlock(out.data(), text.data(), int(text.size()));
        benchmark::DoNotOptimize(out.data());
    }
    setBytes(state, kBase64Bytes);
}
BENCHMARK(BM_EVP_DecodeBlock_1MiB);

// CRC.

void BM_YCRC32_1MiB(benchmark::State& state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(YCRC::crc32(input().data(), int32_t(kSize)));
    setBytes(state);
}
BENCHMARK(BM_YCRC32_1MiB);

using ZlibCRC32 = unsigned long (*)(unsigned long, const unsigned char*, unsigned int);

void BM_ZlibCRC32_1MiB(benchmark::State& state)
{
    // The benchmark library may call this function several times while it settles on an iteration
    // count. The static handle loads the library once and keeps it loaded, so the function pointer
    // stays valid.
    static void* const zlib = dlopen("libz.so.1", RTLD_NOW | RTLD_LOCAL);
    ZlibCRC32 crc = zlib ? reinterpret_cast<ZlibCRC32>(dlsym(zlib, "crc32")) : nullptr;
    // Catches a missing library and a missing symbol alike. The return is needed because the loop
    // below would call through a null pointer.
    if (!crc) {
        state.SkipWithError("libz.so.1 not found");
        return;
    }
    for (auto _ : state)
        benchmark::DoNotOptimize(crc(0, input().data(), unsigned(kSize)));
    setBytes(state);
}
BENCHMARK(BM_ZlibCRC32_1MiB);

// AES-128-CBC.

const uint8_t kKey[16] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};

void BM_YAESCryptorCBCEncrypt_1MiB(benchmark::State& state)
{
    YSmartPtr<YAESCryptorCBC> cryptor = YAESCryptorCBC::cryptorWithKey(kKey, 128, nullptr);
    std::vector<uint8_t> out(kSize);
    for (auto _ : state) {
        cryptor->encrypt(input().data(), kSize, out.data());
        benchmark::DoNotOptimize(out.data());
    }
    setBytes(state);
}
BENCHMARK(BM_YAESCryptorCBCEncrypt_1MiB);

void BM_EVP_EncryptUpdate_AES128CBC_1MiB(benchmark::State& state)
{
    EVP_CIPHER_CTX* context = EVP_CIPHER_CTX_new();
    EVP_EncryptInit_ex(context, EVP_aes_128_cbc(), nullptr, kKey, nullptr);
    // The input is a multiple of 16 bytes, so each update writes out all of it, no block waits for
    // a final call, and out needs no spare room.
    EVP_CIPHER_CTX_set_padding(context, 0);
    std::vector<uint8_t> out(kSize);
    int moved = 0;
    for (auto _ : state) {
        // The context keeps its chaining value, so each pass continues from the last encrypted
        // block of the one before. The output differs between passes, but the amount of work does
        // not.
        EVP_EncryptUpdate(context, out.data(), &moved, input().data(), int(kSize));
        benchmark::DoNotOptimize(out.data());
    }
    EVP_CIPHER_CTX_free(context);
    setBytes(state);
}
BENCHMARK(BM_EVP_EncryptUpdate_AES128CBC_1MiB);

} // namespace
