/*
 * Extends the high-level touch event with a rotation and its velocity, which init sets together
 * with the base's data.
 */
#pragma once
// A two-finger rotation.

#include "ZoduDideruz/GLToolkit/YGLTouchHiLevelEvent.h"

class YGLRotationEvent : public YGLTouchHiLevelEvent {
    Y_DECLARE_CLASS_NAME()
public:
    void* cast(YClassName name) const override;

    static YSmartPtr<YGLRotationEvent> create(int32_t state, int64_t touchCount, double x, double y, float rotation,
                                              float velocity);
    using YGLTouchHiLevelEvent::init;
    // The using line keeps the base's init overloads visible, which this declaration would
    // otherwise hide.
    virtual void init(YPoint location, int32_t state, int64_t touchCount, float rotation, float velocity);

    float rotation = 0;
    float velocity = 0;
};
