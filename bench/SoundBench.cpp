// Speed of the sound converters and codec wrappers against the libraries they stand beside:
//
//   YPCMConverter, 48 kHz to 44.1 kHz stereo 16-bit, blocks of 20 ms as one stream
//                                           against libsoxr at its medium quality on the same blocks
//                                           (the target is at least 0.25)
//   YOpusEncoder, 20 ms stereo frames       against opus_encode on the same frames (at least 0.95)
//   YOpusDecoder, the packets of those      against opus_decode of the same packets (at least 0.95)

#include "ZoduDideruz/Media/YMediaSample.h"
#include "ZoduDideruz/Media/YMediaType.h"
#include "ZoduDideruz/Media/YMutableMediaType.h"
#include "ZoduDideruz/Media/YPCMConverter.h"
#include "ZoduDideruz/Opus/YOpusDecoder.h"
#include "ZoduDideruz/Opus/YOpusEncoder.h"

#include <benchmark/benchmark.h>
#include <opus/opus.h>
#include <soxr.h>

#include <cmath>
#include <cstdint>
#include <vector>

namespace {

constexpr size_t kSoundBenchFrames = 960; // 20 ms at 48 kHz
constexpr size_t kSoundBenchBlocks = 50;  // one second

// One second of a two-tone stereo signal, so the filters and the encoder have work to do.
std::vector<int16_t> soundBenchSignal()
{
    std::vector<int16_t> samples(kSoundBenchFrames * kSoundBenchBlocks * 2);
    for (size_t i = 0; i < samples.size() / 2; ++i) {
        const double t = double(i) / 48000.0;
        samples[2 * i] = int16_t(9000 * std::sin(2 * M_PI * 440 * t) + 3000 * std::sin(2 * M_PI * 9000 * t));
        samples[2 * i + 1] = int16_t(9000 * std::sin(2 * M_PI * 660 * t) + 3000 * std::sin(2 * M_PI * 15000 * t));
    }
    return samples;
}

void BM_PCMConverter48To44(benchmark::State& state)
{
    const std::vector<int16_t> signal = soundBenchSignal();
    YSmartPtr<YPCMConverter> converter = YMake<YPCMConverter>();
    converter->setInputType(YMediaType::pcmType(2, 48000, 16).get());
    converter->setOutputType(YMediaType::pcmType(2, 44100, 16).get());
    double time = 0;
    for (auto _ : state) {
        for (size_t block = 0; block < kSoundBenchBlocks; ++block) {
            auto input = YMediaSample::sampleWithBytes(nullptr, signal.data() + block * kSoundBenchFrames * 2,
                                                       kSoundBenchFrames * 4, 0, nullptr, time);
            time += 0.02;
            benchmark::DoNotOptimize(converter->convert(input.get()));
        }
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(signal.size() * 2));
}
BENCHMARK(BM_PCMConverter48To44);

void BM_SoxrMediumReference(benchmark::State& state)
{
    const std::vector<int16_t> signal = soundBenchSignal();
    soxr_error_t error = nullptr;
    const soxr_io_spec_t io = soxr_io_spec(SOXR_INT16_I, SOXR_INT16_I);
    const soxr_quality_spec_t quality = soxr_quality_spec(SOXR_MQ, 0);
    soxr_t soxr = soxr_create(48000, 44100, 2, &error, &io, &quality, nullptr);
    if (error) state.SkipWithError("soxr_create failed");
    std::vector<int16_t> out(kSoundBenchFrames * 2);
    for (auto _ : state) {
        for (size_t block = 0; block < kSoundBenchBlocks && soxr; ++block) {
            size_t used = 0, made = 0;
            soxr_process(soxr, signal.data() + block * kSoundBenchFrames * 2, kSoundBenchFrames, &used, out.data(),
                         kSoundBenchFrames, &made);
            benchmark::DoNotOptimize(out.data());
        }
    }
    if (soxr) soxr_delete(soxr);
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(signal.size() * 2));
}
BENCHMARK(BM_SoxrMediumReference);

