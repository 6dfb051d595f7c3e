#pragma once
// Four margins (left, right, bottom, top as doubles); not animated.

#include "ZoduDideruz/GLToolkit/YGLPlainValue.h"


struct YGLMargins {
    double left = 0;
    double right = 0;
    double bottom = 0;
    double top = 0;
};

class YGLMarginValue : public YGLPlainValue<YGLMarginValue, YGLMargins> {
public:
    static const YClassName kClassName;

    using YGLPlainValue::YGLPlainValue;
    static YSmartPtr<YGLMarginValue> create(const YGLMargins& value) { return YMake<YGLMarginValue>(value); }
};
