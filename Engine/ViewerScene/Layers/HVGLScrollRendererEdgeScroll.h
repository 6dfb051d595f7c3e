#pragma once
// The scroll renderer's scrolling while the pointer rests near an edge of the view: whether it
// is enabled (by the view) and allowed (not during a pan), where the pointer is and whether it
// is inside, the edge zones it is in and the velocity they give, and what holds it back: a
// pointer that came in is suppressed until it moves to other zones, and a hold (a drag, an
// outside scroll) lasts until the pointer leaves every zone with neither going on. The drawing
// pass computes it from the tree's applied geometry.

#include "RizuDuvadudova/YPoint.h"

#include <cstdint>

class YGLScrollRenderTree;

class HVGLScrollRendererEdgeScroll {
public:
    bool enabled() const { return enabled_; }
    void setEnabled(bool enabled) { enabled_ = enabled; }
    bool allowed() const { return allowed_; }
    void setAllowed(bool allowed) { allowed_ = allowed; }
    void setPointerInside(bool inside) { pointerInside_ = inside; }
    void setSuppressed(bool suppressed) { suppressed_ = suppressed; }
    void setHold(bool hold) { hold_ = hold; }
    YPoint pointerLocation() const { return pointerLocation_; }
    // A new location marks the pointer moved, for the next computation.
    void setPointerLocation(YPoint location);

    YPoint velocity() const { return velocity_; }
    uint8_t zones() const { return zones_; }

    // The zones and velocity for the pointer's new place in the tree's frame; nothing when it
    // has not moved. The velocity is 0 when it cannot move the view.
    void compute(const YGLScrollRenderTree& tree, bool dragging, bool externalScroll);
    // Whether nothing holds the scroll back.
    bool opens(bool buttonPanMode, bool dragging, bool elasticActive) const;
    // The offset the velocity moves the tree to, each moving axis clamped hard; false when it
    // cannot scroll.
    bool offset(const YGLScrollRenderTree& tree, YPoint& offset) const;

private:
    bool enabled_ = false;
    bool allowed_ = true;
    bool suppressed_ = false;
    bool hold_ = false;
    bool pointerInside_ = false;
    bool pointerMoved_ = false;
    YPoint pointerLocation_ = {0, 0};
    YPoint velocity_ = {0, 0};
    uint8_t zones_ = 0;
};
