/*
 * Converts between fractions from 0 to 1 and step indices, with n steps lying 1 / (n - 1) apart.
 * Dragged and committed values are adjusted here and then passed on to YGLSlider. The step count
 * and the snapped flag each have a pending and an applied form: numberOfSteps() and what builds on
 * it use the pending count, while thumbOffset, applyStep and step() use the applied steps_. The
 * two groups can therefore disagree until a submitted count is applied.
 */
#include "ZoduDideruz/GLToolkit/YGLDiscreteSlider.h"

#include "ZoduDideruz/GLToolkit/YGLRenderManager.h"

#include "RizuDuvadudova/YNumber.h"

#include <algorithm>
#include <cmath>

const YClassName YGLDiscreteSlider::kClassName = "YGLDiscreteSlider";

YSmartPtr<YGLDiscreteSlider> YGLDiscreteSlider::create(YGLRenderManager* manager)
{
    YSmartPtr<YGLDiscreteSlider> slider = YMake<YGLDiscreteSlider>();
    slider->setDefaultsFromRenderManager(manager);
    return slider;
}

void* YGLDiscreteSlider::cast(YClassName name) const
{
    if (name == kClassName) return self();
    return YGLSlider::cast(name);
}

bool YGLDiscreteSlider::setValueForProperty(YObject* value, int32_t key)
{
    const YNumber* number = YCastPtr<YNumber>(value);
    if (key == kNumberOfStepsKey) {
        // A null, or a value that is not a number, stores 0 steps, which turns step handling off.
        applyNumberOfSteps(number ? number->intValue() : 0);
        return true;
    }
    if (key == kSnappedKey) {
        snapped_ = number && number->boolValue();
        return true;
    }
    return YGLSlider::setValueForProperty(value, key);
}

YSmartPtr<YObject> YGLDiscreteSlider::valueForProperty(int32_t key) const
{
    if (key == kNumberOfStepsKey) return YNumber::numberWithInt(steps_);
    if (key == kSnappedKey) return YNumber::numberWithBool(snapped_);
    return YGLSlider::valueForProperty(key);
}

void YGLDiscreteSlider::applyNumberOfSteps(int32_t steps) { steps_ = steps; }

double YGLDiscreteSlider::stepSize() const
{
    int32_t n = numberOfSteps();
    // 5 steps give 0.25. A single step would divide by zero, hence the limit of 2.
    return n < 2 ? 0 : 1.0 / double(n - 1);
}

double YGLDiscreteSlider::snap(double fraction) const
{
    const double d = stepSize();
    // With 5 steps d is 0.25, so 0.6 / 0.25 = 2.4 rounds to 2 and gives 0.5. d must not be 0; both
    // callers return before that can happen.
    return std::round(fraction / d) * d;
}

void YGLDiscreteSlider::setValueChanging(float fraction)
{
    if (stepSize() == 0) return;
    double x = fraction;
    if (snapWhileDragging_) x = snap(x);
    // Submitted on every drag change: false makes thumbOffset leave the placing to the base class,
    // and setValueCommitted turns it back to true when the drag ends.
    setSnapped(snapWhileDragging_);
    YGLSlider::setValueChanging(float(x));
}

void YGLDiscreteSlider::setValueCommitted(float fraction)
{
    if (stepSize() == 0) return;
    setSnapped(true);
    YGLSlider::setValueCommitted(float(snap(fraction)));
}

YPoint YGLDiscreteSlider::thumbOffset(YIntSize thumbSize, float fraction)
{
    if (!snapped_) return YGLSlider::thumbOffset(thumbSize, fraction);
    // A vertical one is not placed by steps.
    if (isVertical() || steps_ < 2) return {0, 0};
    const double d = 1.0 / double(steps_ - 1);
    const double k = std::round(fraction / d);
    const double scale = appliedContentsScale();
    // Rounds in device pixels and then converts back. With 5 steps, k = 1, scale 2 and 101 units
    // of free width, 0.25 * 2 * 101 = 50.5 rounds to 51, which gives an offset of 25.5.
    return {std::round(k * d * scale * (appliedFrame().width - double(thumbSize.width))) / scale, 0};
}

int32_t YGLDiscreteSlider::numberOfSteps() const
{
    YSmartPtr<YNumber> number = YCast<YNumber>(pendingProperty(kNumberOfStepsKey).get());
    return number ? number->intValue() : 0;
}

void YGLDiscreteSlider::setNumberOfSteps(int32_t steps)
{
    submitProperty(YNumber::numberWithInt(steps).get(), kNumberOfStepsKey);
}

bool YGLDiscreteSlider::isSnapped() const
{
    YSmartPtr<YNumber> number = YCast<YNumber>(pendingProperty(kSnappedKey).get());
    return number && number->boolValue();
}

void YGLDiscreteSlider::setSnapped(bool snapped) { submitProperty(YNumber::numberWithBool(snapped).get(), kSnappedKey); }

void YGLDiscreteSlider::selectFirstStep()
{
    if (numberOfSteps() >= 2) submitValue(0);
}

void YGLDiscreteSlider::selectLastStep()
{
    if (numberOfSteps() >= 2) submitValue(1);
}

void YGLDiscreteSlider::selectStep(int32_t index)
{
    const int32_t n = numberOfSteps();
    if (n < 2) return;
    // An index out of range goes to the nearest end: with 5 steps, 7 becomes 4 and submits 4 / 4 =
    // 1.
    submitValue(float(double(std::clamp(index, 0, n - 1)) / double(n - 1)));
}

void YGLDiscreteSlider::applyStep(int32_t index)
{
    if (steps_ < 2) return;
    setValueDirect(float(double(std::clamp(index, 0, steps_ - 1)) / double(steps_ - 1)));
}

int32_t YGLDiscreteSlider::stepOf(double value) const
{
    const int32_t n = numberOfSteps();
    if (n < 2) return 0;
    // The inverse of selectStep; a value between steps gives the nearest one. With 5 steps, 0.6 *
    // 4 = 2.4 gives step 2.
    return int32_t(std::round(value * double(n - 1)));
}

int32_t YGLDiscreteSlider::currentStep() const { return stepOf(value()); }

int32_t YGLDiscreteSlider::step() const { return steps_ < 2 ? 0 : int32_t(std::round(appliedValue() * double(steps_ - 1))); }
