#pragma once
// A filter over blocks of PCM sound. setInputType takes audio PCM carrying channels, sample rate
// and block size, asks configure what comes out, and prepares an output sample of that size.
// Implementations override configure; the base passes everything through.

#include "RizuDuvadudova/YObject.h"

#include <cstdint>

class YMediaType;
class YMutableMediaSample;

class YAudioFilter : public YObject {
    Y_DECLARE_CLASS_NAME()
public:
    YAudioFilter();
    ~YAudioFilter() override;
    void* cast(YClassName name) const override;

    // Stores the input and reports the output channels and block size; the base reports the
    // same and answers true.
    virtual bool configure(int32_t channels, int32_t sampleRate, int32_t blockSize, int32_t* outChannels,
                           int32_t* outBlockSize);

    // The output type (PCM with the input's rate and the reported channels and block size), or
    // null for another input or a refused configuration (the previous output sample stays).
    YSmartPtr<YMediaType> setInputType(YMediaType* type);
    YSmartPtr<YMutableMediaSample> outputSample() const;

    int32_t channels() const { return channels_; }
    int32_t sampleRate() const { return sampleRate_; }
    int32_t blockSize() const { return blockSize_; }

protected:
    int32_t channels_ = 0;
    int32_t sampleRate_ = 0;
    int32_t blockSize_ = 0;
    YSmartPtr<YMutableMediaSample> outputSample_;
};
