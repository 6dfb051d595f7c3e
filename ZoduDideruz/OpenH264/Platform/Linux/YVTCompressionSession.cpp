/*
 * Encodes pictures to H.264 with OpenH264 on a worker thread owned by the session. encodeFrame()
 * queues jobs under the mutex; run() takes them in order, encodes them with the mutex released and
 * hands each result to the callback on the worker thread. Properties are stored under the same
 * mutex and read when the encoder starts, which happens at the first real frame, or when a bit
 * rate changes. The encoder and the chroma buffer are touched by the worker alone until the
 * destructor has joined it.
 */
#include "ZoduDideruz/OpenH264/Platform/Linux/YVTCompressionSession.h"

#include "ZoduDideruz/Media/Platform/Linux/YCMFormatDescription.h"
#include "ZoduDideruz/Media/Platform/Linux/YCMSampleBuffer.h"
#include "ZoduDideruz/Media/YPixelBuffer.h"
#include "ZoduDideruz/Media/YRawVideoConverter.h"
#include "ZoduDideruz/OpenH264/Platform/Linux/YVTProperties.h"

#include "RizuDuvadudova/YArray.h"
#include "RizuDuvadudova/YMutableData.h"
#include "RizuDuvadudova/YNumber.h"
#include "RizuDuvadudova/YString.h"
#include "RizuDuvadudova/YStringShortcuts.h"

#include <wels/codec_api.h>

#include <pthread.h>

#include <algorithm>
#include <climits>
#include <cstring>
#include <utility>

namespace {

constexpr int64_t kVTCompressionSessionDefaultBitRate = 5000000;
constexpr float kVTCompressionSessionFrameRate = 30.0f;

struct VTCompressionSessionProfile {
    const char* prefix;
    EProfileIdc profile;
};

// The profile and level of a "H264_<profile>_<major>_<minor>" or "..._AutoLevel" name.
void vtCompressionSessionProfileLevel(const std::string& name, EProfileIdc* profile, ELevelIdc* level)
{
    // The trailing underscore belongs to the prefix, so that what remains is the level part alone.
    static const VTCompressionSessionProfile profiles[] = {{"H264_Baseline_", PRO_BASELINE},
                                                           {"H264_Main_", PRO_MAIN},
                                                           {"H264_Extended_", PRO_EXTENDED},
                                                           {"H264_High_", PRO_HIGH}};
    *profile = PRO_BASELINE;
    *level = ELevelIdc(0);
    // A name that matches no prefix keeps the defaults set above: Baseline and level 0, which
    // leaves the level to the encoder.
    for (const auto& p : profiles) {
        if (name.rfind(p.prefix, 0) != 0) continue;
        *profile = p.profile;
        const std::string rest = name.substr(std::strlen(p.prefix));
        // "H264_Main_4_1" leaves "4_1" and gives 4 * 10 + 1 = 41. "AutoLevel" is not three
        // characters long, so the level stays 0.
        if (rest.size() == 3 && rest[1] == '_') *level = ELevelIdc((rest[0] - '0') * 10 + (rest[2] - '0'));
    }
}

// The payload of an Annex B unit and its size without the start code.
const uint8_t* vtCompressionSessionPayload(const uint8_t* unit, int length, int* payload)
{
    // Start codes come as 00 00 01 or 00 00 00 01, so zeros are skipped in any number and then the
    // 1. A 27-byte unit with the longer code has a 23-byte payload; a unit of zeros alone ends
    // with length 0.
    int skip = 0;
    while (skip < length && unit[skip] == 0) ++skip;
    if (skip < length && unit[skip] == 1) ++skip;
    *payload = length - skip;
    return unit + skip;
}

} // namespace

const YClassName YVTCompressionSession::kClassName = "YVTCompressionSession";

YVTCompressionSession::YVTCompressionSession(int32_t width, int32_t height, OutputCallback callback, void* refcon)
    : width_(width), height_(height), callback_(callback), refcon_(refcon)
{
}

