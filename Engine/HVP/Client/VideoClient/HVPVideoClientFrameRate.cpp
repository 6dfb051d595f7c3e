/*
 * Counts frames and recomputes the rate only when one arrives past the interval.
 */
#include "Engine/HVP/Client/VideoClient/HVPVideoClientFrameRate.h"

void HVPVideoClientFrameRate::count(int64_t now)
{
    ++frames_;
    if (now - since_ > kInterval) {
        framesPerSecond_ = double(frames_) / (double(now - since_) / 1e6);
        frames_ = 0;
        since_ = now;
    }
}
