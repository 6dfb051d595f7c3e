#pragma once
// A render tree that finds the object under a high-level event by colour picking: the renderers
// holder offers deferred events to the trees that take part in picking, from the topmost down.

#include "RizuDuvadudova/MObject.h"

class YGLHiLevelEvent;

class MGLPickable : public MObject {
public:
    static const YClassName kClassName; // "MGLPickable"

    // The applied flag: whether the tree takes part in picking now.
    virtual bool takesPartInPickingApplied() const = 0;
    // Hands the event to the object under it, or to the tree's own handler when none is found;
    // true when an object was found.
    virtual bool pick(YGLHiLevelEvent* event) = 0;

protected:
    MGLPickable() = default;
    ~MGLPickable() = default;
};
