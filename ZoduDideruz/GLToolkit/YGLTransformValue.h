#pragma once
// A transform (a 4x4 matrix). Toward another transform every element goes through the curve (an
// element-wise blend, not a decomposition into rotation and translation). Toward a quaternion
// value only the rotation block moves: the matrix's rotation quaternion is blended with the
// target by the raw progress and written back; the other seven elements stay.

#include "ZoduDideruz/GLToolkit/YGLInterpolatableValue.h"
#include "ZoduDideruz/GLToolkit/YGLMatrix4.h"

class YGLTransformValue : public YGLInterpolatableValue<YGLTransformValue, YGLMatrix4, 16> {
public:
    static const YClassName kClassName;

    using YGLInterpolatableValue::YGLInterpolatableValue;
    static YSmartPtr<YGLTransformValue> create(const YGLMatrix4& value) { return YMake<YGLTransformValue>(value); }

    YSmartPtr<YObject> interpolate(const YObject* to, const YGLAnimationCurve& curve, float t) const override;

    static void components(const YGLMatrix4& v, double out[16])
    {
        for (int i = 0; i < 16; ++i)
            out[i] = v.m[i];
    }
    static YGLMatrix4 fromComponents(const float c[16])
    {
        YGLMatrix4 r;
        for (int i = 0; i < 16; ++i)
            r.m[i] = c[i];
        return r;
    }
};
