#include "ZoduDideruz/GLToolkit/YGLTouch.h"

#include "ZoduDideruz/GLToolkit/YGLSceneObject.h"

#include "RizuDuvadudova/YTime.h"

#include <cmath>

const YClassName YGLTouch::kClassName = "YGLTouch";

YSmartPtr<YGLTouch> YGLTouch::create(int32_t phase, double x, double y) { return createWithForce(phase, x, y, 0, 0); }

YSmartPtr<YGLTouch> YGLTouch::createWithForce(int32_t phase, double x, double y, float force, float maximumForce)
{
    return YMake<YGLTouch>(YMakePoint(x, y), phase, force, maximumForce);
}

YGLTouch::YGLTouch(YPoint location, int32_t phase, float force, float maximumForce)
    : location(location), startLocation(location), timestamp(double(YMonotonicNanoseconds()) / 1e9), phase(phase),
      force(force), maximumForce(maximumForce)
{
}

YGLTouch::~YGLTouch() = default;

void* YGLTouch::cast(YClassName name) const
{
    if (name == kClassName) return self();
    return YObject::cast(name);
}

void YGLTouch::moveTo(double x, double y)
{
    double dx = x - location.x;
    double dy = y - location.y;
    lastDelta = YMakePoint(dx, dy);
    pathLength = float(double(pathLength) + std::sqrt(dx * dx + dy * dy));
    location = YMakePoint(x, y);
}
