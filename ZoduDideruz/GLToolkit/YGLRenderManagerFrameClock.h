#pragma once
// A render manager's frame timing: the seconds between the last two drawn frames (0 for the
// first after an idle spell) and, while shown, the frame rate worked out about once a second
// from the frames counted. The manager's mutex guards it.

#include <cstdint>

class YGLRenderManagerFrameClock {
public:
    // A frame starts at the time, after an idle frame or not; true when the rate was worked out
    // anew.
    bool tick(double time, bool afterIdle);
    float frameDelta() const { return frameDelta_; }
    void setShowsFPS(bool shows) { showsFPS_ = shows; }
    bool showsFPS() const { return showsFPS_; }
    float fps() const { return fps_; }

private:
    bool countFrame(double time);

    double lastFrameTime_ = 0;
    float frameDelta_ = 0;
    bool showsFPS_ = false;
    double fpsStartTime_ = 0;
    int32_t frameCount_ = 0;
    float fps_ = 0;
};
