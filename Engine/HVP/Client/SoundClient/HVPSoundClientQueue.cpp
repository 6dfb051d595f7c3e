/*
 * Wraps a sample buffer and a condition around one pause flag, which decides whether the thread's
 * wait gets the poll or no time-out.
 */
#include "Engine/HVP/Client/SoundClient/HVPSoundClientQueue.h"

#include "ZoduDideruz/Media/YMediaSample.h"

HVPSoundClientQueue::HVPSoundClientQueue() : samples_(YMake<YMediaSamplesBuffer>()) {}

YSmartPtr<YMediaSample> HVPSoundClientQueue::takeFirst()
{
    return samples_->takeFirstSample();
}

void HVPSoundClientQueue::resume()
{
    paused_ = false;
    wake_.broadcast();
}

void HVPSoundClientQueue::wait(YMutexInline* mutex, double poll)
{
    wake_.wait(mutex, paused_ ? -1 : poll);
}
