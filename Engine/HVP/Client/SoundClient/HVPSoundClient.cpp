/*
 * Receives the sound channel's messages and turns them into queued samples for the playback
 * thread. Once the channel is open a hello goes out, the agent's formats are answered with the
 * playable ones, and samples then refer to that answer by index. The transport, the public calls
 * and the playback thread share their state under mutex_: methods ending in Locked are entered
 * with it held, and stopAudioLocked gives it up for a while to join the thread. A recording's
 * playback takes the same path through handleMessage but sends nothing. After stop() samples are
 * still decoded and measured, but none is queued and no thread is made.
 */
#include "Engine/HVP/Client/SoundClient/HVPSoundClient.h"

#include "Engine/HVP/HVPRecording.h"
#include "Engine/HVP/Protocol/Sound/HVPSoundMessageClientFormats.h"
#include "Engine/HVP/Protocol/Sound/HVPSoundMessageClientHello.h"
#include "Engine/HVP/Protocol/Sound/HVPSoundMessageError.h"
#include "Engine/HVP/Protocol/Sound/HVPSoundMessageSample.h"
#include "Engine/HVP/Protocol/Sound/HVPSoundMessageServerFormats.h"
#include "Engine/HVP/Protocol/Sound/HVPSoundMessageTraining.h"
#include "Engine/HVP/Protocol/Sound/HVPSoundMessageTrainingAck.h"

#include "ZoduDideruz/AppServices/YDeviceAudioSession.h"
#include "ZoduDideruz/BinaryCoder/YBinaryDecoder.h"
#include "ZoduDideruz/BinaryCoder/YBinaryEncoder.h"
#include "ZoduDideruz/Media/YMediaCodingFailure.h"
#include "ZoduDideruz/Media/YMediaSample.h"
#include "ZoduDideruz/Media/YMediaTypeConstants.h"

#include "RizuDuvadudova/YLog.h"
#include "RizuDuvadudova/YMutableArray.h"
#include "RizuDuvadudova/YMutableData.h"
#include "RizuDuvadudova/YSelectorMethod.h"
#include "RizuDuvadudova/YStringShortcuts.h"
#include "RizuDuvadudova/YTime.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <mutex>

namespace {
constexpr const char* kHVPSoundClientTag = "HVPSoundClient";
constexpr const char* kHVPSoundClientSource = "Engine/HVP/Client/SoundClient/HVPSoundClient";
} // namespace

const YClassName HVPSoundClient::kClassName = "HVPSoundClient";

// The factory is kept as a bare pointer, so one passed in must outlive the client.
HVPSoundClient::HVPSoundClient(bool recording, const YClassFactory* factory)
    : factory_(factory ? factory : YClassFactory::sharedFactory().get()), recording_(recording)
{
}

HVPSoundClient::~HVPSoundClient()
{
    YLog(kHVPSoundClientTag, this, kYLogLevelDebug, "~HVPSoundClient");
}

void* HVPSoundClient::cast(YClassName name) const
{
    return name == kClassName ? self() : HVPClientModule::cast(name);
}

// openChannel fills in channel_, so the recording can note the channel only after it. The hello
// waits for channelOpened.
YResult HVPSoundClient::start(HVPTransportSrc* source, HVPTransportDest* destination)
{
    std::lock_guard<YMutexInline> lock(mutex_);
    YSmartPtr<YData> name = YData::dataWithBytes("SOUND", 5);
    openChannel(source, destination, name.get(), &channel_);
    if (HVPRecording* recording = source->recording().get())
        return recording->recordChannelOpen(uint64_t(channel_), name.get());
    return kYResultOK;
}