void BM_OpusEncoderWrapper(benchmark::State& state)
{
    const std::vector<int16_t> signal = soundBenchSignal();
    YSmartPtr<YOpusEncoder> encoder = YMake<YOpusEncoder>();
    encoder->setInputType(YMediaType::pcmType(2, 48000, 16).get());
    for (auto _ : state) {
        for (size_t block = 0; block < kSoundBenchBlocks; ++block) {
            auto input = YMediaSample::sampleWithBytes(nullptr, signal.data() + block * kSoundBenchFrames * 2,
                                                       kSoundBenchFrames * 4, 0, nullptr, -1.0);
            encoder->putSample(input.get());
            benchmark::DoNotOptimize(encoder->pullSample());
        }
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(signal.size() * 2));
}
BENCHMARK(BM_OpusEncoderWrapper);

void BM_OpusEncodeReference(benchmark::State& state)
{
    const std::vector<int16_t> signal = soundBenchSignal();
    int error = 0;
    OpusEncoder* encoder = opus_encoder_create(48000, 2, OPUS_APPLICATION_AUDIO, &error);
    std::vector<uint8_t> packet(3840);
    for (auto _ : state) {
        for (size_t block = 0; block < kSoundBenchBlocks; ++block)
            benchmark::DoNotOptimize(opus_encode(encoder, signal.data() + block * kSoundBenchFrames * 2,
                                                 int(kSoundBenchFrames), packet.data(), int(packet.size())));
    }
    opus_encoder_destroy(encoder);
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(signal.size() * 2));
}
BENCHMARK(BM_OpusEncodeReference);

std::vector<std::vector<uint8_t>> soundBenchPackets()
{
    const std::vector<int16_t> signal = soundBenchSignal();
    int error = 0;
    OpusEncoder* encoder = opus_encoder_create(48000, 2, OPUS_APPLICATION_AUDIO, &error);
    std::vector<std::vector<uint8_t>> packets;
    for (size_t block = 0; block < kSoundBenchBlocks; ++block) {
        std::vector<uint8_t> packet(3840);
        const int length = opus_encode(encoder, signal.data() + block * kSoundBenchFrames * 2, int(kSoundBenchFrames),
                                       packet.data(), int(packet.size()));
        packet.resize(size_t(std::max(length, 0)));
        packets.push_back(packet);
    }
    opus_encoder_destroy(encoder);
    return packets;
}

void BM_OpusDecoderWrapper(benchmark::State& state)
{
    const auto packets = soundBenchPackets();
    YSmartPtr<YOpusDecoder> decoder = YMake<YOpusDecoder>();
    auto type = YMutableMediaType::audioType(kYMediaFormatOpus);
    type->setIntAttribute(kYMediaAttributeSampleRate, 48000);
    type->setIntAttribute(kYMediaAttributeChannels, 2);
    decoder->setInputType(type.get());
    for (auto _ : state) {
        for (const auto& packet : packets) {
            auto input = YMediaSample::sampleWithBytes(nullptr, packet.data(), packet.size(), 0, nullptr, -1.0);
            decoder->putSample(input.get());
            benchmark::DoNotOptimize(decoder->pullSample());
        }
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(kSoundBenchFrames * kSoundBenchBlocks * 4));
}
BENCHMARK(BM_OpusDecoderWrapper);

void BM_OpusDecodeReference(benchmark::State& state)
{
    const auto packets = soundBenchPackets();
    int error = 0;
    OpusDecoder* decoder = opus_decoder_create(48000, 2, &error);
    std::vector<int16_t> pcm(48000 * 2);
    for (auto _ : state) {
        for (const auto& packet : packets)
            benchmark::DoNotOptimize(opus_decode(decoder, packet.data(), int(packet.size()), pcm.data(), 48000, 0));
    }
    opus_decoder_destroy(decoder);
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(kSoundBenchFrames * kSoundBenchBlocks * 4));
}
BENCHMARK(BM_OpusDecodeReference);

} // namespace
