#pragma once
// The sound channel ("SOUND") of a session or of a recording's playback. It answers the agent's
// formats with the ones it can play, acknowledges training and every played sample, measures the
// samples' arrival jitter to set a target delay, queues them and feeds them from its thread
// ("HVPSoundClient", made at the first sample) through a decoder and a PCM converter into the
// audio output. Sound is dropped once the output holds more than 60 ms and the whole queue is
// 60 ms over the target; after 2 s without sound the output pauses and the thread sleeps until
// the next sample.
//
// A pipeline is kept while the samples' type stays equal to the one it was built for, so an
// agent that attaches an equal type to every sample plays on without a rebuild.
//
// Decoders and outputs come from the class factory given at construction (the shared one by
// default), as does the audio session when that factory registers one.

#include "Engine/HVP/Client/HVPClientModule.h"
#include "Engine/HVP/Client/SoundClient/HVPSoundClientJitter.h"
#include "Engine/HVP/Client/SoundClient/HVPSoundClientQueue.h"

#include "ZoduDideruz/Media/YAudioDecoder.h"
#include "ZoduDideruz/Media/YAudioOut.h"
#include "ZoduDideruz/Media/YMediaType.h"
#include "ZoduDideruz/Media/YPCMConverter.h"

#include "RizuDuvadudova/YArray.h"
#include "RizuDuvadudova/YClassFactory.h"
#include "RizuDuvadudova/YThread.h"

#include <cstdint>

class MDataDecoder;
class YMediaSample;

class HVPSoundClient : public HVPClientModule {
    Y_DECLARE_CLASS_NAME()
public:
    static constexpr int64_t kProtocolVersion = 2;
    static constexpr int64_t kInitialTargetDelay = HVPSoundClientJitter::kInitialTargetDelay;
    static constexpr int64_t kMaximumTargetDelay = HVPSoundClientJitter::kMaximumTargetDelay;
    static constexpr int64_t kJitterWindow = HVPSoundClientJitter::kWindow;

    // `recording`: the session is being recorded (no AAC, and the client's formats go into the
    // recording too).
    explicit HVPSoundClient(bool recording, const YClassFactory* factory = nullptr);
    ~HVPSoundClient() override;
    void* cast(YClassName name) const override;

    YResult start(HVPTransportSrc* source, HVPTransportDest* destination);
    YResult startRecordedAudio(HVPTransportSrc* source, int64_t channel);
    void stop();

    double volume();
    void setVolume(double volume);
    // Any rate but 1/1 mutes: received sound is discarded.
    void setPlaybackRate(int64_t numerator, int64_t denominator);

    void channelOpened(HVPTransportDest* destination, uint64_t channel, int64_t result) override;
    void channelClosed() override;
    YResult handleMessage(const uint8_t* bytes, uint64_t length) override;
    // Coded sound comes in packets of a few milliseconds: 1 MiB is far more than one needs.
    int64_t messageLimit() const override { return 1024 * 1024; }

    // The agent's encoding delay of the last sample and the sound buffered when it came, in
    // microseconds.
    void timings(int64_t* encodingDelay, int64_t* bufferedTime);
    // Seconds.
    double targetDelay();
    // Always null: nothing names the agent's encoder.
    YSmartPtr<YString> encoderName();
    YSmartPtr<YString> decoderName();

    // The drop rule, in microseconds: the output holds more than 60 ms, output and queue together
    // are more than 60 ms over the target, and more than 5 samples have been processed.
    static bool shouldDrop(int64_t outputTime, int64_t queuedTime, int64_t targetDelay,
                           int64_t processedCount);

    bool hasThread();

    // Seconds as microseconds, truncated; times from the agent can be anything, so the result is
    // held to about ±142 years (NaN as -1 s, an untimed sample), where differences cannot overflow.
    static int64_t microsecondsOf(double seconds);

private:
    YResult sendSoundMessage(MDataCoding* message);
    YResult handleServerFormatsLocked(MDataDecoder* decoder);
    YResult handleSampleLocked(MDataDecoder* decoder);
    YResult handleTrainingLocked(MDataDecoder* decoder);
    YResult handleErrorLocked(MDataDecoder* decoder);
    YSmartPtr<YArray> acceptedFormatsLocked(YArray* formats);
    YSmartPtr<YAudioDecoder> decoderForLocked(YMediaType* type);
    void recordClientFormatsLocked(MDataCoding* message);
    void noteArrivalLocked(YMediaSample* sample);
    void stopAudioLocked();

    // The playback thread (HVPSoundClientPlayback.cpp).
    void playbackLoop();
    void playWhatIsQueuedLocked(YThread* thread);
    YResult processSampleLocked(YMediaSample* sample);
    YResult playChunkLocked(YMediaSample* chunk);
    bool shouldDropOutputLocked() const;
    YResult setupPipelineLocked(YMediaType* type);
    YResult setupDecoderPipelineLocked(YMediaType* type, YArray* supported);
    YResult setupConverterLocked(YMediaType* type, YArray* supported);

    const YClassFactory* factory_;
    bool stopped_ = false;
    bool playbackMode_ = false;
    bool muted_ = false;
    YSmartPtr<YAudioDecoder> decoder_;
    YSmartPtr<YPCMConverter> converter_;
    YSmartPtr<YAudioOut> audioOut_;
    YSmartPtr<YArray> serverFormats_;
    YSmartPtr<YArray> acceptedFormats_;
    YSmartPtr<YMediaType> currentType_;
    HVPSoundClientQueue queue_;
    bool playing_ = false;
    HVPSoundClientJitter jitter_;
    YSmartPtr<YString> encoderName_;
    int64_t encodingDelay_ = 0;
    int64_t bufferedTime_ = 0;
    int64_t processedCount_ = 0;
    // Negative while no silence is being measured; 0 at first, so that a client that never
    // plays pauses at its first look.
    int64_t silenceStart_ = 0;
    bool recording_;
    YSmartPtr<YThread> thread_;
    int64_t rateNumerator_ = 1;
    int64_t rateDenominator_ = 1;
    double volume_ = 1.0;
};
