/*
 * Turns frame start times into a delta and, while shown, a frame rate.
 */
#include "ZoduDideruz/GLToolkit/YGLRenderManagerFrameClock.h"

bool YGLRenderManagerFrameClock::tick(double time, bool afterIdle)
{
    bool rated = false;
    if (lastFrameTime_ == 0 || afterIdle) {
        lastFrameTime_ = time;
        frameDelta_ = 0;
    } else {
        if (showsFPS_) rated = countFrame(time);
        frameDelta_ = float(time - lastFrameTime_);
        lastFrameTime_ = time;
    }
    return rated;
}

bool YGLRenderManagerFrameClock::countFrame(double time)
{
    bool rated = false;
    if (frameCount_ == 0) {
        fpsStartTime_ = time;
    } else if (time - fpsStartTime_ > 1.0) {
        // Frames at 11, 11.5 and 12, then 12.5, give 3 / 1.5 = 2; the frame at 12.5 then counts as
        // the next period's first.
        fps_ = float(frameCount_ / (time - fpsStartTime_));
        rated = true;
        frameCount_ = 0;
        fpsStartTime_ = time;
    }
    ++frameCount_;
    return rated;
}
