/*
 * Answers casts to its own class name and passes others to YObject.
 */
#include "RDP/client/RDPEvent.h"

const YClassName RDPEvent::kClassName = "RDPEvent";

void* RDPEvent::cast(YClassName name) const
{
    if (name == kClassName) return self();
    return YObject::cast(name);
}
