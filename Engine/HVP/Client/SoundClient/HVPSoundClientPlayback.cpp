// The playback thread of HVPSoundClient: it holds the client's mutex except while it waits, while
// the decoder runs and while the output takes a chunk (which may wait for a free buffer), takes
// the queued samples in order and plays them through the pipeline built for their type.

#include "Engine/HVP/Client/SoundClient/HVPSoundClient.h"

#include "Engine/HVP/Protocol/Sound/HVPSoundMessageSampleAck.h"

#include "ZoduDideruz/Media/MMediaDest.h"
#include "ZoduDideruz/Media/MMediaSourcePull.h"
#include "ZoduDideruz/Media/YMediaSample.h"
#include "ZoduDideruz/Media/YMediaTypeConstants.h"

#include "RizuDuvadudova/YLog.h"
#include "RizuDuvadudova/YTime.h"

#include <mutex>
#include <vector>

namespace {
constexpr const char* kHVPSoundClientPlaybackTag = "HVPSoundClient";
// In seconds, like the poll below and what bufferedDuration returns; the silence and margin values
// are in microseconds.
constexpr double kHVPSoundClientPlaybackFed = 0.06;
constexpr double kHVPSoundClientPlaybackPoll = 0.01;
constexpr int64_t kHVPSoundClientPlaybackSilence = 2000001;
// A negative start means that no silence is being timed; the next look that finds too little sound
// and no sample replaces it with the current time.
constexpr int64_t kHVPSoundClientPlaybackNoSilence = -1000000;
constexpr int64_t kHVPSoundClientPlaybackMargin = 60000;
constexpr int64_t kHVPSoundClientPlaybackFirstSamples = 5;

// Whether the output plays the type: an element of its list equal to it.
bool HVPSoundClientPlaybackAccepts(YArray* supported, YMediaType* type)
{
    const uint64_t count = supported && type ? supported->count() : 0;
    for (uint64_t index = 0; index < count; ++index)
        if (type->isEqual(supported->objectAtIndex(index))) return true;
    return false;
}
} // namespace

bool HVPSoundClient::shouldDrop(int64_t outputTime, int64_t queuedTime, int64_t targetDelay,
                                int64_t processedCount)
{
    // All three conditions must hold, each strictly. With 80,000 µs in the output, a target of
    // 100,000 and 6 samples processed, 80,000 queued gives 160,000, which is kept, and 80,001 is
    // dropped. The count rises only after a sample is processed, so the sample handled while it
    // stands at 5 is still kept.
    return outputTime > kHVPSoundClientPlaybackMargin &&
           outputTime + queuedTime > targetDelay + kHVPSoundClientPlaybackMargin &&
           processedCount > kHVPSoundClientPlaybackFirstSamples;
}

bool HVPSoundClient::shouldDropOutputLocked() const
{
    // Without an output the buffered time is 0, which never exceeds the margin, so the answer is
    // then false.
    const int64_t out = audioOut_ ? microsecondsOf(audioOut_->bufferedDuration()) : 0;
    const int64_t queued = microsecondsOf(queue_.duration());
    return shouldDrop(out, queued, jitter_.targetDelay(), processedCount_);
}

void HVPSoundClient::playbackLoop()
{
    // The methods below that free mutex_ to decode or write lock it again before they return, so
    // this lock object still owns it whenever control comes back here.
    std::unique_lock<YMutexInline> lock(mutex_);
    YSmartPtr<YThread> thread = YThread::currentThread();
    while (thread && !thread->isCancelled()) {
        playWhatIsQueuedLocked(thread.get());
        // Playing frees the mutex at times, so a cancel and its wake-up may already have passed;
        // waiting without this look could sleep through them.
        if (thread->isCancelled()) break;
        // Without sound for a while: asleep until the next sample.
        queue_.wait(&mutex_, kHVPSoundClientPlaybackPoll);
    }
}

