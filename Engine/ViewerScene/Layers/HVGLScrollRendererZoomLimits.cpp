/*
 * Picks a zoom range from the stored switches and a given fit scale, and compares a zoom with the
 * recorded fit, which limits() neither reads nor updates.
 */
#include "Engine/ViewerScene/Layers/HVGLScrollRendererZoomLimits.h"

#include <cmath>

namespace {

constexpr double kScrollRendererFitEpsilon = 0.00001;

} // namespace

bool HVGLScrollRendererZoomLimits::isAtFit(float zoom) const
{
    return lastFitScale_ == 0 || std::fabs(double(zoom) - lastFitScale_) < kScrollRendererFitEpsilon;
}

HVGLScrollRendererZoomLimits::Limits HVGLScrollRendererZoomLimits::limits(float fitScale, float contentsScale,
                                                                          bool follow) const
{
    if (fitLocked_) return {fitScale, fitScale, true};
    float minimum = fitScale > 1 && capMinimumAtOne_ ? 1.0f : fitScale;
    std::optional<float> maximum;
    // At contents scale 1, fit 1.5 gives 2; fit 3 gives the minimum, already 1 if capped.
    if (!maximumFromView_) maximum = fitScale < 2 * contentsScale ? 2 * contentsScale : minimum;
    return {minimum, maximum, follow};
}
