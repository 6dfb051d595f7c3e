/*
 * Work is split between the caller's thread and the connection's. setMediaType checks the format,
 * opens a corked record stream and waits until it is ready; setState then lets the sound flow or
 * holds it. On the connection's thread dataArrived empties the stream into take, which fills
 * block_ and has deliver send each full block to the handlers. The caller's side changes the
 * stream and its settings under the connection's lock, and closeStream expects that lock to be
 * held.
 */
#include "ZoduDideruz/PulseAudio/Platform/Linux/YPulseAudioIn.h"

#include "ZoduDideruz/Media/YAudioDevice.h"
#include "ZoduDideruz/Media/YMediaSample.h"
#include "ZoduDideruz/Media/YMediaType.h"

#include "RizuDuvadudova/YArray.h"
#include "RizuDuvadudova/YClassFactory.h"
#include "RizuDuvadudova/YLog.h"
#include "RizuDuvadudova/YMutableArray.h"
#include "RizuDuvadudova/YString.h"

#include <pulse/pulseaudio.h>

#include <algorithm>

namespace {

constexpr const char* kYPulseAudioInTag = "YPulseAudioIn";

YObject* createYPulseAudioIn()
{
    return new YPulseAudioIn();
}

} // namespace

const YClassName YPulseAudioIn::kClassName = "YPulseAudioIn";

YPulseAudioIn::YPulseAudioIn() = default;

YPulseAudioIn::~YPulseAudioIn()
{
    connection_.lock();
    // The stream belongs to the connection's context and its callbacks hold this object's address,
    // so it is closed before the connection.
    closeStream();
    connection_.unlock();
    connection_.disconnect();
}

void* YPulseAudioIn::cast(YClassName name) const
{
    if (name == kClassName) return self();
    return YAudioIn::cast(name);
}

void YPulseAudioIn::registerClass()
{
    YClassFactory::sharedFactory()->registerImplementation(kClassName, YAudioIn::kClassName, createYPulseAudioIn, 1);
}

YResult YPulseAudioIn::setDevice(YAudioDevice* device)
{
    connection_.lock();
    // An open stream is what fixes the device. After a failed setMediaType there is none, and the
    // device may be changed again.
    const bool open = stream_ != nullptr;
    if (!open) device_ = device;
    connection_.unlock();
    if (!open) return kYResultOK;
    YLog(kYPulseAudioInTag, this, kYLogLevelDebug, "you must set device just after constructor.");
    return kYResultFail;
}

YSmartPtr<YArray> YPulseAudioIn::supportedTypes() const
{
    connection_.lock();
    // The reference is taken under the lock, and the device is then asked for its types without
    // it.
    YSmartPtr<YAudioDevice> device = device_;
    connection_.unlock();
    if (device) return device->inputTypes();
    YSmartPtr<YMutableArray> types = YMutableArray::array();
    for (int32_t rate : {44100, 48000, 22050})
        for (int32_t channels : {1, 2}) types->addObject(YMediaType::pcmType(channels, rate, 16).get());
    return types;
}

void YPulseAudioIn::closeStream()
{
    if (!stream_) return;
    // The callbacks go first, so that disconnecting doesn't call back into this object. A partly
    // filled block is thrown away at the end.
    pa_stream_set_state_callback(stream_, nullptr, nullptr);
    pa_stream_set_read_callback(stream_, nullptr, nullptr);
    pa_stream_disconnect(stream_);
    pa_stream_unref(stream_);
    stream_ = nullptr;
    block_.clear();
}

void YPulseAudioIn::streamStateChanged(pa_stream* stream, void* user)
{
    auto* self = static_cast<YPulseAudioIn*>(user);
    self->streamState_ = int(pa_stream_get_state(stream));
    // Nothing is left to store, as streamState_ is atomic; the empty update is there for the wait
    // in setMediaType, which watches that value.
    self->connection_.update([] {});
}

void YPulseAudioIn::deliver()
{
    // A copy for the handlers; the block is filled again at once.
    YSmartPtr<YMediaSample> sample =
        YMediaSample::sampleWithBytes(mediaType_.get(), block_.data(), block_.size(), kYMediaSampleTimeValid, nullptr,
                                      double(framesCaptured_) / double(sampleRate_));
    // Added after the sample is made, so a time marks the block's start. With 3840 bytes at 4 per
    // frame, 960 frames are added, and at 48000 Hz the second block is timed 0.02 s.
    framesCaptured_ += int64_t(block_.size()) / bytesPerFrame_;
    block_.clear();
    sampleCallback.call(this, sample.get());
}

void YPulseAudioIn::take(const uint8_t* bytes, size_t length)
{
    while (length > 0) {
        // With a block of 3840 bytes and 3000 already held, 2000 new bytes split into 840, which
        // complete and deliver the block, and 1160, which begin the next.
        const size_t count = std::min(length, size_t(bufferSize_) - block_.size());
        if (bytes) block_.insert(block_.end(), bytes, bytes + count);
        else block_.insert(block_.end(), count, 0); // a hole in the stream: silence
        if (bytes) bytes += count;
        length -= count;
        if (block_.size() == size_t(bufferSize_)) deliver();
    }
}

void YPulseAudioIn::dataArrived(pa_stream* stream, size_t, void* user)
{
    auto* self = static_cast<YPulseAudioIn*>(user);
    const void* data = nullptr;
    size_t length = 0;
    // A hole has a length but null data, and is dropped like sound. Length 0 means an empty
    // buffer, which must not be dropped. Sound arriving outside the start state is read and
    // discarded, so it can't turn up after a later start.
    while (pa_stream_readable_size(stream) > 0 && pa_stream_peek(stream, &data, &length) == 0 && length > 0) {
        if (self->state_ == kStateStart) self->take(static_cast<const uint8_t*>(data), length);
        pa_stream_drop(stream);
    }
}

