#pragma once
// 16-bit PCM to raw AAC packets (format 1103) through libavcodec's "aac" encoder. Input is cut
// into the codec's frames of 1024 samples a channel; each packet becomes a sample of its own,
// pulled oldest first, timed from the input when the input is timed.

#include "ZoduDideruz/AVCodecAudio/YAVCodecAudioContext.h"

#include "ZoduDideruz/Media/YAudioEncoder.h"

#include <cstdint>
#include <vector>

class YMutableArray;

class YAVCodecAudioEncoder : public YAudioEncoder {
    Y_DECLARE_CLASS_NAME()
public:
    YAVCodecAudioEncoder();
    ~YAVCodecAudioEncoder() override;
    void* cast(YClassName name) const override;
    // Under "YAudioEncoder", priority 1.
    static void registerClass();

    YSmartPtr<YString> name() const override;
    // PCM (1000) of 16 bits with channels and rate; -1 otherwise or when no codec opens.
    YResult setInputType(YMediaType* type) override;
    // -1 without a codec or when the codec fails; flag 0x40 resets the codec first.
    YResult putSample(YMediaSample* sample) override;
    YSmartPtr<YMediaSample> pullSample() override;
    YSmartPtr<YArray> outputTypes() override;
    YSmartPtr<YMediaType> outputType() override;
    // 0 for format 1103, else -1; nothing changes either way.
    YResult setOutputType(YMediaType* type) override;

private:
    YResult sendFrame();
    YResult receivePackets();
    void restart();

    int64_t channels_ = 0;
    int64_t sampleRate_ = 0;
    int64_t depthBits_ = 16;
    YSmartPtr<YMediaType> outputType_;
    YSmartPtr<YMutableArray> packets_;
    YAVCodecAudioContext codec_;
    std::vector<int16_t> input_; // interleaved samples short of a whole frame
    int64_t framesSent_ = 0;     // samples a channel given to the codec since the start
    double startTime_ = -1.0;    // time of the first sample given to the codec
};
