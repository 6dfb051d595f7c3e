/*
 * Lets a list of floats be animated element by element along a curve, and finds how far into an
 * animation a given list lies. Lists of unequal length are handled up to the shortest one.
 */
#include "ZoduDideruz/GLToolkit/YGLFloatArrayValue.h"

#include <algorithm>

const YClassName YGLFloatArrayValue::kClassName = "YGLFloatArrayValue";

YSmartPtr<YGLFloatArrayValue> YGLFloatArrayValue::create(uint64_t count)
{
    return YMake<YGLFloatArrayValue>(std::vector<float>(count, 0.0f));
}

YSmartPtr<YGLFloatArrayValue> YGLFloatArrayValue::createWithFloats(std::initializer_list<float> values)
{
    return YMake<YGLFloatArrayValue>(std::vector<float>(values));
}

void* YGLFloatArrayValue::cast(YClassName name) const
{
    if (name == kClassName) return self();
    // The interface is a second base at its own address inside the object, so the pointer is
    // converted to that base before it becomes void*.
    if (name == MGLInterpolatable::kClassName || name == MObject::kClassName)
        return const_cast<MGLInterpolatable*>(static_cast<const MGLInterpolatable*>(this));
    return YObject::cast(name);
}

YSmartPtr<YObject> YGLFloatArrayValue::interpolate(const YObject* to, const YGLAnimationCurve& curve, float t) const
{
    const YGLFloatArrayValue* target = YCastPtr<YGLFloatArrayValue>(to);
    // With a target that is not a float list there is nothing to blend, so the target itself is
    // the result at any t; null gives null.
    if (!target) return YSmartPtr<YObject>(const_cast<YObject*>(to));
    std::vector<float> result(std::min(count(), target->count()));
    for (size_t i = 0; i < result.size(); ++i)
        result[i] = YGLAnimationCurve::evaluate(curve, values_[i], target->values_[i], t);
    return YMake<YGLFloatArrayValue>(std::move(result));
}

// This list is the current value between from and to. Each element gives its own time and the
// largest wins: 0.2 and 0.5 give 0.5. The result is never below 0, which is also the answer for
// empty lists or other types.
float YGLFloatArrayValue::timeOffset(const YObject* from, const YObject* to, const YGLAnimationCurve& curve,
                                     float duration) const
{
    const YGLFloatArrayValue* start = YCastPtr<YGLFloatArrayValue>(from);
    const YGLFloatArrayValue* end = YCastPtr<YGLFloatArrayValue>(to);
    if (!start || !end) return 0;
    size_t n = std::min({start->count(), end->count(), count()});
    float offset = 0;
    for (size_t i = 0; i < n; ++i)
        offset = std::max(offset, YGLAnimationCurve::timeForValue(curve, start->values_[i], values_[i], end->values_[i], duration));
    return offset;
}