// Listens on a channel number already known from the recording instead of opening one. No
// destination is set here, and that is what later makes stop() remove the handler rather than
// close a channel.
YResult HVPSoundClient::startRecordedAudio(HVPTransportSrc* source, int64_t channel)
{
    std::lock_guard<YMutexInline> lock(mutex_);
    YLog(kHVPSoundClientTag, this, kYLogLevelDebug, "starting recorded audio");
    channel_ = channel;
    playbackMode_ = true;
    transportSource_ = source;
    source->addChannelHandler(uint64_t(channel), this, YData::dataWithBytes("SOUND", 5).get());
    return kYResultOK;
}

// Works once; later calls return at stopped_. The flag is set first because stopAudioLocked
// releases the mutex while joining, and a sample handled in that gap must not start a new thread.
void HVPSoundClient::stop()
{
    std::lock_guard<YMutexInline> lock(mutex_);
    if (stopped_) return;
    stopped_ = true;
    if (transportSource_) {
        if (HVPRecording* recording = transportSource_->recording().get())
            recording->recordChannelClose(uint64_t(channel_));
    }
    // With a destination there is a live channel to close. A recording's playback has just its
    // handler to take off, and a client never started has neither.
    if (transportDestination_)
        closeChannel(channel_);
    else if (playbackMode_ && transportSource_ && channel_ >= 0)
        transportSource_->removeChannelHandler(uint64_t(channel_));
    stopAudioLocked();
}

// Ends playback and drops the output, the queue and the thread, leaving the client able to start
// again with the next formats and samples. Enter with mutex_ held; it is released during the join,
// so callers must not rely on state read before the call.
void HVPSoundClient::stopAudioLocked()
{
    if (audioOut_) {
        YLog(kHVPSoundClientTag, this, kYLogLevelDebug, "stopping audio out");
        // First, so that a writer waiting for a free buffer of the output gets it back.
        audioOut_->setState(YAudioOut::kStateStop);
    }
    // A reference of its own keeps the thread object alive while the mutex is released and thread_
    // may change.
    YSmartPtr<YThread> thread = thread_;
    if (thread) {
        YLog(kHVPSoundClientTag, this, kYLogLevelDebug, "stopping thread");
        thread->cancel();
    }
    // Let go before the thread may run again: a write it returns from then finds no output to
    // play on, and nothing it had queued.
    currentType_ = nullptr;
    audioOut_ = nullptr;
    queue_.clear();
    // Wakes a thread sleeping on the queue so that it can notice the cancel; otherwise the join
    // could wait for a sample that never comes.
    queue_.wakeUp();
    if (thread) {
        // The playback thread needs this mutex to get out of its loop, so joining with it held
        // would never end.
        mutex_.unlock();
        // When the playback thread itself gets here, it must not wait for its own end.
        if (YThread::currentThread().get() != thread.get()) thread->join();
        mutex_.lock();
        // Another thread may have been stored while the mutex was released; that one must not be
        // forgotten.
        if (thread_ == thread) thread_ = nullptr;
    }
}

// Asks the output when there is one, and remembers the answer so the volume outlives it and can be
// given to the next output.
double HVPSoundClient::volume()
{
    std::lock_guard<YMutexInline> lock(mutex_);
    if (audioOut_) volume_ = double(audioOut_->volume());
    return volume_;
}

void HVPSoundClient::setVolume(double volume)
{
    std::lock_guard<YMutexInline> lock(mutex_);
    volume_ = volume;
    if (audioOut_) audioOut_->setVolume(float(volume));
}

// The two numbers are compared as they are, so 2/2 mutes just as 2/1 does. Samples already in the
// queue are left there.
void HVPSoundClient::setPlaybackRate(int64_t numerator, int64_t denominator)
{
    std::lock_guard<YMutexInline> lock(mutex_);
    rateNumerator_ = numerator;
    rateDenominator_ = denominator;
    muted_ = !(numerator == 1 && denominator == 1);
}

