// 20 ms Opus samples through the HVP sound client: handed to handleMessage as the transport
// would, queued, taken by the playback thread, decoded and written to an output that only counts
// them; against the same packets given to the Opus decoder alone. Both report samples per
// second (items_per_second); the client's should be at least 0.8 of the decoder's.

#include "Engine/HVP/Client/HVPChannelFuzzSupport.h"
#include "Engine/HVP/Client/SoundClient/HVPSoundClient.h"
#include "Engine/HVP/Protocol/Sound/HVPSoundMessageSample.h"
#include "Engine/HVP/Protocol/Sound/HVPSoundMessageServerFormats.h"
#include "ZoduDideruz/BinaryCoder/YBinaryEncoder.h"
#include "ZoduDideruz/Media/YMediaSample.h"
#include "ZoduDideruz/Media/YMediaTypeConstants.h"
#include "ZoduDideruz/Media/YMutableMediaType.h"
#include "ZoduDideruz/Opus/YOpusDecoder.h"
#include "ZoduDideruz/Opus/YOpusEncoder.h"

#include "RizuDuvadudova/YMutableArray.h"
#include "RizuDuvadudova/YMutableData.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <vector>

namespace {

// At 48 kHz, 20 ms is 48000 * 0.02 = 960 frames per channel.
constexpr size_t kHVPSoundClientBenchFrames = 960; // 20 ms at 48 kHz
constexpr size_t kHVPSoundClientBenchPackets = 50; // one second

YSmartPtr<YMediaType> HVPSoundClientBenchOpusType()
{
    // The formats offer to the client and the decoder-only run both use this type, so the two
    // benchmarks decode the same format.
    YSmartPtr<YMutableMediaType> type = YMutableMediaType::audioType(kYMediaFormatOpus);
    type->setIntAttribute(kYMediaAttributeSampleRate, 48000);
    type->setIntAttribute(kYMediaAttributeChannels, 2);
    return type;
}

// One second of a two-tone stereo signal in 20 ms Opus packets.
const std::vector<std::vector<uint8_t>>& HVPSoundClientBenchPackets()
{
    // Built once, on the first call, and shared by both benchmarks. Each calls this before its
    // timed loop, so encoding is never part of a measurement.
    static const std::vector<std::vector<uint8_t>> packets = [] {
        // Interleaved stereo: 960 * 50 * 2 = 96000 values, left at even indices and right at odd
        // ones.
        std::vector<int16_t> signal(kHVPSoundClientBenchFrames * kHVPSoundClientBenchPackets * 2);
        for (size_t i = 0; i < signal.size() / 2; ++i) {
            const double t = double(i) / 48000.0;
            // The peaks add up to at most 9000 + 3000 = 12000, well inside the int16_t range, so
            // the cast can't overflow.
            signal[2 * i] = int16_t(9000 * std::sin(2 * M_PI * 440 * t) + 3000 * std::sin(2 * M_PI * 9000 * t));
            signal[2 * i + 1] = int16_t(9000 * std::sin(2 * M_PI * 660 * t));
        }
        YSmartPtr<YOpusEncoder> encoder = YMake<YOpusEncoder>();
        encoder->setInputType(YMediaType::pcmType(2, 48000, 16).get());
        // The length is in bytes: 96000 values of two bytes make 192000.
        YSmartPtr<YMediaSample> input = YMediaSample::sampleWithBytes(nullptr, signal.data(), signal.size() * 2, 0, nullptr, 0.0);
        encoder->putSample(input.get());
        // The whole second goes in as one sample and is drained until pullSample returns null. The
        // bytes are copied because each packet is released at the end of its loop turn.
        std::vector<std::vector<uint8_t>> out;
        while (YSmartPtr<YMediaSample> packet = encoder->pullSample()) out.emplace_back(packet->bytes(), packet->bytes() + packet->length());
        return out;
    }();
    return packets;
}

// An output that plays at once: it counts what it is given.
class HVPSoundClientBenchOutput : public YAudioOut {
public:
    // The output is created through the factory, so this is how the benchmark gets hold of it. It
    // is a plain pointer that holds no reference, and each creation overwrites it.
    static inline HVPSoundClientBenchOutput* last = nullptr;
    static YObject* make() { return last = new HVPSoundClientBenchOutput(); }
    YClassName className() const override { return "HVPSoundClientBenchOutput"; }
    YSmartPtr<YArray> supportedTypes() const override { return YArray::arrayWithObject(YMediaType::pcmType(2, 48000, 16).get()); }
    YResult isReady() const override { return 0; }
    double bufferedDuration() const override { return 0; }
    // Stays at play whatever setState is given.
    int32_t state() const override { return kStatePlay; }
    YResult setState(int32_t) override { return 0; }
    YResult setInputType(YMediaType*) override { return 0; }
    YResult putSample(YMediaSample*) override
    {
        std::lock_guard<std::mutex> lock(mutex);
        // The waiter is woken once, when its count is reached, not for every sample.
        if (++count == awaited) played.notify_all();
        return 0;
    }
    // The total is cumulative, since count is never reset: with 50 messages, 50 for the first
    // iteration and 100 for the second. Setting awaited and testing count under the same lock
    // means that a count reached early returns at once and a later one triggers the notify. The 20
    // second limit keeps a lost sample from hanging the run.
    void waitFor(uint64_t total)
    {
        std::unique_lock<std::mutex> lock(mutex);
        awaited = total;
        played.wait_for(lock, std::chrono::seconds(20), [&] { return count >= total; });
    }
    std::mutex mutex;
    std::condition_variable played;
    uint64_t count = 0;
    uint64_t awaited = 0;
};

// Encodes a message into the bytes that deliver takes. They are copied out because the encoder
// goes away on return.
std::vector<uint8_t> HVPSoundClientBenchCoded(MDataCoding* message)
{
    YSmartPtr<YBinaryEncoder> encoder = YMake<YBinaryEncoder>();
    message->encodeWithEncoder(encoder.get());
    const uint8_t* bytes = static_cast<const uint8_t*>(encoder->data()->bytes());
    return std::vector<uint8_t>(bytes, bytes + encoder->data()->length());
}

void BM_HVPSoundClientOpusSamples(benchmark::State& state)
{
    YSmartPtr<YClassFactory> factory = YMake<YClassFactory>();
    // Both registrations come before any message is delivered, so the factory can already supply
    // this output and the Opus decoder when the client needs them.
    factory->registerImplementation("HVPSoundClientBenchOutput", YAudioOut::kClassName, &HVPSoundClientBenchOutput::make, 1);
    factory->registerImplementation(YOpusDecoder::kClassName, YAudioDecoder::kClassName, +[]() -> YObject* { return new YOpusDecoder(); }, 1);
    YSmartPtr<HVPSoundClient> sound = YMake<HVPSoundClient>(false, factory.get());
    HVPSoundMessageServerFormats offer(YArray::arrayWithObject(HVPSoundClientBenchOpusType().get()).get());
    const std::vector<uint8_t> offerBytes = HVPSoundClientBenchCoded(&offer);
    // The formats go ahead of the samples, and the output must exist by the time this returns,
    // because last is read right after.
    hvp_channel_fuzz::deliver(sound.get(), offerBytes.data(), offerBytes.size());
    HVPSoundClientBenchOutput* output = HVPSoundClientBenchOutput::last;
    if (!output) return state.SkipWithError("no output");
    // Messages are encoded up front so that the timed loop covers delivery, decoding and output,
    // not message encoding.
    std::vector<std::vector<uint8_t>> messages;
    double time = 0;
    for (const std::vector<uint8_t>& packet : HVPSoundClientBenchPackets()) {
        YSmartPtr<YMediaSample> sample = YMediaSample::sampleWithBytes(nullptr, packet.data(), packet.size(), 0, nullptr, time);
        // Timestamps run 0, 0.02, 0.04 and so on, and start again from 0 when the next iteration
        // resends the messages.
        time += 0.02;
        HVPSoundMessageSample message(sample.get(), 0);
        messages.push_back(HVPSoundClientBenchCoded(&message));
    }
    uint64_t total = 0;
    for (auto _ : state) {
        for (const std::vector<uint8_t>& message : messages) hvp_channel_fuzz::deliver(sound.get(), message.data(), message.size());
        total += messages.size();
        // Done when the thread has played every sample.
        output->waitFor(total);
    }
    sound->stop();
    // Counts packets, not audio frames: 10 iterations of 50 messages give 500 items.
    state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(messages.size()));
}
// Decoding happens on the playback thread while this one waits, so the rate must come from wall
// time; this thread's CPU time would miss that work.
BENCHMARK(BM_HVPSoundClientOpusSamples)->Unit(benchmark::kMillisecond)->UseRealTime();

// The baseline: one put and one pull per packet on the calling thread, with no messages, queue or
// output. One decoder serves all iterations, so its setup is not timed.
void BM_HVPSoundClientOpusDecoderAlone(benchmark::State& state)
{
    YSmartPtr<YOpusDecoder> decoder = YMake<YOpusDecoder>();
    decoder->setInputType(HVPSoundClientBenchOpusType().get());
    const std::vector<std::vector<uint8_t>>& packets = HVPSoundClientBenchPackets();
    for (auto _ : state)
        for (const std::vector<uint8_t>& packet : packets) {
            YSmartPtr<YMediaSample> input = YMediaSample::sampleWithBytes(nullptr, packet.data(), packet.size(), 0, nullptr, 0.0);
            decoder->putSample(input.get());
            // Keeps the compiler from discarding the otherwise unused decoded sample.
            benchmark::DoNotOptimize(decoder->pullSample());
        }
    state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(packets.size()));
}
// Uses wall time like the client benchmark, so that the two rates can be compared.
BENCHMARK(BM_HVPSoundClientOpusDecoderAlone)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
