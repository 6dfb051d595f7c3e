#pragma once
// A key-frame animation of a window's frame origin, played as Core Animation plays a path in its
// linear mode: the origin runs in straight lines through the points of the path, each segment
// taking an equal share of the duration, and at the end the delegate hears whether the
// animation ran to its end; the window's origin is then the one the animation was started for.
// Main thread only.

#include "RizuDuvadudova/YObject.h"
#include "RizuDuvadudova/YRect.h"

#include <chrono>
#include <functional>
#include <vector>

class HVUIWindow;
class YTimer;

class HVKeyframeAnimation : public YObject {
    Y_DECLARE_CLASS_NAME()
public:
    // The origin is moved this often while the animation plays.
    static constexpr double kFrameInterval = 1.0 / 60;

    // A path of at least one point; the duration in seconds.
    HVKeyframeAnimation(std::vector<YPoint> path, double duration);
    ~HVKeyframeAnimation() override;
    void* cast(YClassName name) const override;

    const std::vector<YPoint>& path() const { return path_; }
    double duration() const { return duration_; }
    // The point of the path at that share of the duration (clamped to 0 ... 1).
    YPoint valueAtFraction(double fraction) const;
    // animationDidStop:finished: (true when it ran to its end, false when it was stopped).
    void setDidStop(std::function<void(bool finished)> didStop) { didStop_ = std::move(didStop); }
    bool isRunning() const { return timer_ != nullptr; }

    // Moves the window along the path from now on; at the end (or when stopped) its origin is
    // the end origin, as the model value of an animated property is. The window is held only
    // while the animation runs.
    void start(HVUIWindow* window, YPoint endOrigin);
    // Ends a running animation early; the delegate hears false.
    void stop();

private:
    void tick(YTimer* timer);
    void finish(bool finished);

    std::vector<YPoint> path_;
    double duration_;
    std::function<void(bool)> didStop_;
    YSmartPtr<HVUIWindow> window_;
    YSmartPtr<YTimer> timer_;
    YPoint endOrigin_;
    std::chrono::steady_clock::time_point started_;
};
