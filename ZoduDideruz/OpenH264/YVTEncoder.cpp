/*
 * Feeds pictures to a compression session and collects what its callback thread returns.
 * encodeSample() hands over a frame, outputCallback() and frameCameBack() turn the result into a
 * queued sample, and pullSample() takes it out. The two threads share the queue, the in-flight
 * count, the error and the output type under mutex_, with condition_ waking an encoding call that
 * waits. A derived class has to supply session_ before anything can be encoded.
 */
#include "ZoduDideruz/OpenH264/YVTEncoder.h"

#include "ZoduDideruz/Media/Platform/Linux/YCMSampleBuffer.h"
#include "ZoduDideruz/Media/YMediaHelpersApple.h"
#include "ZoduDideruz/Media/YMediaSample.h"
#include "ZoduDideruz/Media/YMutableMediaType.h"
#include "ZoduDideruz/Media/YPixelBuffer.h"
#include "ZoduDideruz/OpenH264/Platform/Linux/YVTCompressionSession.h"
#include "ZoduDideruz/OpenH264/Platform/Linux/YVTProperties.h"

#include "RizuDuvadudova/YLog.h"
#include "RizuDuvadudova/YMutableArray.h"
#include "RizuDuvadudova/YNumber.h"

namespace {

constexpr const char* kYVTEncoderTag = "YVTEncoder";
// The longest an encoding call waits for the frame before it; a session that stalls longer is
// not waited for.
constexpr double kYVTEncoderWaitSeconds = 10.0;

} // namespace

const YClassName YVTEncoder::kClassName = "YVTEncoder";

YVTEncoder::YVTEncoder() : queue_(YMutableArray::array()) {}

YVTEncoder::~YVTEncoder()
{
    YLog(kYVTEncoderTag, nullptr, kYLogLevelDebug, "~YVTEncoder");
    // The callback thread ends before the members it touches go.
    if (session_) session_->invalidate();
    session_ = nullptr;
}

void* YVTEncoder::cast(YClassName name) const
{
    if (name == kClassName) return self();
    // Each interface is a base of its own inside the object, so static_cast has to adjust the
    // pointer before it becomes a void*.
    if (name == MHardwareCodecParams::kClassName)
        return const_cast<MHardwareCodecParams*>(static_cast<const MHardwareCodecParams*>(this));
    return YVideoEncoder::cast(name);
}

YResult YVTEncoder::flush()
{
    // mutex_ isn't held here, so frameCameBack() can take it while the session completes its
    // frames.
    if (!session_) return kYResultFail;
    return session_->completeFrames() == 0 ? kYResultOK : kYResultFail;
}

YResult YVTEncoder::putSample(YMediaSample* sample)
{
    return encodeSample(sample, false);
}

// Works in three stages: count and retain the frame under the lock, submit it without the lock,
// then lock again to settle the outcome. Until some frame has come back the call returns without
// waiting, so a session that needs several pictures first isn't stalled. After that, with an empty
// queue and one frame in flight, it waits until the callback queues a sample or brings the count
// to 0.
YResult YVTEncoder::encodeSample(YMediaSample* sample, bool forceKeyFrame)
{
    mutex_.lock();
    YSmartPtr<YPixelBuffer> picture = YMediaHelpersApple::pixelBufferFromSample(sample);
    if (!session_ || !picture) {
        mutex_.unlock();
        return kYResultFail;
    }
    const YCMTime time = YMediaHelpersApple::timeFromSeconds(sample->time());
    // Counted before submission, because the callback thread may lower the count before
    // encodeFrame returns.
    ++framesInFlight_;
    sample->retain(); // the frame's reference, released when it comes back
    // Unlocked across encodeFrame, since the callback needs the same mutex to deliver a frame.
    mutex_.unlock();

    uint32_t infoFlags = 0;
    const int32_t status = session_->encodeFrame(picture.get(), time, forceKeyFrame, sample, &infoFlags);

    mutex_.lock();
    YResult result = kYResultOK;
    // pendingError_ carries a failure from the callback thread into a later call. This call's own
    // frame may still have been accepted, which is why the cleanup below tests neverQueued and not
    // result.
    if (status != 0 || pendingError_ != 0) {
        YLog(kYVTEncoderTag, nullptr, kYLogLevelDebug, "VTCompressionSessionEncodeFrame frame fail %d", status);
        result = kYResultFail;
    }
    const bool neverQueued = status != 0 || (infoFlags & kVTEncodeInfo_FrameDropped);
    // A refused or dropped frame is treated as having no callback to come, so its reference and
    // its count are taken back here.
    if (neverQueued) {
        if (infoFlags & kVTEncodeInfo_FrameDropped)
            YLog(kYVTEncoderTag, nullptr, kYLogLevelDebug, "frame was dropped by encoder");
        sample->release();
        --framesInFlight_;
    } else if (result == kYResultOK && firstOutput_) {
        // A frame dropped in the callback signals too, so this ends once nothing is in flight.
        while (queue_->count() == 0 && framesInFlight_ > 0)
            if (condition_.wait(&mutex_, kYVTEncoderWaitSeconds) != 0) break;
    }
    mutex_.unlock();
    return result;
}

