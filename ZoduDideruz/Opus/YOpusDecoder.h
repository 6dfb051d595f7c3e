#pragma once
// Opus packets (format 1106) to 16-bit PCM through libopus, one packet a sample. The decoded
// sample waits to be pulled; a newer packet replaces one that was not pulled.

#include "ZoduDideruz/Media/YAudioDecoder.h"

#include <cstdint>
#include <vector>

struct OpusDecoder;

class YOpusDecoder : public YAudioDecoder {
    Y_DECLARE_CLASS_NAME()
public:
    YOpusDecoder() = default;
    ~YOpusDecoder() override;
    void* cast(YClassName name) const override;
    // Under "YAudioDecoder", priority 1.
    static void registerClass();

    YResult flush() override;
    YSmartPtr<YString> name() const override;
    // Format 1106 with rate 8000, 12000, 16000, 24000 or 48000 and 1 or 2 channels.
    YResult setInputType(YMediaType* type) override;
    // -1 when the packet is empty or does not decode (what waits stays).
    YResult putSample(YMediaSample* sample) override;
    YSmartPtr<YMediaSample> pullSample() override;
    YSmartPtr<YArray> outputTypes() override;
    YSmartPtr<YMediaType> outputType() override;
    YResult setOutputType(YMediaType* type) override;

    // Whether libopus takes this rate and channel count.
    static bool acceptsFormat(int64_t sampleRate, int64_t channels);

private:
    OpusDecoder* decoder_ = nullptr;
    int32_t sampleRate_ = 0;
    int32_t channels_ = 0;
    YSmartPtr<YMediaSample> pending_;
    YSmartPtr<YMediaType> outputType_;
    std::vector<int16_t> pcm_; // one second of output
};
