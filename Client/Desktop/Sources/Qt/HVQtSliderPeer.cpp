/*
 * Maps the role's range of doubles onto whole slider steps and back. setRange() fixes the ends and
 * the step count that both conversions use, so a value has to be set after its range. Both setters
 * block the slider's signals, which keeps their changes from returning to the role as user moves.
 */
#include "Client/Desktop/Sources/Qt/HVQtSliderPeer.h"

#include <QSignalBlocker>

#include <algorithm>
#include <cmath>

namespace {

constexpr int kHVQtSliderFreeSteps = 1000;
// More tick marks than this show as a free slider.
constexpr int64_t kHVQtSliderMostTicks = 10000;

} // namespace

HVQtSliderPeer::HVQtSliderPeer(HVSlider* slider) : HVQtWidgetPeer(new QSlider(Qt::Horizontal)), role_(slider)
{
    this->slider()->setRange(0, steps_);
    QObject::connect(this->slider(), &QSlider::valueChanged, [this](int step) {
        YSmartPtr<HVSlider> keep(role_);
        role_->userMovedTo(valueAtStep(step));
    });
}

double HVQtSliderPeer::valueAtStep(int step) const
{
    if (steps_ <= 0) return minimum_;
    return minimum_ + (maximum_ - minimum_) * double(step) / double(steps_);
}

void HVQtSliderPeer::setRange(double minimum, double maximum, int64_t tickMarks, bool tickValuesOnly)
{
    minimum_ = minimum;
    // A reversed range collapses to its minimum, and setValue() then picks step 0.
    maximum_ = std::max(minimum, maximum);
    const bool stepped = tickValuesOnly && tickMarks >= 2 && tickMarks <= kHVQtSliderMostTicks;
    // Ticks bound the steps: 5 ticks over 0 to 100 make 4 steps, and step 3 stands for 75.
    steps_ = stepped ? int(tickMarks - 1) : kHVQtSliderFreeSteps;
    QSignalBlocker quiet(slider());
    slider()->setRange(0, steps_);
    slider()->setPageStep(1);
    const bool ticks = tickMarks >= 2 && tickMarks <= kHVQtSliderMostTicks;
    slider()->setTickPosition(ticks ? QSlider::TicksAbove : QSlider::NoTicks);
    // A free slider with 5 ticks marks every 1000 / 4 = 250 steps. With 5000 ticks the division
    // gives 0, so the interval is raised to 1.
    slider()->setTickInterval(ticks ? std::max(1, steps_ / int(tickMarks - 1)) : 0);
}

void HVQtSliderPeer::setValue(double value)
{
    const double span = maximum_ - minimum_;
    const int step = span > 0 ? int(std::lround((value - minimum_) / span * steps_)) : 0;
    QSignalBlocker quiet(slider());
    slider()->setValue(std::clamp(step, 0, steps_));
}
