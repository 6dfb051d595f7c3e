#pragma once
// A vector (four floats). Interpolation works on x, y and z and answers a point (w = 1); the
// time offset looks at all four components.

#include "ZoduDideruz/GLToolkit/YGLInterpolatableValue.h"
#include "ZoduDideruz/GLToolkit/YGLVector4.h"

class YGLVectorValue : public YGLInterpolatableValue<YGLVectorValue, YGLVector4, 4> {
public:
    static const YClassName kClassName;

    using YGLInterpolatableValue::YGLInterpolatableValue;
    static YSmartPtr<YGLVectorValue> create(const YGLVector4& value) { return YMake<YGLVectorValue>(value); }

    static void components(const YGLVector4& v, double out[4])
    {
        out[0] = v.x;
        out[1] = v.y;
        out[2] = v.z;
        out[3] = v.w;
    }
    static YGLVector4 fromComponents(const float c[4]) { return YGLVector4(c[0], c[1], c[2], 1); }
};
