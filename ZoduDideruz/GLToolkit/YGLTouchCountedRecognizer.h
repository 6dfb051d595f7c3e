#pragma once
// A touch recogniser with a range of counted touches that its gesture accepts. The creator may
// change the range; nothing in the toolkit does.

#include "ZoduDideruz/GLToolkit/YGLMultiTouchRecognizer.h"

#include <cstdint>

class YGLTouchCountedRecognizer : public YGLMultiTouchRecognizer {
    Y_DECLARE_CLASS_NAME()
public:
    void* cast(YClassName name) const override;

    int32_t minimumTouches = 1;
    // In effect unbounded.
    int32_t maximumTouches = 100500;

protected:
    YGLTouchCountedRecognizer() = default;
    bool countInRange(int64_t count) const { return count >= minimumTouches && count <= maximumTouches; }
};
