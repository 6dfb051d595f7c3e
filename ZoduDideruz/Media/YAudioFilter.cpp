/*
 * Negotiates a PCM format for a filter and prepares the sample its output goes into. setInputType
 * checks the type, lets configure choose the output's channels and block size, then builds the
 * output type and a sample of that size.
 */
#include "ZoduDideruz/Media/YAudioFilter.h"

#include "ZoduDideruz/Media/YMutableMediaSample.h"
#include "ZoduDideruz/Media/YMutableMediaType.h"

#include "RizuDuvadudova/YResult.h"

const YClassName YAudioFilter::kClassName = "YAudioFilter";

YAudioFilter::YAudioFilter() = default;
YAudioFilter::~YAudioFilter() = default;

void* YAudioFilter::cast(YClassName name) const
{
    if (name == kClassName) return self();
    return YObject::cast(name);
}

// The base passes the format through unchanged; an override may answer other output values or
// refuse with false.
bool YAudioFilter::configure(int32_t channels, int32_t sampleRate, int32_t blockSize, int32_t* outChannels,
                             int32_t* outBlockSize)
{
    channels_ = channels;
    sampleRate_ = sampleRate;
    blockSize_ = blockSize;
    *outChannels = channels;
    *outBlockSize = blockSize;
    return true;
}

YSmartPtr<YMediaType> YAudioFilter::setInputType(YMediaType* type)
{
    if (!type || type->kind() != kYMediaKindAudio || type->format() != kYMediaFormatPCM) return nullptr;
    for (int64_t key : {kYMediaAttributeChannels, kYMediaAttributeSampleRate, kYMediaAttributeSize})
        if (!type->hasAttribute(key)) return nullptr;
    const int32_t sampleRate = type->intAttribute(kYMediaAttributeSampleRate);
    int32_t outChannels = 0, outBlockSize = 0;
    // A negative size must be refused here, because the cast to uint64_t below would turn -1 into
    // an enormous length.
    if (!configure(type->intAttribute(kYMediaAttributeChannels), sampleRate,
                   type->intAttribute(kYMediaAttributeSize), &outChannels, &outBlockSize) ||
        outBlockSize < 0)
        return nullptr;
    YSmartPtr<YMutableMediaType> output = YMutableMediaType::audioType(kYMediaFormatPCM);
    output->setIntAttribute(kYMediaAttributeSampleRate, sampleRate);
    output->setIntAttribute(kYMediaAttributeChannels, outChannels);
    output->setIntAttribute(kYMediaAttributeSize, outBlockSize);
    YSmartPtr<YMutableMediaSample> sample = YMutableMediaSample::sampleWithType(output.get(), nullptr, 0, -1.0);
    if (sample->setLength(uint64_t(outBlockSize)) != kYResultOK) return nullptr;
    // Stored only once the allocation has succeeded, so a refused type leaves the earlier sample
    // in place.
    outputSample_ = sample;
    return output;
}

// Repeated calls share one sample until setInputType succeeds again.
YSmartPtr<YMutableMediaSample> YAudioFilter::outputSample() const { return outputSample_; }
