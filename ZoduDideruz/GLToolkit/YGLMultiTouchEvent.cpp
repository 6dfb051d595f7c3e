/*
 * Wraps an array of touches as one event and answers questions about them: which touch hits an
 * object, and whether all have ended. Array entries are cast to YGLTouch at each use.
 */
#include "ZoduDideruz/GLToolkit/YGLMultiTouchEvent.h"

#include "ZoduDideruz/GLToolkit/YGLSceneObject.h"
#include "ZoduDideruz/GLToolkit/YGLTouch.h"

const YClassName YGLMultiTouchEvent::kClassName = "YGLMultiTouchEvent";

YSmartPtr<YGLMultiTouchEvent> YGLMultiTouchEvent::createWithTouch(YGLTouch* touch, int64_t totalTouchCount)
{
    // The total comes from the caller and may be larger than the one touch held here.
    YSmartPtr<YGLMultiTouchEvent> event = YMake<YGLMultiTouchEvent>();
    event->touches = YArray::arrayWithObject(touch);
    event->totalTouchCount = totalTouchCount;
    return event;
}

YSmartPtr<YGLMultiTouchEvent> YGLMultiTouchEvent::createWithTouches(YArray* touches)
{
    YSmartPtr<YGLMultiTouchEvent> event = YMake<YGLMultiTouchEvent>();
    event->touches = touches;
    // A null array is allowed and counts as 0 touches.
    event->totalTouchCount = touches ? int64_t(touches->count()) : 0;
    return event;
}

void* YGLMultiTouchEvent::cast(YClassName name) const
{
    if (name == kClassName) return self();
    return YGLEvent::cast(name);
}

int64_t YGLMultiTouchEvent::indexOfTouchHitting(YGLSceneObject* object) const
{
    if (!object || !touches) return -1;
    // Entries that are not touches are passed over but still counted, so the result is a position
    // in the array itself.
    for (uint64_t i = 0; i < touches->count(); ++i)
        if (YGLTouch* touch = YCastPtr<YGLTouch>(touches->objectAtIndex(i)))
            if (object->hitTestTouch(touch)) return int64_t(i);
    return -1;
}

bool YGLMultiTouchEvent::allTouchesEnded() const
{
    for (uint64_t i = 0; touches && i < touches->count(); ++i) {
        const YGLTouch* touch = YCastPtr<YGLTouch>(touches->objectAtIndex(i));
        // An entry that is not a touch makes the answer false, as a touch still down does.
        if (!touch || touch->phase != YGLTouch::kEnded) return false;
    }
    return true;
}
