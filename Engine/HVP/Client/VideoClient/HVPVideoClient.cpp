#include "Engine/HVP/Client/VideoClient/HVPVideoClient.h"

#include "Engine/HVP/HVPRecording.h"
#include "Engine/HVP/Protocol/Video/HVPVideoLockScreen.h"
#include "Engine/HVP/Protocol/Video/HVPVideoMessageClientHello.h"
#include "Engine/HVP/Protocol/Video/HVPVideoMessageClientInfo.h"
#include "Engine/HVP/Protocol/Video/HVPVideoMessageCursorLocation.h"
#include "Engine/HVP/Protocol/Video/HVPVideoMessageFrameData.h"
#include "Engine/HVP/Protocol/Video/HVPVideoMessageMake.h"
#include "Engine/HVP/Protocol/Video/HVPVideoMessageSetDisplayMode.h"
#include "Engine/HVP/Protocol/Video/HVPVideoMessageStartVideo.h"
#include "Engine/HVP/Protocol/Video/HVPVideoSetScreenSize.h"

#include "ZoduDideruz/BinaryCoder/YBinaryDecoder.h"
#include "ZoduDideruz/Media/MH264DecoderParams.h"
#include "ZoduDideruz/Media/YMediaCodingFailure.h"

#include "RizuDuvadudova/YClassFactory.h"
#include "RizuDuvadudova/YData.h"
#include "RizuDuvadudova/YDictionary.h"
#include "RizuDuvadudova/YLog.h"
#include "RizuDuvadudova/YMutableData.h"
#include "RizuDuvadudova/YNull.h"
#include "RizuDuvadudova/YSelectorMethod.h"
#include "RizuDuvadudova/YStringShortcuts.h"
#include "RizuDuvadudova/YTime.h"

#include <mutex>

namespace {
constexpr const char* kHVPVideoClientTag = "HVPVideoClient";
constexpr const char* kHVPVideoClientSource = "Engine/HVP/Client/VideoClient/HVPVideoClient";
} // namespace

const YClassName HVPVideoClient::kClassName = "HVPVideoClient";

HVPVideoClient::HVPVideoClient(bool disableHardwareDecoding, bool additionalDisplay)
    : disableHardwareDecoding_(disableHardwareDecoding), additionalDisplay_(additionalDisplay),
      recordingEncoder_(YMake<YBinaryEncoder>()), queue_(YMake<YMutableArray>())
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

YResult HVPVideoClient::start(HVPTransportSrc* source, HVPTransportDest* destination, HVPSettings* settings)
{
    std::lock_guard<YMutexInline> lock(mutex_);
    YLog(kHVPVideoClientTag, this, kYLogLevelDebug, "starting video");
    YSmartPtr<YData> name = YData::dataWithBytes("VIDEO", 5);
    openChannel(source, destination, name.get(), &channel_);
    // A copy of its own: the session's entry changes on the main thread (the clipboard's
    // capabilities, live settings) while this client reads it on the transport's thread.
    settings_ = settings ? RFBServerSettings::copyOf(settings) : nullptr;
    if (HVPRecording* recording = source->recording().get()) return recording->recordChannelOpen(uint64_t(channel_), name.get());
    return kYResultOK;
}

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

void HVPVideoClient::stop()
{
    YSmartPtr<YThread> thread;
    {
        std::lock_guard<YMutexInline> lock(mutex_);
        if (stopped_) return;
        YLog(kHVPVideoClientTag, this, kYLogLevelDebug, "stop");
        stopped_ = true;
        removeLayersLocked();
        if (transportSource_) {
            if (HVPRecording* recording = transportSource_->recording().get()) recording->recordChannelClose(uint64_t(channel_));
        }
        if (transportDestination_)
            closeChannel(channel_);
        else if (transportSource_ && playback_ && channel_ >= 0)
            transportSource_->removeChannelHandler(uint64_t(channel_));
        thread = thread_;
        if (thread) thread->cancel();
        messageCondition_.broadcast();
        startCondition_.broadcast();
        consumedCondition_.broadcast();
    }
    if (thread && YThread::currentThread().get() != thread.get()) thread->join();
    std::lock_guard<YMutexInline> lock(mutex_);
    thread_ = nullptr;
    YLog(kHVPVideoClientTag, this, kYLogLevelDebug, "stopped");
}

