#include "Engine/HVP/Client/SoundClient/HVPSoundClientJitter.h"

#include <algorithm>
#include <cstdlib>

void HVPSoundClientJitter::note(int64_t arrival, int64_t sampleTime, int64_t now)
{
    int64_t jitter = 0;
    if (!arrivals_.empty()) {
        const Arrival& last = arrivals_.back();
        jitter = std::llabs((arrival - last.arrival) - (sampleTime - last.sampleTime));
    }
    // Records whose jitter is no larger than the new one's can never be the worst again.
    while (!arrivals_.empty() && arrivals_.back().jitter <= jitter) arrivals_.pop_back();
    arrivals_.push_back(Arrival{arrival, sampleTime, jitter});
    while (arrivals_.size() > 1 && now - arrivals_.front().arrival > kWindow) arrivals_.pop_front();
    const int64_t worst = arrivals_.front().jitter;
    targetDelay_ = std::min(worst, kMaximumTargetDelay);
}