void YVTEncoder::outputCallback(void* refcon, void* frameRef, int32_t status, uint32_t infoFlags,
                                YCMSampleBuffer* sampleBuffer)
{
    // frameRef is the sample passed to encodeFrame, and refcon the encoder given when the session
    // was created.
    auto* input = static_cast<YMediaSample*>(frameRef);
    static_cast<YVTEncoder*>(refcon)->frameCameBack(input, status, infoFlags, sampleBuffer);
    // Balances the retain in encodeSample(). It comes last because frameCameBack() still reads the
    // sample's time.
    input->release();
}

void YVTEncoder::frameCameBack(YMediaSample* input, int32_t status, uint32_t infoFlags, YCMSampleBuffer* sampleBuffer)
{
    const double time = input->time();
    if (status != 0) YLog(kYVTEncoderTag, nullptr, kYLogLevelDebug, "frame encode error %d", status);
    mutex_.lock();
    --framesInFlight_;
    // Set for failed and dropped frames too, so waiting begins after the first callback of
    // whatever outcome.
    firstOutput_ = true;
    if (status != 0) {
        pendingError_ = kYResultFail;
    } else if ((infoFlags & kVTEncodeInfo_FrameDropped) || !sampleBuffer) {
        YLog(kYVTEncoderTag, nullptr, kYLogLevelDebug, "frame was dropped");
    } else {
        // Taken once, from the first coded buffer, so outputType() gives null until a frame has
        // been encoded.
        if (!outputType_)
            outputType_ = YMediaHelpersApple::mediaTypeFromFormatDescription(sampleBuffer->formatDescription());
        YSmartPtr<YMediaSample> coded = YMediaHelpersApple::sampleFromSampleBuffer(sampleBuffer, outputType_.get(), time);
        if (coded) queue_->addObject(coded.get());
    }
    // Signalled on every outcome, since a waiter also has to notice that the count fell without a
    // sample being queued.
    condition_.broadcast();
    mutex_.unlock();
}

YSmartPtr<YMediaSample> YVTEncoder::pullSample()
{
    mutex_.lock();
    YSmartPtr<YMediaSample> oldest;
    if (queue_ && queue_->count() > 0) {
        // The smart pointer holds the sample before the array lets go of it. An empty queue gives
        // null.
        oldest = queue_->objectAtIndexAs<YMediaSample>(0);
        queue_->removeObjectAtIndex(0);
    }
    mutex_.unlock();
    return oldest;
}

YSmartPtr<YMediaType> YVTEncoder::outputType()
{
    mutex_.lock();
    YSmartPtr<YMediaType> type = outputType_;
    mutex_.unlock();
    return type;
}

bool YVTEncoder::isHardwareSupported()
{
    return true;
}

YResult YVTEncoder::setHardwareEnabled(bool enabled)
{
    hardwareEnabled_ = enabled;
    return kYResultOK;
}

YResult YVTEncoder::setHardwareRequired(bool required)
{
    hardwareRequired_ = required;
    return kYResultOK;
}

bool YVTEncoder::isHardwareUsed()
{
    if (!session_) return false;
    auto value = YCast<YNumber>(session_->copyProperty(kVTCompressionPropertyKey_UsingHardwareAcceleratedVideoEncoder).get());
    return value && value->longValue() != 0;
}
