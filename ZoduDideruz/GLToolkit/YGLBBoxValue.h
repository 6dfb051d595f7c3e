/*
 * Lets a bounding box be interpolated as six separate numbers.
 */
#pragma once
// A bounding box (six doubles in the box's field order).

#include "ZoduDideruz/GLToolkit/YGLInterpolatableValue.h"
#include "ZoduDideruz/GLToolkit/YGLBBox.h"

class YGLBBoxValue : public YGLInterpolatableValue<YGLBBoxValue, YGLBBox, 6> {
public:
    static const YClassName kClassName;

    using YGLInterpolatableValue::YGLInterpolatableValue;
    static YSmartPtr<YGLBBoxValue> create(const YGLBBox& value) { return YMake<YGLBBoxValue>(value); }

    // Slot order must match fromComponents, or an interpolated box would swap its fields.
    static void components(const YGLBBox& v, double out[6])
    {
        out[0] = v.x;
        out[1] = v.y;
        out[2] = v.z;
        out[3] = v.width;
        out[4] = v.height;
        out[5] = v.depth;
    }
    // Takes floats although the box stores doubles, so a rebuilt box has single precision.
    static YGLBBox fromComponents(const float c[6]) { return YGLBBox(c[0], c[1], c[2], c[3], c[4], c[5]); }
};
