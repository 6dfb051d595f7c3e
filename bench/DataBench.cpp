// Data speed: appending small pieces to mutable data against std::vector, and comparing two
// equal megabytes against memcmp. Compare each pair's time (or bytes per second) as a ratio.

#include "RizuDuvadudova/YData.h"
#include "RizuDuvadudova/YMutableData.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstring>
#include <vector>

namespace {

constexpr size_t kPiece = 64;
constexpr size_t kTotal = size_t{64} << 20;
constexpr size_t kBlock = size_t{1} << 20;

const uint8_t* piece()
{
    static uint8_t bytes[kPiece];
    for (size_t i = 0; i < kPiece; ++i) bytes[i] = static_cast<uint8_t>(i * 7 + 1);
    return bytes;
}

void BM_MutableDataAppend64ByteTo64MiB(benchmark::State& state)
{
    const uint8_t* source = piece();
    for (auto _ : state) {
        YSmartPtr<YMutableData> data = YMutableData::data();
        for (size_t done = 0; done < kTotal; done += kPiece) data->appendBytes(source, kPiece);
        benchmark::DoNotOptimize(data->bytes());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kTotal));
}
BENCHMARK(BM_MutableDataAppend64ByteTo64MiB)->Unit(benchmark::kMillisecond);

void BM_VectorInsert64ByteTo64MiB(benchmark::State& state)
{
    const uint8_t* source = piece();
    for (auto _ : state) {
        std::vector<uint8_t> data;
        for (size_t done = 0; done < kTotal; done += kPiece) data.insert(data.end(), source, source + kPiece);
        benchmark::DoNotOptimize(data.data());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kTotal));
}
BENCHMARK(BM_VectorInsert64ByteTo64MiB)->Unit(benchmark::kMillisecond);

struct Blocks {
    std::vector<uint8_t> a = std::vector<uint8_t>(kBlock);
    std::vector<uint8_t> b;
    Blocks()
    {
        for (size_t i = 0; i < kBlock; ++i) a[i] = static_cast<uint8_t>(i * 131 + 17);
        b = a;
    }
};

void BM_DataEqual1MiB(benchmark::State& state)
{
    Blocks blocks;
    YSmartPtr<YData> a = YData::dataWithBytes(blocks.a.data(), kBlock);
    YSmartPtr<YData> b = YData::dataWithBytes(blocks.b.data(), kBlock);
    for (auto _ : state) benchmark::DoNotOptimize(a->isEqual(b));
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kBlock));
}
BENCHMARK(BM_DataEqual1MiB);

void BM_Memcmp1MiB(benchmark::State& state)
{
    Blocks blocks;
    for (auto _ : state) {
        benchmark::DoNotOptimize(blocks.a.data());
        benchmark::DoNotOptimize(std::memcmp(blocks.a.data(), blocks.b.data(), kBlock));
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kBlock));
}
BENCHMARK(BM_Memcmp1MiB);

} // namespace
