// WebSocket framing on 64 KiB payloads: building and masking a client frame (the output stream
// over a sink), and parsing and unmasking such frames from an in-memory stream straight into the
// reader's buffer, each against memcpy of the same payload bytes in the same program. The mask
// goes a word at a time, so either side should stay within a few times memcpy (0.3 at the least).

#include "ZoduDideruz/WebSocket/YWebSocketInputStream.h"
#include "ZoduDideruz/WebSocket/YWebSocketOutputStream.h"

#include "RizuDuvadudova/YDataInputStream.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

namespace {

constexpr uint64_t kWebSocketBenchPayload = 65536;
constexpr int kWebSocketBenchFrames = 64;

// Takes every byte and keeps none, so only the framing is measured.
class WebSocketBenchSink : public YOutputStream {
public:
    YResult write(const void* bytes, uint64_t length) override
    {
        benchmark::DoNotOptimize(bytes);
        bytesWritten_ += length;
        return 0;
    }
};

std::vector<uint8_t> webSocketBenchPayload()
{
    std::vector<uint8_t> payload(kWebSocketBenchPayload);
    for (size_t i = 0; i < payload.size(); ++i)
        payload[i] = static_cast<uint8_t>(i * 31 + 7);
    return payload;
}

void BM_WebSocketBuildMaskedFrame(benchmark::State& state)
{
    const std::vector<uint8_t> payload = webSocketBenchPayload();
    auto stream = YMake<YWebSocketOutputStream>(YMake<WebSocketBenchSink>(), true);
    for (auto _ : state)
        benchmark::DoNotOptimize(stream->write(payload.data(), payload.size()));
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kWebSocketBenchPayload));
}
BENCHMARK(BM_WebSocketBuildMaskedFrame);

void BM_WebSocketBuildMaskedFrameMemcpy(benchmark::State& state)
{
    const std::vector<uint8_t> payload = webSocketBenchPayload();
    std::vector<uint8_t> frame(kWebSocketBenchPayload + 14);
    for (auto _ : state) {
        std::memcpy(frame.data() + 14, payload.data(), payload.size());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kWebSocketBenchPayload));
}
BENCHMARK(BM_WebSocketBuildMaskedFrameMemcpy);

// Masked frames as a client writes them, so the reader unmasks every byte.
YSmartPtr<YMutableData> webSocketBenchWire()
{
    const std::vector<uint8_t> payload = webSocketBenchPayload();
    YSmartPtr<YMutableData> wire = YMutableData::data();
    auto stream = YMake<YWebSocketOutputStream>(YOutputStream::outputStreamWithData(wire), true);
    for (int i = 0; i < kWebSocketBenchFrames; ++i)
        stream->write(payload.data(), payload.size());
    return wire;
}

void BM_WebSocketParseMaskedFrames(benchmark::State& state)
{
    YSmartPtr<YMutableData> wire = webSocketBenchWire();
    std::vector<uint8_t> buffer(kWebSocketBenchPayload);
    for (auto _ : state) {
        auto stream = YMake<YWebSocketInputStream>(YDataInputStream::inputStreamWithData(wire));
        for (int i = 0; i < kWebSocketBenchFrames; ++i) {
            uint64_t got = 0;
            stream->read(buffer.data(), buffer.size(), &got);
            benchmark::DoNotOptimize(got);
        }
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kWebSocketBenchFrames * kWebSocketBenchPayload));
}
BENCHMARK(BM_WebSocketParseMaskedFrames);

void BM_WebSocketParseMaskedFramesMemcpy(benchmark::State& state)
{
    YSmartPtr<YMutableData> wire = webSocketBenchWire();
    std::vector<uint8_t> buffer(kWebSocketBenchPayload);
    const uint8_t* bytes = static_cast<const uint8_t*>(wire->bytes());
    const uint64_t frameLength = wire->length() / kWebSocketBenchFrames;
    for (auto _ : state) {
        for (int i = 0; i < kWebSocketBenchFrames; ++i)
            std::memcpy(buffer.data(), bytes + i * frameLength + 14, kWebSocketBenchPayload);
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kWebSocketBenchFrames * kWebSocketBenchPayload));
}
BENCHMARK(BM_WebSocketParseMaskedFramesMemcpy);

} // namespace
