/*
 * Plays PCM sound through a PulseAudio stream and paces the writer by what the server has played.
 * putSample copies bytes into numbered buffers that move between freeBuffers_ and
 * enqueuedBuffers_, while a timer on the main loop asks for the read index and returnPlayed takes
 * finished buffers back. setInputType has to succeed before sound can be written, since it
 * connects, sizes the buffers and opens the stream. Apart from streamSettled, the private methods
 * count on the loop's lock being held, and signalChange wakes threads that wait for a buffer or a
 * new stream state.
 */
#include "ZoduDideruz/PulseAudio/Platform/Linux/YPulseAudioOut.h"

#include "ZoduDideruz/Media/YAudioDevice.h"
#include "ZoduDideruz/Media/YMediaSample.h"
#include "ZoduDideruz/Media/YMediaType.h"

#include "RizuDuvadudova/YArray.h"
#include "RizuDuvadudova/YClassFactory.h"
#include "RizuDuvadudova/YLog.h"
#include "RizuDuvadudova/YMutableArray.h"
#include "RizuDuvadudova/YString.h"
#include "RizuDuvadudova/YStringShortcuts.h"
#include "RizuDuvadudova/YTime.h"

#include <pulse/pulseaudio.h>

#include <algorithm>
#include <cstring>

namespace {

constexpr const char* kYPulseAudioOutTag = "YPulseAudioOut";
// How often the server is asked how far it has played.
constexpr pa_usec_t kYPulseAudioOutTick = 10000;
// The sound one buffer holds.
constexpr pa_usec_t kYPulseAudioOutBufferTime = 20000;

YObject* createYPulseAudioOut()
{
    return new YPulseAudioOut();
}

// The sample spec of a playback type; false when it has none.
bool pulseOutSpec(const YMediaType* type, pa_sample_spec& spec)
{
    // A null or incomplete type is turned down here, so setInputType can pass its argument on
    // unchecked.
    if (!type || !type->hasAttribute(kYMediaAttributeChannels) || !type->hasAttribute(kYMediaAttributeSampleRate) ||
        !type->hasAttribute(kYMediaAttributeDepthBits))
        return false;
    const int32_t depth = type->intAttribute(kYMediaAttributeDepthBits);
    // Format and depth have to agree: kYMediaFormatPCM with 8 bits is refused, and so is
    // kYMediaFormatPCM_U8 with 16. Wider samples are taken as little-endian whatever the host's
    // byte order.
    if (type->format() == kYMediaFormatPCM && depth == 16) spec.format = PA_SAMPLE_S16LE;
    else if (type->format() == kYMediaFormatPCM && depth == 32) spec.format = PA_SAMPLE_S32LE;
    else if (type->format() == kYMediaFormatPCM_U8 && depth == 8) spec.format = PA_SAMPLE_U8;
    else return false;
    spec.rate = uint32_t(type->intAttribute(kYMediaAttributeSampleRate));
    spec.channels = uint8_t(type->intAttribute(kYMediaAttributeChannels));
    // The channel count is tested before its cast as well: -255 would become 1 in a uint8_t and
    // pass pa_sample_spec_valid.
    return type->intAttribute(kYMediaAttributeChannels) > 0 && pa_sample_spec_valid(&spec);
}

// Lives on the stack of volume() while the loop's thread fills it in; the volume stays -1 if the
// server reports no such stream.
struct PulseOutVolume {
    YPulseAudioConnection* connection;
    bool done = false;
    float volume = -1.0f;
};

void pulseOutVolumeRead(pa_context*, const pa_sink_input_info* info, int last, void* user)
{
    auto* query = static_cast<PulseOutVolume*>(user);
    query->connection->update([&] {
        // The server calls once with the stream's info and once more with last set. A failed query
        // comes with last set too, so done becomes true either way and the wait ends. The level is
        // the mean of the channels: 32768 of PA_VOLUME_NORM's 65536 reads as 0.5.
        if (info && !last) query->volume = float(pa_cvolume_avg(&info->volume)) / float(PA_VOLUME_NORM);
        if (last) query->done = true;
    });
}

// The stream's buffer for a lead of that many buffers: the lead's worth of sound starts playback,
// and after an underrun the server waits for it again instead of running ahead of the sound
// (startWaitingSound starts less that waited). The server's target holds the lead and more.
pa_buffer_attr leadAttributes(int32_t startBuffers, int32_t bufferSize)
{
    pa_buffer_attr attributes;
    attributes.maxlength = uint32_t(-1);
    // With buffers of 3840 bytes and a lead of 15, the target is 25 * 3840 = 96000 bytes and
    // playback starts at 57600. A lead of 50 gives a target of 60 buffers. The target has to stay
    // above prebuf, or the server would not ask for enough sound to start.
    attributes.tlength = uint32_t(std::max(YPulseAudioOut::kTargetBuffers, startBuffers + 10) * bufferSize);
    attributes.prebuf = uint32_t(startBuffers * bufferSize);
    attributes.minreq = uint32_t(-1);
    attributes.fragsize = uint32_t(-1);
    return attributes;
}

} // namespace

