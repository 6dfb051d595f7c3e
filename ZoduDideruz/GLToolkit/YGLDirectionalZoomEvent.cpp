/*
 * Creates zoom events that carry a second scale: create packs x and y into a point and passes
 * everything to the longer init, which lets the base class fill its own fields first.
 */
#include "ZoduDideruz/GLToolkit/YGLDirectionalZoomEvent.h"

const YClassName YGLDirectionalZoomEvent::kClassName = "YGLDirectionalZoomEvent";

void* YGLDirectionalZoomEvent::cast(YClassName name) const
{
    if (name == kClassName) return self();
    return YGLZoomEvent::cast(name);
}

YSmartPtr<YGLDirectionalZoomEvent> YGLDirectionalZoomEvent::create(int32_t state, int64_t touchCount, double x, double y,
                                                                   float scale, float speed, float secondaryScale)
{
    YSmartPtr<YGLDirectionalZoomEvent> event = YMake<YGLDirectionalZoomEvent>();
    event->init(YMakePoint(x, y), state, touchCount, scale, speed, secondaryScale);
    return event;
}

void YGLDirectionalZoomEvent::init(YPoint location, int32_t state, int64_t touchCount, float scale, float speed,
                                   float secondaryScale)
{
    YGLZoomEvent::init(location, state, touchCount, scale, speed);
    // The parameter hides the field of the same name, so this-> is needed to reach the field.
    this->secondaryScale = secondaryScale;
}