// A negative result is reported and ends the matter: no destination is stored and no hello is
// sent. Otherwise the channel stream has to be taken before the hello, since sendSoundMessage
// sends nothing without one.
void HVPSoundClient::channelOpened(HVPTransportDest* destination, uint64_t channel, int64_t result)
{
    std::lock_guard<YMutexInline> lock(mutex_);
    if (result < 0) {
        errorCallback.call(this, int32_t(result), nullptr);
        return;
    }
    transportDestination_ = destination;
    takeChannelStreamLocked(destination, channel);
    HVPSoundMessageClientHello hello(kProtocolVersion);
    sendSoundMessage(&hello);
}

void HVPSoundClient::channelClosed()
{
    std::lock_guard<YMutexInline> lock(mutex_);
    errorCallback.call(this, kYResultEOF, YStr("channel closed").get());
}

YResult HVPSoundClient::sendSoundMessage(MDataCoding* message)
{
    // A recording's playback has no channel stream: nothing is ever sent.
    if (playbackMode_ || !channelStream_) return kYResultOK;
    return sendCodedMessage(message);
}

void HVPSoundClient::timings(int64_t* encodingDelay, int64_t* bufferedTime)
{
    std::lock_guard<YMutexInline> lock(mutex_);
    if (encodingDelay) *encodingDelay = encodingDelay_;
    if (bufferedTime) *bufferedTime = bufferedTime_;
}

double HVPSoundClient::targetDelay()
{
    std::lock_guard<YMutexInline> lock(mutex_);
    return double(jitter_.targetDelay()) / 1e6;
}

YSmartPtr<YString> HVPSoundClient::encoderName()
{
    std::lock_guard<YMutexInline> lock(mutex_);
    return encoderName_;
}

YSmartPtr<YString> HVPSoundClient::decoderName()
{
    std::lock_guard<YMutexInline> lock(mutex_);
    return decoder_ ? decoder_->name() : nullptr;
}

int64_t HVPSoundClient::microsecondsOf(double seconds)
{
    constexpr double kLimit = 4.5e15;
    // Tested before the clamp, which would let NaN through to an integer conversion that is
    // undefined for it. Infinities need no such test, as the clamp brings them to the limit.
    if (std::isnan(seconds)) return -1000000;
    const double microseconds = seconds * 1e6;
    return int64_t(std::clamp(microseconds, -kLimit, kLimit));
}

bool HVPSoundClient::hasThread()
{
    std::lock_guard<YMutexInline> lock(mutex_);
    return thread_ != nullptr;
}

// Reads the type byte and passes the same decoder on, so a handler starts at the body. It takes no
// lock itself, yet its handlers may unlock mutex_ on the way, so it has to be called with the
// mutex held.
YResult HVPSoundClient::handleMessage(const uint8_t* bytes, uint64_t length)
{
    YSmartPtr<YBinaryDecoder> decoder = YMake<YBinaryDecoder>();
    YResult result = decoder->setData(bytes, length);
    if (result < 0) return result;
    uint8_t type = 0;
    result = decoder->decodeUInt8(&type, 0, 0);
    if (result < 0) return result;
    // Recorded whole, type byte included, and before it is handled, so a message whose body fails
    // to decode is in the recording too.
    if (HVPRecording* recording = transportSource_ ? transportSource_->recording().get() : nullptr)
        recording->recordChannelData(uint64_t(channel_), bytes, length);
    switch (type) {
    case kHVPSoundServerFormats:
        return handleServerFormatsLocked(decoder.get());
    // Comes from recordings, where recordClientFormatsLocked put it. Nothing is taken from it, as
    // the accepted list is worked out again from the server's formats.
    case kHVPSoundClientFormats:
        YLog(kHVPSoundClientTag, this, kYLogLevelDebug, "Got client formats");
        return kYResultOK;
    case kHVPSoundSample:
        return handleSampleLocked(decoder.get());
    case kHVPSoundTraining:
        return handleTrainingLocked(decoder.get());
    case kHVPSoundError:
        return handleErrorLocked(decoder.get());
    default:
        // The client's own messages, Reinit and unknown types.
        return kYResultFail;
    }
}