const YClassName YPulseAudioOut::kClassName = "YPulseAudioOut";

YPulseAudioOut::YPulseAudioOut() = default;

YPulseAudioOut::~YPulseAudioOut()
{
    // The timer belongs to the connection's loop, so it is freed under the lock and before
    // disconnect; timerFired cannot run on this object in between.
    connection_.lock();
    closeOutput();
    if (timer_) pa_threaded_mainloop_get_api(connection_.loop())->time_free(timer_);
    timer_ = nullptr;
    connection_.unlock();
    connection_.disconnect();
    YLog(kYPulseAudioOutTag, this, kYLogLevelDebug, "terminated");
}

void* YPulseAudioOut::cast(YClassName name) const
{
    if (name == kClassName) return self();
    return YAudioOut::cast(name);
}

void YPulseAudioOut::registerClass()
{
    YClassFactory::sharedFactory()->registerImplementation(kClassName, YAudioOut::kClassName, createYPulseAudioOut, 1);
}

YResult YPulseAudioOut::setDevice(YAudioDevice* device)
{
    connection_.lock();
    // An open stream is what blocks the change, because openStream reads device_ only while
    // connecting. A setInputType that failed has closed its stream, so a device can be set again
    // after it.
    const bool open = stream_ != nullptr;
    if (!open) device_ = device;
    connection_.unlock();
    if (!open) return kYResultOK;
    YLog(kYPulseAudioOutTag, this, kYLogLevelDebug, "you must set device just after constructor.");
    return kYResultFail;
}

YSmartPtr<YArray> YPulseAudioOut::supportedTypes() const
{
    YSmartPtr<YMutableArray> types = YMutableArray::array();
    // These are the types on offer, not a limit: setInputType goes by pulseOutSpec, which also
    // takes 8-bit and 32-bit sound and other rates.
    for (int32_t rate : {22050, 32000, 44100, 48000})
        for (int32_t channels : {1, 2}) types->addObject(YMediaType::pcmType(channels, rate, 16).get());
    return types;
}

YResult YPulseAudioOut::isReady() const
{
    connection_.lock();
    // mediaType_ marks an output with a format: setInputType sets it just before opening the
    // stream, and closeOutput clears it when that fails.
    const bool ready = mediaType_ != nullptr;
    connection_.unlock();
    return ready ? kYResultOK : kYResultFail;
}

