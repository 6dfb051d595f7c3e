#pragma once
// The margins of a page tree's navigation: the side margin, the spacing between controls and
// the offset from the bottom, in points; not animated.

#include "ZoduDideruz/GLToolkit/YGLPlainValue.h"

struct YGLPageButtonsMargins {
    double side = 0;
    double spacing = 0;
    double bottom = 0;
};

class YGLPageButtonsMarginValue : public YGLPlainValue<YGLPageButtonsMarginValue, YGLPageButtonsMargins> {
public:
    static const YClassName kClassName;

    using YGLPlainValue::YGLPlainValue;
    static YSmartPtr<YGLPageButtonsMarginValue> create(const YGLPageButtonsMargins& value)
    {
        return YMake<YGLPageButtonsMarginValue>(value);
    }
};