bool HVPVideoClient::hasVideoThread()
{
    std::lock_guard<YMutexInline> lock(mutex_);
    return thread_ != nullptr && !threadEnded_;
}

size_t HVPVideoClient::pendingFrameCount()
{
    std::lock_guard<YMutexInline> lock(mutex_);
    return frameRecords_.size();
}

void HVPVideoClient::waitUntilQueueEmpty()
{
    std::lock_guard<YMutexInline> lock(mutex_);
    while (queue_->count() && thread_ && !threadEnded_ && !stopped_) consumedCondition_.wait(&mutex_, -1);
}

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

void HVPVideoClient::channelClosed()
{
    std::lock_guard<YMutexInline> lock(mutex_);
    errorCallback.call(this, kYResultEOF, nullptr);
}

YResult HVPVideoClient::sendVideoMessage(MDataCoding* message)
{
    return sendCodedMessage(message);
}

void HVPVideoClient::recordMessageLocked(MDataCoding* message)
{
    HVPRecording* recording = transportSource_ ? transportSource_->recording().get() : nullptr;
    if (!recording) return;
    YMutableData* buffer = recordingEncoder_->data();
    buffer->setLength(0);
    if (message->encodeWithEncoder(recordingEncoder_.get()) >= 0)
        recording->recordChannelData(uint64_t(channel_), buffer->bytes(), buffer->length());
}

void HVPVideoClient::goAheadLocked()
{
    ++goAheads_;
    startCondition_.broadcast();
}

void HVPVideoClient::setRendererLocked(MHVPRenderer* renderer)
{
    if (renderer_ || !renderer) return;
    rendererObject_ = renderer->object();
    renderer_ = renderer;
    videoOut_ = YMake<HVPVideoOut>();
}

YResult HVPVideoClient::sendStartVideo(RFBFramebuffer* framebuffer, uint32_t displayID, int64_t physicalWidth, int64_t physicalHeight,
                                       int64_t quality, YIntRect logicalRect, MHVPRenderer* renderer)
{
    std::lock_guard<YMutexInline> lock(mutex_);
    YLog(kHVPVideoClientTag, this, kYLogLevelDebug, "sending startvideo lgl %d:%d phys %d:%d", int(logicalRect.width),
         int(logicalRect.height), int(physicalWidth), int(physicalHeight));
    HVPVideoMessageStartVideo request(displayID, physicalWidth, physicalHeight, quality, logicalRect);
    sendVideoMessage(&request);
    recordMessageLocked(&request);
    setRendererLocked(renderer);
    framebuffer_ = framebuffer;
    goAheadLocked();
    return kYResultOK;
}

YResult HVPVideoClient::setOutput(RFBFramebuffer* framebuffer, MHVPRenderer* renderer)
{
    std::lock_guard<YMutexInline> lock(mutex_);
    setRendererLocked(renderer);
    framebuffer_ = framebuffer;
    goAheadLocked();
    return kYResultOK;
}

