#pragma once
// A pinch: scale relative to the moment it was recognised (1 when it begins), speed its
// non-negative rate (0 when it begins and ends).

#include "ZoduDideruz/GLToolkit/YGLTouchHiLevelEvent.h"

class YGLZoomEvent : public YGLTouchHiLevelEvent {
    Y_DECLARE_CLASS_NAME()
public:
    void* cast(YClassName name) const override;

    static YSmartPtr<YGLZoomEvent> create(int32_t state, int64_t touchCount, double x, double y, float scale, float speed);
    using YGLTouchHiLevelEvent::init;
    virtual void init(YPoint location, int32_t state, int64_t touchCount, float scale, float speed);

    float scale = 0;
    float speed = 0;
};
