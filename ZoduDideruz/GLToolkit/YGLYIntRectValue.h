/*
 * Wraps a YIntRect as a value object; the base template receives the class itself and the type it
 * holds.
 */
#pragma once
// An integer rectangle; not animated.

#include "ZoduDideruz/GLToolkit/YGLPlainValue.h"
#include "RizuDuvadudova/YIntRect.h"

class YGLYIntRectValue : public YGLPlainValue<YGLYIntRectValue, YIntRect> {
public:
    static const YClassName kClassName;

    using YGLPlainValue::YGLPlainValue;
    static YSmartPtr<YGLYIntRectValue> create(const YIntRect& value) { return YMake<YGLYIntRectValue>(value); }
};
