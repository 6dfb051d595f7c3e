#pragma once
// Adapts interleaved signed little-endian PCM to what an audio output takes: more than two
// channels become the first two, the rate changes between 44100, 48000 and 96000 Hz, and the
// depth between 16 and 32 bits. A continuous stream of timed samples is resampled without seams:
// the converter keeps the input the next outputs need and continues the output times.
//
// Use: setInputType, then outputTypes and setOutputType, then convert for each sample. One
// thread drives a converter.

#include "ZoduDideruz/Media/YPCMResampler.h"

#include "RizuDuvadudova/YObject.h"
#include "RizuDuvadudova/YResult.h"

#include <cstdint>

class YArray;
class YMediaSample;
class YMediaSampleBufferPool;
class YMediaSampleBufferPooled;
class YMediaType;

class YPCMConverter : public YObject {
    Y_DECLARE_CLASS_NAME()
public:
    YPCMConverter();
    ~YPCMConverter() override;
    void* cast(YClassName name) const override;

    // PCM (1000) with channels, rate and depth, 16 or 32 bits and at least 2 channels: 0; else -1.
    YResult setInputType(YMediaType* type);
    // The two-channel types it can make, in order of preference; null before an input type.
    YSmartPtr<YArray> outputTypes() const;
    // 0 when the type is one of outputTypes, else -1 (nothing changes).
    YResult setOutputType(YMediaType* type);
    // A new sample of the output type; null before an output type is set.
    YSmartPtr<YMediaSample> convert(YMediaSample* sample);

    // Taps of the low-pass in use (0 when none).
    int64_t tapCount() const { return resampler_.tapCount(); }

private:
    void chooseFilter();
    YSmartPtr<YMediaSampleBufferPooled> downmix(const uint8_t* bytes, uint64_t length);
    YSmartPtr<YMediaSampleBufferPooled> resample(const uint8_t* bytes, uint64_t length, YMediaSample* sample,
                                                 double& time);
    YSmartPtr<YMediaSampleBufferPooled> changeDepth(const uint8_t* bytes, uint64_t length);

    YSmartPtr<YMediaSampleBufferPool> pool_;
    YSmartPtr<YMediaType> inputType_;
    YSmartPtr<YMediaType> outputType_;
    int64_t inputRate_ = 0;
    int64_t inputChannels_ = 0;
    int64_t inputDepth_ = 0;
    int32_t outputDepth_ = 0;
    int64_t outputRate_ = 0;
    int64_t up_ = 1;
    int64_t down_ = 1;
    bool downmix_ = false;
    bool resample_ = false;
    int32_t filterType_ = 0;
    YPCMResampler resampler_;
    double nextOutputTime_ = -1.0;
    double expectedInputTime_ = -1.0;
};
