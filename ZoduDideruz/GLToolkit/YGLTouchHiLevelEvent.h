#pragma once
// A gesture made of touches; touchCount is 1 for gestures made from a mouse.

#include "ZoduDideruz/GLToolkit/YGLHiLevelEvent.h"

class YGLTouchHiLevelEvent : public YGLHiLevelEvent {
    Y_DECLARE_CLASS_NAME()
public:
    void* cast(YClassName name) const override;

    using YGLHiLevelEvent::init;
    virtual void init(YPoint location, int32_t state, int64_t touchCount);

    int64_t touchCount = 0;

protected:
    YGLTouchHiLevelEvent() = default;
};
