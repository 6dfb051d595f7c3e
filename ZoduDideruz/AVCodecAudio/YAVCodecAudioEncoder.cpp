/*
 * Gathers interleaved 16-bit samples and encodes them as soon as a whole codec frame is there.
 * putSample appends to input_, sendFrame moves one frame from its front into the codec, and
 * receivePackets at once drains finished packets into packets_, where pullSample takes the oldest.
 * framesSent_ supplies the pts of each frame, and startTime_ plus pts divided by the rate gives a
 * packet its time. setInputType must succeed before putSample takes anything.
 */
#include "ZoduDideruz/AVCodecAudio/YAVCodecAudioEncoder.h"

#include "ZoduDideruz/Media/YMediaSample.h"
#include "ZoduDideruz/Media/YMediaType.h"
#include "ZoduDideruz/Media/YMutableMediaType.h"

#include "RizuDuvadudova/YArray.h"
#include "RizuDuvadudova/YClassFactory.h"
#include "RizuDuvadudova/YLog.h"
#include "RizuDuvadudova/YMutableArray.h"
#include "RizuDuvadudova/YStringShortcuts.h"

#include <cstring>

extern "C" {
#include <libavcodec/avcodec.h>
}

namespace {

constexpr const char* kYAVCodecAudioEncoderTag = "YAVCodecAudioEncoder";

YObject* createYAVCodecAudioEncoder()
{
    return new YAVCodecAudioEncoder();
}

} // namespace

const YClassName YAVCodecAudioEncoder::kClassName = "YAVCodecAudioEncoder";

YAVCodecAudioEncoder::YAVCodecAudioEncoder() : packets_(YMutableArray::array()) {}

YAVCodecAudioEncoder::~YAVCodecAudioEncoder() = default;

void* YAVCodecAudioEncoder::cast(YClassName name) const
{
    if (name == kClassName) return self();
    return YAudioEncoder::cast(name);
}

void YAVCodecAudioEncoder::registerClass()
{
    YClassFactory::sharedFactory()->registerImplementation(kClassName, YAudioEncoder::kClassName,
                                                           createYAVCodecAudioEncoder, 1);
}

YSmartPtr<YString> YAVCodecAudioEncoder::name() const
{
    return codec_.name().empty() ? nullptr : YStr(codec_.name().c_str());
}

YResult YAVCodecAudioEncoder::setInputType(YMediaType* type)
{
    if (!type || type->format() != kYMediaFormatPCM || !type->hasAttribute(kYMediaAttributeChannels) ||
        !type->hasAttribute(kYMediaAttributeSampleRate) || !type->hasAttribute(kYMediaAttributeDepthBits))
        return kYResultFail;
    const int64_t channels = type->longAttribute(kYMediaAttributeChannels);
    const int64_t rate = type->longAttribute(kYMediaAttributeSampleRate);
    if (type->longAttribute(kYMediaAttributeDepthBits) != 16 || channels < 1 || channels > 8 || rate < 1 || rate > 384000)
        return kYResultFail;
    if (!codec_.open({"aac"}, true, int32_t(rate), int32_t(channels), kYAVCodecAudioEncoderTag, this)) return kYResultFail;
    YLog(kYAVCodecAudioEncoderTag, this, kYLogLevelDebug, "audio codec initialized");
    channels_ = channels;
    sampleRate_ = rate;
    auto output = YMutableMediaType::audioType(kYMediaFormatMP4A);
    output->setIntAttribute(kYMediaAttributeChannels, int32_t(channels));
    output->setIntAttribute(kYMediaAttributeSampleRate, int32_t(rate));
    outputType_ = output;
    restart();
    return kYResultOK;
}

// Empties the input and starts the clock over; a negative startTime_ means that no time is known
// yet. packets_ is left alone, so packets already encoded can still be pulled.
void YAVCodecAudioEncoder::restart()
{
    input_.clear();
    framesSent_ = 0;
    startTime_ = -1.0;
}

YResult YAVCodecAudioEncoder::receivePackets()
{
    AVPacket* packet = codec_.packet();
    for (;;) {
        const int status = avcodec_receive_packet(codec_.context(), packet);
        // An encoder may hold frames back, so a frame sent need not give a packet yet; that is no
        // failure.
        if (status == AVERROR(EAGAIN) || status == AVERROR_EOF) return kYResultOK;
        if (status < 0) {
            YAVCodecAudioContext::logError(kYAVCodecAudioEncoderTag, this, "err2", status);
            return kYResultFail;
        }
        // The pts can be negative for the padding an encoder puts ahead of the first sample, and
        // the clamp keeps such a packet from being timed before the input. With a start of 2.0 at
        // 48000 Hz, pts -1024 and 0 both give 2.0, and 1024 gives about 2.0213.
        const double time = startTime_ >= 0.0 && packet->pts != AV_NOPTS_VALUE
                                ? startTime_ + double(std::max<int64_t>(packet->pts, 0)) / double(sampleRate_)
                                : -1.0;
        packets_->addObject(YMediaSample::sampleWithBytes(outputType_.get(), packet->data, uint64_t(packet->size),
                                                          time >= 0.0 ? kYMediaSampleTimeValid : 0, nullptr, time)
                                .get());
        av_packet_unref(packet);
    }
}

