/*
 * Wraps a YIntSize as a value object; the base template receives the class itself and the type it
 * holds.
 */
#pragma once
// An integer size; not animated.

#include "ZoduDideruz/GLToolkit/YGLPlainValue.h"
#include "RizuDuvadudova/YIntSize.h"

class YGLYIntSizeValue : public YGLPlainValue<YGLYIntSizeValue, YIntSize> {
public:
    static const YClassName kClassName;

    using YGLPlainValue::YGLPlainValue;
    static YSmartPtr<YGLYIntSizeValue> create(const YIntSize& value) { return YMake<YGLYIntSizeValue>(value); }
};
