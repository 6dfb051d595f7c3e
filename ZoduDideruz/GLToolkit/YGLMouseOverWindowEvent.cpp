/*
 * Makes the events for the pointer entering and leaving the hosting view; both factories build an
 * empty event and then fill in location and state through init.
 */
#include "ZoduDideruz/GLToolkit/YGLMouseOverWindowEvent.h"

const YClassName YGLMouseOverWindowEvent::kClassName = "YGLMouseOverWindowEvent";

void* YGLMouseOverWindowEvent::cast(YClassName name) const
{
    if (name == kClassName) return self();
    return YGLHiLevelEvent::cast(name);
}

YSmartPtr<YGLMouseOverWindowEvent> YGLMouseOverWindowEvent::createEntered(double x, double y)
{
    YSmartPtr<YGLMouseOverWindowEvent> event = YMake<YGLMouseOverWindowEvent>();
    event->init(YMakePoint(x, y), 0);
    return event;
}

YSmartPtr<YGLMouseOverWindowEvent> YGLMouseOverWindowEvent::createExited(double x, double y)
{
    YSmartPtr<YGLMouseOverWindowEvent> event = YMake<YGLMouseOverWindowEvent>();
    // State 2, not 1, marks leaving; entering uses 0.
    event->init(YMakePoint(x, y), 2);
    return event;
}