YSmartPtr<YVTCompressionSession> YVTCompressionSession::create(int32_t width, int32_t height, OutputCallback callback,
                                                               void* refcon, int32_t* status)
{
    // Sizes are refused here, before a thread exists, so a failed create leaves nothing to stop.
    if (width < 16 || height < 16 || width > 4096 || height > 2304 || !callback) {
        if (status) *status = kParameterError;
        return nullptr;
    }
    YSmartPtr<YVTCompressionSession> session(new YVTCompressionSession(width, height, callback, refcon));
    // The thread starts only after the constructor has finished and holds a plain pointer, not a
    // reference. It therefore does not keep the session alive, and the destructor has to stop it.
    session->thread_ = std::thread([raw = session.get()] { raw->run(); });
    if (status) *status = 0;
    return session;
}

YVTCompressionSession::~YVTCompressionSession()
{
    // The worker must have ended before the encoder is destroyed, since it uses the encoder
    // without a lock.
    invalidate();
    if (encoder_) {
        encoder_->Uninitialize();
        WelsDestroySVCEncoder(encoder_);
    }
}

void* YVTCompressionSession::cast(YClassName name) const
{
    if (name == kClassName) return self();
    return YObject::cast(name);
}

int32_t YVTCompressionSession::setProperty(const std::string& key, YObject* value)
{
    std::lock_guard<std::mutex> lock(mutex_);
    // A read-only property: copyProperty() answers it with 0, as the encoding is done in software.
    if (key == kVTCompressionPropertyKey_UsingHardwareAcceleratedVideoEncoder) return kPropertyNotSupported;
    properties_[key] = value;
    // Only the two rate keys mark a change for a running encoder. Another property set after the
    // first frame is stored, but reaches the encoder no earlier than the next rate change.
    if (key == kVTCompressionPropertyKey_AverageBitRate || key == kVTCompressionPropertyKey_DataRateLimits)
        bitRateChanged_ = true;
    return 0;
}

YSmartPtr<YObject> YVTCompressionSession::copyProperty(const std::string& key)
{
    std::lock_guard<std::mutex> lock(mutex_);
    if (key == kVTCompressionPropertyKey_UsingHardwareAcceleratedVideoEncoder) return YNumber::numberWithInt(0);
    const auto found = properties_.find(key);
    return found == properties_.end() ? nullptr : found->second;
}

void YVTCompressionSession::dropNextFrame(Drop where)
{
    std::lock_guard<std::mutex> lock(mutex_);
    // Holds one request only: a second call before the next frame replaces the first.
    dropNext_ = where;
}

int32_t YVTCompressionSession::encodeFrame(YPixelBuffer* picture, YCMTime time, bool forceKeyFrame, void* frameRef,
                                           uint32_t* infoFlags)
{
    if (infoFlags) *infoFlags = 0;
    // The worker reads the picture as a luma plane and an interleaved chroma plane of exactly the
    // session's size, so anything else is refused before it is queued.
    if (!picture || (picture->format() != 302 && picture->format() != 303) || picture->width() != width_ ||
        picture->height() != height_)
        return kParameterError;
    std::lock_guard<std::mutex> lock(mutex_);
    if (stopping_) return kParameterError;
    // Takes the request and clears it in one step, so it affects a single frame. Frames refused
    // above do not use it up.
    const Drop drop = std::exchange(dropNext_, Drop::None);
    // A frame dropped here is reported through infoFlags alone and gets no callback. The other
    // kind of drop is queued and reported by the worker, in its turn.
    if (drop == Drop::AtSubmit) {
        if (infoFlags) *infoFlags = kVTEncodeInfo_FrameDropped;
        return 0;
    }
    jobs_.push_back({YSmartPtr<YPixelBuffer>(picture), time, forceKeyFrame, frameRef, drop == Drop::InCallback});
    changed_.notify_all();
    return 0;
}

int32_t YVTCompressionSession::completeFrames()
{
    std::unique_lock<std::mutex> lock(mutex_);
    // Stopping also ends the wait, so invalidate() on another thread releases a caller blocked
    // here.
    changed_.wait(lock, [this] { return (jobs_.empty() && busy_ == 0) || stopping_; });
    return 0;
}

void YVTCompressionSession::invalidate()
{
    {
        std::lock_guard<std::mutex> lock(mutex_);
        // Set under the mutex, so the worker cannot miss the change between testing its condition
        // and going to sleep.
        stopping_ = true;
        changed_.notify_all();
    }
    // The callback runs on the worker and may call this; a thread cannot join itself, so the join
    // is skipped there. A repeated call finds the thread no longer joinable.
    if (thread_.joinable() && thread_.get_id() != std::this_thread::get_id()) thread_.join();
}

