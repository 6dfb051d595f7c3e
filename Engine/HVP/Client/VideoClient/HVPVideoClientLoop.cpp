// The video thread of HVPVideoClient: it takes the queued messages one by one with the client's
// mutex held (released only while it waits and while a decoder runs) and hands them on as events.

#include "Engine/HVP/Client/VideoClient/HVPVideoClient.h"

#include "Engine/HVP/Protocol/Video/HVPVideoLockScreenStatus.h"
#include "Engine/HVP/Protocol/Video/HVPVideoMessageCursorLocation.h"
#include "Engine/HVP/Protocol/Video/HVPVideoMessageCursorVisibility.h"
#include "Engine/HVP/Protocol/Video/HVPVideoMessageDisplayInfo.h"
#include "Engine/HVP/Protocol/Video/HVPVideoMessageError.h"
#include "Engine/HVP/Protocol/Video/HVPVideoMessageFrameData.h"
#include "Engine/HVP/Protocol/Video/HVPVideoMessageMediaType.h"
#include "Engine/HVP/Protocol/Video/HVPVideoMessageNewCursorImage.h"
#include "Engine/HVP/Protocol/Video/HVPVideoMessageStartVideo.h"
#include "Engine/HVP/Protocol/Video/HVPVideoMessageUseCachedCursor.h"
#include "Engine/HVP/Protocol/Video/HVPVideoStateChange.h"

#include "ZoduDideruz/Media/MMediaSourcePull.h"
#include "ZoduDideruz/Media/YMediaSample.h"

#include "RizuDuvadudova/YLog.h"
#include "RizuDuvadudova/YNull.h"
#include "RizuDuvadudova/YStringShortcuts.h"
#include "RizuDuvadudova/YTime.h"

namespace {
constexpr const char* kHVPVideoClientLoopTag = "HVPVideoClient";
} // namespace

// Runs with mutex_ held from start to end, callbacks included, so handlers named Locked rely on
// that. The loop ends when the thread is leaving, when a handler sets leave, or on the first
// negative result.
void HVPVideoClient::videoLoop()
{
    std::unique_lock<YMutexInline> lock(mutex_);
    while (!videoThread_.isLeaving()) {
        YSmartPtr<HVPVideoMessage> message = videoThread_.next();
        if (!message) {
            // The wait may end without a message, so the loop goes back to test isLeaving() and
            // next() again.
            videoThread_.waitForMessage();
            continue;
        }
        bool leave = false;
        const YResult result = handleQueuedLocked(message.get(), &leave);
        // Tested before the result: a handler that was told to stop may also return
        // kYResultCancelled, and that must not reach errorCallback as a failure.
        if (leave) break;
        if (result < 0) {
            errorCallback.call(this, result, failureDetail_.get());
            // Cleared once reported, so the text cannot be attached to a later error.
            failureDetail_ = nullptr;
            break;
        }
        videoThread_.handled(message.get());
    }
    videoThread_.ended();
}

// Picks the handler by casting the message to each class in turn. A negative result is fatal to
// the thread, while leave ends it quietly.
YResult HVPVideoClient::handleQueuedLocked(HVPVideoMessage* message, bool* leave)
{
    // Read before any callback runs. A session may call resume() from inside the callback, and the
    // wait below, given this earlier mark, still counts that go-ahead.
    const uint64_t seen = videoThread_.goAheadMark();
    if (HVPVideoMessageFrameData* frame = YCastPtr<HVPVideoMessageFrameData>(message))
        return processFrameLocked(frame, leave);
    if (HVPVideoMessageMediaType* change = YCastPtr<HVPVideoMessageMediaType>(message)) {
        YSmartPtr<YString> text = change->mediaType() ? change->mediaType()->description() : nullptr;
        YLog(kHVPVideoClientLoopTag, this, kYLogLevelDebug, "handling format change %s",
             text ? text->UTF8String() : "");
        mediaTypeCallback.call(this, change->mediaType());
        if (!videoThread_.waitForGoAhead(seen)) return *leave = true, kYResultCancelled;
        // The new stream is set up only after the session's go-ahead, so whatever the session
        // prepares in answer to the callback is in place by then.
        const YResult result = newStreamLocked(change->mediaType());
        if (result < 0) {
            YLog(kHVPVideoClientLoopTag, this, kYLogLevelDebug, "reinit pipe failed");
            return result;
        }
        YLog(kHVPVideoClientLoopTag, this, kYLogLevelDebug, "pipe was reinitialized");
        return kYResultOK;
    }
    if (HVPVideoMessageDisplayInfo* layout = YCastPtr<HVPVideoMessageDisplayInfo>(message)) {
        YLog(kHVPVideoClientLoopTag, this, kYLogLevelDebug, "di message");
        YSmartPtr<HVPVideoDisplaySetup> setup =
            YMake<HVPVideoDisplaySetup>(layout->mainDisplay(), layout->physicalRect(), layout->logicalRect(),
                                        layout->displays(), layout->hasCustom());
        displayInfoCallback.call(this, setup.get());
        if (!videoThread_.waitForGoAhead(seen)) *leave = true;
        return kYResultOK;
    }
    if (HVPVideoMessageStartVideo* start = YCastPtr<HVPVideoMessageStartVideo>(message)) {
        startVideoCallback.call(this, start->displayID());
        if (!videoThread_.waitForGoAhead(seen)) *leave = true;
        return kYResultOK;
    }
    if (HVPVideoMessageError* error = YCastPtr<HVPVideoMessageError>(message)) {
        YLog(kHVPVideoClientLoopTag, this, kYLogLevelDebug, "error from server %d (%s)", int(error->code()),
             error->text() ? error->text()->UTF8String() : "(null)");
        errorCallback.call(this, int32_t(error->code()), error->text());
        // An error sent by the server is passed on but is not a failure of this thread, so the
        // loop carries on with the next message.
        return kYResultOK;
    }
    return handleCursorLocked(message);
}