double YPulseAudioOut::bufferedDuration() const
{
    connection_.lock();
    const double byteRate = double(sampleRate_) * bytesPerFrame_;
    // Counts what was written but not yet reported as played. At 48000 Hz, 16-bit stereo, a write
    // index of 11520 and a read index of 8000 give 3520 / 192000, about 0.018 s. The read index
    // moves only with timing updates, so the value falls in steps.
    const double seconds = mediaType_ && byteRate > 0 ? double(writeIndex_ - readIndex_) / byteRate : 0.0;
    connection_.unlock();
    return std::max(0.0, seconds);
}

int32_t YPulseAudioOut::state() const
{
    connection_.lock();
    const int32_t state = state_;
    connection_.unlock();
    return state;
}

void YPulseAudioOut::signalChange()
{
    // The count is stored before either wake-up, because drain's predicate reads this atomic
    // without the loop's lock. The loop signal is for writers blocked in copyInto, the empty
    // update for callers of connection_.wait.
    enqueuedCount_ = int32_t(enqueuedBuffers_.size());
    if (connection_.loop()) pa_threaded_mainloop_signal(connection_.loop(), 0);
    connection_.update([] {});
}

void YPulseAudioOut::cork(bool corked)
{
    if (!stream_) return;
    // The request is sent without waiting for the answer; dropping the operation's reference does
    // not cancel it.
    pa_operation* operation = pa_stream_cork(stream_, corked ? 1 : 0, nullptr, nullptr);
    if (operation) pa_operation_unref(operation);
    else if (!corked) YLog(kYPulseAudioOutTag, this, kYLogLevelDebug, "failed to start %d", pa_context_errno(connection_.context()));
}

YResult YPulseAudioOut::setState(int32_t state)
{
    connection_.lock();
    state_ = state;
    // Sound after a pause or a stop is not sound held on its way.
    if (state != kStatePlay) dryAt_ = 0;
    if (state == kStatePause) {
        YLog(kYPulseAudioOutTag, this, kYLogLevelDebug, "pause");
        cork(true);
        running_ = false;
    } else if (state == kStatePlay) {
        YLog(kYPulseAudioOutTag, this, kYLogLevelDebug, "play");
        // With nothing queued the stream stays corked, and copyInto uncorks it at the first write.
        // Sound written while stopped or paused is already queued and starts from here.
        if (!enqueuedBuffers_.empty()) {
            cork(false);
            running_ = true;
        }
    } else if (state == kStateStop) {
        YLog(kYPulseAudioOutTag, this, kYLogLevelDebug, "stop");
        // A new stream drops what the old one held, and its indices start again at 0.
        returnAll();
        running_ = false;
        if (stream_) {
            // openStream only begins to connect, and this method does not wait for it; copyInto
            // does so at the next write. The new stream starts corked, in line with running_ being
            // false.
            closeStream();
            openStream();
        }
        writeIndex_ = readIndex_ = 0;
        signalChange();
    }
    connection_.unlock();
    return kYResultOK;
}

float YPulseAudioOut::volume() const
{
    connection_.lock();
    // The index is taken under the lock, but the query below runs without it, because its answer
    // arrives on the loop's thread, which needs that lock.
    const uint32_t index = mediaType_ && stream_ && streamReady() ? pa_stream_get_index(stream_) : PA_INVALID_INDEX;
    connection_.unlock();
    if (index == PA_INVALID_INDEX) return -1.0f;
    PulseOutVolume query{&connection_};
    pa_context* context = connection_.context();
    if (!connection_.runOperation([&] { return pa_context_get_sink_input_info(context, index, pulseOutVolumeRead, &query); },
                                  query.done))
        return -1.0f;
    // pulseOutVolumeRead writes the result through update on the loop's thread, so it is read
    // under the state mutex.
    std::lock_guard<std::mutex> guard(connection_.stateMutex());
    return query.volume;
}

