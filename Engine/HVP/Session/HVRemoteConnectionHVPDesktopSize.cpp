/*
 * Tells the caller whether a size question or a scale change is new, and applies the stored scale
 * to sizes.
 */
#include "Engine/HVP/Session/HVRemoteConnectionHVPDesktopSize.h"

#include <cmath>

void HVRemoteConnectionHVPDesktopSize::reset()
{
    viewResizable_ = false;
    sizeAsked_ = false;
    useCustomSize_ = false;
}

bool HVRemoteConnectionHVPDesktopSize::useCustomSize()
{
    useCustomSize_ = true;
    if (sizeAsked_) return false;
    sizeAsked_ = true;
    return true;
}

bool HVRemoteConnectionHVPDesktopSize::takeServerScale(double scale)
{
    // Steps within 0.00001 are dropped, except that 0.999995 to 1.0 counts, so that scaled()
    // returns the exact physical size again.
    if (!(std::fabs(scale - scale_) > 0.00001 || (scale == 1.0 && scale_ < 1.0))) return false;
    scale_ = scale;
    return true;
}

YIntSize HVRemoteConnectionHVPDesktopSize::scaled(YIntSize physical, bool scalingEnabled) const
{
    if (!scalingEnabled || scale_ >= 1.0) return physical;
    return YIntSize{int64_t(double(physical.width) * scale_), int64_t(double(physical.height) * scale_)};
}
