/*
 * Answers a cast to its own name and leaves other names to RDPEvent.
 */
#include "RDP/client/RDPClipboardRequestEvent.h"

const YClassName RDPClipboardRequestEvent::kClassName = "RDPClipboardRequestEvent";

void* RDPClipboardRequestEvent::cast(YClassName name) const
{
    if (name == kClassName) return self();
    return RDPEvent::cast(name);
}
