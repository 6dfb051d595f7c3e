/*
 * Extends a zoom event by one field, with a create and an init that fill it along with the
 * inherited values.
 */
#pragma once
// A zoom with a second scale set together with the first.

#include "ZoduDideruz/GLToolkit/YGLZoomEvent.h"

class YGLDirectionalZoomEvent : public YGLZoomEvent {
    Y_DECLARE_CLASS_NAME()
public:
    void* cast(YClassName name) const override;

    static YSmartPtr<YGLDirectionalZoomEvent> create(int32_t state, int64_t touchCount, double x, double y, float scale,
                                                     float speed, float secondaryScale);
    using YGLZoomEvent::init;
    // An overload with one more argument, not an override; without the using declaration it would
    // hide the base class's init.
    virtual void init(YPoint location, int32_t state, int64_t touchCount, float scale, float speed, float secondaryScale);

    float secondaryScale = 0;
};
