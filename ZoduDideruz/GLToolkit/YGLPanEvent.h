#pragma once
// A drag. translation is the displacement since the pan began (x: current minus start; y: start
// minus current); velocity in points per second with the same signs, (0, 0) when it begins and ends.

#include "ZoduDideruz/GLToolkit/YGLTouchHiLevelEvent.h"

class YGLPanEvent : public YGLTouchHiLevelEvent {
    Y_DECLARE_CLASS_NAME()
public:
    void* cast(YClassName name) const override;

    static YSmartPtr<YGLPanEvent> create(int32_t state, int64_t touchCount, double x, double y, double translationX,
                                         double translationY, double velocityX, double velocityY);
    using YGLTouchHiLevelEvent::init;
    virtual void init(YPoint location, int32_t state, int64_t touchCount, YPoint translation, YPoint velocity);

    YPoint translation;
    YPoint velocity;
};