YResult YPulseAudioIn::setMediaType(YMediaType* type)
{
    connection_.lock();
    if (mediaType_ && type && mediaType_->isEqual(type)) {
        connection_.unlock();
        return kYResultOK;
    }
    // From here the old stream is gone, even if the new type is then refused; a null type
    // therefore closes the capture and returns -1.
    closeStream();
    mediaType_ = nullptr;
    const int32_t depth = type && type->hasAttribute(kYMediaAttributeDepthBits) ? type->intAttribute(kYMediaAttributeDepthBits) : 16;
    pa_sample_spec spec;
    // A depth such as 24 also lands on S16LE here, but the check below refuses it.
    spec.format = depth == 32 ? PA_SAMPLE_S32LE : PA_SAMPLE_S16LE;
    spec.rate = type ? uint32_t(type->intAttribute(kYMediaAttributeSampleRate)) : 0;
    // Clamped before narrowing: 258 channels would otherwise wrap to 2. The 255 it becomes is
    // refused by pa_sample_spec_valid.
    spec.channels = type ? uint8_t(std::clamp(type->intAttribute(kYMediaAttributeChannels), 0, 255)) : 0;
    if (!type || type->format() != kYMediaFormatPCM || !type->hasAttribute(kYMediaAttributeChannels) ||
        !type->hasAttribute(kYMediaAttributeSampleRate) || (depth != 16 && depth != 32) || !pa_sample_spec_valid(&spec)) {
        connection_.unlock();
        return kYResultFail;
    }
    if (!connection_.connected() || connection_.failed()) {
        connection_.unlock();
        if (!connection_.connect("Halvane capture")) return kYResultFail;
        connection_.lock();
    }
    bytesPerFrame_ = int32_t(pa_frame_size(&spec));
    sampleRate_ = int32_t(spec.rate);
    // 20 ms rounded up to whole frames. Stereo 16-bit at 48000 Hz gives 3840 bytes; mono at 11025
    // Hz gives 441 bytes, raised to 442 so that no 2-byte frame is cut.
    bufferSize_ = (bytesPerFrame_ + int32_t(double(bytesPerFrame_) * (sampleRate_ * 0.02)) - 1) / bytesPerFrame_ * bytesPerFrame_;
    framesCaptured_ = 0;
    stream_ = pa_stream_new(connection_.context(), "Halvane capture", &spec, nullptr);
    streamState_ = PA_STREAM_UNCONNECTED;
    bool started = false;
    if (stream_) {
        pa_stream_set_state_callback(stream_, streamStateChanged, this);
        pa_stream_set_read_callback(stream_, dataArrived, this);
        pa_buffer_attr attributes;
        attributes.maxlength = uint32_t(-1);
        // These three concern playback alone. fragsize asks the server for pieces the size of one
        // block.
        attributes.tlength = attributes.prebuf = attributes.minreq = uint32_t(-1);
        attributes.fragsize = uint32_t(bufferSize_);
        // Held in a variable so that the characters last until the connect call. A null name
        // selects the server's default source.
        const YSmartPtr<YString> uid = device_ ? device_->uid() : nullptr;
        const char* device = uid ? uid->UTF8String() : nullptr;
        started = pa_stream_connect_record(stream_, device, &attributes,
                                           pa_stream_flags_t(PA_STREAM_START_CORKED | PA_STREAM_ADJUST_LATENCY)) == 0;
    }
    connection_.unlock();
    // Failure and termination end the wait too, or an unknown source would never let it return;
    // the last comparison tells them from success.
    const bool ready = started && connection_.wait([this] {
        return streamState_ == PA_STREAM_READY || streamState_ == PA_STREAM_FAILED || streamState_ == PA_STREAM_TERMINATED;
    }) && streamState_ == PA_STREAM_READY;
    connection_.lock();
    // Set only for a ready stream, so asking for the same type again after a failure makes a new
    // attempt.
    if (ready) mediaType_ = type;
    else {
        YLog(kYPulseAudioInTag, this, kYLogLevelDebug, "setting deviceUID property failed: %d.",
             connection_.context() ? pa_context_errno(connection_.context()) : -1);
        closeStream();
    }
    connection_.unlock();
    return ready ? kYResultOK : kYResultFail;
}

YResult YPulseAudioIn::setState(int32_t state)
{
    connection_.lock();
    // Kept even without a stream, though one opened later stays corked until the next call.
    // Neither the partial block nor the frame count is reset, so times run on across a pause.
    state_ = state;
    YResult result = kYResultOK;
    if (!stream_) result = kYResultFail;
    else if (state == kStateStart || state == kStateStop || state == kStatePause) {
        if (state == kStateStop) YLog(kYPulseAudioInTag, this, kYLogLevelDebug, "stopping audioin queue");
        pa_operation* operation = pa_stream_cork(stream_, state == kStateStart ? 0 : 1, nullptr, nullptr);
        // The operation isn't awaited: 0 means the request was sent, not that the server has
        // carried it out.
        if (operation) pa_operation_unref(operation);
        else {
            YLog(kYPulseAudioInTag, this, kYLogLevelDebug, "pa_stream_cork error: %d.", pa_context_errno(connection_.context()));
            result = kYResultFail;
        }
    }
    connection_.unlock();
    return result;
}
