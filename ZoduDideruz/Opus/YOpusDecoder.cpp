/*
 * Wraps a libopus decoder so that each packet becomes one 16-bit PCM sample. setInputType must
 * succeed first: it creates the decoder, sizes the PCM buffer and fixes the output type. putSample
 * decodes into that buffer and leaves the result in a single slot, which pullSample hands over and
 * empties. A refused type or packet leaves the waiting sample where it was.
 */
#include "ZoduDideruz/Opus/YOpusDecoder.h"

#include "ZoduDideruz/Media/YMediaSample.h"
#include "ZoduDideruz/Media/YMediaType.h"

#include "RizuDuvadudova/YArray.h"
#include "RizuDuvadudova/YClassFactory.h"
#include "RizuDuvadudova/YLog.h"
#include "RizuDuvadudova/YStringShortcuts.h"

#include <opus/opus.h>

namespace {

constexpr const char* kYOpusDecoderTag = "YOpusDecoder";

YObject* createYOpusDecoder()
{
    return new YOpusDecoder();
}

} // namespace

const YClassName YOpusDecoder::kClassName = "YOpusDecoder";

YOpusDecoder::~YOpusDecoder()
{
    if (decoder_) opus_decoder_destroy(decoder_);
}

void* YOpusDecoder::cast(YClassName name) const
{
    if (name == kClassName) return self();
    return YAudioDecoder::cast(name);
}

void YOpusDecoder::registerClass()
{
    YClassFactory::sharedFactory()->registerImplementation(kClassName, YAudioDecoder::kClassName, createYOpusDecoder, 1);
}

bool YOpusDecoder::acceptsFormat(int64_t sampleRate, int64_t channels)
{
    const bool rate = sampleRate == 8000 || sampleRate == 12000 || sampleRate == 16000 || sampleRate == 24000 ||
                      sampleRate == 48000;
    return rate && (channels == 1 || channels == 2);
}

YResult YOpusDecoder::flush()
{
    // Nothing is discarded here; a decoded sample still waits after this call.
    return kYResultNotImplemented;
}

YSmartPtr<YString> YOpusDecoder::name() const
{
    return YStr("opus");
}

YResult YOpusDecoder::setInputType(YMediaType* type)
{
    if (!type || type->format() != kYMediaFormatOpus || !type->hasAttribute(kYMediaAttributeSampleRate) ||
        !type->hasAttribute(kYMediaAttributeChannels))
        return kYResultFail;
    const int64_t rate = type->longAttribute(kYMediaAttributeSampleRate);
    const int64_t channels = type->longAttribute(kYMediaAttributeChannels);
    if (!acceptsFormat(rate, channels)) return kYResultFail;
    int error = OPUS_OK;
    // The new decoder is created before the old one is destroyed, so a failure leaves the previous
    // setup working.
    OpusDecoder* decoder = opus_decoder_create(opus_int32(rate), int(channels), &error);
    if (!decoder || error != OPUS_OK) {
        YLog(kYOpusDecoderTag, this, kYLogLevelDebug, "opus_decoder_create failed %d", error);
        return kYResultFail;
    }
    if (decoder_) opus_decoder_destroy(decoder_);
    decoder_ = decoder;
    sampleRate_ = int32_t(rate);
    channels_ = int32_t(channels);
    // One second of interleaved values, 48000 * 2 = 96000 for stereo at 48 kHz. An Opus packet
    // holds at most 120 ms, so its output fits.
    pcm_.assign(size_t(rate * channels), 0);
    outputType_ = YMediaType::pcmType(channels_, sampleRate_, 16);
    return kYResultOK;
}

YResult YOpusDecoder::putSample(YMediaSample* sample)
{
    // An empty packet would make libopus conceal a whole second of loss.
    if (!decoder_ || !sample || sample->length() == 0) return kYResultFail;
    // libopus counts the room per channel, not in values: 96000 / 2 = 48000.
    const int frameSize = int(pcm_.size() / size_t(channels_));
    const int decoded = opus_decode(decoder_, sample->bytes(), opus_int32(sample->length()), pcm_.data(), frameSize, 0);
    if (decoded < 1) {
        YLog(kYOpusDecoderTag, this, kYLogLevelDebug, "opus decode failed");
        return kYResultFail;
    }
    // The decoded count is per channel too, so a 20 ms stereo packet at 48 kHz gives 960 * 2 * 2 =
    // 3840 bytes.
    pending_ = YMediaSample::sampleWithBytes(outputType_.get(), pcm_.data(), uint64_t(decoded) * uint64_t(channels_) * 2,
                                             kYMediaSampleTimeValid, nullptr, sample->time());
    return kYResultOK;
}

YSmartPtr<YMediaSample> YOpusDecoder::pullSample()
{
    return std::move(pending_);
}

YSmartPtr<YArray> YOpusDecoder::outputTypes()
{
    // Before an input type is set the rate and channels are unknown, so only a bare PCM type can
    // be offered.
    if (!outputType_) return YArray::arrayWithObject(YMediaType::audioType(kYMediaFormatPCM).get());
    return YArray::arrayWithObject(outputType_.get());
}

YSmartPtr<YMediaType> YOpusDecoder::outputType()
{
    return outputType_;
}

YResult YOpusDecoder::setOutputType(YMediaType*)
{
    return kYResultNotImplemented;
}
