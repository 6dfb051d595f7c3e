#pragma once
// 16-bit PCM to Opus packets of exactly 20 ms through libopus. Input that does not fill a
// frame waits for the next sample; packets wait to be pulled, oldest first.

#include "ZoduDideruz/Media/YAudioEncoder.h"

#include <cstdint>
#include <vector>

struct OpusEncoder;
class YMutableArray;

class YOpusEncoder : public YAudioEncoder {
    Y_DECLARE_CLASS_NAME()
public:
    YOpusEncoder();
    ~YOpusEncoder() override;
    void* cast(YClassName name) const override;
    // Under "YAudioEncoder", priority 1.
    static void registerClass();

    YResult flush() override;
    // PCM (1000), 16 bits, with rate 8000, 12000, 16000, 24000 or 48000 and 1 or 2 channels.
    YResult setInputType(YMediaType* type) override;
    // -1 without a type or when libopus fails (packets made before stay, and so do the bytes
    // that were not encoded).
    YResult putSample(YMediaSample* sample) override;
    YSmartPtr<YMediaSample> pullSample() override;
    YSmartPtr<YArray> outputTypes() override;
    YSmartPtr<YMediaType> outputType() override;
    // 0 for format 1106, else -1; nothing changes either way.
    YResult setOutputType(YMediaType* type) override;

    // Stores the mode only while there is no encoder yet; answers -1 always.
    YResult setApplication(int32_t mode);
    // 0 when libopus takes the value, -1 when it refuses or there is no encoder yet.
    YResult setComplexity(int32_t value);
    YResult setBitrate(int32_t bitsPerSecond);

    // Bytes waiting for a whole frame.
    uint64_t waitingBytes() const { return input_.size(); }

protected:
    // One 20 ms frame through libopus: the packet's length, negative for a library error.
    virtual int32_t encodeFrame(const int16_t* pcm, uint8_t* packet, int32_t room);

private:
    YResult encodeFrames(double& time, size_t& consumed);

    int32_t application_ = 2049; // OPUS_APPLICATION_AUDIO
    OpusEncoder* encoder_ = nullptr;
    YSmartPtr<YMediaType> outputType_;
    int32_t sampleRate_ = 0;
    int32_t channels_ = 0;
    int32_t frameBytes_ = 0;
    int32_t frameSize_ = 0;
    std::vector<uint8_t> input_;
    std::vector<uint8_t> packet_;
    YSmartPtr<YMutableArray> packets_;
};