// Each branch ends in kYResultOK, so no message handled here can stop the video thread; an unknown
// one is just logged.
YResult HVPVideoClient::handleCursorLocked(HVPVideoMessage* message)
{
    if (HVPVideoMessageCursorLocation* location = YCastPtr<HVPVideoMessageCursorLocation>(message)) {
        cursorLocationCallback.call(this, location->x(), location->y());
    } else if (HVPVideoMessageNewCursorImage* image = YCastPtr<HVPVideoMessageNewCursorImage>(message)) {
        // A slot beyond the cache shows the image without keeping it.
        cursors_.store(image->slot(), image->image(), image->hotX(), image->hotY(), image->scale());
        cursorImageCallback.call(this, image->image(), image->hotX(), image->hotY(), image->scale());
    } else if (HVPVideoMessageUseCachedCursor* cached = YCastPtr<HVPVideoMessageUseCachedCursor>(message)) {
        // A slot outside the cache acts as one never filled.
        const HVPVideoClientCursorCache::Entry entry = cursors_.entry(cached->slot());
        cursorImageCallback.call(this, entry.image, entry.hotX, entry.hotY, entry.scale);
    } else if (HVPVideoMessageCursorVisibility* visibility =
                   YCastPtr<HVPVideoMessageCursorVisibility>(message)) {
        YLog(kHVPVideoClientLoopTag, this, kYLogLevelDebug, "didUpdateCursorVisibility %d",
             visibility->visible() ? 1 : 0);
        cursorVisibilityCallback.call(this, visibility->visible());
    } else if (message->messageType() == kHVPVideoBeep) {
        // A beep is recognised by its message type alone, not by a class of its own.
        beepCallback.call(this);
    } else if (HVPVideoLockScreenStatus* status = YCastPtr<HVPVideoLockScreenStatus>(message)) {
        YLog(kHVPVideoClientLoopTag, this, kYLogLevelDebug, "got lock screen status: locked %d avail %d",
             status->locked() ? 1 : 0, status->available() ? 1 : 0);
        lockScreenStatusCallback.call(this, status->locked(), status->available());
    } else if (HVPVideoStateChange* state = YCastPtr<HVPVideoStateChange>(message)) {
        stateChangeCallback.call(state->state());
    } else {
        YLog(kHVPVideoClientLoopTag, this, kYLogLevelDebug, "Unknown message");
    }
    return kYResultOK;
}

