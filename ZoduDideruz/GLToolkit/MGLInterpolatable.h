#pragma once
// The interface of property values that animate themselves: an animation entry asks its start
// value for the value at a progress and the current value for how far along a path it lies.
// Values are never changed after they are made; every interpolation makes a new one.

#include "RizuDuvadudova/MObject.h"
#include "ZoduDideruz/GLToolkit/YGLAnimationCurve.h"

class MGLInterpolatable : public MObject {
public:
    static const YClassName kClassName; // "MGLInterpolatable"

    // A new value between this one and `to` at the raw progress t, the curve applied inside; a
    // target of another class is answered as it is.
    virtual YSmartPtr<YObject> interpolate(const YObject* to, const YGLAnimationCurve& curve, float t) const = 0;
    // Seconds into an animation from `from` to `to` at which this value lies: the largest over the
    // components; 0 when either end is missing or of another class.
    virtual float timeOffset(const YObject* from, const YObject* to, const YGLAnimationCurve& curve,
                             float duration) const = 0;

protected:
    MGLInterpolatable() = default;
    ~MGLInterpolatable() = default;
};
