// Speed of the media sample coder against copying the same bytes, on a 64 KiB sample:
//
//   YMediaSample encoded through a stream encoder into a reused data, then decoded by a fresh
//   YBinaryDecoder and YMediaSample              against two memcpy of the same 64 KiB
//
// Compare the pair's bytes per second as a ratio (the target is at least 0.25).

#include "RizuDuvadudova/YMutableData.h"
#include "RizuDuvadudova/YDataOutputStream.h"
#include "ZoduDideruz/BinaryCoder/YBinaryDecoder.h"
#include "ZoduDideruz/BinaryCoder/YBinaryEncoder.h"
#include "ZoduDideruz/Media/YMediaSample.h"
#include "ZoduDideruz/Media/YMediaType.h"
#include "bench/main/BenchBytes.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstring>
#include <vector>

namespace {

constexpr size_t kSampleSize = size_t{64} << 10;

std::vector<uint8_t> sampleBytes()
{
    return halvane::bench::noiseBytes(kSampleSize, 5);
}

void BM_MediaSampleEncodeDecode(benchmark::State& state)
{
    const std::vector<uint8_t> bytes = sampleBytes();
    YSmartPtr<YMediaSample> sample = YMediaSample::sampleWithBytes(YMediaType::pcmType(2, 48000, 16).get(),
                                                                   bytes.data(), bytes.size(), 0x40, nullptr, 1.25);
    YSmartPtr<YMutableData> message = YMutableData::data();
    YSmartPtr<YDataOutputStream> stream = YMake<YDataOutputStream>(message.get());
    YSmartPtr<YBinaryEncoder> encoder = YMake<YBinaryEncoder>(stream.get());
    for (auto _ : state) {
        message->setLength(0);
        if (sample->encodeWithEncoder(encoder.get()) != 0) state.SkipWithError("encode failed");
        YBinaryDecoder decoder;
        decoder.setData(message->bytes(), message->length());
        YSmartPtr<YMediaSample> back = YMake<YMediaSample>();
        if (back->decodeWithDecoder(&decoder) != 0) state.SkipWithError("decode failed");
        benchmark::DoNotOptimize(back->bytes());
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(kSampleSize));
}
BENCHMARK(BM_MediaSampleEncodeDecode);

void BM_TwoMemcpyReference(benchmark::State& state)
{
    const std::vector<uint8_t> bytes = sampleBytes();
    std::vector<uint8_t> message(kSampleSize), back(kSampleSize);
    for (auto _ : state) {
        std::memcpy(message.data(), bytes.data(), kSampleSize);
        benchmark::ClobberMemory();
        std::memcpy(back.data(), message.data(), kSampleSize);
        benchmark::DoNotOptimize(back.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(kSampleSize));
}
BENCHMARK(BM_TwoMemcpyReference);

} // namespace
