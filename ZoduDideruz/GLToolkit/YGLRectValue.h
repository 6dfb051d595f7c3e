#pragma once
// A rectangle (x, y, width, height as doubles), the frame of a sprite among others.

#include "ZoduDideruz/GLToolkit/YGLInterpolatableValue.h"
#include "RizuDuvadudova/YRect.h"

class YGLRectValue : public YGLInterpolatableValue<YGLRectValue, YRect, 4> {
public:
    static const YClassName kClassName;

    using YGLInterpolatableValue::YGLInterpolatableValue;
    static YSmartPtr<YGLRectValue> create(const YRect& value) { return YMake<YGLRectValue>(value); }

    static void components(const YRect& v, double out[4])
    {
        out[0] = v.x;
        out[1] = v.y;
        out[2] = v.width;
        out[3] = v.height;
    }
    static YRect fromComponents(const float c[4]) { return YMakeRect(c[0], c[1], c[2], c[3]); }
};
