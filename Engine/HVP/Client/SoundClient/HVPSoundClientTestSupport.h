#pragma once
// The sound client's tests and fuzz target: a class factory of their own with a recording sound
// output ahead of the real decoders (Opus, AAC), and an audio session whose answer a test sets.

#include "ZoduDideruz/AVCodecAudio/YAVCodecAudioDecoder.h"
#include "ZoduDideruz/AppServices/YDeviceAudioSession.h"
#include "ZoduDideruz/Media/YAudioOut.h"
#include "ZoduDideruz/Media/YMediaSample.h"
#include "ZoduDideruz/Media/YMediaType.h"
#include "ZoduDideruz/Opus/YOpusDecoder.h"

#include "RizuDuvadudova/YClassFactory.h"
#include "RizuDuvadudova/YMutableArray.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <vector>

namespace hvp_sound_test {

// A sound output that records what it is told: the types it plays (PCM 48000 Hz stereo 16-bit
// unless a test says otherwise), a set amount of sound it claims to hold, and with `holdWrites`
// a writer that waits until the output is stopped, as one whose buffers are all full.
class RecordingOutput : public YAudioOut {
public:
    struct Chunk {
        uint64_t length;
        double time;
        YSmartPtr<YMediaType> type;
    };
    static inline std::atomic<RecordingOutput*> last{nullptr};
    static inline std::vector<YSmartPtr<YMediaType>> nextSupported;
    static YObject* make()
    {
        RecordingOutput* output = new RecordingOutput();
        last = output;
        return output;
    }

    YClassName className() const override { return "HVPSoundTestOutput"; }
    YSmartPtr<YArray> supportedTypes() const override
    {
        YSmartPtr<YMutableArray> list = YMake<YMutableArray>();
        for (const YSmartPtr<YMediaType>& type : supported) list->addObject(type.get());
        return list;
    }
    YResult isReady() const override { return type() ? 0 : -1; }
    double bufferedDuration() const override
    {
        std::lock_guard<std::mutex> lock(mutex);
        return bufferedSeconds;
    }
    int32_t state() const override
    {
        std::lock_guard<std::mutex> lock(mutex);
        return states.empty() ? kStateStop : states.back();
    }
    YResult setState(int32_t state) override
    {
        std::lock_guard<std::mutex> lock(mutex);
        states.push_back(state);
        changed.notify_all();
        return 0;
    }
    float volume() const override
    {
        std::lock_guard<std::mutex> lock(mutex);
        return volumes.empty() ? 1.0f : volumes.back();
    }
    YResult setVolume(float volume) override
    {
        std::lock_guard<std::mutex> lock(mutex);
        volumes.push_back(volume);
        return 0;
    }
    YResult setInputType(YMediaType* type) override
    {
        std::lock_guard<std::mutex> lock(mutex);
        for (const YSmartPtr<YMediaType>& known : supported)
            if (type && type->isEqual(known.get())) {
                type_ = type;
                inputTypes.emplace_back(type);
                return 0;
            }
        return -1;
    }
    YResult putSample(YMediaSample* sample) override
    {
        std::unique_lock<std::mutex> lock(mutex);
        if (holdWrites) {
            ++waiting;
            changed.notify_all();
            changed.wait(lock, [&] { return !states.empty() && states.back() == kStateStop; });
            --waiting;
            return -3;
        }
        chunks.push_back(Chunk{sample->length(), sample->time(), sample->mediaType()});
        changed.notify_all();
        return 0;
    }
    YSmartPtr<YMediaType> type() const
    {
        std::lock_guard<std::mutex> lock(mutex);
        return type_;
    }
    // Waits (with a bound) until the predicate holds under the output's lock.
    template <class Predicate> bool waitUntil(Predicate predicate, double seconds)
    {
        std::unique_lock<std::mutex> lock(mutex);
        return changed.wait_for(lock, std::chrono::duration<double>(seconds), predicate);
    }

    mutable std::mutex mutex;
    std::condition_variable changed;
    std::vector<YSmartPtr<YMediaType>> supported;
    double bufferedSeconds = 0;
    bool holdWrites = false;
    int waiting = 0;
    std::vector<int32_t> states;
    std::vector<float> volumes;
    std::vector<YSmartPtr<YMediaType>> inputTypes;
    std::vector<Chunk> chunks;

private:
    RecordingOutput() : supported(nextSupported.empty() ? std::vector<YSmartPtr<YMediaType>>{YMediaType::pcmType(2, 48000, 16)} : nextSupported) {}
    YSmartPtr<YMediaType> type_;
};

// The audio session: activation answers `answer`.
class Session : public YDeviceAudioSession {
public:
    static inline std::atomic<YResult> answer{0};
    static YObject* make() { return new Session(); }
    YClassName className() const override { return "HVPSoundTestSession"; }
    YResult setMode(int32_t, int32_t) override { return answer.load(); }
};

// The recording output first, then Opus and AAC, and the test session.
inline YSmartPtr<YClassFactory> makeFactory()
{
    YSmartPtr<YClassFactory> factory = YMake<YClassFactory>();
    factory->registerImplementation("HVPSoundTestOutput", YAudioOut::kClassName, &RecordingOutput::make, 1);
    factory->registerImplementation(YOpusDecoder::kClassName, YAudioDecoder::kClassName, +[]() -> YObject* { return new YOpusDecoder(); }, 1);
    factory->registerImplementation(YAVCodecAudioDecoder::kClassName, YAudioDecoder::kClassName,
                                    +[]() -> YObject* { return new YAVCodecAudioDecoder(); }, 1);
    factory->registerImplementation("HVPSoundTestSession", YDeviceAudioSession::kClassName, &Session::make, 1);
    return factory;
}

} // namespace hvp_sound_test
