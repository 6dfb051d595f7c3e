/*
 * Runs the client end of the video channel, either live against a server or fed from a recording.
 * Live, the channel opens, a hello goes out, and the server info that comes back is answered with
 * client info; in playback nothing is answered. Incoming messages are decoded on the caller's
 * thread and queued for a video thread, which the first display info starts and which is told to
 * go ahead once a renderer and framebuffer are set. One mutex guards the channel, codecs, output,
 * statistics and queue, and methods ending in Locked expect it to be held already. Stopping marks
 * the video thread as stopped under that mutex but joins it with the mutex released.
 */
#include "Engine/HVP/Client/VideoClient/HVPVideoClient.h"

#include "Engine/HVP/HVPRecording.h"
#include "Engine/HVP/Protocol/Video/HVPVideoLockScreen.h"
#include "Engine/HVP/Protocol/Video/HVPVideoMessageClientHello.h"
#include "Engine/HVP/Protocol/Video/HVPVideoMessageClientInfo.h"
#include "Engine/HVP/Protocol/Video/HVPVideoMessageCursorLocation.h"
#include "Engine/HVP/Protocol/Video/HVPVideoMessageFrameAck.h"
#include "Engine/HVP/Protocol/Video/HVPVideoMessageFrameData.h"
#include "Engine/HVP/Protocol/Video/HVPVideoMessageMake.h"
#include "Engine/HVP/Protocol/Video/HVPVideoMessageSetDisplayMode.h"
#include "Engine/HVP/Protocol/Video/HVPVideoMessageStartVideo.h"
#include "Engine/HVP/Protocol/Video/HVPVideoSetScreenSize.h"

#include "ZoduDideruz/BinaryCoder/YBinaryDecoder.h"
#include "ZoduDideruz/Media/YMediaCodingFailure.h"

#include "RizuDuvadudova/YClassFactory.h"
#include "RizuDuvadudova/YData.h"
#include "RizuDuvadudova/YLog.h"
#include "RizuDuvadudova/YMutableData.h"
#include "RizuDuvadudova/YSelectorMethod.h"
#include "RizuDuvadudova/YTime.h"

#include <mutex>

namespace {
constexpr const char* kHVPVideoClientTag = "HVPVideoClient";
// Goes with __LINE__ into YMediaCodingFailure, so a decoding error names the place where it was
// noticed.
constexpr const char* kHVPVideoClientSource = "Engine/HVP/Client/VideoClient/HVPVideoClient";
} // namespace

const YClassName HVPVideoClient::kClassName = "HVPVideoClient";

// videoThread_ is given the client's own mutex, so its queue and the client's state share one
// lock; code that waits on the thread must reckon with that.
HVPVideoClient::HVPVideoClient(bool disableHardwareDecoding, bool additionalDisplay)
    : recordingEncoder_(YMake<YBinaryEncoder>()), videoThread_(&mutex_),
      codecs_(this, disableHardwareDecoding, additionalDisplay)
{
}

HVPVideoClient::~HVPVideoClient()
{
    YLog(kHVPVideoClientTag, this, kYLogLevelDebug, "~HVPVideoClient");
}

void* HVPVideoClient::cast(YClassName name) const
{
    return name == kClassName ? self() : HVPClientModule::cast(name);
}

// Opens the live channel. channel_ is filled in by openChannel through the pointer, so the
// recording entry, which needs the number, has to come after it. With a recording attached, the
// result is that of writing this entry.
YResult HVPVideoClient::start(HVPTransportSrc* source, HVPTransportDest* destination, HVPSettings* settings)
{
    std::lock_guard<YMutexInline> lock(mutex_);
    YLog(kHVPVideoClientTag, this, kYLogLevelDebug, "starting video");
    YSmartPtr<YData> name = YData::dataWithBytes("VIDEO", 5);
    openChannel(source, destination, name.get(), &channel_);
    codecs_.useSettings(settings);
    if (HVPRecording* recording = source->recording().get())
        return recording->recordChannelOpen(uint64_t(channel_), name.get());
    return kYResultOK;
}

// Attaches to a channel of a recording instead of opening one. No destination is set here, and
// playback_ holds back client info and frame acknowledgements, since there is no server to receive
// them.
YResult HVPVideoClient::startRecorded(HVPTransportSrc* source, int64_t channel)
{
    std::lock_guard<YMutexInline> lock(mutex_);
    YLog(kHVPVideoClientTag, this, kYLogLevelDebug, "starting recorded video chan %d", int(channel));
    playback_ = true;
    transportSource_ = source;
    channel_ = channel;
    source->addChannelHandler(uint64_t(channel), this, YData::dataWithBytes("VIDEO", 5).get());
    return kYResultOK;
}

