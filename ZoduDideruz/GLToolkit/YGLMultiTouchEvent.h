#pragma once
// The touches on the device at one moment. totalTouchCount is the number of touches on the
// device when the event was made: the array's count, or for an event made for one touch the count
// of the event it was taken from.

#include "ZoduDideruz/GLToolkit/YGLEvent.h"

#include "RizuDuvadudova/YArray.h"

#include <cstdint>

class YGLSceneObject;
class YGLTouch;

class YGLMultiTouchEvent : public YGLEvent {
    Y_DECLARE_CLASS_NAME()
public:
    static YSmartPtr<YGLMultiTouchEvent> createWithTouch(YGLTouch* touch, int64_t totalTouchCount);
    // The array itself is kept (not copied).
    static YSmartPtr<YGLMultiTouchEvent> createWithTouches(YArray* touches);
    void* cast(YClassName name) const override;

    // The index of the first touch the object's touch hit test accepts, -1 when none does.
    int64_t indexOfTouchHitting(YGLSceneObject* object) const;
    // Every touch has ended; an event without touches counts as ended.
    bool allTouchesEnded() const;

    YSmartPtr<YArray> touches;
    int64_t totalTouchCount = 0;
};