// Takes one frame through decoding, the new-picture callback and the statistics. Each call uses up
// one statistics entry, through dropNext() without a stream or takeNext() with one.
YResult HVPVideoClient::processFrameLocked(HVPVideoMessageFrameData* frame, bool* leave)
{
    if (!stream_) {
        YLog(kHVPVideoClientLoopTag, this, kYLogLevelDebug, "frame before any media type, dropping it");
        statistics_.dropNext();
        return kYResultOK;
    }
    // The frame's bytes with the stream's type, which the decoders and the layer read.
    YMediaSample* received = frame->sample();
    YSmartPtr<YMediaSample> sample =
        YMediaSample::sampleWithBuffer(stream_->mediaType.get(), received->buffer(), received->flags(),
                                       received->attachments().get(), received->time());
    const HVPVideoFrameRecord record = statistics_.takeNext();
    const int64_t taken = int64_t(YMonotonicMicroseconds());
    // Starts as the recorded value and is replaced only if a decoder runs, so a picture shown
    // without decoding keeps the record's delay.
    int64_t decodingDelay = record.decodingDelay;
    const YResult result = decodeFrameLocked(frame, sample.get(), record, &decodingDelay, leave);
    if (*leave) return kYResultCancelled;
    // A frame that failed is no picture: the error ends the thread, and nothing is shown as new.
    if (result < 0) return result;
    // A fresh mark, taken after decoding: the mutex was free while the decoder ran, and a go-ahead
    // given then must not satisfy the wait below.
    const uint64_t seen = videoThread_.goAheadMark();
    // stream_ is tested again because it may have changed while the mutex was released. With a
    // tile decoder the flag stays set until the picture is whole: if the first two frames leave
    // gaps and the third fills them, the callback comes with the third.
    if (stream_ && stream_->newStream && isPictureWholeLocked()) {
        stream_->newStream = false;
        newFrameCallback.call(this);
        if (!videoThread_.waitForGoAhead(seen)) return *leave = true, kYResultCancelled;
    }
    // Reached only by frames that did not fail, and after any wait for the go-ahead, so the final
    // time includes that wait.
    statistics_.shown(record, taken, decodingDelay, int64_t(YMonotonicMicroseconds()));
    return result;
}

// Sends the sample to the stream's video decoder, else its tile decoder, else straight to the
// output. Needs a non-null stream_, which processFrameLocked checks first.
YResult HVPVideoClient::decodeFrameLocked(HVPVideoMessageFrameData* frame, YMediaSample* sample,
                                          const HVPVideoFrameRecord& record, int64_t* decodingDelay,
                                          bool* leave)
{
    // This reference keeps the stream and its decoder alive while the mutex is released, even if
    // stream_ is replaced meanwhile.
    YSmartPtr<HVPVideoClientStreamInfo> stream = stream_;
    const int64_t started = int64_t(YMonotonicMicroseconds());
    YResult result = kYResultOK;
    if (stream->videoDecoder || stream->tileDecoder) {
        MMediaDest* decoder = stream->videoDecoder ? YCastPtr<MMediaDest>(stream->videoDecoder.get())
                                                   : YCastPtr<MMediaDest>(stream->tileDecoder.get());
        // Released so that other threads can use the client during a long decode. It must be
        // locked again before returning, since the unique_lock in videoLoop still counts it as
        // held.
        mutex_.unlock();
        result = decoder->putSample(sample);
        mutex_.lock();
        // A stop may have come while the mutex was free; in that case nothing more is shown or
        // acknowledged.
        if (videoThread_.isStopped()) return *leave = true, kYResultCancelled;
        if (result < 0) {
            YLog(kHVPVideoClientLoopTag, this, kYLogLevelDebug,
                 stream->videoDecoder ? "video dec fail %d" : "hvp dec fail", result);
            // Kept for videoLoop, which hands it to errorCallback with the result.
            failureDetail_ = YStr("a video frame could not be decoded");
        }
        if (stream->videoDecoder && result >= 0) {
            MMediaSourcePull* pictures = YCastPtr<MMediaSourcePull>(stream->videoDecoder.get());
            // One sample may yield no picture, one or several, so pull until null. A failed show
            // does not end the loop, and a later success does not hide it: answers of 0, -5 and 0
            // leave the result at -5.
            while (YSmartPtr<YMediaSample> picture = pictures ? pictures->pullSample() : nullptr) {
                const YResult written = output_.show(picture.get());
                if (written < 0) {
                    YLog(kHVPVideoClientLoopTag, this, kYLogLevelDebug, "video out write sample fail");
                    result = written;
                }
            }
        }
        // Complete only while the decoder vouches for every part of the picture: a frame drawn
        // over what a failed one left is not yet a picture of the remote screen.
        if (stream->tileDecoder)
            output_.setPictureComplete(result >= 0 && stream->tileDecoder->isPictureWhole());
        // A tile decoder's frame is acknowledged even when decoding failed. A video decoder's
        // frame needs a result of 0 or more, which a picture that could not be shown also
        // prevents.
        if (stream->tileDecoder || result >= 0) acknowledgeLocked(frame, record);
        *decodingDelay = int64_t(YMonotonicMicroseconds()) - started;
        return result;
    }
    result = output_.show(sample);
    if (result < 0) YLog(kHVPVideoClientLoopTag, this, kYLogLevelDebug, "video out fail");
    return result;
}

bool HVPVideoClient::isPictureWholeLocked() const
{
    // Only a tile decoder can leave a picture partly drawn; without one, or without a stream, the
    // picture counts as whole.
    return !stream_ || !stream_->tileDecoder || stream_->tileDecoder->isPictureWhole();
}
