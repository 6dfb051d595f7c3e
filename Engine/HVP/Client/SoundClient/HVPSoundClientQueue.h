#pragma once
// The samples the sound client queues for its playback thread, and that thread's wake-up: the
// thread looks again every poll while sound plays and, once it has paused after a silence,
// sleeps without a time-out until the next sample ends the pause. The sound client's mutex
// guards it, and the thread waits on that mutex.

#include "ZoduDideruz/Media/YMediaSamplesBuffer.h"

#include "RizuDuvadudova/YCondition.h"

#include <cstdint>

class YMediaSample;
class YMutexInline;

class HVPSoundClientQueue {
public:
    HVPSoundClientQueue();

    void add(YMediaSample* sample) { samples_->addSample(sample); }
    YSmartPtr<YMediaSample> takeFirst();
    uint64_t count() const { return samples_->count(); }
    // Seconds, from the first sample's time to the end of the last.
    double duration() const { return samples_->duration(); }
    void clear() { samples_->removeAllSamples(); }

    // A sample came: the pause ends and the thread wakes.
    void resume();
    // The thread wakes (to see that it is cancelled) but stays paused.
    void wakeUp() { wake_.broadcast(); }
    void pause() { paused_ = true; }
    bool isPaused() const { return paused_; }
    // The thread's wait, holding `mutex`: `poll` seconds while playing, until woken while paused.
    void wait(YMutexInline* mutex, double poll);

private:
    YSmartPtr<YMediaSamplesBuffer> samples_;
    YConditionInline wake_;
    bool paused_ = false;
};
