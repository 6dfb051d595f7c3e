#include "Engine/HVP/Protocol/Clipboard/HVPClipboardMessageServerCaps.h"

const YClassName HVPClipboardMessageServerCaps::kClassName = "HVPClipboardMessageServerCaps";

void* HVPClipboardMessageServerCaps::cast(YClassName name) const
{
    return name == kClassName ? self() : HVPClipboardMessageCaps::cast(name);
}
