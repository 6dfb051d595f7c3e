#pragma once
// The sound client's target delay, from the jitter of the samples' arrivals: each sample's
// jitter is how much its arrival gap differs from its media-time gap to the sample before, and
// the target is the worst jitter of the last 10 s, at most 2 s (100 ms before the first sample).
// Times in microseconds; the sound client's mutex guards it.

#include <cstdint>
#include <deque>

class HVPSoundClientJitter {
public:
    static constexpr int64_t kInitialTargetDelay = 100000;
    static constexpr int64_t kMaximumTargetDelay = 2000000;
    static constexpr int64_t kWindow = 10000000;

    // A sample of media time `sampleTime` arrived at `arrival`; `now` (no earlier) ends the window.
    void note(int64_t arrival, int64_t sampleTime, int64_t now);
    int64_t targetDelay() const { return targetDelay_; }

private:
    struct Arrival {
        int64_t arrival;
        int64_t sampleTime;
        int64_t jitter;
    };

    // The arrivals the worst jitter may still come from: each one's jitter is larger than every
    // later one's, so the first holds the worst and the last is the newest.
    std::deque<Arrival> arrivals_;
    int64_t targetDelay_ = kInitialTargetDelay;
};
