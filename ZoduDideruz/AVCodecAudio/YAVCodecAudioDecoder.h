#pragma once
// AAC (format 1103, raw packets) and MP3 (1102) to 16-bit PCM through libavcodec's "aac" and
// "mp3float" decoders. Everything decoded before a pull joins one waiting sample, which keeps
// the time of the first packet in it; a packet that does not decode is logged and dropped.

#include "ZoduDideruz/AVCodecAudio/YAVCodecAudioContext.h"

#include "ZoduDideruz/Media/YAudioDecoder.h"

#include <cstdint>

class YMediaSampleBuffer;
class YMediaSampleBufferPool;

class YAVCodecAudioDecoder : public YAudioDecoder {
    Y_DECLARE_CLASS_NAME()
public:
    YAVCodecAudioDecoder();
    ~YAVCodecAudioDecoder() override;
    void* cast(YClassName name) const override;
    // Under "YAudioDecoder", priority 1.
    static void registerClass();

    // The codec in use (or the last one tried).
    YSmartPtr<YString> name() const override;
    // Needs channels and rate; 1103 is AAC, 1102 MP3; -1 for anything else or when no codec opens.
    YResult setInputType(YMediaType* type) override;
    // -1 without a codec; else 0, also for a packet that does not decode. Flag 0x40 resets the codec.
    YResult putSample(YMediaSample* sample) override;
    YSmartPtr<YMediaSample> pullSample() override;
    YSmartPtr<YArray> outputTypes() override;
    YSmartPtr<YMediaType> outputType() override;
    // Always -1: the output follows the input.
    YResult setOutputType(YMediaType* type) override;

private:
    void receiveFrames(YSmartPtr<YMediaSampleBuffer>& target);
    void appendFrame(YMediaSampleBuffer* target);

    int32_t channels_ = 0;
    int32_t sampleRate_ = 0;
    YSmartPtr<YMediaType> outputType_;
    YSmartPtr<YMediaSample> pending_;
    YSmartPtr<YMediaSampleBufferPool> pool_;
    YAVCodecAudioContext codec_;
};