YResult YPulseAudioOut::setVolume(float volume)
{
    connection_.lock();
    YResult result = kYResultFail;
    if (mediaType_) {
        // Success says that there is a format, not that the server has applied the level, since
        // its answer is not waited for.
        result = kYResultOK;
        if (stream_ && streamReady()) {
            pa_cvolume levels;
            // The same level goes to each channel; 0.5 becomes 32768 and values outside 0..1 are
            // clamped.
            pa_cvolume_set(&levels, uint32_t(mediaType_->intAttribute(kYMediaAttributeChannels)),
                           pa_volume_t(std::clamp(volume, 0.0f, 1.0f) * float(PA_VOLUME_NORM)));
            pa_operation* operation = pa_context_set_sink_input_volume(connection_.context(), pa_stream_get_index(stream_),
                                                                       &levels, nullptr, nullptr);
            if (operation) pa_operation_unref(operation);
        }
    }
    connection_.unlock();
    return result;
}

bool YPulseAudioOut::streamSettled() const
{
    const int state = streamState_;
    // Failure counts as settled so that a waiter does not sit out its time-out; whoever waited has
    // to check streamReady afterwards.
    return state == PA_STREAM_READY || state == PA_STREAM_FAILED || state == PA_STREAM_TERMINATED;
}

bool YPulseAudioOut::streamReady() const
{
    return stream_ && pa_stream_get_state(stream_) == PA_STREAM_READY;
}

void YPulseAudioOut::streamStateChanged(pa_stream* stream, void* user)
{
    auto* self = static_cast<YPulseAudioOut*>(user);
    const pa_stream_state_t state = pa_stream_get_state(stream);
    // Both fields are set before signalChange, so a woken thread sees the new state. copyInto
    // gives up on failed_ instead of waiting for a buffer that will not come back.
    if (state == PA_STREAM_FAILED || state == PA_STREAM_TERMINATED) self->failed_ = true;
    self->streamState_ = int(state);
    self->signalChange();
}

// True means that the connection attempt has begun, not that the stream is ready. mediaType_,
// bufferSize_ and startBuffers_ have to be set beforehand, as the spec and the lead come from
// them.
bool YPulseAudioOut::openStream()
{
    pa_sample_spec spec;
    if (!pulseOutSpec(mediaType_.get(), spec) || !connection_.context()) return false;
    stream_ = pa_stream_new(connection_.context(), "Halvane playback", &spec, nullptr);
    if (!stream_) return false;
    failed_ = false;
    prebuffering_ = true;
    waitingSince_ = 0;
    // Clears the state left by an earlier stream; otherwise streamSettled could report the old
    // one's ready state while this one is connecting.
    streamState_ = PA_STREAM_UNCONNECTED;
    pa_stream_set_state_callback(stream_, streamStateChanged, this);
    pa_stream_set_started_callback(stream_, playbackStarted, this);
    pa_stream_set_underflow_callback(stream_, ranDry, this);
    const pa_buffer_attr attributes = leadAttributes(startBuffers_, bufferSize_);
    // Without a device, or with one that has no uid, the null name lets the server choose its
    // default sink.
    const YSmartPtr<YString> uid = device_ ? device_->uid() : nullptr;
    const char* device = uid ? uid->UTF8String() : nullptr;
    if (pa_stream_connect_playback(stream_, device, &attributes, PA_STREAM_START_CORKED, nullptr, nullptr) < 0) {
        YLog(kYPulseAudioOutTag, this, kYLogLevelDebug, "setting deviceUID property failed: %d.",
             pa_context_errno(connection_.context()));
        closeStream();
        return false;
    }
    return true;
}

void YPulseAudioOut::closeStream()
{
    if (!stream_) return;
    // The callbacks go first because the stream's end can be reported after the disconnect, when
    // it would set failed_ and streamState_ for the stream that replaced this one.
    pa_stream_set_state_callback(stream_, nullptr, nullptr);
    pa_stream_set_started_callback(stream_, nullptr, nullptr);
    pa_stream_set_underflow_callback(stream_, nullptr, nullptr);
    pa_stream_disconnect(stream_);
    pa_stream_unref(stream_);
    stream_ = nullptr;
}

