/*
 * Turns coded audio packets into interleaved 16-bit samples through one libavcodec context.
 * setInputType picks the codec and fixes the PCM output type; putSample then sends a packet,
 * drains the frames that are ready into a pooled buffer and wraps that buffer as the waiting
 * sample, which pullSample hands over. Until setInputType has opened a codec, putSample fails. The
 * packet and the frame belong to codec_ and are reused from call to call, so their references are
 * dropped after use.
 */
#include "ZoduDideruz/AVCodecAudio/YAVCodecAudioDecoder.h"

#include "ZoduDideruz/Media/YMediaSample.h"
#include "ZoduDideruz/Media/YMediaSampleBufferPool.h"
#include "ZoduDideruz/Media/YMediaSampleBufferPooled.h"
#include "ZoduDideruz/Media/YMediaType.h"

#include "RizuDuvadudova/YArray.h"
#include "RizuDuvadudova/YClassFactory.h"
#include "RizuDuvadudova/YLog.h"
#include "RizuDuvadudova/YStringShortcuts.h"

#include <algorithm>
#include <cmath>

extern "C" {
#include <libavcodec/avcodec.h>
}

namespace {

constexpr const char* kYAVCodecAudioDecoderTag = "YAVCodecAudioDecoder";

YObject* createYAVCodecAudioDecoder()
{
    return new YAVCodecAudioDecoder();
}

// Planar formats keep one array per channel, reached through extended_data; packed ones interleave
// the channels in data[0], so channel 1 of stereo sample 3 lies at 3 * 2 + 1 = 7. A format not
// listed here gives silence.
int16_t avDecoderSample(const AVFrame* frame, int channel, int index)
{
    const int channels = frame->ch_layout.nb_channels;
    double value = 0.0;
    switch (frame->format) {
    case AV_SAMPLE_FMT_FLTP: value = reinterpret_cast<const float*>(frame->extended_data[channel])[index]; break;
    case AV_SAMPLE_FMT_FLT: value = reinterpret_cast<const float*>(frame->data[0])[index * channels + channel]; break;
    case AV_SAMPLE_FMT_S16P: return reinterpret_cast<const int16_t*>(frame->extended_data[channel])[index];
    case AV_SAMPLE_FMT_S16: return reinterpret_cast<const int16_t*>(frame->data[0])[index * channels + channel];
    case AV_SAMPLE_FMT_S32P: return int16_t(reinterpret_cast<const int32_t*>(frame->extended_data[channel])[index] >> 16);
    default: return 0;
    }
    // 0.5 gives 16384; 1.0 would give 32768, which int16_t cannot hold, so it is clamped to 32767.
    return int16_t(std::clamp(std::lround(value * 32768.0), -32768L, 32767L));
}

} // namespace

const YClassName YAVCodecAudioDecoder::kClassName = "YAVCodecAudioDecoder";

YAVCodecAudioDecoder::YAVCodecAudioDecoder() : pool_(YMake<YMediaSampleBufferPool>()) {}

YAVCodecAudioDecoder::~YAVCodecAudioDecoder() = default;

void* YAVCodecAudioDecoder::cast(YClassName name) const
{
    if (name == kClassName) return self();
    return YAudioDecoder::cast(name);
}

void YAVCodecAudioDecoder::registerClass()
{
    YClassFactory::sharedFactory()->registerImplementation(kClassName, YAudioDecoder::kClassName,
                                                           createYAVCodecAudioDecoder, 1);
}

YSmartPtr<YString> YAVCodecAudioDecoder::name() const
{
    return codec_.name().empty() ? nullptr : YStr(codec_.name().c_str());
}

YResult YAVCodecAudioDecoder::setInputType(YMediaType* type)
{
    if (!type || !type->hasAttribute(kYMediaAttributeChannels) || !type->hasAttribute(kYMediaAttributeSampleRate))
        return kYResultFail;
    const int32_t channels = type->intAttribute(kYMediaAttributeChannels);
    const int32_t rate = type->intAttribute(kYMediaAttributeSampleRate);
    if (channels < 1 || channels > 8 || rate < 1 || rate > 384000) return kYResultFail;
    std::vector<std::string> candidates;
    if (type->format() == kYMediaFormatMP4A) candidates = {"aac"};
    else if (type->format() == kYMediaFormatMP3) candidates = {"mp3float"};
    else return kYResultFail;
    channels_ = channels;
    sampleRate_ = rate;
    outputType_ = YMediaType::pcmType(channels, rate, 16);
    // A sample still waiting was laid out for the former type, so frames of the new one must not
    // be appended to it.
    pending_ = nullptr;
    return codec_.open(candidates, false, rate, channels, kYAVCodecAudioDecoderTag, this) ? kYResultOK : kYResultFail;
}

