#pragma once
// An event at a point of the view, in points, as the host view delivers it. notLocated marks an
// event that belongs to no point (a high-level hit test then accepts it anywhere); force and
// maximumForce are the press force and the largest force the device reports.

#include "ZoduDideruz/GLToolkit/YGLEvent.h"
#include "RizuDuvadudova/YPoint.h"

#include <cstdint>

class YGLLocatedEvent : public YGLEvent {
    Y_DECLARE_CLASS_NAME()
public:
    void* cast(YClassName name) const override;

    YPoint location;
    bool notLocated = false;
    float force = 0;
    float maximumForce = 0;

protected:
    YGLLocatedEvent() = default;
    explicit YGLLocatedEvent(YPoint location) : location(location) {}
};
