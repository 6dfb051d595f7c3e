/*
 * Answers casts to its own class name, passing others to RDPEvent.
 */
#include "RDP/client/RDPKeybEvent.h"

const YClassName RDPKeybEvent::kClassName = "RDPKeybEvent";

void* RDPKeybEvent::cast(YClassName name) const
{
    if (name == kClassName) return self();
    return RDPEvent::cast(name);
}
