/*
 * Resolves a cast by class name here first, then in the RDPEvent base.
 */
#include "RDP/client/RDPClipboardSendEvent.h"

const YClassName RDPClipboardSendEvent::kClassName = "RDPClipboardSendEvent";

void* RDPClipboardSendEvent::cast(YClassName name) const
{
    if (name == kClassName) return self();
    return RDPEvent::cast(name);
}
