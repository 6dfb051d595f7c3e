/*
 * Wraps a YIntPoint as a value object; the base template receives the class itself and the type it
 * holds.
 */
#pragma once
// An integer point; not animated.

#include "ZoduDideruz/GLToolkit/YGLPlainValue.h"
#include "RizuDuvadudova/YIntPoint.h"

class YGLYIntPointValue : public YGLPlainValue<YGLYIntPointValue, YIntPoint> {
public:
    static const YClassName kClassName;

    using YGLPlainValue::YGLPlainValue;
    static YSmartPtr<YGLYIntPointValue> create(const YIntPoint& value) { return YMake<YGLYIntPointValue>(value); }
};
