/*
 * Answers casts to its own class name, passing others to RDPEvent.
 */
#include "RDP/client/RDPMouseEvent.h"

const YClassName RDPMouseEvent::kClassName = "RDPMouseEvent";

void* RDPMouseEvent::cast(YClassName name) const
{
    if (name == kClassName) return self();
    return RDPEvent::cast(name);
}
