#pragma once
// A list of floats (the six numbers of an orthographic projection, for one). Toward another list
// the result has as many elements as the shorter of the two.

#include "ZoduDideruz/GLToolkit/MGLInterpolatable.h"

#include "RizuDuvadudova/YObject.h"

#include <cstdint>
#include <initializer_list>
#include <vector>

class YGLFloatArrayValue : public YObject, public MGLInterpolatable {
    Y_DECLARE_CLASS_NAME()
    Y_IMPLEMENTS_INTERFACES()
public:
    // `count` zeros.
    static YSmartPtr<YGLFloatArrayValue> create(uint64_t count);
    static YSmartPtr<YGLFloatArrayValue> createWithFloats(std::initializer_list<float> values);

    explicit YGLFloatArrayValue(std::vector<float> values) : values_(std::move(values)) {}

    void* cast(YClassName name) const override;

    uint64_t count() const { return values_.size(); }
    float floatAtIndex(uint64_t index) const { return values_[index]; }
    const std::vector<float>& floats() const { return values_; }

    YSmartPtr<YObject> interpolate(const YObject* to, const YGLAnimationCurve& curve, float t) const override;
    float timeOffset(const YObject* from, const YObject* to, const YGLAnimationCurve& curve,
                     float duration) const override;

private:
    std::vector<float> values_;
};