void YVTCompressionSession::run()
{
    pthread_setname_np(pthread_self(), "YVTCompression");
    std::unique_lock<std::mutex> lock(mutex_);
    for (;;) {
        changed_.wait(lock, [this] { return !jobs_.empty() || stopping_; });
        // An empty queue after the wait means stopping. The thread ends only then, so frames still
        // queued at invalidate() first get their callbacks as dropped frames.
        if (jobs_.empty()) return;
        const Job job = jobs_.front();
        jobs_.pop_front();
        if (stopping_ || job.dropped) {
            // The callback runs without the mutex, so it can submit a frame or set a property
            // without deadlock.
            lock.unlock();
            callback_(refcon_, job.frameRef, 0, kVTEncodeInfo_FrameDropped, nullptr);
            lock.lock();
            continue;
        }
        // The job has left the queue but is not finished; this count lets completeFrames() see it
        // while the mutex is released.
        ++busy_;
        lock.unlock();
        encode(job);
        lock.lock();
        --busy_;
        changed_.notify_all();
    }
}

// The bit rate of a data rate limit: its bytes over its seconds; 0 without a usable limit.
static int64_t vtCompressionSessionLimit(const std::map<std::string, YSmartPtr<YObject>>& properties)
{
    const auto found = properties.find(kVTCompressionPropertyKey_DataRateLimits);
    auto* limits = found == properties.end() ? nullptr : YCastPtr<YArray>(found->second.get());
    if (!limits || limits->count() < 2) return 0;
    auto* bytes = YCastPtr<YNumber>(limits->objectAtIndex(0));
    auto* seconds = YCastPtr<YNumber>(limits->objectAtIndex(1));
    if (!bytes || !seconds || seconds->doubleValue() <= 0 || bytes->longValue() <= 0) return 0;
    // 125000 bytes over 1 second give 1000000 bits per second. The cap keeps the value within the
    // int fields it is copied to.
    return int64_t(std::min(double(bytes->longValue()) * 8.0 / seconds->doubleValue(), double(INT32_MAX)));
}

static int64_t vtCompressionSessionNumber(const std::map<std::string, YSmartPtr<YObject>>& properties,
                                          const char* key)
{
    const auto found = properties.find(key);
    auto* number = found == properties.end() ? nullptr : YCastPtr<YNumber>(found->second.get());
    // A missing property and one that is not a number both read as 0, which the callers take as
    // "not set".
    return number ? number->longValue() : 0;
}

// The encoder's parameters from the properties. Without a rate the encoder aims at quality
// around a default rate; an average rate is a target, and a data rate limit is both target and
// ceiling, kept by skipping pictures (which come back as dropped frames).
static void vtCompressionSessionParams(const std::map<std::string, YSmartPtr<YObject>>& properties, int32_t width,
                                       int32_t height, SEncParamExt* params)
{
    const int64_t limit = vtCompressionSessionLimit(properties);
    const int64_t average = std::clamp<int64_t>(
        vtCompressionSessionNumber(properties, kVTCompressionPropertyKey_AverageBitRate), 0, INT32_MAX);
    // The limit wins over the average rate, and the default serves only when neither is set.
    const int64_t bitRate = limit > 0 ? limit : (average > 0 ? average : kVTCompressionSessionDefaultBitRate);
    params->iUsageType = CAMERA_VIDEO_REAL_TIME;
    params->iPicWidth = width;
    params->iPicHeight = height;
    params->fMaxFrameRate = kVTCompressionSessionFrameRate;
    params->iRCMode = limit > 0 || average > 0 ? RC_BITRATE_MODE : RC_QUALITY_MODE;
    params->iTargetBitrate = int(bitRate);
    params->iMaxBitrate = limit > 0 ? int(limit) : UNSPECIFIED_BIT_RATE;
    params->bEnableFrameSkip = limit > 0;
    params->iSpatialLayerNum = 1;
    params->iTemporalLayerNum = 1;
    params->iMultipleThreadIdc = 1;
    // The output type holds the parameter sets of the first frame only: every later key frame
    // must use the same ids.
    params->eSpsPpsIdStrategy = CONSTANT_ID;
    // Clamping comes before the unsigned conversion: -1 becomes 0 and not 4294967295.
    params->uiIntraPeriod = uint32_t(std::clamp<int64_t>(
        vtCompressionSessionNumber(properties, kVTCompressionPropertyKey_MaxKeyFrameInterval), 0, INT32_MAX));
    SSpatialLayerConfig& layer = params->sSpatialLayers[0];
    layer.iVideoWidth = width;
    layer.iVideoHeight = height;
    layer.fFrameRate = kVTCompressionSessionFrameRate;
    layer.iSpatialBitrate = int(bitRate);
    // Copies the ceiling chosen above, so iMaxBitrate must be set before this line.
    layer.iMaxSpatialBitrate = params->iMaxBitrate;
    const auto found = properties.find(kVTCompressionPropertyKey_ProfileLevel);
    auto* name = found == properties.end() ? nullptr : YCastPtr<YString>(found->second.get());
    vtCompressionSessionProfileLevel(name ? YUTF8OrEmpty(name) : "", &layer.uiProfileIdc, &layer.uiLevelIdc);
}