void YAVCodecAudioDecoder::appendFrame(YMediaSampleBuffer* target)
{
    const AVFrame* frame = codec_.frame();
    const int frameChannels = frame->ch_layout.nb_channels;
    if (frameChannels < 1 || frame->nb_samples < 1) return;
    const uint64_t start = target->length();
    // The size follows channels_, the count promised in the output type, not the frame's own: 1024
    // stereo samples add 1024 * 2 * 2 = 4096 bytes.
    if (target->appendZeros(uint64_t(frame->nb_samples) * uint64_t(channels_) * 2) != kYResultOK) return;
    auto* to = reinterpret_cast<int16_t*>(target->mutableBytes() + start);
    // A stream with other channels than its type: the last channel it has fills the rest.
    for (int i = 0; i < frame->nb_samples; ++i)
        for (int channel = 0; channel < channels_; ++channel)
            *to++ = avDecoderSample(frame, std::min(channel, frameChannels - 1), i);
}

void YAVCodecAudioDecoder::receiveFrames(YSmartPtr<YMediaSampleBuffer>& target)
{
    for (;;) {
        const int status = avcodec_receive_frame(codec_.context(), codec_.frame());
        // EAGAIN only means that the codec wants another packet first, so neither status is
        // logged.
        if (status == AVERROR(EAGAIN) || status == AVERROR_EOF) return;
        if (status < 0) {
            YAVCodecAudioContext::logError(kYAVCodecAudioDecoderTag, this, "err2", status);
            return;
        }
        // A buffer is taken only once a frame has arrived. If nothing was waiting and the packet
        // gave no frame, target stays null and putSample makes no sample.
        if (!target) target = pool_->takeBuffer();
        if (target) appendFrame(target.get());
        av_frame_unref(codec_.frame());
    }
}

YResult YAVCodecAudioDecoder::putSample(YMediaSample* sample)
{
    if (!codec_.isOpen() || !sample) return kYResultFail;
    // Only the codec starts over here; pending_ stays, and later frames still join it.
    if ((sample->flags() & kYMediaSampleDiscontinuity) && !codec_.reopen()) return kYResultFail;
    const double time = sample->time();
    // libavcodec takes a packet without data as the end of the stream and would then refuse
    // further ones, so an empty sample sends nothing.
    if (sample->length()) {
        AVPacket* packet = codec_.packet();
        // av_new_packet adds the padding that libavcodec may read past the end of the data, which
        // the sample's own bytes need not have.
        if (av_new_packet(packet, int(std::min<uint64_t>(sample->length(), INT32_MAX / 2))) == 0) {
            std::copy(sample->bytes(), sample->bytes() + packet->size, packet->data);
            const int status = avcodec_send_packet(codec_.context(), packet);
            if (status < 0) YAVCodecAudioContext::logError(kYAVCodecAudioDecoderTag, this, "err", status);
            av_packet_unref(packet);
        }
    }
    // With a sample waiting, its own buffer is the target, so new frames lengthen that sample and
    // its time stays as it was.
    YSmartPtr<YMediaSampleBuffer> target = pending_ ? YSmartPtr<YMediaSampleBuffer>(pending_->buffer()) : nullptr;
    receiveFrames(target);
    if (target && !pending_)
        pending_ = YMediaSample::sampleWithBuffer(outputType_.get(), target.get(), kYMediaSampleTimeValid, nullptr, time);
    return kYResultOK;
}

YSmartPtr<YMediaSample> YAVCodecAudioDecoder::pullSample()
{
    // The move leaves pending_ null, so a second pull gives null and the next decoded frame starts
    // a new buffer.
    return std::move(pending_);
}

YSmartPtr<YArray> YAVCodecAudioDecoder::outputTypes()
{
    return outputType_ ? YArray::arrayWithObject(outputType_.get()) : YArray::array();
}

YSmartPtr<YMediaType> YAVCodecAudioDecoder::outputType()
{
    return outputType_;
}

YResult YAVCodecAudioDecoder::setOutputType(YMediaType*)
{
    return kYResultFail;
}
