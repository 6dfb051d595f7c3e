/*
 * Wraps a YPoint as a value that can be split into two numbers and rebuilt from them.
 */
#pragma once
// A point (x, y as doubles).

#include "ZoduDideruz/GLToolkit/YGLInterpolatableValue.h"
#include "RizuDuvadudova/YPoint.h"

class YGLYPointValue : public YGLInterpolatableValue<YGLYPointValue, YPoint, 2> {
public:
    static const YClassName kClassName;

    using YGLInterpolatableValue::YGLInterpolatableValue;
    static YSmartPtr<YGLYPointValue> create(const YPoint& value) { return YMake<YGLYPointValue>(value); }

    static void components(const YPoint& v, double out[2])
    {
        out[0] = v.x;
        out[1] = v.y;
    }
    // Index order must match components: x first, then y. The inputs are floats, so a rebuilt
    // point has only float precision.
    static YPoint fromComponents(const float c[2]) { return YMakePoint(c[0], c[1]); }
};