// New formats make the old indexes meaningless, so playback is stopped and the queue emptied
// before the message is even decoded; a broken message therefore ends the sound as well.
YResult HVPSoundClient::handleServerFormatsLocked(MDataDecoder* decoder)
{
    stopAudioLocked();
    HVPSoundMessageServerFormats message;
    const YResult decoded = message.decodeWithDecoder(decoder);
    if (decoded < 0) return YMediaCodingFailure(kHVPSoundClientSource, __LINE__, decoded);
    serverFormats_ = message.formats();
    YSmartPtr<YDeviceAudioSession> session =
        YCast<YDeviceAudioSession>(factory_->createInstance(true, YDeviceAudioSession::kClassName).get());
    // A factory that registers no audio session leaves the shared one to be used.
    if (!session) session = YDeviceAudioSession::sharedSession();
    const YResult activated = session->setMode(2, 0);
    // Reported through the callback and not as a failed message. No answer is sent, and the
    // formats accepted earlier stay in place.
    if (activated < 0) {
        YLog(kHVPSoundClientTag, this, kYLogLevelDebug, "audio session fail");
        errorCallback.call(this, activated, YStr("audio session fail").get());
        return kYResultOK;
    }
    if (!audioOut_) {
        audioOut_ = YCast<YAudioOut>(factory_->createInstance(true, YAudioOut::kClassName, 0).get());
        if (audioOut_) audioOut_->setVolume(float(volume_));
    }
    // Kept exactly as sent, because a sample's formatIndex counts in this list and not in the
    // server's.
    acceptedFormats_ = acceptedFormatsLocked(serverFormats_.get());
    HVPSoundMessageClientFormats answer(acceptedFormats_.get(), 0);
    sendSoundMessage(&answer);
    if (recording_) recordClientFormatsLocked(&answer);
    return kYResultOK;
}

// Keeps the server's order and leaves out what cannot be played. From MP4A, PCM and Opus, a
// recorded session with an Opus decoder accepts PCM and Opus, so index 1 then means Opus.
YSmartPtr<YArray> HVPSoundClient::acceptedFormatsLocked(YArray* formats)
{
    YSmartPtr<YMutableArray> accepted = YMake<YMutableArray>();
    const uint64_t count = formats ? formats->count() : 0;
    for (uint64_t index = 0; index < count; ++index) {
        YMediaType* type = YCastPtr<YMediaType>(formats->objectAtIndex(index));
        if (!type) continue;
        bool keep = false;
        // PCM needs no decoder. MP4A is refused while recording and also in playback: if playback
        // accepted it, a recorded index 0 meaning PCM could point at an MP4A entry before it.
        if (type->format() == kYMediaFormatPCM)
            keep = true;
        else if (type->format() == kYMediaFormatMP4A)
            keep = !recording_ && !playbackMode_ && decoderForLocked(type);
        else if (type->format() == kYMediaFormatOpus)
            keep = decoderForLocked(type) != nullptr;
        if (keep) accepted->addObject(type);
    }
    return accepted;
}

// Tries the registered decoders in order and returns the first that takes the type as its input,
// or null. Each try makes a new decoder, so asking does not disturb the one in use.
YSmartPtr<YAudioDecoder> HVPSoundClient::decoderForLocked(YMediaType* type)
{
    const int64_t count = factory_->implementationCount(true, YAudioDecoder::kClassName);
    for (int64_t index = 0; index < count; ++index) {
        YSmartPtr<YAudioDecoder> decoder =
            YCast<YAudioDecoder>(factory_->createInstance(true, YAudioDecoder::kClassName, index).get());
        if (decoder && decoder->setInputType(type) >= 0) return decoder;
    }
    return nullptr;
}