std::map<std::string, YSmartPtr<YObject>> YVTCompressionSession::takeProperties()
{
    std::lock_guard<std::mutex> lock(mutex_);
    // The flag is cleared and the properties are copied under one lock. A rate set later raises
    // the flag again and is picked up at the next frame, so no change is lost.
    bitRateChanged_ = false;
    return properties_;
}

bool YVTCompressionSession::startEncoder()
{
    if (WelsCreateSVCEncoder(&encoder_) != 0 || !encoder_) return false;
    int traceLevel = WELS_LOG_ERROR;
    encoder_->SetOption(ENCODER_OPTION_TRACE_LEVEL, &traceLevel);
    SEncParamExt params;
    // Fills every field first; the settings that follow replace only some of them.
    encoder_->GetDefaultParams(&params);
    vtCompressionSessionParams(takeProperties(), width_, height_, &params);
    if (encoder_->InitializeExt(&params) != 0) {
        // Back to null after a failure, so the next frame tries again and the destructor does not
        // touch an encoder that never started.
        WelsDestroySVCEncoder(encoder_);
        encoder_ = nullptr;
        return false;
    }
    int format = videoFormatI420;
    encoder_->SetOption(ENCODER_OPTION_DATAFORMAT, &format);
    return true;
}

void YVTCompressionSession::applyBitRate()
{
    {
        std::lock_guard<std::mutex> lock(mutex_);
        // Right after startEncoder() the flag is normally clear, because the start has already
        // taken the newest properties.
        if (!bitRateChanged_) return;
    }
    // A new rate can change the rate-control mode and frame skipping, so the whole parameter set
    // goes to the running encoder.
    SEncParamExt params;
    encoder_->GetDefaultParams(&params);
    vtCompressionSessionParams(takeProperties(), width_, height_, &params);
    encoder_->SetOption(ENCODER_OPTION_SVC_ENCODE_PARAM_EXT, &params);
}

