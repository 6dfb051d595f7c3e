/*
 * Moves a window along a path of points with a repeating timer. start places the window on the
 * first point and schedules tick, which derives the position from the elapsed time, so late ticks
 * skip ahead and do not lengthen the animation. Both the natural end and stop go through finish,
 * which sets the end origin, lets go of the window and calls the delegate.
 */
#include "Client/Desktop/Sources/Models/UI/HVKeyframeAnimation.h"

#include "Client/Desktop/Sources/Models/UI/HVUIWindow.h"
#include "RizuDuvadudova/YTimer.h"

#include <algorithm>
#include <cmath>

const YClassName HVKeyframeAnimation::kClassName = "HVKeyframeAnimation";

HVKeyframeAnimation::HVKeyframeAnimation(std::vector<YPoint> path, double duration)
    : path_(std::move(path)), duration_(std::max(0.0, duration))
{
    // valueAtFraction and start read the front of the path, so it must never be empty.
    if (path_.empty()) path_.push_back(YPoint{0, 0});
}

HVKeyframeAnimation::~HVKeyframeAnimation()
{
    if (timer_) timer_->invalidate();
}

void* HVKeyframeAnimation::cast(YClassName name) const
{
    if (name == kClassName) return self();
    return YObject::cast(name);
}

YPoint HVKeyframeAnimation::valueAtFraction(double fraction) const
{
    // The negated comparison also sends a NaN fraction to the first point.
    if (path_.size() == 1 || !(fraction > 0)) return path_.front();
    if (fraction >= 1) return path_.back();
    double position = fraction * double(path_.size() - 1);
    // With three points and a fraction of 0.75 the position is 1.5: segment 1, halfway between the
    // second and third points. The cap keeps segment + 1 inside the path should the product round
    // up to the last index.
    size_t segment = std::min(size_t(position), path_.size() - 2);
    double within = position - double(segment);
    const YPoint& from = path_[segment];
    const YPoint& to = path_[segment + 1];
    return YPoint{from.x + (to.x - from.x) * within, from.y + (to.y - from.y) * within};
}

void HVKeyframeAnimation::start(HVUIWindow* window, YPoint endOrigin)
{
    if (!window) return;
    if (timer_) timer_->invalidate();
    window_ = window;
    endOrigin_ = endOrigin;
    started_ = std::chrono::steady_clock::now();
    window_->setFrame(YRect{path_.front().x, path_.front().y, window_->frame().width, window_->frame().height});
    timer_ = YTimer::scheduledTimer(YMakeSelectorMethod(this, &HVKeyframeAnimation::tick).get(), true, nullptr,
                                    kFrameInterval);
}

void HVKeyframeAnimation::stop()
{
    if (timer_) finish(false);
}

void HVKeyframeAnimation::tick(YTimer*)
{
    if (!window_) return;
    double elapsed = std::chrono::duration<double>(std::chrono::steady_clock::now() - started_).count();
    // A zero duration counts as complete, so the first tick ends the animation.
    double fraction = duration_ > 0 ? elapsed / duration_ : 1;
    if (fraction >= 1) {
        finish(true);
        return;
    }
    YPoint at = valueAtFraction(fraction);
    window_->setFrame(YRect{at.x, at.y, window_->frame().width, window_->frame().height});
}

void HVKeyframeAnimation::finish(bool finished)
{
    // The callback may drop the last outside reference, so this one keeps the object alive until
    // the method returns.
    YSmartPtr<HVKeyframeAnimation> keep(this);
    if (timer_) timer_->invalidate();
    timer_ = nullptr;
    if (window_) window_->setFrame(YRect{endOrigin_.x, endOrigin_.y, window_->frame().width, window_->frame().height});
    // Timer and window are cleared before the callback, so isRunning is already false there and
    // the delegate may call start again.
    window_ = nullptr;
    // A copy: the delegate may replace or clear its own callback.
    std::function<void(bool)> didStop = didStop_;
    if (didStop) didStop(finished);
}