void YPulseAudioOut::closeOutput()
{
    state_ = kStateStop;
    closeStream();
    mediaType_ = nullptr;
    // Both deques hold indices into buffers_, so the three are emptied together. startBuffers_ is
    // kept, so a lead that has grown carries over to the next format.
    buffers_.clear();
    freeBuffers_.clear();
    enqueuedBuffers_.clear();
    running_ = false;
    writeIndex_ = readIndex_ = 0;
    signalChange();
}

void YPulseAudioOut::timerFired(pa_mainloop_api*, pa_time_event* event, const struct timeval*, void* user)
{
    auto* self = static_cast<YPulseAudioOut*>(user);
    // Timing is asked for only while something is queued, as there is no buffer to take back
    // otherwise. The ready check also covers startWaitingSound, which uses stream_ unchecked.
    if (self->streamReady() && !self->enqueuedBuffers_.empty()) {
        pa_operation* operation = pa_stream_update_timing_info(self->stream_, timingUpdated, self);
        if (operation) pa_operation_unref(operation);
        self->startWaitingSound();
    }
    // A time event fires once, so it is set again on each run, even when nothing is queued.
    if (self->connection_.context()) pa_context_rttime_restart(self->connection_.context(), event, pa_rtclock_now() + kYPulseAudioOutTick);
}

void YPulseAudioOut::startWaitingSound()
{
    // Sound that has waited as long as the start's worth would play starts with what there is:
    // a short sound, or the last of a longer one. The wait counts from the first write that found
    // the server holding playback, or else from the first look at sound held (the server can hold
    // some again when it ran dry).
    if (!prebuffering_ || state_ != kStatePlay) return;
    const pa_usec_t now = pa_rtclock_now();
    if (waitingSince_ == 0) waitingSince_ = now;
    // With a lead of 15 the wait is 15 * 20000 us = 300 ms. The time counts from the write even
    // when stopped or paused, so sound queued 400 ms before play starts at the next tick.
    if (now - waitingSince_ < pa_usec_t(startBuffers_) * kYPulseAudioOutBufferTime) return;
    // prebuffering_ stays true until playbackStarted, so if this trigger starts nothing, a new
    // wait begins and it is sent again.
    waitingSince_ = 0;
    pa_operation* operation = pa_stream_trigger(stream_, nullptr, nullptr);
    if (operation) pa_operation_unref(operation);
}

void YPulseAudioOut::playbackStarted(pa_stream*, void* user)
{
    auto* self = static_cast<YPulseAudioOut*>(user);
    self->prebuffering_ = false;
    self->waitingSince_ = 0;
}

void YPulseAudioOut::ranDry(pa_stream*, void* user)
{
    // The server holds playback again until the start's worth is queued.
    auto* self = static_cast<YPulseAudioOut*>(user);
    YLog(kYPulseAudioOutTag, self, kYLogLevelDebug, "underrun with %d buffers queued",
         int(self->enqueuedBuffers_.size()));
    self->prebuffering_ = true;
    self->waitingSince_ = 0;
    // At least 1, because 0 means that the stream is not dry. An underrun outside play is not
    // noted, since a gap there is no sign of late sound.
    if (self->state_ == kStatePlay) self->dryAt_ = std::max<uint64_t>(1, YMonotonicMicroseconds());
}