// A second call returns at the isStopped check, without waiting for a first call that may still be
// joining.
void HVPVideoClient::stop()
{
    // Declared outside the locked block so that the thread outlives it and can be joined once the
    // mutex is released.
    YSmartPtr<YThread> thread;
    {
        std::lock_guard<YMutexInline> lock(mutex_);
        if (videoThread_.isStopped()) return;
        YLog(kHVPVideoClientTag, this, kYLogLevelDebug, "stop");
        videoThread_.markStopped();
        output_.removeLayers();
        if (transportSource_) {
            if (HVPRecording* recording = transportSource_->recording().get())
                recording->recordChannelClose(uint64_t(channel_));
        }
        // A live client closes its channel through the destination. Playback has none and instead
        // removes the handler that startRecorded added; the check for a negative channel matters
        // because -1 cast to uint64_t would become 18446744073709551615.
        if (transportDestination_)
            closeChannel(channel_);
        else if (transportSource_ && playback_ && channel_ >= 0)
            transportSource_->removeChannelHandler(uint64_t(channel_));
        thread = videoThread_.cancel();
    }
    // Joining with mutex_ held would deadlock as soon as the video thread needed it to finish. The
    // comparison covers stop() being called on the video thread itself, which cannot join itself.
    if (thread && YThread::currentThread().get() != thread.get()) thread->join();
    std::lock_guard<YMutexInline> lock(mutex_);
    videoThread_.forgetThread();
    YLog(kHVPVideoClientTag, this, kYLogLevelDebug, "stopped");
}

bool HVPVideoClient::hasVideoThread()
{
    std::lock_guard<YMutexInline> lock(mutex_);
    return videoThread_.isRunning();
}

size_t HVPVideoClient::pendingFrameCount()
{
    std::lock_guard<YMutexInline> lock(mutex_);
    return statistics_.pendingCount();
}

void HVPVideoClient::waitUntilQueueEmpty()
{
    std::lock_guard<YMutexInline> lock(mutex_);
    videoThread_.waitUntilEmpty();
}

// The destination is stored before the result is checked, so after a failed open stop() still
// takes the closeChannel path. On failure the error callback runs with mutex_ held and no hello is
// sent.
void HVPVideoClient::channelOpened(HVPTransportDest* destination, uint64_t channel, int64_t result)
{
    std::lock_guard<YMutexInline> lock(mutex_);
    YLog(kHVPVideoClientTag, this, kYLogLevelDebug, "video dest %p", static_cast<void*>(destination));
    transportDestination_ = destination;
    takeChannelStreamLocked(destination, channel);
    if (result < 0) {
        YLog(kHVPVideoClientTag, this, kYLogLevelDebug, "video open failed");
        errorCallback.call(this, int32_t(result), nullptr);
        return;
    }
    YLog(kHVPVideoClientTag, this, kYLogLevelDebug, "video opened");
    HVPVideoMessageClientHello hello(kProtocolVersion);
    sendVideoMessage(&hello);
}

// Reports the end of the channel as kYResultEOF, with mutex_ held. The video thread keeps its
// state; ending it is left to stop().
void HVPVideoClient::channelClosed()
{
    std::lock_guard<YMutexInline> lock(mutex_);
    errorCallback.call(this, kYResultEOF, nullptr);
}

YResult HVPVideoClient::sendVideoMessage(MDataCoding* message)
{
    return sendCodedMessage(message);
}

// Writes a message made by the client into the recording, under the same channel number as the
// server's messages. Does nothing without a source or a recording.
void HVPVideoClient::recordMessageLocked(MDataCoding* message)
{
    HVPRecording* recording = transportSource_ ? transportSource_->recording().get() : nullptr;
    if (!recording) return;
    YMutableData* buffer = recordingEncoder_->data();
    // The encoder is reused for each message, so the bytes of the previous one must be cleared or
    // they would be recorded again in front of this one.
    buffer->setLength(0);
    if (message->encodeWithEncoder(recordingEncoder_.get()) >= 0)
        recording->recordChannelData(uint64_t(channel_), buffer->bytes(), buffer->length());
}

