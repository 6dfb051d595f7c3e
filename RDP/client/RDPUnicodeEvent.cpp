/*
 * Answers casts to its own class name, leaving others to RDPEvent.
 */
#include "RDP/client/RDPUnicodeEvent.h"

const YClassName RDPUnicodeEvent::kClassName = "RDPUnicodeEvent";

void* RDPUnicodeEvent::cast(YClassName name) const
{
    if (name == kClassName) return self();
    return RDPEvent::cast(name);
}
