/*
 * Keeps a value inside a range, on tick marks when asked, and mirrors it to the toolkit's slider.
 * setDoubleValue() clamps before it snaps, while changes to the range or the tick marks send
 * everything again through showRange(). The toolkit reports a moved knob to userMovedTo(), which
 * sets the value the same way and then sends the action.
 */
#include "Client/Desktop/Sources/Models/UI/HVSlider.h"

#include "Client/Desktop/Sources/Models/UI/HVUIBackend.h"

#include <algorithm>
#include <cmath>

const YClassName HVSlider::kClassName = "HVSlider";

void* HVSlider::cast(YClassName name) const
{
    if (name == kClassName) return self();
    return HVControl::cast(name);
}

std::unique_ptr<HVViewPeer> HVSlider::makePeer() { return HVUIBackend::shared()->makeSliderPeer(this); }

void HVSlider::configurePeer()
{
    HVControl::configurePeer();
    showRange();
}

void HVSlider::showRange()
{
    if (!hasPeer()) return;
    if (auto* slider = dynamic_cast<HVSliderPeer*>(peer())) {
        slider->setRange(minValue_, std::max(minValue_, maxValue_), tickMarks_, tickValuesOnly_);
        slider->setValue(value_);
    }
}

double HVSlider::clamped(double value) const
{
    // NaN and the infinities become the minimum; std::clamp would let NaN through to the rounding
    // in snapped().
    if (!std::isfinite(value)) return minValue_;
    return std::clamp(value, minValue_, std::max(minValue_, maxValue_));
}

double HVSlider::snapped(double value) const
{
    if (!tickValuesOnly_ || tickMarks_ < 2) return value;
    const double step = (std::max(minValue_, maxValue_) - minValue_) / double(tickMarks_ - 1);
    // An empty range has a step of 0, which the next line would divide by.
    if (step <= 0) return minValue_;
    // From 0 to 10 with 5 tick marks the step is 2.5: 6 / 2.5 is 2.4, which rounds to index 2 and
    // gives 5.
    return tickMarkValueAtIndex(int64_t(std::lround((value - minValue_) / step)));
}

double HVSlider::tickMarkValueAtIndex(int64_t index) const
{
    if (tickMarks_ < 2) return minValue_;
    const double step = (std::max(minValue_, maxValue_) - minValue_) / double(tickMarks_ - 1);
    return minValue_ + step * double(std::clamp<int64_t>(index, 0, tickMarks_ - 1));
}

int64_t HVSlider::integerValue() const { return int64_t(std::lround(value_)); }

void HVSlider::setMinValue(double value)
{
    minValue_ = std::isfinite(value) ? value : 0;
    value_ = clamped(value_);
    showRange();
}

void HVSlider::setMaxValue(double value)
{
    maxValue_ = std::isfinite(value) ? value : minValue_;
    value_ = clamped(value_);
    showRange();
}

void HVSlider::setDoubleValue(double value)
{
    value_ = snapped(clamped(value));
    if (hasPeer())
        if (auto* slider = dynamic_cast<HVSliderPeer*>(peer())) slider->setValue(value_);
}

void HVSlider::setNumberOfTickMarks(int64_t count)
{
    tickMarks_ = std::max<int64_t>(count, 0);
    value_ = snapped(value_);
    showRange();
}

void HVSlider::setAllowsTickMarkValuesOnly(bool only)
{
    tickValuesOnly_ = only;
    value_ = snapped(value_);
    showRange();
}

void HVSlider::userMovedTo(double value)
{
    if (!isEnabled()) {
        // Shows the kept value again, so that a knob moved while disabled goes back.
        showRange();
        return;
    }
    YSmartPtr<HVSlider> keep(this);
    setDoubleValue(value);
    sendAction();
}
