/*
 * Wraps a YSize as a value that can be split into two numbers and rebuilt from them.
 */
#pragma once
// A size (width, height as doubles).

#include "ZoduDideruz/GLToolkit/YGLInterpolatableValue.h"
#include "RizuDuvadudova/YSize.h"

class YGLYSizeValue : public YGLInterpolatableValue<YGLYSizeValue, YSize, 2> {
public:
    static const YClassName kClassName;

    using YGLInterpolatableValue::YGLInterpolatableValue;
    static YSmartPtr<YGLYSizeValue> create(const YSize& value) { return YMake<YGLYSizeValue>(value); }

    static void components(const YSize& v, double out[2])
    {
        out[0] = v.width;
        out[1] = v.height;
    }
    // Index order must match components: width first, then height. The inputs are floats, so a
    // rebuilt size has only float precision.
    static YSize fromComponents(const float c[2]) { return YMakeSize(c[0], c[1]); }
};
