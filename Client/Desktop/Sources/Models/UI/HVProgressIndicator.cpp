/*
 * Draws a spinner whose picture follows from the bounds, the appearance and phase_. Starting
 * schedules a repeating timer, whose ticks move phase_ on and ask for a redraw; stopping
 * invalidates it. Both pass through updateShown, which hides the view when it is neither animating
 * nor told to stay.
 */
#include "Client/Desktop/Sources/Models/UI/HVProgressIndicator.h"

#include "Client/Desktop/Sources/Models/UI/HVAppearance.h"
#include "RizuDuvadudova/YTimer.h"

#include <algorithm>
#include <cmath>

const YClassName HVProgressIndicator::kClassName = "HVProgressIndicator";

HVProgressIndicator::HVProgressIndicator() : HVView(YRect{0, 0, kSmallSide, kSmallSide})
{
    // Both flags begin false, so a new spinner is hidden until it is started or told to stay.
    updateShown();
}

HVProgressIndicator::~HVProgressIndicator()
{
    // Ends the ticks, which are sent to this object, before it goes.
    if (timer_) timer_->invalidate();
}

void* HVProgressIndicator::cast(YClassName name) const
{
    if (name == kClassName) return self();
    return HVView::cast(name);
}

void HVProgressIndicator::startAnimation()
{
    // A second start would overwrite timer_ and leave the first timer running with nothing here to
    // invalidate it.
    if (animating_) return;
    animating_ = true;
    // One step of the twelve every 1/12 second: a turn a second.
    timer_ = YTimer::scheduledTimer(YMakeSelectorMethod(this, &HVProgressIndicator::tick).get(), true, nullptr, 1.0 / kSpokes);
    updateShown();
}

void HVProgressIndicator::stopAnimation()
{
    if (!animating_) return;
    animating_ = false;
    if (timer_) timer_->invalidate();
    timer_ = nullptr;
    updateShown();
}

void HVProgressIndicator::setDisplayedWhenStopped(bool displayed)
{
    displayedWhenStopped_ = displayed;
    updateShown();
}

void HVProgressIndicator::updateShown()
{
    setHidden(!animating_ && !displayedWhenStopped_);
}

void HVProgressIndicator::tick(YTimer*)
{
    advance();
}

void HVProgressIndicator::advance()
{
    // Wraps from 11 to 0. Stopping does not reset it, so a restart goes on from the same spoke.
    phase_ = (phase_ + 1) % kSpokes;
    setNeedsDisplay();
}

void HVProgressIndicator::drawRect(HVGraphics& graphics, YRect)
{
    const YRect area = bounds();
    const double radius = std::min(area.width, area.height) / 2;
    if (radius <= 0) return;
    const YPoint centre{area.width / 2, area.height / 2};
    const double grey = HVAppearance::isDark() ? 0.9 : 0.25;
    graphics.setAntialiasing(true);
    for (int spoke = 0; spoke < kSpokes; ++spoke) {
        // Spoke 0 points up; they go round clockwise, the ones behind the bright one fading.
        const double angle = M_PI / 2 - spoke * 2 * M_PI / kSpokes;
        const double c = std::cos(angle), s = std::sin(angle);
        // Adding kSpokes keeps the remainder from going negative: with phase 2, spoke 5 is (2 - 5
        // + 12) % 12 = 9 steps behind, so its alpha is 0.37.
        const int behind = (phase_ - spoke + kSpokes) % kSpokes;
        const HVColorValue color{grey, grey, grey, 1.0 - 0.07 * behind};
        // Lengths scale with the radius: at 16 points square a spoke runs from 3.6 to 7.6 points
        // off the centre.
        graphics.strokeLine(YPoint{centre.x + c * radius * 0.45, centre.y + s * radius * 0.45},
                            YPoint{centre.x + c * radius * 0.95, centre.y + s * radius * 0.95}, color, radius * 0.18);
    }
}
