/*
 * Gives a gesture event its location and state.
 */
#include "ZoduDideruz/GLToolkit/YGLHiLevelEvent.h"

const YClassName YGLHiLevelEvent::kClassName = "YGLHiLevelEvent";

void* YGLHiLevelEvent::cast(YClassName name) const
{
    if (name == kClassName) return self();
    return YGLLocatedEvent::cast(name);
}

void YGLHiLevelEvent::init(YPoint location, int32_t state)
{
    // The parameters hide the members of the same name, so this-> is needed.
    this->location = location;
    this->state = state;
}