void HVPSoundClient::playWhatIsQueuedLocked(YThread* thread)
{
    while (!thread->isCancelled()) {
        // While the output still holds 60 ms or more, an empty queue does not count as silence;
        // the timing below starts once it has drained under that.
        if (audioOut_ && audioOut_->bufferedDuration() >= kHVPSoundClientPlaybackFed && queue_.count() == 0)
            return;
        if (YSmartPtr<YMediaSample> sample = queue_.takeFirst()) {
            // Taking a sample ends the silence even if processing it then fails.
            silenceStart_ = kHVPSoundClientPlaybackNoSilence;
            if (processSampleLocked(sample.get()) < 0) {
                YLog(kHVPSoundClientPlaybackTag, this, kYLogLevelDebug, "process sample fail");
                // The failed sample is gone from the queue and not counted; the loop waits before
                // it tries the next one.
                return;
            }
            ++processedCount_;
            continue;
        }
        const int64_t now = int64_t(YMonotonicMicroseconds());
        if (silenceStart_ < 0) silenceStart_ = now;
        if (now - silenceStart_ >= kHVPSoundClientPlaybackSilence) {
            YLog(kHVPSoundClientPlaybackTag, this, kYLogLevelDebug, "silence for 2 sec, pausing");
            if (audioOut_) audioOut_->setState(YAudioOut::kStatePause);
            playing_ = false;
            // The mutex stays held from the look at the empty queue through this pause to the
            // wait, so a sample queued under the mutex cannot slip in between and leave the thread
            // asleep.
            queue_.pause();
        }
        return;
    }
}

YResult HVPSoundClient::processSampleLocked(YMediaSample* sample)
{
    YResult result = setupPipelineLocked(sample->mediaType());
    if (result < 0) {
        YLog(kHVPSoundClientPlaybackTag, this, kYLogLevelDebug, "Failed to reinit pipe");
        return result;
    }
    // The local reference keeps the decoder alive while the mutex is free, even if decoder_
    // changes meanwhile.
    if (YSmartPtr<YAudioDecoder> decoder = decoder_) {
        // Only this thread uses the decoder: it runs without the mutex, so that the transport
        // goes on queueing samples meanwhile.
        std::vector<YSmartPtr<YMediaSample>> chunks;
        mutex_.unlock();
        result = YCastPtr<MMediaDest>(decoder.get())->putSample(sample);
        MMediaSourcePull* decoded = YCastPtr<MMediaSourcePull>(decoder.get());
        // One input may give no chunk, one or several; a null chunk ends the pulling.
        while (result >= 0 && decoded) {
            YSmartPtr<YMediaSample> chunk = decoded->pullSample();
            if (!chunk) break;
            chunks.push_back(chunk);
        }
        mutex_.lock();
        for (size_t index = 0; index < chunks.size() && result >= 0; ++index)
            result = playChunkLocked(chunks[index].get());
    } else {
        result = playChunkLocked(sample);
    }
    // The output may have been let go while a chunk was written without the mutex, so it is
    // checked again before use.
    if (!audioOut_) return result;
    // The output is started after the write, so that it has sound in hand when told to play, both
    // the first time and after a pause or a new type.
    if (!playing_) {
        YLog(kHVPSoundClientPlaybackTag, this, kYLogLevelDebug, "starting playback");
        audioOut_->setState(YAudioOut::kStatePlay);
        playing_ = true;
    }
    // Sent also when the chunks were dropped or held back by the converter. The time is the
    // sample's own and the buffered time is in microseconds: 0.03 s is sent as 30000.
    HVPSoundMessageSampleAck ack(sample->time(), microsecondsOf(audioOut_->bufferedDuration()));
    sendSoundMessage(&ack);
    return result;
}

YResult HVPSoundClient::playChunkLocked(YMediaSample* chunk)
{
    YSmartPtr<YMediaSample> pcm = converter_ ? converter_->convert(chunk) : YSmartPtr<YMediaSample>(chunk);
    // The converter may hold the input back until it has enough for a chunk of its own.
    if (!pcm || shouldDropOutputLocked()) return kYResultOK;
    // A reference of its own, because stopping may release audioOut_ while putSample waits for a
    // free buffer without the mutex.
    YSmartPtr<YAudioOut> output = audioOut_;
    if (!output) return kYResultFail;
    mutex_.unlock();
    const YResult result = YCastPtr<MMediaDest>(output.get())->putSample(pcm.get());
    mutex_.lock();
    return result;
}

