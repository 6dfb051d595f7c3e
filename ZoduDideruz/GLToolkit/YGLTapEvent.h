#pragma once
// A recognised tap (or several): its state is always 2.

#include "ZoduDideruz/GLToolkit/YGLTouchHiLevelEvent.h"

class YGLTapEvent : public YGLTouchHiLevelEvent {
    Y_DECLARE_CLASS_NAME()
public:
    void* cast(YClassName name) const override;

    static YSmartPtr<YGLTapEvent> create(int64_t touchCount, int64_t tapCount, double x, double y);
    using YGLTouchHiLevelEvent::init;
    virtual void init(YPoint location, int64_t touchCount, int64_t tapCount);

    int64_t tapCount = 0;
};