void HVPSoundClient::recordClientFormatsLocked(MDataCoding* message)
{
    HVPRecording* recording = transportSource_ ? transportSource_->recording().get() : nullptr;
    if (!recording) return;
    // As if it had been received: a playback reads the client's own list back.
    YSmartPtr<YBinaryEncoder> encoder = YMake<YBinaryEncoder>();
    if (message->encodeWithEncoder(encoder.get()) < 0) return;
    recording->recordChannelData(uint64_t(channel_), encoder->data()->bytes(), encoder->data()->length());
}

// Samples without a type of their own get it from the accepted list by index; an index outside
// that list drops the sample without an error, so the channel goes on.
YResult HVPSoundClient::handleSampleLocked(MDataDecoder* decoder)
{
    HVPSoundMessageSample message;
    const YResult decoded = message.decodeWithDecoder(decoder);
    if (decoded < 0) return decoded;
    encodingDelay_ = message.encodingDelay();
    // Measured before this sample is queued, so it tells what was waiting when it came: 0.25 s in
    // the queue and 0.5 s in the output give 750000.
    bufferedTime_ =
        microsecondsOf(queue_.duration()) + (audioOut_ ? microsecondsOf(audioOut_->bufferedDuration()) : 0);
    YSmartPtr<YMediaSample> sample = message.sample();
    if (!sample->mediaType()) {
        const int64_t index = message.formatIndex();
        if (!acceptedFormats_ || index < 0 || uint64_t(index) >= acceptedFormats_->count()) return kYResultOK;
        YMediaType* type = YCastPtr<YMediaType>(acceptedFormats_->objectAtIndex(uint64_t(index)));
        sample = YMediaSample::sampleWithBuffer(type, sample->buffer(), sample->flags(),
                                                sample->attachments().get(), sample->time());
    }
    noteArrivalLocked(sample.get());
    // Nothing starts again once the client has stopped.
    if (stopped_) return kYResultOK;
    // Muted sound is left out of the queue, though its arrival has been counted for the jitter.
    if (!muted_) queue_.add(sample.get());
    if (!thread_) {
        thread_ = YThread::threadWithTarget(YMakeSelector(this, &HVPSoundClient::playbackLoop).get(),
                                            "HVPSoundClient", true);
        // If the thread cannot start it is let go, so the next sample tries again.
        if (thread_ && thread_->start() < 0) thread_ = nullptr;
    }
    queue_.resume();
    return kYResultOK;
}

// Pairs the local arrival time with the sample's own time, both in microseconds; the jitter
// measurement works from how the two drift apart.
void HVPSoundClient::noteArrivalLocked(YMediaSample* sample)
{
    const int64_t now = int64_t(YMonotonicMicroseconds());
    const int64_t sampleTime = microsecondsOf(sample->time());
    jitter_.note(now, sampleTime, int64_t(YMonotonicMicroseconds()));
}

// Answers at once with the stamp received and the size of the payload, 0 if there was none. In a
// recording's playback sendSoundMessage drops the answer.
YResult HVPSoundClient::handleTrainingLocked(MDataDecoder* decoder)
{
    HVPSoundMessageTraining message;
    const YResult decoded = message.decodeWithDecoder(decoder);
    if (decoded < 0) return YMediaCodingFailure(kHVPSoundClientSource, __LINE__, decoded);
    HVPSoundMessageTrainingAck answer(message.stamp(),
                                      message.payload() ? int64_t(message.payload()->length()) : 0);
    sendSoundMessage(&answer);
    return kYResultOK;
}

// Passes the agent's code and text on to the listener. The message itself was handled, so the
// result is OK and playback is not stopped here.
YResult HVPSoundClient::handleErrorLocked(MDataDecoder* decoder)
{
    HVPSoundMessageError message;
    const YResult decoded = message.decodeWithDecoder(decoder);
    if (decoded < 0) return YMediaCodingFailure(kHVPSoundClientSource, __LINE__, decoded);
    errorCallback.call(this, message.code(), message.text());
    return kYResultOK;
}
