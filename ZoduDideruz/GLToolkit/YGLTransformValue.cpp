#include "ZoduDideruz/GLToolkit/YGLTransformValue.h"

#include "ZoduDideruz/GLToolkit/YGLQuaternionValue.h"

const YClassName YGLTransformValue::kClassName = "YGLTransformValue";

YSmartPtr<YObject> YGLTransformValue::interpolate(const YObject* to, const YGLAnimationCurve& curve, float t) const
{
    const YGLQuaternionValue* rotation = YCastPtr<YGLQuaternionValue>(to);
    if (!rotation) return YGLInterpolatableValue::interpolate(to, curve, t);
    YGLMatrix4 result = value_;
    // setRotation divides by the squared length, so the blend needs no normalising.
    result.setRotation(YGLQuaternion::lerp(value_.toQuaternion(), rotation->value(), t));
    return create(result);
}
