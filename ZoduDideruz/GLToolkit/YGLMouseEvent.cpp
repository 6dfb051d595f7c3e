/*
 * Builds pointer events, with one factory per kind so that callers need not pass kind numbers. The
 * constructor hands the location to YGLLocatedEvent and keeps the kind and the delta itself.
 */
#include "ZoduDideruz/GLToolkit/YGLMouseEvent.h"

const YClassName YGLMouseEvent::kClassName = "YGLMouseEvent";

// Compares with its own class name first and then passes the question up to the base, so an event
// can be cast to this class or to one the base answers for.
void* YGLMouseEvent::cast(YClassName name) const
{
    if (name == kClassName) return self();
    return YGLLocatedEvent::cast(name);
}

YGLMouseEvent::YGLMouseEvent(YPoint location, int32_t kind, float delta) : YGLLocatedEvent(location), kind(kind), delta(delta) {}

// Button and move events carry a delta of 0; only the two scroll factories take one from the
// caller.
YSmartPtr<YGLMouseEvent> YGLMouseEvent::createMove(double x, double y) { return YMake<YGLMouseEvent>(YMakePoint(x, y), kMove, 0.0f); }
YSmartPtr<YGLMouseEvent> YGLMouseEvent::createLeftDown(double x, double y) { return YMake<YGLMouseEvent>(YMakePoint(x, y), kLeftDown, 0.0f); }
YSmartPtr<YGLMouseEvent> YGLMouseEvent::createLeftUp(double x, double y) { return YMake<YGLMouseEvent>(YMakePoint(x, y), kLeftUp, 0.0f); }
YSmartPtr<YGLMouseEvent> YGLMouseEvent::createOtherDown(double x, double y) { return YMake<YGLMouseEvent>(YMakePoint(x, y), kOtherDown, 0.0f); }
YSmartPtr<YGLMouseEvent> YGLMouseEvent::createOtherUp(double x, double y) { return YMake<YGLMouseEvent>(YMakePoint(x, y), kOtherUp, 0.0f); }
YSmartPtr<YGLMouseEvent> YGLMouseEvent::createRightDown(double x, double y) { return YMake<YGLMouseEvent>(YMakePoint(x, y), kRightDown, 0.0f); }
YSmartPtr<YGLMouseEvent> YGLMouseEvent::createRightUp(double x, double y) { return YMake<YGLMouseEvent>(YMakePoint(x, y), kRightUp, 0.0f); }
YSmartPtr<YGLMouseEvent> YGLMouseEvent::createScroll(double x, double y, float delta) { return YMake<YGLMouseEvent>(YMakePoint(x, y), kScroll, delta); }
YSmartPtr<YGLMouseEvent> YGLMouseEvent::createScrollAlternate(double x, double y, float delta)
{
    return YMake<YGLMouseEvent>(YMakePoint(x, y), kScrollAlternate, delta);
}
