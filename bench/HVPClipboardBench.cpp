// A clipboard Data message of the HVP clipboard channel holding 1 MB of one type, encoded into the
// channel client's in-memory encoder and decoded back into a clipboard, against two memcpy of the
// same bytes (the least any encode-then-decode can move).

#include "Engine/HVP/Protocol/Clipboard/HVPClipboardMessageData.h"
#include "Engine/Clipboard/HVClipboard.h"
#include "ZoduDideruz/BinaryCoder/YBinaryDecoder.h"
#include "ZoduDideruz/BinaryCoder/YBinaryEncoder.h"

#include "RizuDuvadudova/YMutableData.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

namespace {

// A decimal megabyte, not 1,048,576 bytes.
constexpr size_t kHVPClipboardBenchSize = 1000000;

std::vector<uint8_t> HVPClipboardBenchBytes()
{
    std::vector<uint8_t> bytes(kHVPClipboardBenchSize);
    // The product alone would repeat every 256 bytes; the shifted index changes it from one
    // stretch of 128 to the next. Index 0 gives 0, while index 256 gives 0 ^ 2 = 2. The bytes are
    // the same on each call, so both benchmarks move equal data.
    for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = uint8_t((i * 131) ^ (i >> 7));
    return bytes;
}

void BM_HVPClipboardDataMessage(benchmark::State& state)
{
    const std::vector<uint8_t> bytes = HVPClipboardBenchBytes();
    YSmartPtr<HVClipboard> clipboard = YMake<HVClipboard>();
    clipboard->setDataForType(HVClipboard::kUTF8TextType, YData::dataWithBytes(bytes.data(), bytes.size()).get());
    YSmartPtr<YBinaryEncoder> encoder = YMake<YBinaryEncoder>();
    for (auto _ : state) {
        // The encoder is reused, so without this each pass would add another message behind the
        // last one.
        encoder->data()->setLength(0);
        HVPClipboardMessageData out(7, clipboard.get());
        if (out.encodeWithEncoder(encoder.get()) < 0) state.SkipWithError("encoding failed");
        YSmartPtr<YBinaryDecoder> decoder = YMake<YBinaryDecoder>();
        decoder->setData(encoder->data()->bytes(), encoder->data()->length());
        HVPClipboardMessageData in;
        // Compares the total size only, here 1,000,000, which keeps the check cheap beside the
        // work being timed.
        if (in.decodeWithDecoder(decoder.get()) < 0 || in.clipboard()->totalDataSize() != bytes.size())
            state.SkipWithError("decoding failed");
        benchmark::DoNotOptimize(in.clipboard());
    }
    // The payload is counted once per pass although it moves twice. The memcpy benchmark counts
    // the same way, so the two rates compare directly.
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(bytes.size()));
}
BENCHMARK(BM_HVPClipboardDataMessage)->Unit(benchmark::kMicrosecond);

void BM_HVPClipboardTwoMemcpy(benchmark::State& state)
{
    const std::vector<uint8_t> bytes = HVPClipboardBenchBytes();
    // Allocated outside the loop, so only the copies are timed.
    std::vector<uint8_t> wire(bytes.size()), back(bytes.size());
    for (auto _ : state) {
        std::memcpy(wire.data(), bytes.data(), bytes.size());
        // Makes the compiler treat `wire` as really written; otherwise it could merge the two
        // copies or drop one.
        benchmark::ClobberMemory();
        std::memcpy(back.data(), wire.data(), wire.size());
        benchmark::DoNotOptimize(back.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(bytes.size()));
}
BENCHMARK(BM_HVPClipboardTwoMemcpy)->Unit(benchmark::kMicrosecond);

} // namespace
