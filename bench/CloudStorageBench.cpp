// The cloud storage's content hash of 64 MiB against OpenSSL doing the same work: EVP SHA-256 of
// each 4 MiB block, then of the sixteen block digests, written as hexadecimal digits. Compare the
// pair's times as a ratio (the target: our speed at least 0.9 of the reference's).

#include "ZoduDideruz/HTTPProto/CloudStorage/YDropboxContentHash.h"
#include "bench/main/BenchBytes.h"

#include <benchmark/benchmark.h>
#include <openssl/evp.h>

#include <cstdint>
#include <string>
#include <vector>

namespace {

constexpr size_t kCloudStorageBenchSize = size_t{64} << 20;

const std::vector<uint8_t>& cloudStorageBenchInput()
{
    static const std::vector<uint8_t> bytes = halvane::bench::noiseBytes(kCloudStorageBenchSize, 2026);
    return bytes;
}

void BM_YDropboxContentHash_64MiB(benchmark::State& state)
{
    YSmartPtr<YDropboxContentHash> hash = YMake<YDropboxContentHash>();
    const std::vector<uint8_t>& input = cloudStorageBenchInput();
    for (auto _ : state) benchmark::DoNotOptimize(hash->hexDigestOfBytes(input.data(), input.size()).get());
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(kCloudStorageBenchSize));
}
BENCHMARK(BM_YDropboxContentHash_64MiB)->Unit(benchmark::kMillisecond);

void BM_EVP_ContentHash_64MiB(benchmark::State& state)
{
    const std::vector<uint8_t>& input = cloudStorageBenchInput();
    static const char kDigits[] = "0123456789abcdef";
    for (auto _ : state) {
        std::vector<uint8_t> digests;
        uint8_t digest[EVP_MAX_MD_SIZE];
        unsigned int length = 0;
        for (size_t offset = 0; offset < input.size(); offset += kYDropboxContentHashBlockSize) {
            EVP_Digest(input.data() + offset, std::min<size_t>(kYDropboxContentHashBlockSize, input.size() - offset),
                       digest, &length, EVP_sha256(), nullptr);
            digests.insert(digests.end(), digest, digest + length);
        }
        EVP_Digest(digests.data(), digests.size(), digest, &length, EVP_sha256(), nullptr);
        std::string text;
        for (unsigned int i = 0; i < length; ++i) {
            text.push_back(kDigits[digest[i] >> 4]);
            text.push_back(kDigits[digest[i] & 15]);
        }
        benchmark::DoNotOptimize(text.data());
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(kCloudStorageBenchSize));
}
BENCHMARK(BM_EVP_ContentHash_64MiB)->Unit(benchmark::kMillisecond);

} // namespace