void YVTCompressionSession::encode(const Job& job)
{
    const uint8_t* base = nullptr;
    // The encoder is started before the picture is locked, so neither failure leaves a lock to
    // release.
    if ((!encoder_ && !startEncoder()) || job.picture->lockReadOnly(&base) != 0) {
        callback_(refcon_, job.frameRef, kParameterError, 0, nullptr);
        return;
    }
    applyBitRate();
    // The encoder takes I420: the interleaved chroma is split into two planes.
    const int32_t chromaWidth = (width_ + 1) / 2;
    // Rounded up for odd sizes: a height of 17 has 9 chroma rows.
    const int32_t chromaHeight = (height_ + 1) / 2;
    // Both chroma planes share this buffer, U first and V directly behind it. It is kept between
    // frames, so frames of the same size need no new allocation.
    planes_.resize(size_t(chromaWidth) * size_t(chromaHeight) * 2);
    YRawVideoConverter::create()->splitUVPlane(base + job.picture->planeOffset(1), int32_t(job.picture->planePitch(1)),
                                               chromaWidth * 2, chromaHeight * 2, planes_.data(),
                                               planes_.data() + size_t(chromaWidth) * size_t(chromaHeight), chromaWidth);
    SSourcePicture source;
    std::memset(&source, 0, sizeof source);
    source.iColorFormat = videoFormatI420;
    source.iPicWidth = width_;
    source.iPicHeight = height_;
    source.iStride[0] = int(job.picture->planePitch(0));
    source.iStride[1] = source.iStride[2] = chromaWidth;
    // The luma is not copied: the encoder reads it in place, so the picture stays locked until
    // EncodeFrame returns. The cast only satisfies the field's non-const type.
    source.pData[0] = const_cast<uint8_t*>(base + job.picture->planeOffset(0));
    source.pData[1] = planes_.data();
    source.pData[2] = planes_.data() + size_t(chromaWidth) * size_t(chromaHeight);
    // In milliseconds: a value of 3003 at timescale 90000 gives 33. A timescale of 0 gives 0 and
    // avoids a division by zero.
    source.uiTimeStamp = job.time.timescale ? job.time.value * 1000 / job.time.timescale : 0;
    if (job.forceKeyFrame) encoder_->ForceIntraFrame(true);
    SFrameBSInfo info;
    std::memset(&info, 0, sizeof info);
    const int result = encoder_->EncodeFrame(&source, &info);
    job.picture->unlockReadOnly();
    if (result != 0) {
        callback_(refcon_, job.frameRef, kParameterError, 0, nullptr);
        return;
    }
    // A skipped picture is not an error. It is reported with status 0, the dropped flag and no
    // buffer, just like a requested drop.
    if (info.eFrameType == videoFrameTypeSkip || info.eFrameType == videoFrameTypeInvalid) {
        callback_(refcon_, job.frameRef, 0, kVTEncodeInfo_FrameDropped, nullptr);
        return;
    }
    YSmartPtr<YCMSampleBuffer> coded = codedFrame(&info, job.time);
    callback_(refcon_, job.frameRef, coded ? 0 : kParameterError, 0, coded.get());
}

YSmartPtr<YCMSampleBuffer> YVTCompressionSession::codedFrame(const void* frameInfo, YCMTime time)
{
    const auto& info = *static_cast<const SFrameBSInfo*>(frameInfo);
    YSmartPtr<YMutableData> units = YMutableData::data();
    // The entries point into the encoder's own output buffer, so they must be used before the next
    // frame is encoded.
    std::vector<YCMFormatDescription::ParameterSet> sets;
    for (int l = 0; l < info.iLayerNum; ++l) {
        const SLayerBSInfo& layer = info.sLayerInfo[l];
        const uint8_t* at = layer.pBsBuf;
        for (int n = 0; n < layer.iNalCount; ++n) {
            int length = 0;
            const uint8_t* unit = vtCompressionSessionPayload(at, layer.pNalLengthInByte[n], &length);
            // Advances by the full length including the start code, and before the checks below,
            // so a skipped unit does not shift the ones after it.
            at += layer.pNalLengthInByte[n];
            if (length <= 0) continue;
            // The low five bits of the first byte are the H.264 unit type: 7 is a sequence
            // parameter set and 8 a picture parameter set. Both go into the format description and
            // not into the frame's data.
            const uint8_t type = unit[0] & 0x1F;
            if (type == 7 || type == 8) {
                sets.push_back({unit, uint64_t(length)});
                continue;
            }
            // The start code is replaced by the payload length in four bytes, highest first: 300
            // becomes 00 00 01 2C.
            const uint8_t prefix[4] = {uint8_t(length >> 24), uint8_t(length >> 16), uint8_t(length >> 8),
                                       uint8_t(length)};
            units->appendBytes(prefix, 4);
            units->appendBytes(unit, uint64_t(length));
        }
    }
    // Frames without parameter sets reuse the description made earlier, and a failed attempt to
    // build a new one also leaves the old one in place.
    if (sets.size() >= 2) {
        int32_t status = 0;
        if (YSmartPtr<YCMFormatDescription> made = YCMFormatDescription::fromH264ParameterSets(sets, 4, &status))
            description_ = made;
    }
    // Without any description the frame could not be decoded; encode() turns the null into
    // kParameterError.
    if (!description_) return nullptr;
    auto coded = YMake<YCMSampleBuffer>(description_.get(), time, info.eFrameType == videoFrameTypeIDR);
    coded->appendRange(units.get());
    return coded;
}