void HVPVideoClient::resume()
{
    std::lock_guard<YMutexInline> lock(mutex_);
    goAheadLocked();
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

void HVPVideoClient::recordCursorLocation(double x, double y)
{
    std::lock_guard<YMutexInline> lock(mutex_);
    HVPVideoMessageCursorLocation location(x, y);
    recordMessageLocked(&location);
}

void HVPVideoClient::setDisplayRect(YIntRect rect)
{
    std::lock_guard<YMutexInline> lock(mutex_);
    displayRect_ = rect;
    if (videoLayer_) videoLayer_->setFrameRect(rect);
    if (frameBufferLayer_) frameBufferLayer_->setFrameRect(rect);
}

std::vector<int64_t> HVPVideoClient::serverFormats()
{
    std::lock_guard<YMutexInline> lock(mutex_);
    return serverInfo_.formats();
}

std::vector<int64_t> HVPVideoClient::serverFeatures()
{
    std::lock_guard<YMutexInline> lock(mutex_);
    return serverInfo_.features();
}

HVPVideoFrameStatistics HVPVideoClient::frameStatistics()
{
    std::lock_guard<YMutexInline> lock(mutex_);
    return statistics_;
}

YSmartPtr<YString> HVPVideoClient::decoderName()
{
    std::lock_guard<YMutexInline> lock(mutex_);
    if (!stream_) return nullptr;
    if (stream_->videoDecoder) return stream_->videoDecoder->name();
    if (stream_->tileDecoder) return stream_->tileDecoder->codecName();
    return nullptr;
}

double HVPVideoClient::framesPerSecond()
{
    std::lock_guard<YMutexInline> lock(mutex_);
    return frameRate_.framesPerSecond();
}

YIntSize HVPVideoClient::contentSize()
{
    std::lock_guard<YMutexInline> lock(mutex_);
    YIntRect content;
    if (videoLayer_)
        content = videoLayer_->contentRect();
    else if (frameBufferLayer_)
        content = frameBufferLayer_->contentRect();
    return YIntSize{content.width, content.height};
}

YSmartPtr<HVPLayer> HVPVideoClient::takeLayer()
{
    std::lock_guard<YMutexInline> lock(mutex_);
    YSmartPtr<HVPLayer> layer = videoLayer_ ? YSmartPtr<HVPLayer>(videoLayer_.get()) : YSmartPtr<HVPLayer>(frameBufferLayer_.get());
    if (videoLayer_) {
        videoLayer_ = nullptr;
        if (videoOut_) videoOut_->setVideoLayer(nullptr);
    } else {
        frameBufferLayer_ = nullptr;
    }
    return layer;
}

void HVPVideoClient::removeLayers()
{
    std::lock_guard<YMutexInline> lock(mutex_);
    removeLayersLocked();
}

bool HVPVideoClient::settingLocked(const char* key) const
{
    return settings_ && settings_->boolForKey(YStr(key).get());
}

YResult HVPVideoClient::sendClientInfoLocked()
{
    HVPVideoMessageClientInfo::Values values;
    const YClassFactory* factory = YClassFactory::sharedFactory();
    const int64_t count = factory->implementationCount(true, YVideoDecoder::kClassName);
    for (int64_t index = 0; index < count; ++index) {
        YSmartPtr<YObject> decoder = factory->createInstance(true, YVideoDecoder::kClassName, index);
        MH264DecoderParams* params = decoder ? YCastPtr<MH264DecoderParams>(decoder.get()) : nullptr;
        if (!params) continue;
        h264Present_ = true;
        int32_t profile = 0, level = 0;
        YIntSize size;
        params->profileLevel(&profile, &level);
        params->maxSize(&size);
        // The smallest limit wins; on equal widths the earlier decoder.
        if (h264Size_.width == 0 || h264Size_.width > size.width) {
            h264Size_ = size;
            values.h264Profile = profile;
            values.h264Level = level;
        }
    }
    if (h264Present_ && settingLocked("hvp.enableH264")) values.codecs.push_back(kHVPVideoCodecH264);
    if (hevcPresent_ && settingLocked("hvp.enableHEVC")) values.codecs.push_back(kHVPVideoCodecHEVC);
    values.codecs.push_back(kHVPVideoCodecYVS);
    if (settingLocked("hvp.disableH264HWEnc")) values.flags.push_back(2);
    if (settingLocked("hvp.disableHEVCHWEnc")) values.flags.push_back(3);
    if (additionalDisplay_) values.flags.push_back(4);
    YLog(kHVPVideoClientTag, this, kYLogLevelDebug, "max h264 res %d:%d", int(h264Size_.width), int(h264Size_.height));
    YLog(kHVPVideoClientTag, this, kYLogLevelDebug, "max HEVC res %d:%d", int(hevcSize_.width), int(hevcSize_.height));
    values.h264Width = int32_t(h264Size_.width);
    values.h264Height = int32_t(h264Size_.height);
    values.hevcWidth = int32_t(hevcSize_.width);
    values.hevcHeight = int32_t(hevcSize_.height);
    values.cacheSlots = kCursorSlots;
    HVPVideoMessageClientInfo info(std::move(values));
    sendVideoMessage(&info);
    return kYResultOK;
}

void HVPVideoClient::queueLocked(HVPVideoMessage* message)
{
    queue_->addObject(message);
    messageCondition_.broadcast();
}

YResult HVPVideoClient::handleMessage(const uint8_t* bytes, uint64_t length)
{
    YSmartPtr<YBinaryDecoder> decoder = YMake<YBinaryDecoder>();
    YResult result = decoder->setData(bytes, length);
    uint8_t type = 0;
    if (result >= 0) result = decoder->decodeUInt8(&type, 0, 0);
    if (result < 0) return YMediaCodingFailure(kHVPVideoClientSource, __LINE__, result);
    if (HVPRecording* recording = transportSource_ ? transportSource_->recording().get() : nullptr)
        recording->recordChannelData(uint64_t(channel_), bytes, length);
    result = decodeAndQueueLocked(type, decoder.get());
    if (result < 0) return YMediaCodingFailure(kHVPVideoClientSource, __LINE__, result);
    return result;
}

HVPVideoFrameRecord HVPVideoClient::frameRecordOf(HVPVideoMessageFrameData* frame, int64_t arrival) const
{
    const HVPVideoMessageFrameData::Timing& timing = frame->timing();
    HVPVideoFrameRecord record;
    record.captureDelay = timing.captureDelay;
    record.encodingDelay = timing.encodingDelay;
    record.processingDelay = timing.processingDelay;
    record.hasQuality = timing.hasQuality;
    record.quality = timing.quality;
    record.hasRate = timing.hasRate;
    record.rate = timing.rate;
    record.encoderName = timing.encoderName;
    record.encoderFrameDelay = timing.encoderFrameDelay;
    record.inputName = timing.inputName;
    YSmartPtr<YDictionary> attachments = frame->sample() ? frame->sample()->attachments() : nullptr;
    record.debugInfo = attachments ? attachments->objectForKey(YStr("debugInfo").get()) : nullptr;
    record.arrivalTime = arrival;
    return record;
}

YResult HVPVideoClient::decodeAndQueueLocked(uint8_t type, MDataDecoder* decoder)
{
    const char* logged = nullptr;
    switch (type) {
    case kHVPVideoServerInfo: {
        YLog(kHVPVideoClientTag, this, kYLogLevelDebug, "HVPVideo_ServerInfo");
        const YResult result = serverInfo_.decodeWithDecoder(decoder);
        if (result < 0) return result;
        serverInfoReceived_ = true;
        return playback_ ? kYResultOK : sendClientInfoLocked();
    }
    case kHVPVideoDisplayInfo: logged = "HVPVideo_DisplayInfo"; break;
    case kHVPVideoStartVideo: logged = "start video"; break;
    case kHVPVideoMediaType: logged = "HVPVideo_MediaType"; break;
    case kHVPVideoBeep: logged = "beep"; break;
    case kHVPVideoStateChange: logged = "state change"; break;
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
    const int64_t arrival = int64_t(YMonotonicMicroseconds());
    YSmartPtr<HVPVideoMessage> message = HVPVideoMessageMake(type);
    const YResult result = message->decodeWithDecoder(decoder);
    if (result < 0) return result;
    HVPVideoMessageFrameData* frame = YCastPtr<HVPVideoMessageFrameData>(message.get());
    if (frame) frameRecords_.push_back(frameRecordOf(frame, arrival));
    queueLocked(message.get());
    if (type == kHVPVideoDisplayInfo && !thread_) {
        thread_ = YThread::threadWithTarget(YMakeSelector(this, &HVPVideoClient::videoLoop).get(), "HVPVideoClient", true);
        if (thread_ && thread_->start() < 0) thread_ = nullptr;
    }
    // A recording is read no more than one frame ahead of the video thread.
    while (frame && playback_ && frameRecords_.size() > 1 && !stopped_ && thread_ && !threadEnded_)
        consumedCondition_.wait(&mutex_, -1);
    return kYResultOK;
}
