#pragma once
// The common shape of the interpolatable value boxes: an immutable payload of N components, each
// interpolated through the curve in single precision and stored back in its own width. A value
// class derives from YGLInterpolatableValue<Itself, Payload, N> and supplies its class-name
// constant, `components` (payload to N doubles) and `fromComponents` (N floats to a payload).

#include "ZoduDideruz/GLToolkit/MGLInterpolatable.h"

#include "RizuDuvadudova/MObject.h"
#include "RizuDuvadudova/YObject.h"

#include <algorithm>

template <class Derived, class Payload, int N> class YGLInterpolatableValue : public YObject, public MGLInterpolatable {
    Y_IMPLEMENTS_INTERFACES()
public:
    static constexpr int kComponentCount = N;

    explicit YGLInterpolatableValue(const Payload& value) : value_(value) {}

    const Payload& value() const { return value_; }

    YClassName className() const override { return Derived::kClassName; }
    void* cast(YClassName name) const override
    {
        if (name == Derived::kClassName) return self();
        if (name == MGLInterpolatable::kClassName || name == MObject::kClassName)
            return const_cast<MGLInterpolatable*>(static_cast<const MGLInterpolatable*>(this));
        return YObject::cast(name);
    }

    YSmartPtr<YObject> interpolate(const YObject* to, const YGLAnimationCurve& curve, float t) const override
    {
        const Derived* target = YCastPtr<Derived>(to);
        if (!target) return YSmartPtr<YObject>(const_cast<YObject*>(to));
        double a[N], b[N];
        float r[N];
        Derived::components(value_, a);
        Derived::components(target->value_, b);
        for (int i = 0; i < N; ++i)
            r[i] = YGLAnimationCurve::evaluate(curve, float(a[i]), float(b[i]), t);
        return YMake<Derived>(Derived::fromComponents(r));
    }

    float timeOffset(const YObject* from, const YObject* to, const YGLAnimationCurve& curve,
                     float duration) const override
    {
        const Derived* start = YCastPtr<Derived>(from);
        const Derived* end = YCastPtr<Derived>(to);
        if (!start || !end) return 0;
        double f[N], c[N], e[N];
        Derived::components(start->value_, f);
        Derived::components(value_, c);
        Derived::components(end->value_, e);
        float offset = 0;
        for (int i = 0; i < N; ++i)
            offset = std::max(offset, YGLAnimationCurve::timeForValue(curve, float(f[i]), float(c[i]), float(e[i]), duration));
        return offset;
    }

protected:
    Payload value_;
};