void YPulseAudioOut::noteSoundAfterDry()
{
    if (dryAt_ == 0) return;
    const uint64_t dryFor = YMonotonicMicroseconds() - dryAt_;
    dryAt_ = 0;
    // Sound that comes long after the last ran out is a new sound, not one held on its way.
    if (dryFor >= uint64_t(kMostStartBuffers) * kYPulseAudioOutBufferTime || startBuffers_ >= kMostStartBuffers)
        return;
    const int32_t grown = std::min(kMostStartBuffers, startBuffers_ + kStartStepBuffers);
    // Uses the old lead, so it comes before the assignment. The lead goes 15, 25, 35, 45, 50 and
    // the buffers 50, 70, 90, 110, 120; setInputType works out the same count for a new format.
    addBuffers(2 * (grown - startBuffers_));
    startBuffers_ = grown;
    YLog(kYPulseAudioOutTag, this, kYLogLevelInfo,
         "sound came %d ms after the output ran dry: playback now starts with %d ms queued", int(dryFor / 1000),
         int(startBuffers_ * kYPulseAudioOutBufferTime / 1000));
    setStreamLead();
}

void YPulseAudioOut::setStreamLead()
{
    // Nothing is lost by returning here: openStream reads startBuffers_ for the next stream.
    if (!streamReady()) return;
    const pa_buffer_attr attributes = leadAttributes(startBuffers_, bufferSize_);
    pa_operation* operation = pa_stream_set_buffer_attr(stream_, &attributes, nullptr, nullptr);
    if (operation) pa_operation_unref(operation);
}

void YPulseAudioOut::timingUpdated(pa_stream* stream, int success, void* user)
{
    auto* self = static_cast<YPulseAudioOut*>(user);
    // An answer for a stream that a stop has replaced counts the old stream's bytes and would hand
    // back buffers of the new one too early.
    if (!success || stream != self->stream_) return;
    // The sink has taken everything before the read index.
    const pa_timing_info* timing = pa_stream_get_timing_info(stream);
    if (timing && !timing->read_index_corrupt) self->returnPlayed(timing->read_index);
}

void YPulseAudioOut::returnPlayed(int64_t playedBytes)
{
    // The reported position is capped at what was written, so bufferedDuration cannot see a read
    // index ahead of the write index.
    readIndex_ = std::min(playedBytes, writeIndex_);
    const int64_t readIndex = readIndex_;
    bool returned = false;
    // Buffers come back in the order written, and only once played to their end. With ends at
    // 3840, 7680 and 11520, a read index of 8000 returns the first two and leaves the third
    // queued.
    while (!enqueuedBuffers_.empty() && buffers_[size_t(enqueuedBuffers_.front())].end <= readIndex) {
        const int index = enqueuedBuffers_.front();
        enqueuedBuffers_.pop_front();
        buffers_[size_t(index)].used = 0;
        freeBuffers_.push_back(index);
        returned = true;
    }
    if (!returned) return;
    if (state_ == kStatePlay && enqueuedBuffers_.empty() && running_) {
        // Everything has played: hold the stream until the next write. (The server may not see
        // the stream run dry, corked before it asks for more.)
        cork(true);
        running_ = false;
        dryAt_ = std::max<uint64_t>(1, YMonotonicMicroseconds());
    }
    signalChange();
}

void YPulseAudioOut::returnAll()
{
    // Leaves writeIndex_ and readIndex_ alone; setState resets them once the stream has been
    // replaced.
    while (!enqueuedBuffers_.empty()) {
        buffers_[size_t(enqueuedBuffers_.front())].used = 0;
        freeBuffers_.push_back(enqueuedBuffers_.front());
        enqueuedBuffers_.pop_front();
    }
    signalChange();
}

// Needs a ready stream and a first free buffer that holds whole frames. pa_stream_write copies the
// bytes, as no free callback is given, so the queued entry serves to hold writers back until the
// server has played that far.
void YPulseAudioOut::enqueueFirstFree()
{
    const int index = freeBuffers_.front();
    freeBuffers_.pop_front();
    Buffer& buffer = buffers_[size_t(index)];
    enqueuedBuffers_.push_back(index);
    writeIndex_ += int64_t(buffer.used);
    // The stream position just past this buffer, which returnPlayed compares with the read index.
    buffer.end = writeIndex_;
    enqueuedCount_ = int32_t(enqueuedBuffers_.size());
    if (prebuffering_ && waitingSince_ == 0) waitingSince_ = pa_rtclock_now();
    if (pa_stream_write(stream_, buffer.bytes.data(), buffer.used, nullptr, 0, PA_SEEK_RELATIVE) < 0) {
        const int error = pa_context_errno(connection_.context());
        YLog(kYPulseAudioOutTag, this, kYLogLevelDebug, "enqueueBuffer() err %d %s", error, pa_strerror(error));
    }
    // Last: a longer lead adds buffers, which moves them.
    noteSoundAfterDry();
}

