#pragma once
// A ready-made gesture or pointer-state event. state: 0 began (hover: entered), 1 changed (hover:
// moved over the same object), 2 ended (hover and pointer-over-view: left); events of one instant
// carry 2. A deferred event is routed when its transaction is applied, by picking.

#include "ZoduDideruz/GLToolkit/YGLLocatedEvent.h"

class YGLHiLevelEvent : public YGLLocatedEvent {
    Y_DECLARE_CLASS_NAME()
public:
    void* cast(YClassName name) const override;

    YGLHiLevelEvent() = default;

    virtual void init(YPoint location, int32_t state);

    bool deferred = false;
    // The colour identifier read back under the event when it was picked.
    uint32_t pickedColorId = 0;
    int32_t state = 2;
};
