#include "ZoduDideruz/GLToolkit/YGLMultiTouchRecognizer.h"

#include "ZoduDideruz/GLToolkit/YGLTouch.h"

const YClassName YGLMultiTouchRecognizer::kClassName = "YGLMultiTouchRecognizer";

void* YGLMultiTouchRecognizer::cast(YClassName name) const
{
    if (name == kClassName) return self();
    return YGLGestureRecognizer::cast(name);
}

int32_t YGLMultiTouchRecognizer::processEvent(YGLMultiTouchEvent*) { return kFailed; }

bool YGLMultiTouchRecognizer::acceptsTouch(const YGLTouch* touch) const
{
    if (!touch || touch->phase == YGLTouch::kEnded) return false;
    return !touch->target || touch->target.get() == view();
}