void YPulseAudioOut::addBuffers(int count)
{
    for (int i = 0; i < count; ++i) {
        buffers_.push_back(Buffer{});
        buffers_.back().bytes.resize(size_t(bufferSize_));
        // Queues hold indices and not pointers, since growing buffers_ moves its elements. New
        // buffers go to the back, behind a part-filled one at the front.
        freeBuffers_.push_back(int(buffers_.size()) - 1);
    }
}

YResult YPulseAudioOut::setInputType(YMediaType* type)
{
    connection_.lock();
    // The same type again keeps the stream, the queued sound and the play state, whereas another
    // type stops the output through closeOutput.
    if (mediaType_ && type && mediaType_->isEqual(type)) {
        connection_.unlock();
        return kYResultOK;
    }
    // Comes before the check of the new type, so a null or unsupported one also leaves the output
    // closed and without a format.
    closeOutput();
    pa_sample_spec spec;
    if (!pulseOutSpec(type, spec)) {
        connection_.unlock();
        return kYResultFail;
    }
    if (!connection_.connected() || connection_.failed()) {
        connection_.unlock();
        if (!connection_.connect("Halvane")) return kYResultFail;
        connection_.lock();
    }
    // Made once and used for later formats too; timerFired keeps it going.
    if (!timer_) timer_ = pa_context_rttime_new(connection_.context(), pa_rtclock_now() + kYPulseAudioOutTick, timerFired, this);
    // Frame size and rate are needed for the buffer size below. At 11025 Hz, 16-bit mono, 2 *
    // 11025 / 50 = 441 bytes, which becomes 442 or 221 frames. A buffer that ends on a whole frame
    // is what lets copyInto send each full one.
    bytesPerFrame_ = int32_t(pa_frame_size(&spec));
    sampleRate_ = int32_t(spec.rate);
    // 20 ms of sound, rounded up to whole frames.
    bufferSize_ = (bytesPerFrame_ + bytesPerFrame_ * sampleRate_ / 50 - 1) / bytesPerFrame_ * bytesPerFrame_;
    addBuffers(kBufferCount + 2 * (startBuffers_ - kStartBuffers));
    mediaType_ = type;
    const bool opened = openStream();
    connection_.unlock();
    // The wait is made without the lock, because the loop's thread needs it to report the stream's
    // state.
    if (opened && connection_.wait([this] { return streamSettled(); })) {
        connection_.lock();
        const bool ready = streamReady();
        if (!ready) {
            YLog(kYPulseAudioOutTag, this, kYLogLevelDebug, "setting deviceUID property failed: %d.",
                 pa_context_errno(connection_.context()));
            closeOutput();
        }
        connection_.unlock();
        return ready ? kYResultOK : kYResultFail;
    }
    connection_.lock();
    closeOutput();
    connection_.unlock();
    return kYResultFail;
}