// Asks the server for video, and records the request as well so that it has its place in the
// recorded stream. Renderer and framebuffer are set before goAhead(), so the video thread has
// somewhere to draw when it proceeds.
YResult HVPVideoClient::sendStartVideo(RFBFramebuffer* framebuffer, uint32_t displayID, int64_t physicalWidth,
                                       int64_t physicalHeight, int64_t quality, YIntRect logicalRect,
                                       MHVPRenderer* renderer)
{
    std::lock_guard<YMutexInline> lock(mutex_);
    YLog(kHVPVideoClientTag, this, kYLogLevelDebug, "sending startvideo lgl %d:%d phys %d:%d",
         int(logicalRect.width), int(logicalRect.height), int(physicalWidth), int(physicalHeight));
    HVPVideoMessageStartVideo request(displayID, physicalWidth, physicalHeight, quality, logicalRect);
    sendVideoMessage(&request);
    recordMessageLocked(&request);
    output_.setRenderer(renderer);
    output_.setFramebuffer(framebuffer);
    videoThread_.goAhead();
    return kYResultOK;
}

// Switches the output as sendStartVideo does, but sends and records nothing.
YResult HVPVideoClient::setOutput(RFBFramebuffer* framebuffer, MHVPRenderer* renderer)
{
    std::lock_guard<YMutexInline> lock(mutex_);
    output_.setRenderer(renderer);
    output_.setFramebuffer(framebuffer);
    videoThread_.goAhead();
    return kYResultOK;
}

void HVPVideoClient::resume()
{
    std::lock_guard<YMutexInline> lock(mutex_);
    videoThread_.goAhead();
}

void HVPVideoClient::setScreenSize(int64_t width, int64_t height)
{
    std::lock_guard<YMutexInline> lock(mutex_);
    HVPVideoSetScreenSize request(width, height);
    sendVideoMessage(&request);
}

void HVPVideoClient::setDisplayMode(uint32_t displayID, uint32_t modeID)
{
    std::lock_guard<YMutexInline> lock(mutex_);
    YLog(kHVPVideoClientTag, this, kYLogLevelDebug, "setDisplayMode %x", modeID);
    HVPVideoMessageSetDisplayMode request(displayID, modeID, 0.0, YIntSize{0, 0});
    sendVideoMessage(&request);
}

YResult HVPVideoClient::lockScreen(uint8_t lock, YString* text)
{
    std::lock_guard<YMutexInline> guard(mutex_);
    YLog(kHVPVideoClientTag, this, kYLogLevelDebug, "Sending lock %d screen message", lock);
    HVPVideoLockScreen request(lock, text);
    sendVideoMessage(&request);
    return kYResultOK;
}

// The location goes only into the recording; the server is not told.
void HVPVideoClient::recordCursorLocation(double x, double y)
{
    std::lock_guard<YMutexInline> lock(mutex_);
    HVPVideoMessageCursorLocation location(x, y);
    recordMessageLocked(&location);
}

void HVPVideoClient::setDisplayRect(YIntRect rect)
{
    std::lock_guard<YMutexInline> lock(mutex_);
    output_.setDisplayRect(rect);
}

std::vector<int64_t> HVPVideoClient::serverFormats()
{
    std::lock_guard<YMutexInline> lock(mutex_);
    return codecs_.serverFormats();
}

std::vector<int64_t> HVPVideoClient::serverFeatures()
{
    std::lock_guard<YMutexInline> lock(mutex_);
    return codecs_.serverFeatures();
}

HVPVideoFrameStatistics HVPVideoClient::frameStatistics()
{
    std::lock_guard<YMutexInline> lock(mutex_);
    return statistics_.current();
}

double HVPVideoClient::framesPerSecond()
{
    std::lock_guard<YMutexInline> lock(mutex_);
    return statistics_.framesPerSecond();
}

YIntSize HVPVideoClient::contentSize()
{
    std::lock_guard<YMutexInline> lock(mutex_);
    return output_.contentSize();
}

YSmartPtr<HVPLayer> HVPVideoClient::takeLayer()
{
    std::lock_guard<YMutexInline> lock(mutex_);
    return output_.takeLayer();
}

void HVPVideoClient::removeLayers()
{
    std::lock_guard<YMutexInline> lock(mutex_);
    output_.removeLayers();
}

YResult HVPVideoClient::sendClientInfoLocked()
{
    HVPVideoMessageClientInfo info(codecs_.clientInfo(YClassFactory::sharedFactory().get(), kCursorSlots));
    sendVideoMessage(&info);
    return kYResultOK;
}

