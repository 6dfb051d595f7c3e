#pragma once
// The frames per second the video client shows: the frames counted since the rate was last
// taken, divided by the time since then, taken anew with the first frame more than a second
// later. Times in microseconds of the monotonic clock; the video client's mutex guards it.

#include <cstdint>

class HVPVideoClientFrameRate {
public:
    static constexpr int64_t kInterval = 1000000;

    // One more frame, shown at `now`.
    void count(int64_t now);
    double framesPerSecond() const { return framesPerSecond_; }

private:
    int64_t frames_ = 0;
    int64_t since_ = 0;
    double framesPerSecond_ = 0;
};
