#include "ZoduDideruz/Opus/YOpusEncoder.h"

#include "ZoduDideruz/Opus/YOpusDecoder.h"

#include "ZoduDideruz/Media/YMediaSample.h"
#include "ZoduDideruz/Media/YMediaType.h"
#include "ZoduDideruz/Media/YMutableMediaType.h"

#include "RizuDuvadudova/YArray.h"
#include "RizuDuvadudova/YClassFactory.h"
#include "RizuDuvadudova/YLog.h"
#include "RizuDuvadudova/YMutableArray.h"

#include <opus/opus.h>

namespace {

constexpr const char* kYOpusEncoderTag = "YOpusEncoder";

YObject* createYOpusEncoder()
{
    return new YOpusEncoder();
}

} // namespace

const YClassName YOpusEncoder::kClassName = "YOpusEncoder";

YOpusEncoder::YOpusEncoder() : packets_(YMutableArray::array()) {}

YOpusEncoder::~YOpusEncoder()
{
    if (encoder_) opus_encoder_destroy(encoder_);
}

void* YOpusEncoder::cast(YClassName name) const
{
    if (name == kClassName) return self();
    return YAudioEncoder::cast(name);
}

void YOpusEncoder::registerClass()
{
    YClassFactory::sharedFactory()->registerImplementation(kClassName, YAudioEncoder::kClassName, createYOpusEncoder, 1);
}

YResult YOpusEncoder::flush()
{
    return kYResultNotImplemented;
}

YResult YOpusEncoder::setInputType(YMediaType* type)
{
    if (!type || type->format() != kYMediaFormatPCM || !type->hasAttribute(kYMediaAttributeSampleRate) ||
        !type->hasAttribute(kYMediaAttributeChannels) || !type->hasAttribute(kYMediaAttributeDepthBits))
        return kYResultFail;
    const int64_t rate = type->longAttribute(kYMediaAttributeSampleRate);
    const int64_t channels = type->longAttribute(kYMediaAttributeChannels);
    if (!YOpusDecoder::acceptsFormat(rate, channels) || type->longAttribute(kYMediaAttributeDepthBits) != 16)
        return kYResultFail;
    int error = OPUS_OK;
    OpusEncoder* encoder = opus_encoder_create(opus_int32(rate), int(channels), application_, &error);
    if (!encoder || error != OPUS_OK) {
        YLog(kYOpusEncoderTag, this, kYLogLevelDebug, "opus_encoder_create failed %d", error);
        return kYResultFail;
    }
    if (encoder_) opus_encoder_destroy(encoder_);
    encoder_ = encoder;
    sampleRate_ = int32_t(rate);
    channels_ = int32_t(channels);
    frameBytes_ = sampleRate_ * channels_ / 25;
    frameSize_ = sampleRate_ / 50;
    packet_.resize(size_t(frameBytes_));
    input_.clear();
    YSmartPtr<YMutableMediaType> output = YMutableMediaType::audioType(kYMediaFormatOpus);
    output->setIntAttribute(kYMediaAttributeChannels, channels_);
    output->setIntAttribute(kYMediaAttributeSampleRate, sampleRate_);
    outputType_ = output;
    return kYResultOK;
}

YResult YOpusEncoder::encodeFrames(double& time, size_t& consumed)
{
    const double frameSeconds = double(frameBytes_) / (double(sampleRate_) * channels_ * 2);
    while (input_.size() - consumed >= size_t(frameBytes_)) {
        const auto* pcm = reinterpret_cast<const opus_int16*>(input_.data() + consumed);
        const int32_t length = encodeFrame(pcm, packet_.data(), frameBytes_);
        if (length < 0) {
            YLog(kYOpusEncoderTag, this, kYLogLevelDebug, "opus enc fail %d", int(length));
            return kYResultFail;
        }
        packets_->addObject(YMediaSample::sampleWithBytes(outputType_.get(), packet_.data(), uint64_t(length),
                                                          kYMediaSampleTimeValid, nullptr, time)
                                .get());
        consumed += size_t(frameBytes_);
        if (time >= 0.0) time += frameSeconds;
    }
    return kYResultOK;
}

int32_t YOpusEncoder::encodeFrame(const int16_t* pcm, uint8_t* packet, int32_t room)
{
    return opus_encode(encoder_, pcm, frameSize_, packet, room);
}

YResult YOpusEncoder::putSample(YMediaSample* sample)
{
    if (!outputType_ || !sample) return kYResultFail;
    double time = -1.0;
    if (sample->flags() & kYMediaSampleTimedMask)
        time = sample->time() - double(input_.size()) / (double(sampleRate_) * channels_ * 2);
    if (sample->length()) input_.insert(input_.end(), sample->bytes(), sample->bytes() + sample->length());
    size_t consumed = 0;
    const YResult result = encodeFrames(time, consumed);
    // The bytes of packets made leave the input even after a failure, so none is encoded twice.
    input_.erase(input_.begin(), input_.begin() + std::ptrdiff_t(consumed));
    return result;
}

YSmartPtr<YMediaSample> YOpusEncoder::pullSample()
{
    if (packets_->count() == 0) return nullptr;
    YSmartPtr<YMediaSample> first = packets_->objectAtIndexAs<YMediaSample>(0);
    packets_->removeFirstObject();
    return first;
}

YSmartPtr<YArray> YOpusEncoder::outputTypes()
{
    if (!outputType_) return YArray::arrayWithObject(YMediaType::audioType(kYMediaFormatOpus).get());
    return YArray::arrayWithObject(outputType_.get());
}

YSmartPtr<YMediaType> YOpusEncoder::outputType()
{
    return outputType_;
}

YResult YOpusEncoder::setOutputType(YMediaType* type)
{
    return type && type->format() == kYMediaFormatOpus ? kYResultOK : kYResultFail;
}

YResult YOpusEncoder::setApplication(int32_t mode)
{
    if (!encoder_) application_ = mode;
    return kYResultFail;
}

YResult YOpusEncoder::setComplexity(int32_t value)
{
    if (!encoder_) return kYResultFail;
    return opus_encoder_ctl(encoder_, OPUS_SET_COMPLEXITY(value)) == OPUS_OK ? kYResultOK : kYResultFail;
}

YResult YOpusEncoder::setBitrate(int32_t bitsPerSecond)
{
    if (!encoder_) return kYResultFail;
    return opus_encoder_ctl(encoder_, OPUS_SET_BITRATE(bitsPerSecond)) == OPUS_OK ? kYResultOK : kYResultFail;
}
