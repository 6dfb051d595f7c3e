/*
 * Holds the settings of the next focus until taken or cleared, and turns a pan's running
 * translation into cursor steps scaled by speed and zoom.
 */
#include "Engine/ViewerScene/Layers/HVGLScrollRendererVirtualCursor.h"

#include <cmath>

void HVGLScrollRendererVirtualCursor::setFocusSettings(bool notify, float duration)
{
    focusDuration_ = duration;
    focusNotify_ = notify;
}

bool HVGLScrollRendererVirtualCursor::takeFocusNotify()
{
    bool notify = focusNotify_;
    focusNotify_ = false;
    return notify;
}

YPoint HVGLScrollRendererVirtualCursor::panMove(YPoint translation, YPoint velocity, double zoom)
{
    // An axis keeps its old base until its step exceeds a point: at zoom 2, a gain of 2 gives 1
    // and waits, and 3 gives 1.5 and moves.
    double mx = accelerationFactor(std::fabs(velocity.x)) * (translation.x - lastPanTranslation_.x) / zoom;
    double my = accelerationFactor(std::fabs(velocity.y)) * (translation.y - lastPanTranslation_.y) / zoom;
    if (std::fabs(mx) > 1)
        lastPanTranslation_.x = translation.x;
    else
        mx = 0;
    if (std::fabs(my) > 1)
        lastPanTranslation_.y = translation.y;
    else
        my = 0;
    return {mx, my};
}

double HVGLScrollRendererVirtualCursor::accelerationFactor(double speed)
{
    static const double kLimits[] = {100, 300, 600, 1000, 1500, 2500};
    double factor = 1.0;
    for (double limit : kLimits) {
        // A speed equal to a limit passes it, so 300 gives 2.
        if (speed < limit) return factor;
        factor += 0.5;
    }
    return factor;
}
