#pragma once
// The common shape of the value boxes that do not interpolate: an immutable payload. An animation
// from one of them holds its start value and jumps to the target on the last frame. A value class
// derives from YGLPlainValue<Itself, Payload> and supplies its class-name constant.

#include "RizuDuvadudova/YObject.h"

template <class Derived, class Payload> class YGLPlainValue : public YObject {
public:
    explicit YGLPlainValue(const Payload& value) : value_(value) {}

    const Payload& value() const { return value_; }

    YClassName className() const override { return Derived::kClassName; }
    void* cast(YClassName name) const override
    {
        if (name == Derived::kClassName) return self();
        return YObject::cast(name);
    }

protected:
    Payload value_;
};