YResult HVPSoundClient::setupPipelineLocked(YMediaType* type)
{
    // An equal type keeps the pipeline: agents attach a type of their own to every sample.
    if (currentType_ && type && (currentType_.get() == type || currentType_->isEqual(type)))
        return kYResultOK;
    YLog(kHVPSoundClientPlaybackTag, this, kYLogLevelDebug, "new or changing media type");
    YLogObject(kHVPSoundClientPlaybackTag, this, kYLogLevelDebug, type);
    // The old sound stops before the output gets another input type; with playing_ false,
    // processSampleLocked starts it again after the new pipeline's first write.
    if (playing_) {
        YLog(kHVPSoundClientPlaybackTag, this, kYLogLevelDebug, "stopping playback");
        if (audioOut_) audioOut_->setState(YAudioOut::kStateStop);
        playing_ = false;
    }
    if (!audioOut_ || !type) return kYResultFail;
    YSmartPtr<YArray> supported = audioOut_->supportedTypes();
    // Both are cleared first, since a type the output plays directly must not pass through the
    // previous type's converter or decoder.
    converter_ = nullptr;
    decoder_ = nullptr;
    YResult result = kYResultFail;
    if (type->format() == kYMediaFormatPCM) {
        result = HVPSoundClientPlaybackAccepts(supported.get(), type)
                     ? YCastPtr<MMediaDest>(audioOut_.get())->setInputType(type)
                     : setupConverterLocked(type, supported.get());
    } else if (type->format() == kYMediaFormatMP4A || type->format() == kYMediaFormatOpus) {
        result = setupDecoderPipelineLocked(type, supported.get());
    }
    if (result >= 0) currentType_ = type;
    return result;
}

// Tries the decoder's output types in its order, each directly and then through a converter, and
// takes the first that works. A decoder giving 48000 Hz for an output that plays only 44100 Hz
// thus gets a converter.
YResult HVPSoundClient::setupDecoderPipelineLocked(YMediaType* type, YArray* supported)
{
    decoder_ = decoderForLocked(type);
    if (!decoder_) return kYResultFail;
    YSmartPtr<YArray> outputs = YCastPtr<MMediaSourcePull>(decoder_.get())->outputTypes();
    const uint64_t count = outputs ? outputs->count() : 0;
    YResult result = kYResultFail;
    for (uint64_t index = 0; index < count; ++index) {
        YMediaType* output = YCastPtr<YMediaType>(outputs->objectAtIndex(index));
        if (HVPSoundClientPlaybackAccepts(supported, output))
            return YCastPtr<MMediaDest>(audioOut_.get())->setInputType(output);
        result = setupConverterLocked(output, supported);
        if (result >= 0) return result;
    }
    return result;
}

YResult HVPSoundClient::setupConverterLocked(YMediaType* type, YArray* supported)
{
    YSmartPtr<YPCMConverter> converter = YMake<YPCMConverter>();
    YResult result = converter->setInputType(type);
    if (result < 0) return result;
    YSmartPtr<YArray> outputs = converter->outputTypes();
    const uint64_t count = outputs ? outputs->count() : 0;
    // Set back to failure, or the success of setInputType would be returned when the output
    // accepts none of the converter's types.
    result = kYResultFail;
    for (uint64_t index = 0; index < count; ++index) {
        YMediaType* output = YCastPtr<YMediaType>(outputs->objectAtIndex(index));
        if (!HVPSoundClientPlaybackAccepts(supported, output)) continue;
        result = YCastPtr<MMediaDest>(audioOut_.get())->setInputType(output);
        if (result >= 0) result = converter->setOutputType(output);
        if (result >= 0) {
            // Kept only once the output and the converter have both taken the type, so a failed
            // try leaves converter_ as it was.
            converter_ = converter;
            return kYResultOK;
        }
    }
    return result;
}
