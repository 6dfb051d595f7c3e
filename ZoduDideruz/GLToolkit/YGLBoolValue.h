#pragma once
// A flag; not animated.

#include "ZoduDideruz/GLToolkit/YGLPlainValue.h"


class YGLBoolValue : public YGLPlainValue<YGLBoolValue, bool> {
public:
    static const YClassName kClassName;

    using YGLPlainValue::YGLPlainValue;
    static YSmartPtr<YGLBoolValue> create(const bool& value) { return YMake<YGLBoolValue>(value); }
};
