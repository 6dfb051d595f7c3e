#include "Engine/HVP/Protocol/Clipboard/HVPClipboardMessageClientCaps.h"

const YClassName HVPClipboardMessageClientCaps::kClassName = "HVPClipboardMessageClientCaps";

void* HVPClipboardMessageClientCaps::cast(YClassName name) const
{
    return name == kClassName ? self() : HVPClipboardMessageCaps::cast(name);
}
