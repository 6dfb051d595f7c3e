/*
 * Gives touch recognisers a shared test for which touches count and a mean location to work from.
 */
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
    // An ended touch is refused before its target is looked at, so even one that belongs to the
    // view no longer counts.
    if (!touch || touch->phase == YGLTouch::kEnded) return false;
    return !touch->target || touch->target.get() == view();
}

YPoint YGLMultiTouchRecognizer::centroidOf(const YArray* touches)
{
    // Touches at (10, 20) and (30, 40) give (20, 30).
    float x = 0, y = 0;
    uint64_t count = touches ? touches->count() : 0;
    for (uint64_t i = 0; i < count; ++i)
        if (const YGLTouch* touch = YCastPtr<YGLTouch>(touches->objectAtIndex(i))) {
            x = float(x + touch->location.x);
            y = float(y + touch->location.y);
        }
    return YMakePoint(x / float(count), y / float(count));
}