YResult YPulseAudioOut::copyInto(const uint8_t* bytes, uint64_t length, uint64_t& offset)
{
    while (offset < length) {
        // Checked on each round, as the lock is given up during the waits below and another thread
        // may have closed or replaced the stream meanwhile.
        if (failed_ || !stream_) return kYResultFail;
        if (!streamReady()) {
            // The stream made by a stop is still connecting.
            connection_.unlock();
            connection_.wait([this] { return streamSettled(); });
            connection_.lock();
            if (!streamReady()) return kYResultFail;
        }
        bool enqueued = false;
        if (!freeBuffers_.empty()) {
            Buffer& buffer = buffers_[size_t(freeBuffers_.front())];
            const size_t count = std::min<uint64_t>(buffer.bytes.size() - buffer.used, length - offset);
            std::memcpy(buffer.bytes.data() + buffer.used, bytes + offset, count);
            buffer.used += count;
            offset += count;
            // A buffer that ends inside a frame stays first in the free list and the next sample
            // continues it. With 4-byte frames, 10 bytes are held back, and 6 more make 16, which
            // are sent.
            if (buffer.used % size_t(bytesPerFrame_) == 0) {
                // The reference to the buffer may be invalid after this call, since a longer lead
                // can grow buffers_.
                enqueueFirstFree();
                enqueued = true;
            }
            if (!running_ && state_ == kStatePlay) {
                cork(false);
                running_ = true;
            }
        }
        // Bytes left over without a buffer sent can only mean that none was free, because a filled
        // buffer holds whole frames and is sent.
        if (offset >= length || enqueued) continue;
        // No free buffer: a stopped output will not free one.
        if (state_ == kStateStop) return kYResultCancelled;
        ++waitingWriters_;
        connection_.update([] {});
        // Gives up the lock while it sleeps and holds it again on return; signalChange ends the
        // wait.
        pa_threaded_mainloop_wait(connection_.loop());
        --waitingWriters_;
    }
    return kYResultOK;
}

YResult YPulseAudioOut::putSample(YMediaSample* sample)
{
    connection_.lock();
    YResult result = mediaType_ ? kYResultOK : kYResultFail;
    uint64_t offset = 0;
    // A null or empty sample succeeds without effect once there is a format. Success means that
    // the bytes were taken, not that they have played, and after a failure the part already queued
    // stays queued.
    if (mediaType_ && sample && sample->length()) result = copyInto(sample->bytes(), sample->length(), offset);
    connection_.unlock();
    return result;
}

int32_t YPulseAudioOut::bytesPerFrame() const
{
    connection_.lock();
    const int32_t bytes = bytesPerFrame_;
    connection_.unlock();
    return bytes;
}

int32_t YPulseAudioOut::bufferSize() const
{
    connection_.lock();
    const int32_t size = bufferSize_;
    connection_.unlock();
    return size;
}

std::vector<int32_t> YPulseAudioOut::enqueuedSizes() const
{
    connection_.lock();
    std::vector<int32_t> sizes;
    for (int index : enqueuedBuffers_) sizes.push_back(int32_t(buffers_[size_t(index)].used));
    connection_.unlock();
    return sizes;
}

bool YPulseAudioOut::isRunning() const
{
    connection_.lock();
    const bool running = running_;
    connection_.unlock();
    return running;
}

int32_t YPulseAudioOut::startBuffers() const
{
    connection_.lock();
    const int32_t buffers = startBuffers_;
    connection_.unlock();
    return buffers;
}

int32_t YPulseAudioOut::bufferCount() const
{
    connection_.lock();
    const int32_t count = int32_t(buffers_.size());
    connection_.unlock();
    return count;
}

int64_t YPulseAudioOut::serverStartBytes() const
{
    connection_.lock();
    // These are the values the server settled on, which may differ from those leadAttributes asked
    // for.
    const pa_buffer_attr* attributes = streamReady() ? pa_stream_get_buffer_attr(stream_) : nullptr;
    const int64_t bytes = attributes ? int64_t(attributes->prebuf) : -1;
    connection_.unlock();
    return bytes;
}

bool YPulseAudioOut::drain(double timeoutSeconds)
{
    // Also true once a stop has taken the buffers back unplayed. While paused the queue does not
    // shrink, so the time-out decides.
    return connection_.wait([this] { return enqueuedCount_ == 0; }, timeoutSeconds);
}