YResult YAVCodecAudioEncoder::sendFrame()
{
    AVCodecContext* context = codec_.context();
    AVFrame* frame = codec_.frame();
    const int samples = context->frame_size;
    // Unreferencing also resets the frame's fields, so it has to come before they are set.
    // av_frame_get_buffer in turn needs the sample count, format and layout in place to size the
    // new buffer.
    av_frame_unref(frame);
    frame->nb_samples = samples;
    frame->format = context->sample_fmt;
    frame->sample_rate = context->sample_rate;
    if (av_channel_layout_copy(&frame->ch_layout, &context->ch_layout) < 0 || av_frame_get_buffer(frame, 0) < 0)
        return kYResultFail;
    for (int channel = 0; channel < int(channels_); ++channel) {
        auto* to = reinterpret_cast<float*>(frame->extended_data[channel]);
        // The codec takes one float array per channel: in stereo, sample 3 of channel 1 comes from
        // input_[7], and -16384 becomes -0.5.
        for (int i = 0; i < samples; ++i) to[i] = float(input_[size_t(i * channels_ + channel)]) / 32768.0f;
    }
    frame->pts = framesSent_;
    framesSent_ += samples;
    // The samples leave input_ before the send, so a frame that the codec refuses is not tried
    // again.
    input_.erase(input_.begin(), input_.begin() + std::ptrdiff_t(samples * channels_));
    const int status = avcodec_send_frame(context, frame);
    if (status < 0) {
        YAVCodecAudioContext::logError(kYAVCodecAudioEncoderTag, this, "err", status);
        return kYResultFail;
    }
    // Draining after each frame keeps the codec from answering the next one with EAGAIN.
    return receivePackets();
}

YResult YAVCodecAudioEncoder::putSample(YMediaSample* sample)
{
    if (!codec_.isOpen() || !sample) return kYResultFail;
    // Values short of a frame are dropped along with the codec's state, so sound from before the
    // break is not encoded together with what follows.
    if (sample->flags() & kYMediaSampleDiscontinuity) {
        restart();
        if (!codec_.reopen()) return kYResultFail;
    }
    const uint64_t values = sample->length() / 2;
    // The time belongs to this sample's first value, so what came before is subtracted, and this
    // must run before input_ grows. With nothing sent, 960 stereo values waiting and time 2.0 at
    // 48000 Hz, the start is 2.0 - 480 / 48000 = 1.99. Once the start is 0 or more, later times
    // are ignored until restart.
    if (startTime_ < 0.0 && (sample->flags() & kYMediaSampleTimedMask))
        startTime_ = sample->time() - double(framesSent_ + int64_t(input_.size()) / channels_) / double(sampleRate_);
    const size_t start = input_.size();
    input_.resize(start + values);
    if (values) std::memcpy(input_.data() + start, sample->bytes(), values * 2);
    // A stereo frame of 1024 samples takes 2048 values, so 2500 waiting values send one frame and
    // leave 452. A frame_size of 0 must not enter the loop, as its condition would hold forever.
    const size_t frameValues = size_t(codec_.context()->frame_size) * size_t(channels_);
    while (frameValues > 0 && input_.size() >= frameValues)
        if (sendFrame() != kYResultOK) return kYResultFail;
    return kYResultOK;
}

YSmartPtr<YMediaSample> YAVCodecAudioEncoder::pullSample()
{
    if (packets_->count() == 0) return nullptr;
    // The smart pointer keeps the sample alive once the array lets go of it.
    YSmartPtr<YMediaSample> first = packets_->objectAtIndexAs<YMediaSample>(0);
    packets_->removeFirstObject();
    return first;
}

YSmartPtr<YArray> YAVCodecAudioEncoder::outputTypes()
{
    // Names the bare format without channels or rate, and does so even before an input type is
    // set, when outputType() is still null.
    return YArray::arrayWithObject(YMediaType::audioType(kYMediaFormatMP4A).get());
}

YSmartPtr<YMediaType> YAVCodecAudioEncoder::outputType()
{
    return outputType_;
}

YResult YAVCodecAudioEncoder::setOutputType(YMediaType* type)
{
    return type && type->format() == kYMediaFormatMP4A ? kYResultOK : kYResultFail;
}