// Takes no lock itself, so it relies on mutex_ being held by the caller. The first byte is the
// message type, and the same decoder then continues with the body.
YResult HVPVideoClient::handleMessage(const uint8_t* bytes, uint64_t length)
{
    YSmartPtr<YBinaryDecoder> decoder = YMake<YBinaryDecoder>();
    YResult result = decoder->setData(bytes, length);
    uint8_t type = 0;
    if (result >= 0) result = decoder->decodeUInt8(&type, 0, 0);
    if (result < 0) return YMediaCodingFailure(kHVPVideoClientSource, __LINE__, result);
    // The raw bytes, type included, are recorded before the body is decoded, so the recording also
    // keeps messages that are ignored or fail to decode below.
    if (HVPRecording* recording = transportSource_ ? transportSource_->recording().get() : nullptr)
        recording->recordChannelData(uint64_t(channel_), bytes, length);
    result = decodeAndQueueLocked(type, decoder.get());
    if (result < 0) return YMediaCodingFailure(kHVPVideoClientSource, __LINE__, result);
    return result;
}

// Server info is dealt with at once, frame markers and unknown types are dropped as successes, and
// the rest is decoded and queued. A type that breaks out of the switch must be one
// HVPVideoMessageMake can build, because the message is used directly.
YResult HVPVideoClient::decodeAndQueueLocked(uint8_t type, MDataDecoder* decoder)
{
    const char* logged = nullptr;
    switch (type) {
    case kHVPVideoServerInfo: {
        YLog(kHVPVideoClientTag, this, kYLogLevelDebug, "HVPVideo_ServerInfo");
        const YResult result = codecs_.takeServerInfo(decoder);
        if (result < 0) return result;
        return playback_ ? kYResultOK : sendClientInfoLocked();
    }
    case kHVPVideoDisplayInfo:
        logged = "HVPVideo_DisplayInfo";
        break;
    case kHVPVideoStartVideo:
        logged = "start video";
        break;
    case kHVPVideoMediaType:
        logged = "HVPVideo_MediaType";
        break;
    case kHVPVideoBeep:
        logged = "beep";
        break;
    case kHVPVideoStateChange:
        logged = "state change";
        break;
    case kHVPVideoFrameData:
    case kHVPVideoError:
    case kHVPVideoLockScreenStatus:
    case kHVPVideoCursorLocation:
    case kHVPVideoNewCursorImage:
    case kHVPVideoUseCachedCursor:
    case kHVPVideoCursorVisibility:
        break;
    case kHVPVideoFrameMarker:
        return kYResultOK;
    default:
        YLog(kHVPVideoClientTag, this, kYLogLevelDebug, "unknown message %d, ignoring", type);
        return kYResultOK;
    }
    if (logged) YLog(kHVPVideoClientTag, this, kYLogLevelDebug, "%s", logged);
    // Taken before decoding, so the delay reported in an acknowledgement includes the time spent
    // decoding.
    const int64_t arrival = int64_t(YMonotonicMicroseconds());
    YSmartPtr<HVPVideoMessage> message = HVPVideoMessageMake(type);
    const YResult result = message->decodeWithDecoder(decoder);
    if (result < 0) return result;
    HVPVideoMessageFrameData* frame = YCastPtr<HVPVideoMessageFrameData>(message.get());
    if (frame) statistics_.arrived(frame, arrival);
    videoThread_.push(message.get());
    // The display info is already queued when the thread starts, so the loop finds it there.
    // Messages that came earlier wait in the queue until then.
    if (type == kHVPVideoDisplayInfo)
        videoThread_.startOnce(YMakeSelector(this, &HVPVideoClient::videoLoop).get());
    // A recording is read no more than one frame ahead of the video thread.
    while (frame && playback_ && statistics_.pendingCount() > 1 && videoThread_.waitForConsumer()) {
    }
    return kYResultOK;
}

// Tells the server when a frame arrived and how long it has taken since, in seconds. An arrival at
// 5000000 microseconds acknowledged at 5020000 gives 5.0 and 0.02. The arrival must come from the
// same monotonic clock for the difference to mean anything.
void HVPVideoClient::acknowledgeLocked(HVPVideoMessageFrameData* frame, const HVPVideoFrameRecord& record)
{
    if (!frame->wantsAck() || playback_) return;
    const double arrival = double(record.arrivalTime) / 1e6;
    HVPVideoMessageFrameAck ack(frame->sample()->time(), arrival,
                                double(YMonotonicMicroseconds()) / 1e6 - arrival);
    sendVideoMessage(&ack);
}
